// Cavities on the boundary of the stable range, and cavities a hair inside it: the first never
// give a beam, the second give the closed-form beam of Kogelnik and Li.

#include "opticsTestCavities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace orlenz {
namespace {

using namespace testing_cavities;

const double inf = std::numeric_limits<double>::infinity();

struct EdgeCase {
    const char* name;
    ElementTexts elements;
    std::vector<std::array<double, 4>> customMatrices; // handed out in cavity order
    std::array<bool, 2> planes;                        // tangential, sagittal
    bool roundTripOnEdge = true; // false: the round trip is inside, the traced beam is not
};

void PrintTo(const EdgeCase& edgeCase, std::ostream* os) {
    *os << edgeCase.name;
}

// The cavity of a case, its custom elements given their matrices.
TextCavity edgeCavity(const EdgeCase& edgeCase) {
    TextCavity c = fromTexts(edgeCase.elements);
    c.model.customEntryPrompt = [matrices = edgeCase.customMatrices,
                                 asked = std::size_t{0}](char entry) mutable -> std::optional<double> {
        const std::size_t index = asked++ / 4;
        return matrices.at(index % matrices.size())[static_cast<std::size_t>(entry - 'A')];
    };
    return c;
}

class CavityOnTheEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(CavityOnTheEdge, HasNoBeamAndNamesItsPlanes) {
    TextCavity c = edgeCavity(GetParam());
    EXPECT_FALSE(c.model.calcCavity());
    ASSERT_TRUE(c.model.lastBeamFault().has_value());
    EXPECT_EQ(c.model.lastBeamFault()->kind, BeamFault::EdgeOfStability);
    EXPECT_EQ(c.model.lastBeamFault()->planes, GetParam().planes);
    EXPECT_FALSE(c.model.hasSolution());
    EXPECT_TRUE(c.model.cavityMatrix.has_value());
    const auto stability = cavity::stabilityValue(*c.model.cavityMatrix);
    for (int p = 0; p < 2; ++p) {
        if (GetParam().planes[p] && GetParam().roundTripOnEdge) {
            EXPECT_EQ(stability[p], 0.0);
        }
    }
}

const EdgeCase edgeCases[] = {
    // g1 = 1, g2 = 0.
    EdgeCase{"Hemispherical",
             {{"Flat Mirror", "0", "0"}, {"Distance", "100", "1"}, {"Curved Mirror", "100", "0"}},
             {},
             {true, true}},
    // Twice hemispherical: the round trip is [[1, 0], [0.04, 1]] in exact arithmetic.
    EdgeCase{"DoubleHemispherical",
             {{"Flat Mirror", "0", "0"},
              {"Distance", "100", "1"},
              {"Curved Mirror", "100", "0"},
              {"Distance", "100", "1"},
              {"Flat Mirror", "0", "0"}},
             {},
             {true, true}},
    // g1 = g2 = -1, on a short and on a long scale.
    EdgeCase{"ConcentricSmall",
             {{"Curved Mirror", "0.3", "0"}, {"Distance", "0.6", "1"}, {"Curved Mirror", "0.3", "0"}},
             {},
             {true, true}},
    EdgeCase{"ConcentricLarge",
             {{"Curved Mirror", "100", "0"}, {"Distance", "200", "1"}, {"Curved Mirror", "100", "0"}},
             {},
             {true, true}},
    // g1 = g2 = 1: the round trip is a free path, C = 0.
    EdgeCase{"Planar",
             {{"Flat Mirror", "0", "0"}, {"Distance", "100", "1"}, {"Flat Mirror", "0", "0"}},
             {},
             {true, true}},
    // g1 = g2 = 0: the round trip is -1, every beam reproduces itself and none is singled out.
    EdgeCase{"SymmetricConfocal",
             {{"Curved Mirror", "100", "0"}, {"Distance", "100", "1"}, {"Curved Mirror", "100", "0"}},
             {},
             {true, true}},
    // A mirror at 60 degrees: R cos 60 = 100 makes the tangential plane hemispherical while
    // the sagittal one (R / cos 60 = 400) is well inside.
    EdgeCase{"TiltedMirrorTangentialOnly",
             {{"Flat Mirror", "0", "0"}, {"Distance", "100", "1"}, {"Curved Mirror", "200", "60"}},
             {},
             {true, false}},
    // The custom element of the report: the round trip is hemispherical.
    EdgeCase{"CustomMatrix",
             {{"Flat Mirror", "0", "0"},
              {"Distance", "100", "1"},
              {"Custom Element", "0", "1"},
              {"Distance", "100", "1"},
              {"Flat Mirror", "0", "0"}},
             {{0.5, 0, -0.01, 0.5}},
             {true, true}},
    // A determinant of -2 keeps the round trip well inside (m = 0.75) but turns the beam
    // behind the element into no beam (Im q < 0).
    EdgeCase{"CustomMatrixFlipsTheBeam",
             {{"Flat Mirror", "0", "0"},
              {"Distance", "50", "1"},
              {"Custom Element", "0", "1"},
              {"Distance", "50", "1"},
              {"Curved Mirror", "200", "0"}},
             {{1, 0, 0, -2}},
             {true, true},
             false}};

INSTANTIATE_TEST_SUITE_P(Cases, CavityOnTheEdge, ::testing::ValuesIn(edgeCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

TEST(CavityOnTheEdge, MessageNamesThePlanes) {
    const MatrixPair roundTrip{Matrix2{1, 0, 0.04, 1}, Matrix2{1, 0, 0.04, 1}};
    EXPECT_EQ(beamFaultMessage({BeamFault::EdgeOfStability, {true, false}}, roundTrip),
              "Error calculating the cavity: at the edge of stability in the tangential plane.");
    EXPECT_EQ(beamFaultMessage({BeamFault::EdgeOfStability, {false, true}}, roundTrip),
              "Error calculating the cavity: at the edge of stability in the sagittal plane.");
    EXPECT_EQ(
        beamFaultMessage({BeamFault::EdgeOfStability, {true, true}}, roundTrip),
        "Error calculating the cavity: at the edge of stability in the tangential and sagittal planes.");
}

// A round trip that cannot be formed says why and where, not "(A + D)/2 = nan": an inner custom
// element of determinant 0 cannot be passed backwards; lengths of 1e300 mm overflow the product
// (on the way back through the distance: B = 1e300 (1 - L / 100) + 1e300 exceeds the doubles).
TEST(RoundTrip, ThatCannotBeFormedSaysWhy) {
    struct Case {
        ElementTexts elements;
        std::string message;
    };
    const Case cases[] = {
        {{{"Flat Mirror", "0", "0"},
          {"Distance", "50", "1"},
          {"Custom Element", "0", "1"},
          {"Distance", "50", "1"},
          {"Curved Mirror", "200", "0"}},
         "Error calculating the cavity: the round trip cannot be formed in the tangential plane at element 2 "
         "Custom Element: its matrix has the determinant 0, so the beam cannot pass it backwards."},
        {{{"Flat Mirror", "0", "0"}, {"Distance", "1e300", "1"}, {"Curved Mirror", "200", "0"}},
         "Error calculating the cavity: the round trip cannot be formed in the tangential plane at element 1 "
         "Distance: the product of the matrices exceeds the range of numbers there: its entries are far too "
         "large."},
    };
    for (const Case& c : cases) {
        TextCavity cavity = edgeCavity(EdgeCase{"", c.elements, {{1, 1, 1, 1}}, {}});
        EXPECT_FALSE(cavity.model.calcCavity());
        ASSERT_TRUE(cavity.model.lastBeamFault());
        EXPECT_EQ(cavity.model.lastBeamFault()->kind, BeamFault::NoRoundTrip);
        const std::string message =
            beamFaultMessage(*cavity.model.lastBeamFault(), *cavity.model.cavityMatrix);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(message.find("= nan"), std::string::npos);
    }
}

// A hair inside the stable range the beam is still there, and it is the closed-form one.
class CavityNearTheEdge : public ::testing::TestWithParam<TwoMirror> {};

TEST_P(CavityNearTheEdge, GivesTheClosedFormBeam) {
    const TwoMirror t = GetParam();
    TextCavity c = twoMirrorCavity(t);
    ASSERT_TRUE(c.model.calcCavity());
    EXPECT_NEAR(c.model.beamTrace[Tangential].w[0].front() / t.w1(), 1.0, 1e-6);
    EXPECT_NEAR(c.model.beamTrace[Sagittal].w[0].back() / t.w2(), 1.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Cases, CavityNearTheEdge,
                         ::testing::Values(TwoMirror{inf, 100, 99.999},      // near hemispherical
                                           TwoMirror{100, 100, 199.999},     // near concentric
                                           TwoMirror{1e6, 1e6, 100},         // near planar
                                           TwoMirror{100, 100, 100.001},     // near confocal
                                           TwoMirror{0.3, 0.3, 0.5999999})); // the small concentric

TEST(EigenmodeRule, BeamOfAStableRoundTrip) {
    // Half confocal, flat mirror to R = 200 over 100 mm: q0 = 100i.
    const Eigenmode mode = eigenmode(Matrix2{0, 100, -0.01, 0}, 0.001, 1.0);
    EXPECT_EQ(mode.kind, Eigenmode::Confined);
    EXPECT_NEAR(mode.q0.imag(), 100.0, 1e-12);
    EXPECT_NEAR(mode.q0.real(), 0.0, 1e-12);
}

TEST(EigenmodeRule, RoundTripsThatHoldNoBeam) {
    const double nan = std::nan("");
    struct Case {
        Matrix2 roundTrip;
        double wl;
        Eigenmode::Kind kind;
    };
    for (const Case& c : {
             Case{{-1, 0, -0.02, -1}, 0.001, Eigenmode::EdgeOfStability},      // m = -1 exactly
             Case{{1, 0, 0.04, 1}, 0.001, Eigenmode::EdgeOfStability},         // m = 1 exactly
             Case{{1 - 1e-15, 0, 0.04, 1}, 0.001, Eigenmode::EdgeOfStability}, // within rounding of it
             Case{
                 {-3, -1.2, 40.0 / 3.0, 5 - 1e-15}, 0.001, Eigenmode::EdgeOfStability}, // concentric, rounded
             Case{{-3, -200, -0.04, -3}, 0.001, Eigenmode::Unstable},
             Case{{nan, 0, 0, 1}, 0.001, Eigenmode::Unstable},
             Case{{0, 100, -0.01, 0}, 0.0, Eigenmode::EdgeOfStability}, // no wavelength: no radius
             Case{{0, 100, -0.01, 0}, nan, Eigenmode::EdgeOfStability},
             Case{{0, 1e300, -1e-300, 0}, 0.001, Eigenmode::EdgeOfStability}, // |q0|^2 overflows
         }) {
        EXPECT_EQ(eigenmode(c.roundTrip, c.wl, 1.0).kind, c.kind)
            << c.roundTrip.A << " " << c.roundTrip.B << " " << c.roundTrip.C << " " << c.roundTrip.D;
    }
}

// isConfined answers as eigenmode does, solving for q0 only outside the range of round trips,
// wavelengths and indices where the beam cannot fail (magnitudes from 2^-100 to 2^100).
void expectConfinementAsEigenmode(const Matrix2& M, double wl, double n) {
    EXPECT_EQ(isConfined(M, wl, n), eigenmode(M, wl, n).kind == Eigenmode::Confined)
        << M.A << " " << M.B << " " << M.C << " " << M.D << ", wl " << wl << ", n " << n;
}

TEST(ConfinementCheck, RoundTripsOfCavitiesOnAndNearTheEdge) {
    for (const EdgeCase& edgeCase : edgeCases) {
        TextCavity c = edgeCavity(edgeCase);
        c.model.calcCavity();
        for (const Matrix2& plane : *c.model.cavityMatrix)
            expectConfinementAsEigenmode(plane, c.model.wl_mm, 1.0);
    }
    for (const TwoMirror& t : {TwoMirror{inf, 100, 99.999}, TwoMirror{100, 100, 199.999},
                               TwoMirror{1e6, 1e6, 100}, TwoMirror{0.3, 0.3, 0.5999999}}) {
        TextCavity c = twoMirrorCavity(t);
        ASSERT_TRUE(c.model.calcCavity());
        for (const Matrix2& plane : *c.model.cavityMatrix)
            EXPECT_TRUE(isConfined(plane, c.model.wl_mm, 1.0));
    }
}

TEST(ConfinementCheck, AtAndBeyondTheLimitsOfItsShortcut) {
    const double nan = std::nan("");
    struct Case {
        Matrix2 roundTrip;
        double wl;
        double n;
        bool confined;
    };
    // [[0, B], [C, 0]] with B C = -1 has m = 0 and q0 = i B: its beam is there while |q0|^2
    // neither overflows nor underflows.
    for (const Case& c : {
             Case{{0, 100, -0.01, 0}, 0.001, 1.0, true},
             Case{{0, 0x1p100, -0x1p-100, 0}, 0.001, 1.0, true}, // |C| at the lower limit
             Case{{0, 0x1p101, -0x1p-101, 0}, 0.001, 1.0, true}, // and beyond it
             Case{{0, 0x1p-100, -0x1p100, 0}, 0.001, 1.0, true}, // |C| at the upper limit
             Case{{0, 0x1p-101, -0x1p101, 0}, 0.001, 1.0, true},
             Case{{0, 1e300, -1e-300, 0}, 0.001, 1.0, false}, // |q0|^2 overflows
             Case{{0, 1e-300, -1e300, 0}, 0.001, 1.0, false}, // |q0|^2 underflows
             Case{{0, 100, -0.01, 0}, 0x1p-101, 1.0, true},   // a wavelength beyond the limits
             Case{{0, 100, -0.01, 0}, 0x1p101, 1.0, true}, Case{{0, 100, -0.01, 0}, 0.0, 1.0, false},
             Case{{0, 100, -0.01, 0}, nan, 1.0, false},
             Case{{0, 100, -0.01, 0}, 0.001, 0x1p-101, true}, // an index beyond them
             Case{{0, 100, -0.01, 0}, 0.001, 0x1p101, true}, Case{{0, 100, -0.01, 0}, 0.001, 0.0, false},
             Case{{0, 100, -0.01, 0}, 0.001, -1.0, false}, Case{{0, inf, -0.01, 0}, 0.001, 1.0, false},
             Case{{0, 100, nan, 0}, 0.001, 1.0, false},
             Case{{1, 0, 0.04, 1}, 0.001, 1.0, false}, // on the edge
         }) {
        EXPECT_EQ(isConfined(c.roundTrip, c.wl, c.n), c.confined)
            << c.roundTrip.B << " " << c.roundTrip.C << ", wl " << c.wl << ", n " << c.n;
        expectConfinementAsEigenmode(c.roundTrip, c.wl, c.n);
    }
}

// A round trip of determinant 1 whose entries range from 2^-1000 to 2^1000 in magnitude, with a
// half trace inside or outside the stable range; large entries make a discriminant (4 (m^2 - 1) in
// exact arithmetic) that rounding can turn positive.
Matrix2 randomRoundTrip(std::mt19937_64& random) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-1000, 1000);
    const double m = 1.2 * unit(random);
    const double t = std::ldexp(unit(random), exponent(random) / 2);
    const double B = std::ldexp(unit(random), exponent(random));
    return {m + t, B, (m * m - t * t - 1.0) / B, m - t};
}

// Round trips across magnitudes: on both sides of the shortcut's limits.
TEST(ConfinementCheck, AgreesWithTheEigenmodeAcrossMagnitudes) {
    std::mt19937_64 random(20261215);
    for (int i = 0; i < 20000; ++i) {
        const Matrix2 M = randomRoundTrip(random);
        for (const double wl : {0.001, 0x1p-120, 0x1p120})
            for (const double n : {1.0, 1.76, 0x1p-120})
                expectConfinementAsEigenmode(M, wl, n);
    }
}

// The tests of a round trip written for several round trips side by side (one per lane of a
// vector of doubles) give each lane what they give that round trip alone, to the bit: round trips
// across magnitudes and on the edge, and entries that are infinite, not a number or -0.
TEST(ConfinementCheck, RoundTripsSideBySideAnswerAsEachAlone) {
    using Lanes = double __attribute__((vector_size(2 * sizeof(double))));
    const double nan = std::nan("");
    std::vector<Matrix2> roundTrips{{1, 0, 0.04, 1},           {-1, 0, 0, -1},
                                    {0, 100, -0.01, 0},        {-0.0, 100, -0.01, -0.0},
                                    {0, inf, -0.01, 0},        {nan, 1, -1, 0.5},
                                    {0.5, 1, -0.75, nan},      {inf, 0, 0, -inf},
                                    {1 + 1e-11, 1, -1e-11, 1}, {0.3, 1e300, -1e-300, 0.3},
                                    {0.3, 1e-300, -1e300, 0.3}};
    std::mt19937_64 random(20261216);
    for (int i = 0; i < 4000; ++i)
        roundTrips.push_back(randomRoundTrip(random));
    const auto sameBits = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    for (std::size_t first = 0; first + 2 <= roundTrips.size(); ++first) {
        Lanes A{}, B{}, C{}, D{};
        for (int k = 0; k < 2; ++k) {
            const Matrix2& M = roundTrips[first + static_cast<std::size_t>(k)];
            A[k] = M.A, B[k] = M.B, C[k] = M.C, D[k] = M.D;
        }
        const auto inside = insideStableRange(A, D);
        const auto surely = surelyHoldsBeam(A, B, C, D);
        const Lanes stability = normalisedStability(A, D);
        for (int k = 0; k < 2; ++k) {
            const Matrix2& M = roundTrips[first + static_cast<std::size_t>(k)];
            SCOPED_TRACE(::testing::Message() << M.A << " " << M.B << " " << M.C << " " << M.D);
            EXPECT_EQ(inside[k] != 0, stabilityRange(M) == StabilityRange::Inside);
            EXPECT_EQ(surely[k] != 0, static_cast<bool>(surelyHoldsBeam(M.A, M.B, M.C, M.D)));
            EXPECT_TRUE(sameBits(stability[k], normalisedStability(M)));
        }
    }
}

TEST(EdgeOfStabilitySweeps, SampleOnTheEdgeHasNoStabilityAndNoRadius) {
    // Flat, d, R = 200: d = 200 (sample 50 of 0..396) is hemispherical.
    TextCavity c = flatDistanceCurved();
    const auto stability = c.model.calcStability(1, 0, 396);
    const auto beam = c.model.calcBeamsize(2, 1, 0, 396);
    ASSERT_TRUE(stability && beam);
    ASSERT_EQ(stability->x[50], 200.0);
    EXPECT_EQ(stability->tangential[50], 0.0);
    EXPECT_FALSE(beam->tangential[50].has_value());
    EXPECT_FALSE(beam->sagittal[50].has_value());
    EXPECT_TRUE(beam->tangential[49].has_value());  // d = 196, inside
    EXPECT_FALSE(beam->tangential[51].has_value()); // beyond
}

TEST(EdgeOfStabilitySweeps, NegativeLengthsHoldNoBeam) {
    // Flat, d, convex R = -200: for -200 < d < 0 the formulas give 0 < g1 g2 < 1, a "stable"
    // cavity of negative length.
    TextCavity c;
    c.add("Flat Mirror");
    c.add("Distance", 100.0, 1.0);
    c.add("Curved Mirror", -200.0, 0.0);
    const auto stability = c.model.calcStability(1, -150, -50);
    const auto beam = c.model.calcBeamsize(2, 1, -150, -50);
    ASSERT_TRUE(stability && beam);
    EXPECT_EQ(std::count(stability->tangential.begin(), stability->tangential.end(), 0.0), 100);
    EXPECT_EQ(std::count(beam->sagittal.begin(), beam->sagittal.end(), std::nullopt), 100);
}

TEST(EdgeOfStabilitySweeps, RangesWhoseValuesOverflowAreRefused) {
    TextCavity c = flatDistanceCurved();
    EXPECT_FALSE(isSweepRange(1e308, -1e308));
    EXPECT_FALSE(isSweepRange(-1.7e308, 1.7e308));
    EXPECT_TRUE(isSweepRange(-1e307, 1e307));
    EXPECT_TRUE(isSweepRange(1e308, 1e308));
    EXPECT_FALSE(c.model.calcStability(1, 1e308, -1e308).has_value());
    EXPECT_FALSE(c.model.calcBeamsize(2, 1, 1e308, -1e308).has_value());
}

} // namespace
} // namespace orlenz
