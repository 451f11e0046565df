#pragma once
// Small numeric helpers shared by every part of Orlenz.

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

// The value with `decimals` digits after the point, for tables of results ("252.313"); a value
// that rounds to zero has no minus sign ("0.000"). Infinities and not-a-number give "inf",
// "-inf" and "nan".
std::string formatFixed(double value, int decimals);

// n values evenly spaced from a to b, both included: n == 1 gives {a}, n <= 0 gives none.
std::vector<double> linspace(double a, double b, int n);

// Rounds the exact value of x to `decimals` places, ties to the even neighbour.
double roundHalfEven(double x, int decimals);

} // namespace orlenz
