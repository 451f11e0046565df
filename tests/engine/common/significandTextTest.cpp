#include "common/numberText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace orlenz {
namespace {

int digitCount(std::uint64_t digits) {
    return static_cast<int>(std::to_string(digits).size());
}

// The digits from the standard library's integer conversion, with the point put in.
std::string referenceText(std::uint64_t digits, int whole) {
    char text[24];
    std::string reference(text, std::to_chars(text, text + sizeof text, digits).ptr);
    if (whole < static_cast<int>(reference.size()))
        reference.insert(static_cast<std::size_t>(whole), ".");
    return reference;
}

class WriteSignificand : public ::testing::TestWithParam<SignificandWay> {
protected:
    void SetUp() override {
        if (!GetParam().supported)
            GTEST_SKIP() << "the processor lacks what this way uses";
    }

    // The text written, checking that it stays within its room.
    std::string written(std::uint64_t digits, int whole) const {
        char room[significandRoom + 1];
        room[significandRoom] = '#';
        const char* end = GetParam().write(room, digits, digitCount(digits), whole);
        EXPECT_EQ(room[significandRoom], '#') << "wrote past its room for " << digits;
        return std::string(static_cast<const char*>(room), end);
    }

    // Every place of the point, and none.
    void expectEveryPoint(std::uint64_t digits) const {
        const int count = digitCount(digits);
        for (int whole = 1; whole <= count; ++whole)
            ASSERT_EQ(written(digits, whole), referenceText(digits, whole))
                << digits << " point after " << whole;
    }
};

TEST_P(WriteSignificand, MatchesTheStandardDigitsAtTheEdgesOfEveryDigit) {
    // Each digit crosses a boundary where a lane's fraction lies nearest the next digit: the
    // ends of every power of ten, and each eight-digit half at its own edges, below the others.
    std::vector<std::uint64_t> values;
    std::uint64_t power = 1;
    for (int exponent = 0; exponent <= 16; ++exponent, power *= 10)
        for (const std::uint64_t value : {power, 2 * power - 1, 5 * power, 9 * power, 10 * power - 1})
            values.push_back(value);
    const std::uint64_t halfEdges[] = {0,        1,        9999999,  10000000, 10000001,
                                       49999999, 50000000, 99999990, 99999999};
    for (const std::uint64_t first : {0ull, 1ull, 9ull})
        for (const std::uint64_t high : halfEdges)
            for (const std::uint64_t low : halfEdges)
                values.push_back(first * 10000000000000000ull + high * 100000000ull + low);
    for (const std::uint64_t value : values)
        if (value > 0 && value < 100000000000000000ull)
            expectEveryPoint(value);
}

TEST_P(WriteSignificand, MatchesTheStandardDigitsOnRandomValues) {
    std::mt19937_64 generator(20261215);
    for (int i = 0; i < 300000; ++i) {
        // Random digits, of any count from 1 to 17.
        const std::uint64_t digits = generator() % 100000000000000000ull >> (generator() % 57);
        if (digits > 0)
            expectEveryPoint(digits);
        if (HasFatalFailure())
            return;
    }
}

// Every way this build has.
INSTANTIATE_TEST_SUITE_P(Ways, WriteSignificand, ::testing::ValuesIn(significandWays()),
                         [](const ::testing::TestParamInfo<SignificandWay>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

void PrintTo(const SignificandWay& way, std::ostream* out) {
    *out << way.name;
}
} // namespace orlenz
