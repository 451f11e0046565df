// The beam relations divide complex numbers and take square roots in line, and the eigen beam
// computes only the root it returns; their results must be those of std::complex to the last
// bit, for every kind of operand.

#include "optics/ABCD.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace orlenz {
namespace {

std::uint64_t bitsOf(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Same bits, or both not-a-number.
bool identical(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || bitsOf(a) == bitsOf(b);
}

// Doubles of every magnitude and sign: zeros, subnormals, the ordinary range and its edges,
// huge values, infinities and not-a-number, weighted toward the magnitudes of beam parameters.
class Operands {
public:
    double next() {
        static const std::vector<double> special = {0.0,
                                                    -0.0,
                                                    1.0,
                                                    -1.0,
                                                    std::numeric_limits<double>::denorm_min(),
                                                    std::numeric_limits<double>::min(),
                                                    std::numeric_limits<double>::max(),
                                                    std::numeric_limits<double>::infinity(),
                                                    -std::numeric_limits<double>::infinity(),
                                                    std::numeric_limits<double>::quiet_NaN(),
                                                    0x1p-300,
                                                    0x1p300,
                                                    0x1.fffffffffffffp-301,
                                                    0x1.0000000000001p300,
                                                    std::numeric_limits<double>::epsilon()};
        const int kind = std::uniform_int_distribution<int>(0, 9)(random_);
        const double sign = std::bernoulli_distribution(0.5)(random_) ? -1.0 : 1.0;
        if (kind == 0)
            return sign * special[std::uniform_int_distribution<std::size_t>(0, special.size() - 1)(random_)];
        const int exponent = kind == 1 ? std::uniform_int_distribution<int>(-1074, 1023)(random_)
                                       : std::uniform_int_distribution<int>(-40, 40)(random_);
        return sign * std::ldexp(std::uniform_real_distribution<double>(1.0, 2.0)(random_), exponent);
    }

private:
    std::mt19937_64 random_{20240611};
};

TEST(ComplexQuotient, IsTheLibrarysQuotientBitForBit) {
    Operands operands;
    for (int i = 0; i < 1000000; ++i) {
        const Complex n(operands.next(), operands.next());
        const Complex d(operands.next(), operands.next());
        const Complex expected = n / d;
        const Complex found = complexQuotient(n, d);
        ASSERT_TRUE(identical(found.real(), expected.real()) && identical(found.imag(), expected.imag()))
            << std::hexfloat << n << " / " << d << " gives " << found << ", the library " << expected;
    }
}

// The root of C q^2 + (D - A) q - B = 0 with positive imaginary part, as the quadratic formula
// gives it in std::complex arithmetic.
Complex plainEigenBeam(const Matrix2& M) {
    const double b = M.D - M.A;
    const Complex root = std::sqrt(Complex(b * b + 4 * M.B * M.C, 0.0));
    const Complex q1 = (-b + root) / (2 * M.C);
    const Complex q2 = (-b - root) / (2 * M.C);
    return q2.imag() > 0 ? q2 : q1;
}

TEST(QResonator, IsThePlainQuadraticFormulaBitForBit) {
    Operands operands;
    for (int i = 0; i < 1000000; ++i) {
        const Matrix2 M{operands.next(), operands.next(), operands.next(), operands.next()};
        const Complex expected = plainEigenBeam(M);
        const Complex found = q_resonator(M);
        ASSERT_TRUE(identical(found.real(), expected.real()) && identical(found.imag(), expected.imag()))
            << std::hexfloat << M.A << " " << M.B << " " << M.C << " " << M.D << " gives " << found
            << ", the formula " << expected;
    }
}

TEST(PrincipalRoot, IsTheLibrarysRootBitForBit) {
    Operands operands;
    for (int i = 0; i < 200000; ++i) {
        const double x = operands.next();
        const Complex expected = std::sqrt(Complex(x, 0.0));
        const Complex found = principalRoot(x);
        ASSERT_TRUE(identical(found.real(), expected.real()) && identical(found.imag(), expected.imag()))
            << std::hexfloat << x << " gives " << found << ", the library " << expected;
    }
}

} // namespace
} // namespace orlenz
