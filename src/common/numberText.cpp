#include "common/numberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orlenz {

std::string formatNumber(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";

    // Shortest round-trip digits in scientific form, e.g. "-1.2345e+02".
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string sci(buffer, result.ptr);

    const bool negative = sci[0] == '-';
    const std::size_t ePos = sci.find('e');
    const int exponent = std::atoi(sci.c_str() + ePos + 1);
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (sci[i] != '.')
            digits += sci[i];

    std::string text = negative ? "-" : "";
    if (value == 0.0 || (exponent >= -4 && exponent < 16)) {
        // Positional: the decimal point sits after digit number exponent + 1.
        const int point = exponent + 1;
        if (point <= 0) {
            text += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
        } else if (static_cast<std::size_t>(point) >= digits.size()) {
            text += digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0') + ".0";
        } else {
            text += digits.substr(0, point) + "." + digits.substr(point);
        }
        return text;
    }
    text += digits.substr(0, 1);
    if (digits.size() > 1)
        text += "." + digits.substr(1);
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text + exponentText;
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
