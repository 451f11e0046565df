#include "common/numberText.h"

#include <fmt/format.h>

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orlenz {

namespace {

char* copyText(char* out, const char* text, std::size_t length) {
    std::memcpy(out, text, length);
    return out + length;
}

constexpr std::uint64_t powersOfTen[] = {1,
                                         10,
                                         100,
                                         1000,
                                         10000,
                                         100000,
                                         1000000,
                                         10000000,
                                         100000000,
                                         1000000000,
                                         10000000000,
                                         100000000000,
                                         1000000000000,
                                         10000000000000,
                                         100000000000000,
                                         1000000000000000,
                                         10000000000000000,
                                         100000000000000000,
                                         1000000000000000000,
                                         10000000000000000000u};

// The number of decimal digits of v > 0.
int digitCount(std::uint64_t v) {
    // bits * 1233 / 4096 (1233 / 4096 is just above log10 2) is the number of digits of the
    // smallest number with that many bits, less one.
    const int bits = 64 - __builtin_clzll(v);
    const int t = bits * 1233 >> 12;
    return t + (v >= powersOfTen[t] ? 1 : 0);
}

// x * factor in 16-bit lanes, one instruction: spelled with the factor known, the compiler
// makes five shifts and adds of it.
__m128i multiply16(__m128i x, short factor) {
    __m128i factors = _mm_set1_epi16(factor);
    asm("" : "+x"(factors)); // the factor no longer known to the compiler
    return _mm_mullo_epi16(x, factors);
}

// The sixteen decimal digits of v < 10^16, with leading zeros, at `out`: the eight-digit halves
// in 64-bit lanes, split into four-digit quarters in 32-bit lanes, into two-digit parts in 16-bit
// lanes and into digits in bytes, each split a multiply-high.
void writeSixteenDigits(char* out, std::uint64_t v) {
    const std::uint64_t high = v / powersOfTen[8];
    const __m128i halves =
        _mm_set_epi64x(static_cast<std::int64_t>(v - high * powersOfTen[8]), static_cast<std::int64_t>(high));
    // x / 10^4 = x * ceil(2^44 / 10^4) >> 44 for x < 10^8.
    const __m128i upperQuarters = _mm_srli_epi64(_mm_mul_epu32(halves, _mm_set1_epi32(0x68DB8BAD)), 44);
    const __m128i quarters = _mm_or_si128(
        upperQuarters,
        _mm_slli_epi64(_mm_sub_epi32(halves, _mm_mul_epu32(upperQuarters, _mm_set1_epi32(10000))), 32));
    // x / 100 = x * 5243 >> 19 for x < 10^4.
    const __m128i upperParts = _mm_srli_epi16(_mm_mulhi_epu16(quarters, _mm_set1_epi16(5243)), 3);
    const __m128i parts =
        _mm_or_si128(upperParts, _mm_slli_epi32(_mm_sub_epi16(quarters, multiply16(upperParts, 100)), 16));
    // x / 10 = x * 6554 >> 16 for x < 100.
    const __m128i tens = _mm_mulhi_epu16(parts, _mm_set1_epi16(6554));
    const __m128i digits = _mm_or_si128(tens, _mm_slli_epi16(_mm_sub_epi16(parts, multiply16(tens, 10)), 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi8(digits, _mm_set1_epi8('0')));
}

// The seventeen decimal digits of v < 10^17, with leading zeros, at `out`.
void writeSeventeenDigits(char* out, std::uint64_t v) {
    out[0] = static_cast<char>('0' + v / powersOfTen[16]);
    writeSixteenDigits(out + 1, v % powersOfTen[16]);
}

// The digits of v, 0 < v < 10^17, moved to the front of seventeen: 1234 gives 12340000000000000.
struct LeadingDigits {
    explicit LeadingDigits(std::uint64_t v) : count(digitCount(v)), digits(v * powersOfTen[17 - count]) {}
    int count;
    std::uint64_t digits;
};

// "e-05", "e+16", "e-308".
char* writeExponent(char* out, int exponent) {
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    auto magnitude = static_cast<std::uint32_t>(exponent < 0 ? -exponent : exponent);
    if (magnitude >= 100) {
        *out++ = static_cast<char>('0' + magnitude / 100);
        magnitude %= 100;
    }
    *out++ = static_cast<char>('0' + magnitude / 10);
    *out++ = static_cast<char>('0' + magnitude % 10);
    return out;
}

// A whole number from 1 up to 10^16: its digits and ".0".
char* writeWholeNumber(char* out, double magnitude) {
    const LeadingDigits number(static_cast<std::uint64_t>(magnitude));
    writeSeventeenDigits(out, number.digits);
    return copyText(out + number.count, ".0", 2);
}

// A finite, nonzero magnitude that is not a whole number below 10^16, from the shortest digits
// that read back to it, nearest the magnitude where several are as short (Dragonbox, as {fmt}
// implements it for its own shortest output).
// Dragonbox is built in line (flatten): its call and saved registers were a tenth of a number's
// instructions.
__attribute__((flatten)) char* writeShortest(char* out, double magnitude) {
    const auto decimal = fmt::detail::dragonbox::to_decimal(magnitude);
    const LeadingDigits number(decimal.significand);
    const int point = decimal.exponent + number.count - 1; // the power of ten of the first digit
    if (point < -4 || point > 15) {
        out[0] = static_cast<char>('0' + number.digits / powersOfTen[16]);
        out[1] = '.';
        writeSixteenDigits(out + 2, number.digits % powersOfTen[16]);
        return writeExponent(out + (number.count > 1 ? number.count + 1 : 1), point);
    }
    if (point < 0) {
        std::memcpy(out, "0.000", 5);
        writeSeventeenDigits(out + 1 - point, number.digits);
        return out + 1 - point + number.count;
    }
    // The digits, then those after the whole part moved on by one for the point.
    const int whole = point + 1;
    writeSeventeenDigits(out, number.digits);
    char fraction[16];
    std::memcpy(fraction, out + whole, 16);
    out[whole] = '.';
    std::memcpy(out + whole + 1, fraction, 16);
    return out + number.count + 1;
}

} // namespace

// The shortest digits that read back to the value: positional where their exponent lies from -4
// to 15, which is where the magnitude lies from the double nearest 1e-4 up to (not including)
// 1e16. Below 10^16 the shortest digits leave a fraction exactly when the value has one: a whole
// number is a double of its own and reads back only to itself, and above 2^53, where every double
// is whole and its neighbours are 2 apart, only its own digits read back to it.
char* writeNumber(char* out, double value) {
    if (std::isnan(value))
        return copyText(out, "nan", 3);
    *out = '-';
    out += std::signbit(value) ? 1 : 0;
    const double magnitude = std::fabs(value);
    // Fractions, the most common values (stabilities), go straight to their digits.
    if (magnitude >= 1.0 || magnitude == 0.0) {
        if (std::isinf(magnitude))
            return copyText(out, "inf", 3);
        if (magnitude == 0.0)
            return copyText(out, "0.0", 3);
        if (magnitude < 1e16 && static_cast<double>(static_cast<std::int64_t>(magnitude)) == magnitude)
            return writeWholeNumber(out, magnitude);
    }
    return writeShortest(out, magnitude);
}

std::string formatNumber(double value) {
    char text[numberRoom];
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
