/*
 * Judges a typed text in two passes: a scan of its shape, which can tell an unfinished number from
 * a wrong one, then std::from_chars for the value. Commas become points before either pass. The
 * scan turns away letters other than an exponent's e, so from_chars never meets "inf" or "nan".
 */
#include "common/numericEntry.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace orlenz {

namespace {

bool isDigit(char c) {
    // isdigit is undefined for negative values, which bytes above 0x7F become where char is
    // signed.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The pieces of a number's text: [sign] digits [. digits] [e [sign] digits].
struct NumberShape {
    bool wellFormed = false; // only the characters of a number, in their places
    int mantissaDigits = 0;
    bool hasExponent = false;
    int exponentDigits = 0;
};

NumberShape shapeOf(const std::string& text) {
    NumberShape shape;
    std::size_t i = 0;
    const auto skipSign = [&] {
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
    };
    const auto countDigits = [&] {
        int digits = 0;
        for (; i < text.size() && isDigit(text[i]); ++i)
            ++digits;
        return digits;
    };
    skipSign();
    shape.mantissaDigits = countDigits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        shape.mantissaDigits += countDigits();
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        shape.hasExponent = true;
        skipSign();
        shape.exponentDigits = countDigits();
    }
    // Leftover characters spoil the shape: "1.2.3" stops at its second point, with i at 3 of 5.
    shape.wellFormed = i == text.size();
    return shape;
}

} // namespace

NumericReading readNumericText(std::string_view typed) {
    std::string text(typed);
    for (char& c : text)
        if (c == ',')
            c = '.';
    const NumberShape shape = shapeOf(text);
    if (!shape.wellFormed)
        return {EntryJudgement::invalid, std::nullopt};
    // Must come before from_chars, which would read "1e" as 1, stop at the e and so make it
    // invalid.
    if (shape.mantissaDigits == 0 || (shape.hasExponent && shape.exponentDigits == 0))
        return {EntryJudgement::intermediate, std::nullopt};

    // from_chars reads no leading '+' and always takes the point as the decimal separator.
    const std::size_t start = text[0] == '+' ? 1 : 0;
    double value = 0.0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
    // from_chars leaves value at 0.0 when out of range, so only the error code tells 1e-400 from a
    // true zero.
    if (result.ec == std::errc::result_out_of_range || !std::isfinite(value))
        return {EntryJudgement::outOfRange, std::nullopt};
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return {EntryJudgement::invalid, std::nullopt};
    return {EntryJudgement::acceptable, value};
}

} // namespace orlenz
