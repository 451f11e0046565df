/*
 * Checks round-trip ray matrices, and the stability verdict drawn from them, against numbers
 * worked out by hand. A test builds a cavity; roundTrip sets it up and returns one matrix per
 * plane, which is compared entry by entry or passed to the stability functions. The deciding
 * number is m = (A + D)/2: a plane is stable only for -1 < m < 1, and the stability values
 * expected here are 1 - m². The NaN and message tests feed in matrices directly.
 */
#include "opticsTestCavities.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orlenz {
namespace {

using namespace testing_cavities;

void expectMatrix(const Matrix2& m, double A, double B, double C, double D, double tol = 1e-12) {
    EXPECT_NEAR(m.A, A, tol);
    EXPECT_NEAR(m.B, B, tol);
    EXPECT_NEAR(m.C, C, tol);
    EXPECT_NEAR(m.D, D, tol);
}

// basicSetup must come first, since it fills the element matrices that calcCavityMatrix works on.
// A failed set-up is reported but does not stop the test.
MatrixPair roundTrip(cavity& model) {
    EXPECT_TRUE(model.basicSetup());
    return {cavity::calcCavityMatrix(model.elementList, Tangential),
            cavity::calcCavityMatrix(model.elementList, Sagittal)};
}

TEST(RoundTrip, HalfConfocalIsCentreOfStability) {
    TextCavity c = flatDistanceCurved(200);
    // From the flat mirror: 100 mm out, the curved mirror with C = -2/200 = -0.01, 100 mm back. So
    // A = 1 - 100 * 0.01 = 0 and D = 0, which gives m = 0 and the largest stability value, 1.
    const MatrixPair m = roundTrip(c.model);
    for (const Matrix2& plane : m)
        expectMatrix(plane, 0, 100, -0.01, 0);
    EXPECT_TRUE(cavity::stabilityBool(m));
    EXPECT_EQ(cavity::stabilityValue(m), (std::array<double, 2>{1.0, 1.0}));
}

TEST(RoundTrip, LongerRadius) {
    TextCavity c = flatDistanceCurved(400);
    const MatrixPair m = roundTrip(c.model);
    // Here C = -2/400 = -0.005, so A = D = 1 - 0.5 = 0.5, B = 100 + 100 * 0.5 = 150, and the
    // stability is 1 - 0.5² = 0.75.
    expectMatrix(m[Tangential], 0.5, 150, -0.005, 0.5);
    EXPECT_NEAR(cavity::stabilityValue(m)[Tangential], 0.75, 1e-12);
}

TEST(RoundTrip, EdgeOfStabilityIsUnstable) {
    TextCavity c = flatDistanceCurved(100);
    const MatrixPair m = roundTrip(c.model);
    // A radius equal to the distance gives m = -1, and the limit itself already counts as
    // unstable.
    expectMatrix(m[Sagittal], -1, 0, -0.02, -1);
    EXPECT_FALSE(cavity::stabilityBool(m));
    EXPECT_EQ(cavity::stabilityValue(m)[Tangential], 0.0);
}

TEST(RoundTrip, TiltedMirrorSplitsThePlanes) {
    TextCavity c = flatDistanceCurved(200, 30);
    const MatrixPair m = roundTrip(c.model);
    // m = 1 + d C with C = -2 / (R cos(theta)) (tangential) and -2 cos(theta) / R (sagittal).
    const double cos30 = std::cos(M_PI / 6);
    EXPECT_NEAR((m[Tangential].A + m[Tangential].D) / 2, 1 - 2 * 100 / (200 * cos30), 1e-12);
    EXPECT_NEAR((m[Sagittal].A + m[Sagittal].D) / 2, 1 - 2 * 100 * cos30 / 200, 1e-12);
    const auto s = cavity::stabilityValue(m);
    EXPECT_NEAR(s[Tangential], 0.97607, 1e-5);
    EXPECT_NEAR(s[Sagittal], 0.98205, 1e-5);
}

TEST(RoundTrip, NotANumberIsNotStable) {
    const Matrix2 nan{std::nan(""), 0, 0, 1};
    EXPECT_FALSE(cavity::stabilityBool({nan, Matrix2{}}));
    // The NaN must not leak through 1 - m²: the value expected is 0.0, as at the edge of
    // stability.
    EXPECT_EQ(cavity::stabilityValue({nan, nan})[0], 0.0);
}

// The message names the planes that fail and their (A + D)/2; a plane that is stable is not named.
TEST(RoundTrip, InstabilityMessageNamesThePlanes) {
    const Matrix2 stable{0.5, 10.0, -0.075, 0.5};  // (A + D)/2 = 0.5
    const Matrix2 beyond{1.5, 10.0, 0.0125, 0.6};  // (A + D)/2 = 1.05
    const Matrix2 edge{-1.0, 0.0, 0.0, -1.0};      // (A + D)/2 = -1: on the edge, not stable
    const Matrix2 third{1.0 / 3.0, 0.0, 0.0, 2.0}; // (A + D)/2 = 1.1666..., shown to 6 places
    const std::string needs = "; a stable cavity needs -1 < (A + D)/2 < 1).";
    EXPECT_EQ(instabilityMessage({beyond, stable}),
              "Error calculating the cavity: Not stable in the tangential plane ((A + D)/2 = 1.05" + needs);
    EXPECT_EQ(instabilityMessage({stable, edge}),
              "Error calculating the cavity: Not stable in the sagittal plane ((A + D)/2 = -1.0" + needs);
    EXPECT_EQ(instabilityMessage({third, edge}),
              "Error calculating the cavity: Not stable in either plane (tangential (A + D)/2 = 1.166667, "
              "sagittal (A + D)/2 = -1.0" +
                  needs);
}

TEST(RoundTrip, MediumBehindAnInterfaceActsAsReducedLength) {
    // 100 mm of air, then 100 mm of glass (n = 1.5) up to a mirror of R = 300 in the glass, is the
    // air-filled cavity of length 100 + 100 / 1.5 with a mirror of R = 300 / 1.5.
    TextCavity glass;
    glass.add("Flat Mirror");
    glass.add("Distance", 100.0, 1.0);
    glass.add("Flat Interface", 0.0, 1.5);
    glass.add("Distance", 100.0, 1.5);
    glass.add("Curved Mirror", 300.0, 0.0);
    TextCavity air;
    air.add("Flat Mirror");
    air.add("Distance", 500.0 / 3.0, 1.0);
    air.add("Curved Mirror", 200.0, 0.0);
    const MatrixPair g = roundTrip(glass.model);
    const MatrixPair a = roundTrip(air.model);
    for (int p = 0; p < 2; ++p) {
        expectMatrix(g[p], a[p].A, a[p].B, a[p].C, a[p].D, 1e-9);
        // The way into the glass multiplies the determinant by 1/1.5 and the way back by 1.5, so a
        // round trip that ends in the medium it began in has determinant 1.
        EXPECT_NEAR(g[p].determinant(), 1.0, 1e-12);
    }
}

TEST(RoundTrip, CurvedInterfaceRoundTripHasUnitDeterminant) {
    TextCavity c;
    c.add("Flat Mirror");
    c.add("Distance", 50.0, 1.0);
    c.add("Curved Interface", 80.0, 1.8);
    c.add("Distance", 40.0, 1.8);
    c.add("Curved Mirror", 500.0, 0.0);
    for (const Matrix2& m : roundTrip(c.model))
        EXPECT_NEAR(m.determinant(), 1.0, 1e-12);
}

} // namespace
} // namespace orlenz
