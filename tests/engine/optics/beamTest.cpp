#include "opticsTestCavities.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orlenz {
namespace {

using namespace testing_cavities;

constexpr double wl = 0.001; // mm

const double inf = std::numeric_limits<double>::infinity();

class TwoMirrorCavity : public ::testing::TestWithParam<TwoMirror> {};

TEST_P(TwoMirrorCavity, EverySampleFollowsTheClosedForm) {
    const TwoMirror t = GetParam();
    TextCavity c = twoMirrorCavity(t);
    ASSERT_TRUE(c.model.calcCavity());
    for (const auto* w : {&c.model.beamTrace[Tangential].w, &c.model.beamTrace[Sagittal].w}) {
        ASSERT_EQ(w->size(), 1u);
        EXPECT_NEAR((*w)[0].front(), t.w1(), 1e-9);
        EXPECT_NEAR((*w)[0].back(), t.w2(), 1e-9);
        for (int i = 0; i < samplesPerSegment; ++i)
            EXPECT_NEAR((*w)[0][i], t.w(c.model.beamTrace[Tangential].z[0][i]), 1e-9) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoMirrorCavity,
                         ::testing::Values(TwoMirror{inf, 200, 100}, TwoMirror{inf, 400, 100},
                                           TwoMirror{200, inf, 100}, TwoMirror{100, 100, 150},
                                           TwoMirror{100, 100, 30}, TwoMirror{500, 300, 250},
                                           TwoMirror{-1000, 300, 250}, TwoMirror{300, -1000, 250}));

TEST(Beam, HalfConfocalWorkedExample) {
    TextCavity c = flatDistanceCurved();
    ASSERT_TRUE(c.model.calcCavity());
    EXPECT_NEAR((*c.model.q0)[Tangential].imag(), 100.0, 1e-9);
    EXPECT_NEAR((*c.model.q0)[Tangential].real(), 0.0, 1e-9);
    EXPECT_NEAR(c.model.beamTrace[Tangential].w[0][0], std::sqrt(0.1 / M_PI), 1e-12);
    EXPECT_NEAR(c.model.beamTrace[Tangential].w[0][0], 0.178412, 1e-6);
    EXPECT_NEAR(c.model.beamTrace[Sagittal].w[0][99], 0.252313, 1e-6);
    EXPECT_EQ(c.model.beamTrace[Tangential].z[0][0], 0.0);
    EXPECT_EQ(c.model.beamTrace[Tangential].z[0][99], 100.0);
    EXPECT_EQ(c.model.beamTrace[Tangential].limits, (std::vector<double>{0, 100, 100}));
    EXPECT_EQ(c.model.beamTrace[Tangential].names,
              (std::vector<std::string>{"Flat Mirror", "", "Curved Mirror"}));
    // The radius of curvature at the curved mirror equals the mirror's.
    const Complex qEnd = (*c.model.q0)[Tangential] + 100.0;
    EXPECT_NEAR(r_w(qEnd, wl, 1.0).R, 200.0, 1e-9);

    c.row(2).setEntryText("entry1", "400");
    ASSERT_TRUE(c.model.calcCavity());
    EXPECT_NEAR((*c.model.q0)[Sagittal].imag(), 173.2051, 1e-4);
    EXPECT_NEAR(c.model.beamTrace[Tangential].w[0][0], 0.234804, 1e-6);
    EXPECT_NEAR(c.model.beamTrace[Tangential].w[0][99], 0.271128, 1e-6);
}

TEST(Beam, UnstableCalculationKeepsThePreviousBeam) {
    TextCavity c = flatDistanceCurved();
    ASSERT_TRUE(c.model.calcCavity());
    const auto previous = c.model.beamTrace[Tangential].w;
    c.row(2).setEntryText("entry1", "50"); // g1 g2 = -1: m = -3
    testing::internal::CaptureStdout();
    EXPECT_FALSE(c.model.calcCavity());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ""); // the window's command prints its line
    EXPECT_EQ(c.model.cavityMatrix->at(Tangential).A, -3.0);
    EXPECT_EQ(c.model.cavityMatrix->at(Tangential).C, -0.04);
    EXPECT_EQ(c.model.lastBeamFault()->kind, BeamFault::NotStable);
    EXPECT_EQ(c.model.beamTrace[Tangential].w, previous);
}

TEST(Beam, CurvedFirstMirrorPutsTheWaistOnTheFlatMirror) {
    TextCavity c;
    c.add("Curved Mirror", 200.0, 0.0);
    c.add("Distance", 100.0, 1.0);
    c.add("Flat Mirror");
    ASSERT_TRUE(c.model.calcCavity());
    const auto q = q_element(*c.model.q0, c.model.elementList[2], c.model.elementList);
    EXPECT_NEAR(beamRadius(q[Tangential], wl, 1.0), 0.178412, 1e-6);
    EXPECT_NEAR(c.model.beamTrace[Tangential].w[0][99], 0.178412, 1e-6);
    EXPECT_NEAR(c.model.beamTrace[Tangential].w[0][0], 0.252313, 1e-6);
}

TEST(Beam, QElementAtOrderZeroAndOneIsQ0) {
    TextCavity c = flatDistanceCurved();
    ASSERT_TRUE(c.model.calcCavity());
    for (int order : {0, 1})
        EXPECT_EQ(q_element(*c.model.q0, c.model.elementList[order], c.model.elementList), *c.model.q0);
}

// A Z-fold: flat end mirrors, two folding mirrors at 10 degrees and a Brewster crystal.
const ElementTexts zFold = {
    {"Flat Mirror", "0", "0"},      {"Distance", "500", "1"},           {"Curved Mirror", "400", "10"},
    {"Distance", "220", "1"},       {"Brewster Crystal", "10", "1.76"}, {"Distance", "215", "1"},
    {"Curved Mirror", "400", "10"}, {"Distance", "800", "1"},           {"Flat Mirror", "0", "0"}};

void expectMirrored(const std::vector<Segment>& forward, const std::vector<Segment>& backward) {
    ASSERT_EQ(forward.size(), backward.size());
    const std::size_t n = forward.size();
    for (std::size_t s = 0; s < n; ++s)
        for (int i = 0; i < samplesPerSegment; ++i)
            EXPECT_NEAR(forward[s][i], backward[n - 1 - s][samplesPerSegment - 1 - i], 1e-9 * forward[s][i]);
}

TEST(Beam, ReversedCavityGivesTheSameBeamMirroredInZ) {
    const std::vector<ElementTexts> cavities = {zFold,
                                                {{"Curved Mirror", "300", "0"},
                                                 {"Distance", "40", "1"},
                                                 {"Block", "12", "1.5"},
                                                 {"Distance", "60", "1"},
                                                 {"Curved Mirror", "-800", "0"}},
                                                {{"Curved Mirror", "500", "0"},
                                                 {"Distance", "100", "1"},
                                                 {"Thin Lens", "150", "0"},
                                                 {"Distance", "100", "1"},
                                                 {"Flat Mirror", "0", "0"}}};
    for (const auto& elements : cavities) {
        TextCavity forward = fromTexts(elements, false);
        TextCavity backward = fromTexts(elements, true);
        ASSERT_TRUE(forward.model.calcCavity()) << elements[1][0];
        ASSERT_TRUE(backward.model.calcCavity());
        expectMirrored(forward.model.beamTrace[Tangential].w, backward.model.beamTrace[Tangential].w);
        expectMirrored(forward.model.beamTrace[Sagittal].w, backward.model.beamTrace[Sagittal].w);
        EXPECT_NEAR(forward.model.beamTrace[Tangential].limits.back(),
                    backward.model.beamTrace[Tangential].limits.back(), 1e-9);
    }
}

TEST(Beam, RadiusIsContinuousAcrossFacesAndInterfaces) {
    const std::vector<ElementTexts> cavities = {zFold,
                                                {{"Flat Mirror", "0", "0"},
                                                 {"Distance", "50", "1"},
                                                 {"Block", "20", "1.5"},
                                                 {"Distance", "50", "1"},
                                                 {"Curved Mirror", "200", "0"}},
                                                {{"Flat Mirror", "0", "0"},
                                                 {"Distance", "60", "1"},
                                                 {"Brewster Plate", "5", "1.45"},
                                                 {"Distance", "60", "1"},
                                                 {"Curved Mirror", "200", "0"}},
                                                {{"Flat Mirror", "0", "0"},
                                                 {"Distance", "100", "1"},
                                                 {"Curved Interface", "80", "1.5"},
                                                 {"Distance", "100", "1.5"},
                                                 {"Curved Mirror", "300", "0"}}};
    for (const auto& elements : cavities) {
        TextCavity c = fromTexts(elements, false);
        ASSERT_TRUE(c.model.calcCavity());
        for (const auto* w : {&c.model.beamTrace[Tangential].w, &c.model.beamTrace[Sagittal].w})
            for (std::size_t s = 1; s < w->size(); ++s)
                EXPECT_NEAR((*w)[s - 1].back(), (*w)[s].front(), 1e-12 + 1e-9 * (*w)[s].front())
                    << elements[2][0] << " segment " << s;
    }
}

TEST(Beam, BlockActsAsReducedLengthAndRestoresTheOutsideIndex) {
    TextCavity block;
    block.add("Flat Mirror");
    block.add("Distance", 50.0, 1.0);
    block.add("Block", 20.0, 1.5);
    block.add("Distance", 50.0, 1.0);
    block.add("Curved Mirror", 200.0, 0.0);
    TextCavity air;
    air.add("Flat Mirror");
    air.add("Distance", 100.0 + 20.0 / 1.5, 1.0);
    air.add("Curved Mirror", 200.0, 0.0);
    ASSERT_TRUE(block.model.calcCavity());
    ASSERT_TRUE(air.model.calcCavity());
    EXPECT_NEAR(block.model.beamTrace[Tangential].w[2].back(), air.model.beamTrace[Tangential].w[0].back(),
                1e-12);
    EXPECT_NEAR(block.model.beamTrace[Tangential].w[0].front(), air.model.beamTrace[Tangential].w[0].front(),
                1e-12);
    EXPECT_EQ(block.model.beamTrace[Tangential].names,
              (std::vector<std::string>{"Flat Mirror", "", "Block", "", "Curved Mirror"}));
    EXPECT_EQ(block.model.beamTrace[Tangential].limits, (std::vector<double>{0, 50, 70, 120, 120}));
}

TEST(Beam, BrewsterCrystalTangentialRadiusIsDividedByIndex) {
    TextCavity c;
    c.add("Flat Mirror");
    c.add("Distance", 100.0, 1.0);
    c.add("Brewster Crystal", 10.0, 2.0);
    c.add("Distance", 100.0, 1.0);
    c.add("Curved Mirror", 400.0, 0.0);
    ASSERT_TRUE(c.model.calcCavity());
    // Inside, the beam parameter is n^3 q (tangential) and n q (sagittal): w from the formula
    // with index n is n w and w; the tangential one is shown divided by n.
    const Complex q = (*c.model.q0)[Tangential] + 100.0;
    EXPECT_NEAR(c.model.beamTrace[Tangential].w[1].front(), beamRadius(8.0 * q, wl, 2.0) / 2.0, 1e-12);
    const Complex qs = (*c.model.q0)[Sagittal] + 100.0;
    EXPECT_NEAR(c.model.beamTrace[Sagittal].w[1].back(), beamRadius(2.0 * qs + 10.0, wl, 2.0), 1e-12);
}

// A faced element inside a medium of index n0 (behind a flat interface into it): from outside it
// is a free path of its reduced length, here in air-equivalent millimetres. A block of length d
// and index n: d / n; a Brewster element, whose faces stretch the tangential beam by r = n / n0:
// path / n sagittally and path n0^2 / n^3 tangentially; a Brewster plate's path at Brewster's
// angle from n0 is d sqrt(n^2 + n0^2) / n.
struct FacedInMedium {
    const char* type;
    bool besideInterfaces; // the element right between the two interfaces, else 30 mm of medium each side
    static constexpr double d = 20, n = 2, n0 = 1.5, R = 300;

    double reducedLength(Plane p) const {
        const std::string t = type;
        const double path = t == "Brewster Plate" ? d * std::sqrt(n * n + n0 * n0) / n : d;
        return t == "Block" || p == Sagittal ? path / n : path * n0 * n0 / (n * n * n);
    }
    double medium() const { return besideInterfaces ? 0.0 : 30 / n0; }
    // Flat mirror, 50 mm of air, into n0, the element, back into air, 10 mm, mirror of radius R.
    TextCavity cavity() const {
        TextCavity c;
        c.add("Flat Mirror");
        c.add("Distance", 50.0, 1.0);
        c.add("Flat Interface", std::nullopt, n0);
        if (!besideInterfaces)
            c.add("Distance", 30.0, n0);
        c.add(type, d, n);
        if (!besideInterfaces)
            c.add("Distance", 30.0, n0);
        c.add("Flat Interface", std::nullopt, 1.0);
        c.add("Distance", 10.0, 1.0);
        c.add("Curved Mirror", R, 0.0);
        return c;
    }
};

void PrintTo(const FacedInMedium& k, std::ostream* out) {
    *out << k.type << (k.besideInterfaces ? " between the interfaces" : " in 30 mm of medium each side");
}

class FacedElementInAMedium : public ::testing::TestWithParam<FacedInMedium> {};

// Kogelnik and Li for the flat-curved cavity of the reduced length L: the waist on the flat
// mirror with zR = sqrt(L (R - L)), the wavefront R at the curved one, and w(z) = w0 sqrt(1 +
// (z / zR)^2) at a reduced distance z from the waist, in the cavity's plot and in a beam-size
// sweep.
TEST_P(FacedElementInAMedium, ActsAsItsReducedLength) {
    const FacedInMedium k = GetParam();
    TextCavity c = k.cavity();
    ASSERT_TRUE(c.model.calcCavity());
    const CavityBeamData& data = *c.model.beamData;
    const int last = c.model.numberOfElements - 1;
    const int faced = k.besideInterfaces ? 3 : 4;
    const std::size_t facedSegment = k.besideInterfaces ? 1 : 2;
    const auto sweep = c.model.calcBeamsize(last, 1, 50.0, 50.0);
    ASSERT_TRUE(sweep);
    for (const Plane p : {Tangential, Sagittal}) {
        const double L = 60 + 2 * k.medium() + k.reducedLength(p);
        const double zR = std::sqrt(L * (k.R - L));
        const double w0 = std::sqrt(wl * zR / M_PI);
        const auto w = [&](double z) { return w0 * std::sqrt(1 + z * z / (zR * zR)); };

        EXPECT_NEAR((*c.model.q0)[p].real(), 0.0, 1e-9 * zR) << p;
        EXPECT_NEAR((*c.model.q0)[p].imag(), zR, 1e-9 * zR) << p;
        const ElementBeam& end = data.elements.back();
        EXPECT_NEAR(end.beam[p].R, k.R, 1e-9 * k.R) << p;
        EXPECT_NEAR(end.beam[p].w, w(L), 1e-9 * w0) << p;
        const auto& swept = p == Tangential ? sweep->tangential : sweep->sagittal;
        EXPECT_NEAR(swept.front().value(), 1000 * w(L), 1e-6 * w0) << p; // µm
        // Leaving the element: as plotted (the equivalent beam, continuous across the faces), and
        // physically, stretched by n / n0 in the tangential plane of a Brewster element.
        const double atExit = w(50 + k.medium() + k.reducedLength(p));
        EXPECT_NEAR(c.model.beamTrace[p].w[facedSegment].back(), atExit, 1e-9 * w0) << p;
        const bool stretched = p == Tangential && std::string(k.type) != "Block";
        EXPECT_NEAR(data.elements[static_cast<std::size_t>(faced)].beam[p].wPhysical,
                    (stretched ? k.n / k.n0 : 1.0) * atExit, 1e-9 * w0)
            << p;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FacedElementInAMedium,
    ::testing::Values(FacedInMedium{"Block", false}, FacedInMedium{"Brewster Crystal", false},
                      FacedInMedium{"Brewster Plate", false}, FacedInMedium{"Block", true},
                      FacedInMedium{"Brewster Crystal", true}, FacedInMedium{"Brewster Plate", true}));

// The worked case by hand: 50 + 30 / 1.5 + 20 / 2 + 30 / 1.5 + 10 = 110 mm, so
// zR = sqrt(110 * 190) = 144.568 mm.
TEST(Beam, BlockInAMediumWorkedCase) {
    TextCavity c = FacedInMedium{"Block", false}.cavity();
    ASSERT_TRUE(c.model.calcCavity());
    EXPECT_NEAR((*c.model.q0)[Tangential].imag(), 144.568, 5e-4);
    EXPECT_NEAR(c.model.beamData->elements.back().beam[Sagittal].R, 300.0, 1e-9);
}

// A lens inside a medium keeps the beam in it: an interface right behind the lens refracts from
// the medium. Flat mirror, 50 mm of air, into n0 = 1.5, 30 mm, a lens of f = 400, back into air,
// 10 mm, a mirror of R = 300. In reduced lengths (Siegman ch. 15): 50 + 30 / 1.5 = 70 mm, a lens
// of f / n0 and 10 mm, whose round trip from the flat mirror gives zR = sqrt(-B / C).
TEST(Beam, InterfaceRightBehindALensRefractsFromTheMediumAroundIt) {
    TextCavity c = fromTexts({{"Flat Mirror", "0", "0"},
                              {"Distance", "50", "1"},
                              {"Flat Interface", "0", "1.5"},
                              {"Distance", "30", "1.5"},
                              {"Thin Lens", "400", "0"},
                              {"Flat Interface", "0", "1"},
                              {"Distance", "10", "1"},
                              {"Curved Mirror", "300", "0"}});
    ASSERT_TRUE(c.model.calcCavity());
    const auto path = [](double d) { return Matrix2{1, d, 0, 1}; };
    const Matrix2 oneWay = path(10) * Matrix2{1, 0, -1.5 / 400, 1} * path(70);
    const Matrix2 back{oneWay.D, oneWay.B, oneWay.C, oneWay.A};
    const Matrix2 roundTrip = back * Matrix2{1, 0, -2.0 / 300, 1} * oneWay;
    const double zR = std::sqrt(-roundTrip.B / roundTrip.C);
    const Complex qEnd = q_propagation(oneWay, Complex(0, zR));
    for (const Plane p : {Tangential, Sagittal}) {
        EXPECT_NEAR((*c.model.q0)[p].imag(), zR, 1e-9 * zR) << p;
        EXPECT_NEAR(c.model.beamData->elements.back().beam[p].w,
                    std::sqrt(wl / M_PI * std::norm(qEnd) / qEnd.imag()), 1e-12)
            << p;
        EXPECT_NEAR(c.model.beamData->elements.back().beam[p].R, 300.0, 1e-9) << p;
    }
}

TEST(Beam, SegmentsFollowEachOther) {
    TextCavity c;
    c.add("Flat Mirror");
    c.add("Distance", 100.0, 1.0);
    c.add("Distance", 20.0, 1.0);
    c.add("Curved Mirror", 200.0, 0.0);
    ASSERT_TRUE(c.model.calcCavity());
    ASSERT_EQ(c.model.beamTrace[Tangential].z.size(), 2u);
    EXPECT_EQ(c.model.beamTrace[Tangential].z[0].back(), c.model.beamTrace[Tangential].z[1].front());
    EXPECT_EQ(c.model.beamTrace[Tangential].z[1].back(), 120.0);
    EXPECT_EQ(c.model.beamTrace[Tangential].limits, (std::vector<double>{0, 100, 120, 120}));
}

TEST(Beam, RealBeamParameterHasNoRadius) {
    EXPECT_TRUE(std::isnan(beamRadius(Complex(50.0, 0.0), wl, 1.0)));
    EXPECT_TRUE(std::isnan(beamRadius(Complex(-50.0, 0.0), wl, 1.0)));
    EXPECT_TRUE(std::isinf(r_w(Complex(0.0, 10.0), wl, 1.0).R));
}

TEST(Beam, UnknownTypeIsSkippedByPropagation) {
    std::vector<ElementRecord> list(2);
    list[0].Type = "Flat Mirror";
    list[0].matrix = flat_mirror(0, 0);
    list[1].Type = "Prism";
    testing::internal::CaptureStdout();
    const BeamTrace trace = propagation(list, Complex(0, 100), wl, Tangential);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(trace.names, (std::vector<std::string>{"Flat Mirror"}));
}

} // namespace
} // namespace orlenz
