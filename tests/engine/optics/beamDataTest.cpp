#include "opticsTestCavities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orlenz {
namespace {

using namespace testing_cavities;

constexpr double c = 299792458.0e3; // mm/s
const double inf = std::numeric_limits<double>::infinity();

const CavityBeamData& calculated(TextCavity& cavity) {
    EXPECT_TRUE(cavity.model.calcCavity());
    return *cavity.model.beamData;
}

class TwoMirrorBeamData : public ::testing::TestWithParam<TwoMirror> {};

// Kogelnik and Li: the radius and the wavefront at both mirrors, the waist and where it is;
// Siegman: the round-trip Gouy phase 2 arccos(+-sqrt(g1 g2)) and the mode spacing.
TEST_P(TwoMirrorBeamData, FollowsTheClosedForms) {
    const TwoMirror t = GetParam();
    TextCavity cavity = twoMirrorCavity(t);
    const CavityBeamData& data = calculated(cavity);
    ASSERT_EQ(data.elements.size(), 3u);
    for (int p = 0; p < 2; ++p) {
        const LocalBeam& first = data.elements[0].beam[p];
        const LocalBeam& last = data.elements[2].beam[p];
        EXPECT_NEAR(first.w, t.w1(), 1e-9);
        EXPECT_NEAR(last.w, t.w2(), 1e-9);
        EXPECT_EQ(first.wPhysical, first.w);
        // The wavefront meeting each mirror has the mirror's radius (infinite on a flat one).
        if (std::isinf(t.R1))
            EXPECT_GT(std::fabs(first.R), 1e12);
        else
            EXPECT_NEAR(first.R, t.R1, 1e-9 * std::fabs(t.R1));
        if (std::isinf(t.R2))
            EXPECT_GT(std::fabs(last.R), 1e12);
        else
            EXPECT_NEAR(last.R, t.R2, 1e-9 * std::fabs(t.R2));

        EXPECT_FALSE(data.elements[0].waist);
        ASSERT_TRUE(data.elements[1].waist);
        const ElementWaist& waist = (*data.elements[1].waist)[p];
        EXPECT_NEAR(waist.w0, t.w0(), 1e-12);
        EXPECT_NEAR(waist.z, t.z0(), 1e-9 * t.L);
        EXPECT_NEAR(waist.fromStart, t.z0(), 1e-9 * t.L);
        EXPECT_EQ(waist.inside, t.z0() >= -1e-9 && t.z0() <= t.L + 1e-9);
        EXPECT_NEAR(waist.rayleighRange, t.zR(), 1e-9 * t.zR());
        EXPECT_NEAR(waist.divergence, t.wl / (M_PI * t.w0()), 1e-12);
        EXPECT_NEAR(waist.gouyPhase, t.roundTripGouy() / 2, 1e-12);

        EXPECT_NEAR(data.modes.gouyPhase[p], t.roundTripGouy(), 1e-12);
        EXPECT_NEAR(data.modes.modeSpacing[p], c / (2 * t.L) * t.roundTripGouy() / (2 * M_PI),
                    1e-12 * c / t.L);
    }
    EXPECT_NEAR(data.modes.opticalLength, 2 * t.L, 1e-12);
    EXPECT_NEAR(data.modes.fsr, c / (2 * t.L), 1e-12 * c / t.L);
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoMirrorBeamData,
                         ::testing::Values(TwoMirror{inf, 200, 100}, TwoMirror{inf, 500, 100},
                                           TwoMirror{200, inf, 100}, TwoMirror{1000, 1000, 500},
                                           TwoMirror{100, 100, 170}, TwoMirror{100, 100, 30},
                                           TwoMirror{500, 300, 250}, TwoMirror{-1000, 300, 250},
                                           TwoMirror{300, -1000, 250}, TwoMirror{inf, 400, 100, 0.0008}));

TEST(BeamData, FiveHundredMillimetreCavity) {
    TextCavity cavity = twoMirrorCavity(TwoMirror{1000, 1000, 500});
    const CavityBeamData& data = calculated(cavity);
    EXPECT_NEAR(data.modes.fsr / 1e6, 299.7925, 5e-5);
    // The symmetric cavity's waist sits exactly in its middle.
    EXPECT_NEAR((*data.elements[1].waist)[Tangential].z, 250.0, 1e-9);
}

// Blocks and Brewster elements lengthen the optical path by their index but act on the beam as
// shorter air paths: d / n for a block, d / n^3 (tangential) and d / n (sagittal) for Brewster
// elements along their path.
TEST(BeamData, ElementsInAMediumActAsTheirEquivalentAirPaths) {
    struct Case {
        const char* type;
        double d, n;
        double path;                   // the beam's path inside
        std::array<double, 2> airPath; // its equivalent air length per plane
    };
    const double plate = 5.0 * std::sqrt(1 + 1.45 * 1.45) / 1.45;
    const Case cases[] = {{"Block", 20.0, 1.5, 20.0, {20.0 / 1.5, 20.0 / 1.5}},
                          {"Brewster Crystal", 10.0, 2.0, 10.0, {10.0 / 8.0, 10.0 / 2.0}},
                          {"Brewster Plate", 5.0, 1.45, plate, {plate / std::pow(1.45, 3), plate / 1.45}}};
    for (const Case& k : cases) {
        TextCavity cavity;
        cavity.add("Flat Mirror");
        cavity.add("Distance", 60.0, 1.0);
        cavity.add(k.type, k.d, k.n);
        cavity.add("Distance", 70.0, 1.0);
        cavity.add("Curved Mirror", 300.0, 0.0);
        const CavityBeamData& data = calculated(cavity);
        EXPECT_NEAR(data.modes.opticalLength, 2 * (130.0 + k.path * k.n), 1e-9) << k.type;
        for (int p = 0; p < 2; ++p) {
            const TwoMirror air{inf, 300.0, 130.0 + k.airPath[p]};
            EXPECT_NEAR(data.modes.gouyPhase[p], air.roundTripGouy(), 1e-12) << k.type << p;
            // The waist stays on the flat mirror; inside the element the plotted radius is the
            // equivalent cavity's at the matching place, the physical one n times that in the
            // tangential plane of Brewster elements.
            EXPECT_NEAR((*data.elements[1].waist)[p].w0, air.w0(), 1e-12);
            const ElementBeam& element = data.elements[2];
            EXPECT_NEAR(element.beam[p].w, air.w(60.0 + k.airPath[p]), 1e-12) << k.type << p;
            const bool stretched = p == Tangential && std::string(k.type) != "Block";
            EXPECT_EQ(element.equivalent, std::string(k.type) != "Block");
            EXPECT_NEAR(element.beam[p].wPhysical, element.beam[p].w * (stretched ? k.n : 1.0), 1e-12);
            EXPECT_EQ(element.n, k.n);
            const ElementWaist& waist = (*element.waist)[p];
            EXPECT_FALSE(waist.inside);
            EXPECT_NEAR(waist.w0Physical, waist.w0 * (stretched ? k.n : 1.0), 1e-12);
            EXPECT_NEAR(waist.rayleighRange, M_PI * std::pow(waist.w0Physical, 2) * k.n / 0.001, 1e-9);
        }
    }
}

// Entered at Brewster's angle from a medium of index n0, a Brewster element's face widens the
// tangential beam by tan(theta_B) = n / n0 and leaves the sagittal one as it is (w^2 = wl |q|^2 /
// (pi n Im q), with q multiplied by (n / n0)^3 tangentially and by n / n0 sagittally): just inside
// the face the physical radius is that many times the one arriving, and the reduced radius, the
// physical one over the element's factor, runs on from the beam outside without a jump. A block,
// at normal incidence, changes neither.
TEST(BeamData, FacesOfBrewsterElementsWidenTheTangentialBeamByTheIndexRatio) {
    struct Case {
        const char* type;
        double n, outside;
        std::array<double, 2> widening; // physical just inside over arriving, per plane
    };
    const Case cases[] = {{"Brewster Crystal", 1.76, 1.0, {1.76, 1.0}},
                          {"Brewster Crystal", 2.0, 1.5, {2.0 / 1.5, 1.0}},
                          {"Brewster Plate", 1.45, 1.33, {1.45 / 1.33, 1.0}},
                          {"Block", 2.0, 1.5, {1.0, 1.0}}};
    const double wl = 0.001;
    const Complex arriving{-40.0, 25.0};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.type) + " n = " + std::to_string(k.n) + " outside " +
                     std::to_string(k.outside));
        const ElementOptics optics = elementOptics(k.type, MatrixPair{}, k.n, 10.0, k.outside);
        const double outsideRadius = beamRadius(arriving, wl, k.outside);
        for (const Plane p : {Tangential, Sagittal}) {
            const Complex inside = pathStartOf(optics, p, arriving);
            const double physical = beamRadius(inside, wl, k.n);
            EXPECT_NEAR(physical, k.widening[p] * outsideRadius, 1e-12 * outsideRadius);
            EXPECT_NEAR(physical / radiusDivisor(optics, p, RadiusKind::Reduced), outsideRadius,
                        1e-12 * outsideRadius);
            EXPECT_EQ(radiusDivisor(optics, p, RadiusKind::Physical), 1.0);
            const PathBeam path = pathOf(optics, p, inside, 0.0);
            EXPECT_NEAR(physicalFromReduced(sampledRadius(path, 0, wl), path), physical, 1e-12 * physical);
            EXPECT_EQ(sampledRadius(path, 0, wl, RadiusKind::Physical), physical);
        }
    }
}

// An astigmatic cavity is a two-mirror cavity per plane with the folding mirror's effective
// radius R cos(theta) (tangential) and R / cos(theta) (sagittal); the transverse modes lie at
// m and n times the two mode spacings above TEM00, modulo the FSR.
TEST(BeamData, TransverseModesOfAnAstigmaticCavity) {
    const double theta = 20.0 * M_PI / 180.0;
    TextCavity cavity = testing_cavities::flatDistanceCurved(300.0, 20.0);
    const CavityBeamData& data = calculated(cavity);
    const TwoMirror tangential{inf, 300.0 * std::cos(theta), 100.0};
    const TwoMirror sagittal{inf, 300.0 / std::cos(theta), 100.0};
    const double fsr = c / 200.0;
    const double spacingT = fsr * tangential.roundTripGouy() / (2 * M_PI);
    const double spacingS = fsr * sagittal.roundTripGouy() / (2 * M_PI);
    EXPECT_NEAR(data.modes.modeSpacing[Tangential], spacingT, 1e-12 * fsr);
    EXPECT_NEAR(data.modes.modeSpacing[Sagittal], spacingS, 1e-12 * fsr);
    ASSERT_EQ(data.modes.modes.size(), 15u);
    int index = 0;
    for (int order = 0; order <= 4; ++order) {
        for (int m = order; m >= 0; --m, ++index) {
            const TransverseMode& mode = data.modes.modes[static_cast<std::size_t>(index)];
            EXPECT_EQ(mode.m, m);
            EXPECT_EQ(mode.n, order - m);
            EXPECT_NEAR(mode.offset, std::fmod(m * spacingT + (order - m) * spacingS, fsr), 1e-12 * fsr);
            EXPECT_GE(mode.offset, 0.0);
            EXPECT_LT(mode.offset, fsr);
        }
    }
}

// Two lenses focus the beam twice on each way: the round trip gains more than 2 pi, and the
// phase from the round-trip matrix is taken on that branch.
TEST(BeamData, RoundTripGouyPhaseTakesTheBranchOfTheAccumulatedPhase) {
    TextCavity cavity;
    cavity.add("Flat Mirror");
    cavity.add("Distance", 70.0, 1.0);
    cavity.add("Thin Lens", 50.0, 0.0);
    cavity.add("Distance", 120.0, 1.0);
    cavity.add("Thin Lens", 50.0, 0.0);
    cavity.add("Distance", 70.0, 1.0);
    cavity.add("Flat Mirror");
    const CavityBeamData& data = calculated(cavity);
    // Half trace of the round trip, by hand: 0.4112.
    const double expected = 2 * M_PI + std::acos(0.4112);
    for (int p = 0; p < 2; ++p) {
        EXPECT_NEAR(data.modes.gouyPhase[p], expected, 1e-9);
        double oneWay = 0.0;
        for (const ElementBeam& element : data.elements)
            if (element.waist)
                oneWay += (*element.waist)[p].gouyPhase;
        EXPECT_NEAR(2 * oneWay, expected, 1e-9);
    }
    EXPECT_NEAR(data.modes.modeSpacing[Tangential], data.modes.fsr * expected / (2 * M_PI),
                1e-9 * data.modes.fsr);
}

// An element of matrix -I inverts the beam: it adds pi on each pass, 2 pi over the round trip,
// although the round-trip matrix is that of the cavity without it. In a half-confocal cavity
// (Siegman: 2 arccos(sqrt(g1 g2)) = pi / 2) the round trip gains pi / 2 + 2 pi.
TEST(BeamData, AnInvertingElementAddsPiOnEachPass) {
    TextCavity cavity;
    cavity.add("Flat Mirror");
    cavity.add("Distance", 50.0, 1.0);
    cavity.add("Custom Element", 0.0, 1.0);
    cavity.add("Distance", 50.0, 1.0);
    cavity.add("Curved Mirror", 200.0, 0.0);
    cavity.model.customEntryPrompt = [](char letter) -> std::optional<double> {
        return letter == 'A' || letter == 'D' ? -1.0 : 0.0;
    };
    const CavityBeamData& data = calculated(cavity);
    for (int p = 0; p < 2; ++p)
        EXPECT_NEAR(data.modes.gouyPhase[p], M_PI / 2 + 2 * M_PI, 1e-9) << p;
}

TEST(BeamData, NearDegenerateCavitiesAreFlagged) {
    struct Case {
        TwoMirror cavity;
        bool degenerate;
    };
    // Near-confocal (psi / 2pi = 0.5003), half-confocal (1/4), g = 0.75 (1/6), and generic ones
    // (0.1476, 0.2532: 0.0032 from 1/4).
    const Case cases[] = {{{100, 100, 100.1}, true},
                          {{inf, 200, 100}, true},
                          {{inf, 400, 100}, true},
                          {{inf, 500, 100}, false},
                          {{100, 100, 30}, false}};
    for (const Case& k : cases) {
        TextCavity cavity = twoMirrorCavity(k.cavity);
        EXPECT_EQ(calculated(cavity).modes.degenerate(), k.degenerate) << k.cavity.R2 << " " << k.cavity.L;
    }
}

TEST(BeamData, NearbyFractionsHaveDenominatorsUpToSix) {
    struct Case {
        double cycles;
        std::optional<std::array<int, 2>> fraction;
    };
    const Case cases[] = {{0.5, std::array<int, 2>{1, 2}},
                          {1.5003, std::array<int, 2>{1, 2}},
                          {0.3347, std::array<int, 2>{1, 3}},
                          {0.8319, std::array<int, 2>{5, 6}},
                          {0.999, std::array<int, 2>{0, 1}},
                          {0.0015, std::array<int, 2>{0, 1}},
                          {0.2532, std::nullopt},
                          {0.1429, std::nullopt},
                          {0.4, std::array<int, 2>{2, 5}}};
    for (const Case& k : cases) {
        const std::optional<Fraction> found = nearbyFraction(k.cycles);
        ASSERT_EQ(found.has_value(), k.fraction.has_value()) << k.cycles;
        if (found) {
            EXPECT_EQ(found->p, (*k.fraction)[0]) << k.cycles;
            EXPECT_EQ(found->q, (*k.fraction)[1]) << k.cycles;
        }
    }
}

// The beam anywhere along the cavity comes from q at that place: the closed-form radius and
// wavefront of the two-mirror cavity, a flat wavefront at the waist, nothing off the cavity.
TEST(BeamData, BeamAtAnyPosition) {
    const TwoMirror t{500, 300, 250};
    TextCavity cavity = twoMirrorCavity(t);
    const CavityBeamData& data = calculated(cavity);
    for (const double z : {0.0, 37.3, t.z0(), 180.0, 250.0}) {
        const auto at = beamAt(data, z);
        ASSERT_TRUE(at) << z;
        EXPECT_EQ(at->element, 1u);
        const double d = z - t.z0();
        for (const LocalBeam& beam : at->beam) {
            EXPECT_NEAR(beam.w, t.w(z), 1e-12) << z;
            if (z == t.z0())
                EXPECT_GT(std::fabs(beam.R), 1e9);
            else
                EXPECT_NEAR(beam.R, d * (1 + std::pow(t.zR() / d, 2)), 1e-9 * std::fabs(beam.R)) << z;
        }
    }
    EXPECT_FALSE(beamAt(data, -0.5));
    EXPECT_FALSE(beamAt(data, 250.5));
}

TEST(BeamData, BeamAtAPositionInsideABrewsterCrystalGivesBothRadii) {
    TextCavity cavity;
    cavity.add("Flat Mirror");
    cavity.add("Distance", 100.0, 1.0);
    cavity.add("Brewster Crystal", 10.0, 2.0);
    cavity.add("Distance", 100.0, 1.0);
    cavity.add("Curved Mirror", 400.0, 0.0);
    const CavityBeamData& data = calculated(cavity);
    const auto at = beamAt(data, 104.0);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->element, 2u);
    EXPECT_EQ(at->n, 2.0);
    const TwoMirror tangential{inf, 400.0, 200.0 + 10.0 / 8.0};
    const TwoMirror sagittal{inf, 400.0, 200.0 + 10.0 / 2.0};
    EXPECT_NEAR(at->beam[Tangential].w, tangential.w(100.0 + 4.0 / 8.0), 1e-12);
    EXPECT_NEAR(at->beam[Tangential].wPhysical, 2.0 * at->beam[Tangential].w, 1e-12);
    EXPECT_NEAR(at->beam[Sagittal].w, sagittal.w(100.0 + 4.0 / 2.0), 1e-12);
    EXPECT_EQ(at->beam[Sagittal].wPhysical, at->beam[Sagittal].w);
}

// Flat mirror, 100 mm, R = 100 mirror, 100 mm, flat mirror: hemispherical twice, the edge of
// stability, where q0 holds no beam. No beam data is made for it.
TEST(BeamData, NoneAtTheEdgeOfStability) {
    TextCavity cavity;
    cavity.add("Flat Mirror");
    cavity.add("Distance", 100.0, 1.0);
    cavity.add("Curved Mirror", 100.0, 0.0);
    cavity.add("Distance", 100.0, 1.0);
    cavity.add("Flat Mirror");
    EXPECT_FALSE(cavity.model.calcCavity());
    EXPECT_FALSE(cavity.model.beamData);
}

} // namespace
} // namespace orlenz
