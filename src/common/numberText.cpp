#include "common/numberText.h"

#include "common/processor.h"

#include <fmt/format.h>

#if ORLENZ_X86_64_PATHS
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orlenz {

namespace {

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

// The sixteen decimal digits of v < 10^16, with leading zeros, at `out`, one at a time.
void writeSixteenDigitsPlain(char* out, std::uint64_t v) {
    for (int i = 15; i >= 0; --i) {
        out[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
}

#if ORLENZ_X86_64_PATHS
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
void writeSixteenDigitsSse2(char* out, std::uint64_t v) {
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

// What the wide digit writer needs of the processor, and whether it has it. Found before main runs;
// a number written before that is written the portable way, to the same text.
#define WIDE_DIGITS_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512ifma,avx512vbmi")))
const bool wideSupported = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512ifma") &&
           __builtin_cpu_supports("avx512vbmi");
}();
#endif

// The number of decimal digits of v > 0.
int digitCount(std::uint64_t v) {
    // bits * 1233 / 4096 (1233 / 4096 is just above log10 2) is the number of digits of the
    // smallest number with that many bits, less one.
    const int bits = 64 - __builtin_clzll(v);
    const int t = bits * 1233 >> 12;
    return t + (v >= powersOfTen[t] ? 1 : 0);
}

// How the digits of a significand are written: the `count` digits of `digits` (0 < digits < 10^17,
// count = digitCount(digits)) at `out`, with a point after the first `whole` of them where
// whole < count (whole >= 1), returning the end of the text; what follows it within
// significandRoom may be overwritten.
using SignificandWriter = char* (*)(char* out, std::uint64_t digits, int count, int whole);

// A SignificandWriter whose sixteen digits after the first come from writeSixteenDigits.
template <void (*writeSixteenDigits)(char*, std::uint64_t)>
char* significandBySixteen(char* out, std::uint64_t digits, int count, int whole) {
    // The digits moved to the front of seventeen (1234 gives 12340000000000000), written with the
    // zeros after them.
    const std::uint64_t leading = digits * powersOfTen[17 - count];
    out[0] = static_cast<char>('0' + leading / powersOfTen[16]);
    writeSixteenDigits(out + 1, leading % powersOfTen[16]);
    if (whole >= count)
        return out + count;
    // Those after the whole part moved on by one for the point.
    char fraction[16];
    std::memcpy(fraction, out + whole, 16);
    out[whole] = '.';
    std::memcpy(out + whole + 1, fraction, 16);
    return out + count + 1;
}

#if ORLENZ_X86_64_PATHS
// A SignificandWriter for processors with AVX-512 IFMA and VBMI: every digit of an eight-digit
// half x at once, one in each 64-bit lane: lane j holds
// x * m mod 2^52 with m just above 2^52 / 10^(8 - j), the fraction x / 10^(8 - j) mod 1 in 52
// bits, and its first decimal, (fraction * 10) >> 52, is digit j of x. Rounding m up errs by at
// most x < 10^8 in 52 bits, short of the 2^52 / 10^(8 - j) that would cross to the next digit,
// except in lane 0 (10^8), which rounds down and adds 0x1A1A400 = 10^8 * (2^52 / 10^8 mod 1):
// an error of (10^8 - x) * (2^52 / 10^8 mod 1), above 0 and under 2^52 / 10^8. The sixteen digits of two
// halves then come together, each lane's low byte, in one permutation, the seventeenth
// (`first`, carried in the second byte of the first lane) behind them; a second permutation
// moves the digits of the significand to the front, a point after its whole part. (The
// zero-masking forms of the permutations leave no register undefined, which GCC 12 would warn
// of.)
WIDE_DIGITS_TARGET char* wideSignificand(char* out, std::uint64_t digits, int count, int whole) {
    const std::uint64_t first = digits / powersOfTen[16];
    const std::uint64_t rest = digits - first * powersOfTen[16];
    const std::uint64_t high = rest / powersOfTen[8];
    const std::uint64_t low = rest - high * powersOfTen[8];
    const __m512i scale = _mm512_setr_epi64(0x2AF31DC, 0x1AD7F29B, 0x10C6F7A0C, 0xA7C5AC472, 0x68DB8BAC72,
                                            0x4189374BC6B, 0x28F5C28F5C29, 0x199999999999A);
    const __m512i offset = _mm512_setr_epi64(0x1A1A400, 0, 0, 0, 0, 0, 0, 0);
    const __m512i ten = _mm512_set1_epi64(10);
    const __m512i zero = _mm512_set1_epi64('0');
    const __m512i zeroAndFirst =
        _mm512_mask_set1_epi64(zero, 1, static_cast<long long>('0' + (('0' + first) << 8)));
    const __m512i highDigits = _mm512_madd52hi_epu64(
        zeroAndFirst, ten, _mm512_madd52lo_epu64(offset, _mm512_set1_epi64(high), scale));
    const __m512i lowDigits =
        _mm512_madd52hi_epu64(zero, ten, _mm512_madd52lo_epu64(offset, _mm512_set1_epi64(low), scale));
    // Bytes 0-15 the sixteen digits, 16-63 the first.
    const __m512i gather =
        _mm512_set_epi8(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 120, 112, 104, 96, 88, 80,
                        72, 64, 56, 48, 40, 32, 24, 16, 8, 0);
    const __m512i seventeen = _mm512_permutex2var_epi8(highDigits, gather, lowDigits);
    // Character i of the text is digit i + 17 - count of the seventeen, which is byte i + 16 - count
    // (byte -1, the first digit, wraps round to byte 63); after the point, the digit before.
    const __m512i position =
        _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43,
                        42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22,
                        21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i point = _mm512_set1_epi8(static_cast<char>(whole));
    const __m512i shifted = _mm512_add_epi8(position, _mm512_set1_epi8(static_cast<char>(16 - count)));
    const __m512i source =
        _mm512_mask_sub_epi8(shifted, _mm512_cmpgt_epi8_mask(position, point), shifted, _mm512_set1_epi8(1));
    const __m512i text = _mm512_mask_blend_epi8(_mm512_cmpeq_epi8_mask(position, point),
                                                _mm512_maskz_permutexvar_epi8(~0ull, source, seventeen),
                                                _mm512_set1_epi8('.'));
    _mm512_mask_storeu_epi8(out, 0xFFFFFFFF, text); // 32 characters
    return out + count + (whole < count ? 1 : 0);
}
#endif

char* copyText(char* out, const char* text, std::size_t length) {
    std::memcpy(out, text, length);
    return out + length;
}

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
template <SignificandWriter writeSignificand> char* writeWholeNumber(char* out, double magnitude) {
    const auto digits = static_cast<std::uint64_t>(magnitude);
    const int count = digitCount(digits);
    return copyText(writeSignificand(out, digits, count, count), ".0", 2);
}

// A finite, nonzero magnitude that is not a whole number below 10^16, from the shortest digits
// that read back to it, nearest the magnitude where several are as short (Dragonbox, as {fmt}
// implements it for its own shortest output).
template <SignificandWriter writeSignificand> char* writeShortest(char* out, double magnitude) {
    const auto decimal = fmt::detail::dragonbox::to_decimal(magnitude);
    const int count = digitCount(decimal.significand);
    const int point = decimal.exponent + count - 1; // the power of ten of the first digit
    if (point < -4 || point > 15)
        return writeExponent(writeSignificand(out, decimal.significand, count, 1), point);
    if (point < 0) {
        std::memcpy(out, "0.000", 5);
        return writeSignificand(out + 1 - point, decimal.significand, count, count);
    }
    return writeSignificand(out, decimal.significand, count, point + 1);
}

// The shortest digits that read back to the value: positional where their exponent lies from -4
// to 15, which is where the magnitude lies from the double nearest 1e-4 up to (not including)
// 1e16. Below 10^16 the shortest digits leave a fraction exactly when the value has one: a whole
// number is a double of its own and reads back only to itself, and above 2^53, where every double
// is whole and its neighbours are 2 apart, only its own digits read back to it.
template <SignificandWriter writeSignificand> char* writeNumberWith(char* out, double value) {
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
            return writeWholeNumber<writeSignificand>(out, magnitude);
    }
    return writeShortest<writeSignificand>(out, magnitude);
}

constexpr SignificandWriter plainSignificand = significandBySixteen<writeSixteenDigitsPlain>;
#if ORLENZ_X86_64_PATHS
constexpr SignificandWriter sse2Significand = significandBySixteen<writeSixteenDigitsSse2>;
#endif

// writeNumber each way, with everything it calls built in line (flatten): the calls of Dragonbox
// and of the digit writer, and the registers they saved, were a tenth of a number's instructions.
#if ORLENZ_X86_64_PATHS
__attribute__((flatten)) char* writeNumberSse2(char* out, double value) {
    return writeNumberWith<sse2Significand>(out, value);
}
WIDE_DIGITS_TARGET __attribute__((flatten)) char* writeNumberWide(char* out, double value) {
    return writeNumberWith<wideSignificand>(out, value);
}
#else
__attribute__((flatten)) char* writeNumberPlain(char* out, double value) {
    return writeNumberWith<plainSignificand>(out, value);
}
#endif

} // namespace

std::vector<SignificandWay> significandWays() {
    std::vector<SignificandWay> ways{{"Plain", plainSignificand, true}};
#if ORLENZ_X86_64_PATHS
    ways.push_back({"Sse2", sse2Significand, true});
    ways.push_back({"Wide", wideSignificand, wideSupported});
#endif
    return ways;
}

char* writeNumber(char* out, double value) {
#if ORLENZ_X86_64_PATHS
    return wideSupported ? writeNumberWide(out, value) : writeNumberSse2(out, value);
#else
    return writeNumberPlain(out, value);
#endif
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

double roundSignificant(double x, int digits) {
    if (!std::isfinite(x) || x == 0)
        return x;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", std::clamp(digits, 1, 40) - 1, x);
    return std::strtod(buffer, nullptr);
}

} // namespace orlenz
