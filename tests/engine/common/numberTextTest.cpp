/*
 * Checks how doubles become text and how they are rounded and spaced. formatNumber is held to a
 * list of fixed texts, while writeNumber, which writes into a buffer of the caller, is compared
 * with a reference built on std::to_chars, first at chosen edge values and then on random ones.
 * The remaining tests cover fixed decimals, evenly spaced values and rounding to decimals or
 * significant digits, where exact ties go to the even digit.
 */
#include "common/numberText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace orlenz {
namespace {

struct TextCase {
    double value;
    const char* text;
};

// Runs the one test body below once for each TextCase, so a failure names its case and does not
// stop the others.
class FormatNumber : public ::testing::TestWithParam<TextCase> {};

TEST_P(FormatNumber, GivesShortestRoundTripText) {
    EXPECT_EQ(formatNumber(GetParam().value), GetParam().text);
}

// The pairs around the limits fix the layout: 0.0001 is positional and 1e-05 has an exponent;
// 9999999999999998.0, the last double below 1e16, is positional and 1e16 is not. Whole positional
// values end in ".0", and a negative zero keeps its sign. 0.1 + 0.2 needs all 17 digits to be read
// back as the same double.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatNumber,
    ::testing::Values(TextCase{1000.0, "1000.0"}, TextCase{0.5, "0.5"}, TextCase{0.001064, "0.001064"},
                      TextCase{0.0, "0.0"}, TextCase{-0.0, "-0.0"}, TextCase{1e-05, "1e-05"},
                      TextCase{1e16, "1e+16"}, TextCase{1.5e-07, "1.5e-07"}, TextCase{0.0001, "0.0001"},
                      TextCase{9999999999999998.0, "9999999999999998.0"}, TextCase{150.0, "150.0"},
                      TextCase{0.1 + 0.2, "0.30000000000000004"}, TextCase{-2.5, "-2.5"},
                      TextCase{0.000489 * 1000000.0, "488.99999999999994"}, TextCase{1.5e300, "1.5e+300"},
                      TextCase{123456.789, "123456.789"}, TextCase{5e-324, "5e-324"},
                      TextCase{std::numeric_limits<double>::infinity(), "inf"},
                      TextCase{-std::numeric_limits<double>::infinity(), "-inf"},
                      TextCase{std::nan(""), "nan"},
                      // The longest texts there are.
                      TextCase{-2.2250738585072014e-308, "-2.2250738585072014e-308"},
                      TextCase{-1.2345678901234567e-4, "-0.00012345678901234567"},
                      TextCase{-1234567890123456.8, "-1234567890123456.8"}));

// The same layout from the standard library's shortest conversion (std::to_chars), as the
// reference for writeNumber's own digits.
std::string referenceText(double value) {
    // Handled before the conversion so that a NaN with its sign bit set gives the same text as any
    // other.
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // Enough because the fixed format is used just from 1e-4 up to below 1e16; the largest doubles
    // would need over 300 digits in it.
    char text[64];
    const double magnitude = std::fabs(value);
    // Zero is kept out of this branch, since it lies below 1e-4 but is written "0.0" and not with
    // an exponent.
    if (magnitude != 0.0 && (magnitude < 1e-4 || magnitude >= 1e16))
        return std::string(text,
                           std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr);
    std::string fixed(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr);
    // The fixed format writes a whole number without a point, so 1000 comes out as "1000" and gets
    // its ".0" here; -0.0 becomes "-0.0" in the same way.
    return std::trunc(value) == value ? fixed + ".0" : fixed;
}

// writeNumber's text, checking that it stays within the room it is given.
std::string writtenText(double value) {
    // One character more than writeNumber may use; the mark in it shows whether the text ran over.
    char room[numberRoom + 1];
    room[numberRoom] = '#';
    const char* end = writeNumber(room, value);
    EXPECT_EQ(room[numberRoom], '#') << "wrote past its room for " << referenceText(value);
    EXPECT_LE(end - room, maxNumberLength);
    // The text is bounded by the returned end, not by a terminating zero, so both pointers are
    // needed.
    return std::string(static_cast<const char*>(room), end);
}

double fromBits(std::uint64_t bits) {
    double value;
    // Copying the bytes is the well-defined way to read the bits as a double; a cast of the
    // pointer would break the aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(WriteNumber, MatchesTheStandardShortestTextAtTheEdges) {
    constexpr double max = std::numeric_limits<double>::max();
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::vector<double> values = {0.0,
                                  -0.0,
                                  std::numeric_limits<double>::denorm_min(),
                                  fromBits(0x000FFFFFFFFFFFFF), // the largest subnormal
                                  std::numeric_limits<double>::min(),
                                  max,
                                  -max,
                                  inf,
                                  -inf,
                                  std::nan(""),
                                  -std::nan(""),
                                  9007199254740991.0, // 2^53 - 1, 2^53, 2^53 + 2
                                  9007199254740992.0,
                                  9007199254740994.0,
                                  9999999999999998.0,
                                  4503599627370495.5, // the largest double below 2^52 with a fraction
                                  1234567890123456.8,
                                  0.1 + 0.2,
                                  1.0 / 3.0,
                                  -2.0 / 3.0 * 1e-4,
                                  5e-324 * 3,
                                  123.456,
                                  1.0,
                                  7.0,
                                  15.0,
                                  100000.0,
                                  0.5,
                                  -25.0};
    // Every power of ten, and its neighbours, with either sign: the switches to and from an exponent
    // lie at 1e-4 and 1e16.
    for (int exponent = -323; exponent <= 308; ++exponent) {
        // Parsing the text gives the double nearest to the power of ten, without the rounding
        // errors of repeated multiplication. The exponents span what a double can hold: 1e-323 is
        // a subnormal above zero, and 1e309 would overflow.
        const double power = std::strtod(("1e" + std::to_string(exponent)).c_str(), nullptr);
        // nextafter steps to the adjacent double, first towards zero and then away from it, so
        // each power is tested from both sides.
        for (const double value : {power, std::nextafter(power, 0.0), std::nextafter(power, inf)}) {
            values.push_back(value);
            values.push_back(-value);
        }
    }
    for (const double value : values)
        EXPECT_EQ(writtenText(value), referenceText(value));
}

TEST(WriteNumber, MatchesTheStandardShortestTextOnRandomValues) {
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937_64 generator(20261215);
    for (int i = 0; i < 2000000; ++i) {
        // Any bit pattern, then a value with random digits at magnitudes from 2^-20 to 2^60, where
        // positional texts with and without a fraction are written.
        const std::uint64_t bits = generator();
        // May be a NaN, an infinity or a subnormal too; the reference handles them all.
        const double anyValue = fromBits(bits);
        // The shift leaves 53 bits, which a double holds exactly, and the exponent runs from -73
        // to 7. The largest magnitudes therefore lie between 2^-20 and 2^60, on both sides of the
        // limits 1e-4 and 1e16.
        const double positional =
            std::ldexp(static_cast<double>(bits >> 11), static_cast<int>(bits % 81) - 73);
        for (const double value : {anyValue, positional}) {
            const std::string text = writtenText(value);
            if (text != referenceText(value)) {
                // Prints the bits the value was made from, which identify it exactly, and then
                // gives up, as a systematic error would otherwise report up to four million
                // failures.
                ADD_FAILURE() << "bits " << std::hex << bits << ": " << text << " instead of "
                              << referenceText(value);
                return;
            }
        }
    }
}

TEST(FormatFixed, GivesFixedDecimalsWithoutANegativeZero) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // The sign depends on the rounded text: -0.0004 becomes "0.000", but -0.0006 rounds to
    // "-0.001" and keeps it. 2.5 without decimals is an exact tie and goes to the even 2.
    const Case cases[] = {{252.3132522, 3, "252.313"},
                          {-1e-14, 3, "0.000"},
                          {-0.0, 1, "0.0"},
                          {-0.0004, 3, "0.000"},
                          {-0.0006, 3, "-0.001"},
                          {1498.96229, 6, "1498.962290"},
                          {2.5, 0, "2"},
                          {-149.5972, 3, "-149.597"},
                          {std::numeric_limits<double>::infinity(), 3, "inf"},
                          {std::nan(""), 3, "nan"}};
    for (const Case& c : cases)
        EXPECT_EQ(formatFixed(c.value, c.decimals), c.text) << c.value;
}

TEST(Linspace, IncludesBothEndsAndHandlesSmallCounts) {
    // A count of zero or less gives an empty result, and a count of 1 gives the start alone.
    EXPECT_TRUE(linspace(0, 1, 0).empty());
    EXPECT_TRUE(linspace(0, 1, -3).empty());
    EXPECT_EQ(linspace(2.5, 7, 1), std::vector<double>{2.5});
    // 100 points have 99 steps between them, so the step is 198 / 99 = 2 and element 50 is 100.
    // The ends have to be exact, while an inner value may differ by a few units in the last place.
    const auto values = linspace(0, 198, 100);
    ASSERT_EQ(values.size(), 100u);
    EXPECT_EQ(values.front(), 0.0);
    EXPECT_EQ(values.back(), 198.0);
    EXPECT_DOUBLE_EQ(values[50], 100.0);
    // An end below the start gives a negative step, here (1 - 5) / 4 = -1; equal ends repeat the
    // value.
    const auto descending = linspace(5, 1, 5);
    EXPECT_EQ(descending, (std::vector<double>{5, 4, 3, 2, 1}));
    EXPECT_EQ(linspace(3, 3, 4), (std::vector<double>{3, 3, 3, 3}));
}

TEST(RoundHalfEven, RoundsTheExactBinaryValue) {
    // 2.5 and 3.5 are both exact ties and go to the even neighbours 2 and 4, so ties do not simply
    // round up.
    EXPECT_EQ(roundHalfEven(2.5, 0), 2.0);
    EXPECT_EQ(roundHalfEven(3.5, 0), 4.0);
    EXPECT_EQ(roundHalfEven(-2.5, 0), -2.0);
    EXPECT_EQ(roundHalfEven(0.125, 2), 0.12); // 0.125 is exact in binary: a true tie
    EXPECT_EQ(roundHalfEven(0.375, 2), 0.38);
    EXPECT_EQ(roundHalfEven(2.675, 2), 2.67); // 2.675 is stored just below the tie
    EXPECT_EQ(roundHalfEven(1.005, 2), 1.0);  // likewise
    EXPECT_EQ(roundHalfEven(123.456, 1), 123.5);
}

TEST(RoundSignificant, KeepsTheLeadingDigitsOfTheExactValue) {
    // The digits are counted from the first nonzero one, so the size of the number does not
    // matter: 1.23456e-300 at two digits is 1.2e-300. A carry may lengthen the number, as when
    // 9.9996 at four digits becomes 10.
    const struct {
        double x;
        int digits;
        double rounded;
    } cases[] = {
        {-0.00073741234, 6, -0.000737412},
        {0.12345678, 6, 0.123457},
        {123456789.0, 3, 123000000.0},
        {2.5, 1, 2.0}, // an exact tie goes to the even digit
        {3.5, 1, 4.0},
        {2.675, 3, 2.67}, // stored just below the tie
        {9.9996, 4, 10.0},
        {1.23456e-300, 2, 1.2e-300},
        {0.0, 6, 0.0},
        {42.0, 0, 40.0}, // at least one digit
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundSignificant(c.x, c.digits), c.rounded) << c.x << " at " << c.digits;
    // A NaN is unequal to itself, so it cannot be a row of the table above and is checked with
    // isnan.
    EXPECT_TRUE(std::isnan(roundSignificant(std::nan(""), 3)));
    EXPECT_EQ(roundSignificant(-std::numeric_limits<double>::infinity(), 3),
              -std::numeric_limits<double>::infinity());
}

} // namespace
} // namespace orlenz
