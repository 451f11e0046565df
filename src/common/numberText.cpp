#include "common/numberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orlenz {

namespace {
char* copyText(char* out, const char* text, std::size_t length) {
    std::memcpy(out, text, length);
    return out + length;
}
} // namespace

// The shortest digits that read back to the value either way: positional digits where the
// shortest scientific form's exponent lies from -4 to 15, which is where the magnitude lies
// from the double nearest 1e-4 up to (not including) 1e16.
char* writeNumber(char* out, double value) {
    if (std::isnan(value))
        return copyText(out, "nan", 3);
    if (std::isinf(value))
        return value > 0 ? copyText(out, "inf", 3) : copyText(out, "-inf", 4);
    char* const end = out + maxNumberLength;
    const double magnitude = std::fabs(value);
    if (magnitude != 0.0 && (magnitude < 1e-4 || magnitude >= 1e16))
        return std::to_chars(out, end, value, std::chars_format::scientific).ptr;
    char* const last = std::to_chars(out, end, value, std::chars_format::fixed).ptr;
    // The shortest text has a point exactly when the value is not a whole number: a whole number
    // below 10^16 is written without one, and a fractional value below 2^53 cannot be read back
    // from a whole number, which is a double of its own (above 2^53 every double is whole).
    if (std::trunc(value) != value)
        return last;
    return copyText(last, ".0", 2);
}

std::string formatNumber(double value) {
    char text[maxNumberLength];
    return std::string(text, writeNumber(text, value));
}

std::string formatFixed(double value, int decimals) {
    if (!std::isfinite(value))
        return formatNumber(value);
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    const std::string text(buffer);
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        return text.substr(1);
    return text;
}

std::vector<double> linspace(double a, double b, int n) {
    std::vector<double> values;
    if (n <= 0)
        return values;
    values.reserve(static_cast<std::size_t>(n));
    if (n == 1) {
        values.push_back(a);
        return values;
    }
    const double step = (b - a) / (n - 1);
    for (int i = 0; i < n - 1; ++i)
        values.push_back(a + i * step);
    values.push_back(b);
    return values;
}

double roundHalfEven(double x, int decimals) {
    if (!std::isfinite(x))
        return x;
    // Decide on the exact decimal expansion of x, not on a scaled (and rounded) product.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, x); // glibc rounds the exact value, ties to even
    return std::strtod(buffer, nullptr);
}

} // namespace orlenz
