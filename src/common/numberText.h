#pragma once
// Small numeric helpers shared by every part of Orlenz.

#include <cstdint>
#include <string>
#include <vector>

namespace orlenz {

// The shortest decimal text that reads back to the same double. Zero and magnitudes in
// [1e-4, 1e16) are positional with at least one digit after the point ("1000.0", "0.001064",
// "-0.0"); other magnitudes use an exponent with a sign and at least two digits ("1e-05",
// "1.5e+16"). Infinities and not-a-number give "inf", "-inf" and "nan".
std::string formatNumber(double value);

// The longest text formatNumber gives ("-1.2345678901234567e-308" and the like).
inline constexpr int maxNumberLength = 24;

// The room writeNumber needs: the longest text, and what it may write past the end of a text while
// it writes digits in blocks of fixed length.
inline constexpr int numberRoom = 40;

// Writes formatNumber(value) at `out`, which has room for numberRoom characters, and returns the
// end of the text; what follows the text within that room may be overwritten. Allocates nothing.
char* writeNumber(char* out, double value);

// The ways writeNumber may write the digits of a significand, each giving the same text: plain
// C++, one digit at a time, on every processor; and where the build has the x86-64 paths
// (common/processor.h), all at once in vector registers, with SSE2, which every x86-64 processor
// has, and with AVX-512 (IFMA and VBMI), which works out every digit at once, where the processor
// has it. writeNumber takes the last way the processor supports; each is here for its tests.
// Each writes the `count` digits of `digits` (0 < digits < 10^17, count their number) at `out`,
// with a point after the first `whole` of them where whole < count (whole >= 1), and returns the
// end of the text; what follows it within significandRoom characters may be overwritten.
inline constexpr int significandRoom = 33;
struct SignificandWay {
    const char* name;
    char* (*write)(char* out, std::uint64_t digits, int count, int whole);
    bool supported; // whether this processor has what the way uses
};
std::vector<SignificandWay> significandWays();

// The value with `decimals` digits after the point, for tables of results ("252.313"); a value
// that rounds to zero has no minus sign ("0.000"). Infinities and not-a-number give "inf",
// "-inf" and "nan".
std::string formatFixed(double value, int decimals);

// n values evenly spaced from a to b, both included: n == 1 gives {a}, n <= 0 gives none.
std::vector<double> linspace(double a, double b, int n);

// Rounds the exact value of x to `decimals` places, ties to the even neighbour.
double roundHalfEven(double x, int decimals);

// Rounds the exact value of x to `digits` significant digits (at least one), ties to the even
// neighbour: -0.000737412 for -0.00073741234 at 6. Zero, infinities and not-a-number stay.
double roundSignificant(double x, int digits);

} // namespace orlenz
