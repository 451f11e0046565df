// Mode matching: the single pass of an input beam, the overlap of two Gaussian beams and the
// target eigenmode behind an entrance mirror, checked against closed forms.

#include "optics/modeMatching.h"
#include "opticsTestCavities.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orlenz {
namespace {

constexpr double wl1064 = 0.001064;

Complex beamAt(double fromWaist, double w0, double wl) {
    return {fromWaist, M_PI * w0 * w0 / wl};
}

InputBeam roundBeam(double w0, double z, double m2 = 1.0) {
    return {InputPlane{w0, z, m2}, InputPlane{w0, z, m2}};
}

// Self, Applied Optics 22, 658 (1983): a waist w0 = 1 mm at s before a thin lens of f = 100 mm,
// 1064 nm, is focused to w0'' at s'' behind the lens.
struct SelfFocusCase {
    double s;
    double sFocus;  // mm
    double w0Focus; // mm
};

class SelfFocusing : public ::testing::TestWithParam<SelfFocusCase> {};

TEST_P(SelfFocusing, ThinLensChainFocusesAsSelfsFormula) {
    const SelfFocusCase c = GetParam();
    const MatchingTarget air{};
    // The waist s before the chain's start; the lens at the start.
    const ChainRecords chain = entranceRecords({{"Thin Lens", 100.0, 0.0, std::nullopt}}, Substrate{}, air);
    ASSERT_FALSE(chain.fault);
    const InputPlane input{1.0, -c.s, 1.0};
    const Complex q = inputBeamParameter(input, wl1064);
    const SinglePass pass = singlePass(chain.records, {q, q});
    // Behind the lens (the substrate of index 1 and thickness 0 after it changes nothing).
    for (const Plane plane : {Tangential, Sagittal}) {
        const BeamWaist waist = waistOf(pass.traces[plane][0].qBehind, wl1064, 1.0);
        EXPECT_NEAR(waist.position, c.sFocus, 1e-4);
        EXPECT_NEAR(waist.radius, c.w0Focus, 1e-7);
        const BeamWaist atEnd = waistOf(pass.qEnd[plane], wl1064, 1.0);
        EXPECT_NEAR(atEnd.position, c.sFocus, 1e-4);
    }
}

INSTANTIATE_TEST_SUITE_P(Self1983, SelfFocusing,
                         ::testing::Values(SelfFocusCase{0.0, 99.8854, 0.0338488},
                                           SelfFocusCase{1000.0, 100.9446, 0.0323966}));

TEST(ModeMatching, WaistPositionCountsFromTheChainStartThroughDistances) {
    // The same focusing with the lens 1000 mm into the chain and the waist at its start.
    const MatchingTarget air{};
    const ChainRecords chain = entranceRecords(
        {{"Distance", 1000.0, 1.0, std::nullopt}, {"Thin Lens", 100.0, 0.0, std::nullopt}}, Substrate{}, air);
    const Complex q = inputBeamParameter(InputPlane{1.0, 0.0, 1.0}, wl1064);
    const SinglePass pass = singlePass(chain.records, {q, q});
    const BeamWaist waist = waistOf(pass.traces[Tangential][1].qBehind, wl1064, 1.0);
    EXPECT_NEAR(waist.position, 100.9446, 1e-4);
    EXPECT_NEAR(waist.radius, 0.0323966, 1e-7);
}

struct OverlapCase {
    const char* name;
    Complex q1, q2;
    double total;
};

class RoundBeamOverlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(RoundBeamOverlap, MatchesTheClosedForm) {
    const OverlapCase c = GetParam();
    const Coupling coupling = modeCoupling({c.q1, c.q1}, {c.q2, c.q2}, false);
    EXPECT_NEAR(coupling.total, c.total, 1e-12);
    EXPECT_NEAR(coupling.plane[Tangential] * coupling.plane[Tangential], c.total, 1e-12);
    EXPECT_FALSE(coupling.estimate);
}

double sizeRatioOverlap(double r) {
    return std::pow(2 * r / (1 + r * r), 2);
}
double offsetOverlap(double zR1, double zR2, double dz) {
    return 4 * zR1 * zR2 / (dz * dz + (zR1 + zR2) * (zR1 + zR2));
}

INSTANTIATE_TEST_SUITE_P(
    ClosedForms, RoundBeamOverlap,
    ::testing::Values(
        OverlapCase{"identical", {30.0, 50.0}, {30.0, 50.0}, 1.0},
        // Both at their waists, radii in the ratio r: zR in the ratio r².
        OverlapCase{"ratio2", beamAt(0, 0.2, wl1064), beamAt(0, 0.1, wl1064), sizeRatioOverlap(2)},
        OverlapCase{"ratio13", beamAt(0, 0.13, wl1064), beamAt(0, 0.1, wl1064), sizeRatioOverlap(1.3)},
        // Waists 40 mm apart, Rayleigh ranges 25 and 60 mm.
        OverlapCase{"offset", {-10.0, 25.0}, {30.0, 60.0}, offsetOverlap(25, 60, 40)},
        OverlapCase{"noBeam", {0.0, -5.0}, {0.0, 5.0}, 0.0}),
    [](const auto& info) { return info.param.name; });

TEST(ModeMatching, PlanesAreOverlappedOnTheirOwnAndMultiplied) {
    // Tangential matched, sagittal waist twice as large: the one-dimensional overlap 2r / (1 + r²).
    const Complex mode = beamAt(0, 0.1, wl1064);
    const Coupling coupling = modeCoupling({mode, beamAt(0, 0.2, wl1064)}, {mode, mode}, false);
    EXPECT_NEAR(coupling.plane[Tangential], 1.0, 1e-12);
    EXPECT_NEAR(coupling.plane[Sagittal], 0.8, 1e-12);
    EXPECT_NEAR(coupling.total, 0.8, 1e-12);
}

TEST(ModeMatching, BeamQualityFollowsTheEmbeddedGaussianAsAnEstimate) {
    // A beam of M² = 4 with a 0.2 mm waist has the Rayleigh range of a Gaussian of 0.1 mm.
    const InputBeam input = roundBeam(0.2, 0.0, 4.0);
    EXPECT_TRUE(isEstimate(input));
    EXPECT_FALSE(isEstimate(roundBeam(0.2, 0.0)));
    const Complex q = inputBeamParameter(input[Tangential], wl1064);
    EXPECT_NEAR(q.imag(), M_PI * 0.1 * 0.1 / wl1064, 1e-9);
}

TEST(ModeMatching, InputBeamFaults) {
    EXPECT_FALSE(inputBeamProblem(roundBeam(0.5, -20.0)));
    EXPECT_TRUE(inputBeamProblem(roundBeam(0.0, 0.0)));
    EXPECT_TRUE(inputBeamProblem(roundBeam(0.5, NAN)));
    EXPECT_TRUE(inputBeamProblem(roundBeam(0.5, 0.0, 0.9)));
}

// For the transmitted beam a concave mirror of radius R on a substrate of index n is a flat
// plate of thickness t followed by a thin lens of focal length -R / (n - 1): in reduced terms the
// plate adds t / n to q, and a thin lens gives 1 / q' = 1 / q - 1 / f.
TEST(ModeMatching, CurvedMirrorSubstrateIsAPlateAndADivergingLens) {
    const double R = 200.0;
    const double n = 1.5;
    const MatchingTarget concave{{}, 1.0, R};
    for (const double t : {0.0, 6.35}) {
        const ChainRecords records = entranceRecords({}, Substrate{t, n}, concave);
        ASSERT_FALSE(records.fault);
        const Complex qIn{-40.0, 75.0};
        const SinglePass pass = singlePass(records.records, {qIn, qIn});
        const double f = -R / (n - 1);
        const Complex expected = 1.0 / (1.0 / (qIn + t / n) - 1.0 / f);
        EXPECT_NEAR(pass.qEnd[Tangential].real(), expected.real(), 1e-9) << t;
        EXPECT_NEAR(pass.qEnd[Tangential].imag(), expected.imag(), 1e-9) << t;
    }
}

// A two-mirror cavity (Kogelnik and Li): the input beam whose waist is the cavity's waist, where
// the cavity has it, couples completely through either mirror without a substrate.
TEST(ModeMatching, InputBeamOnTheCavityWaistCouplesCompletelyThroughEitherMirror) {
    const testing_cavities::TwoMirror t{300.0, 500.0, 180.0, wl1064};
    TextCavity c = testing_cavities::twoMirrorCavity(t);
    ASSERT_TRUE(c.model.calcCavity());

    MatchingSetup setup;
    setup.end = EntranceMirror::First;
    setup.input = roundBeam(t.w0(), t.z0());
    MatchingOutcome outcome = evaluateMatching(setup, c.model);
    ASSERT_TRUE(outcome.coupling) << outcome.message;
    EXPECT_NEAR(outcome.coupling->total, 1.0, 1e-9);
    EXPECT_EQ(outcome.target->mirrorRadius, 300.0);

    setup.end = EntranceMirror::Last;
    setup.input = roundBeam(t.w0(), t.L - t.z0());
    outcome = evaluateMatching(setup, c.model);
    ASSERT_TRUE(outcome.coupling) << outcome.message;
    EXPECT_NEAR(outcome.coupling->total, 1.0, 1e-9);

    // Waist 1.3 times too large, in the right place.
    setup.input = roundBeam(1.3 * t.w0(), t.L - t.z0());
    outcome = evaluateMatching(setup, c.model);
    EXPECT_NEAR(outcome.coupling->total, sizeRatioOverlap(1.3), 1e-9);
}

TEST(ModeMatching, InputBeamThroughTheSubstrateCouplesWhenItWasMadeForIt) {
    // The cavity's beam just inside mirror 2, travelling into the cavity, taken back through the
    // substrate's diverging lens (t = 0): 1 / q = 1 / q_mode + 1 / f.
    const testing_cavities::TwoMirror t{300.0, 500.0, 180.0, wl1064};
    TextCavity c = testing_cavities::twoMirrorCavity(t);
    ASSERT_TRUE(c.model.calcCavity());
    const Complex mode{-(t.L - t.z0()), t.zR()};
    const double f = -500.0 / (1.5 - 1);
    const Complex before = 1.0 / (1.0 / mode + 1.0 / f);

    MatchingSetup setup;
    setup.end = EntranceMirror::Last;
    setup.substrate = {0.0, 1.5};
    const double w0 = std::sqrt(before.imag() * wl1064 / M_PI);
    setup.input = roundBeam(w0, -before.real());
    const MatchingOutcome outcome = evaluateMatching(setup, c.model);
    ASSERT_TRUE(outcome.coupling) << outcome.message;
    EXPECT_NEAR(outcome.coupling->total, 1.0, 1e-9);
}

// The plotted beam: the input beam along a 100 mm chain and a 4 mm substrate of index 1 (which
// neither focuses nor shifts the beam), then the cavity turned round from the last mirror. A beam
// made for the cavity continues without a step, and every radius is the closed form's.
TEST(ModeMatching, ProfileContinuesIntoTheCavityTurnedRoundFromTheLastMirror) {
    const testing_cavities::TwoMirror t{300.0, 500.0, 180.0, wl1064};
    TextCavity c = testing_cavities::twoMirrorCavity(t);
    ASSERT_TRUE(c.model.calcCavity());
    MatchingSetup setup;
    setup.end = EntranceMirror::Last;
    setup.substrate = {4.0, 1.0};
    setup.chain = {{"Distance", 100.0, 1.0, std::nullopt}};
    // The cavity's waist lies L - z0 inside mirror 2, which stands 104 mm from the chain's start.
    setup.input = roundBeam(t.w0(), 104.0 + t.L - t.z0());
    const MatchingOutcome outcome = evaluateMatching(setup, c.model);
    ASSERT_TRUE(outcome.coupling) << outcome.message;
    const MatchingProfile profile = matchingProfile(outcome, c.model, setup.end);

    EXPECT_DOUBLE_EQ(profile.entrance, 104.0);
    for (const Plane plane : {Tangential, Sagittal}) {
        // Chain, substrate, then the cavity's one distance.
        const BeamTrace& trace = profile.beamTrace[plane];
        ASSERT_EQ(trace.z.size(), 3u);
        const Segment& chain = trace.w[0];
        EXPECT_NEAR(chain.front(), t.w(104.0 + t.L), 1e-12); // from mirror 1, seen through the turned cavity
        const Segment& substrate = trace.w[1];
        const Segment& inside = trace.w[2];
        EXPECT_NEAR(substrate.back(), inside.front(), 1e-12);
        EXPECT_NEAR(inside.front(), t.w(t.L), 1e-12);
        EXPECT_NEAR(inside.back(), t.w(0.0), 1e-12);
        EXPECT_DOUBLE_EQ(trace.z[2].front(), 104.0);
        EXPECT_NEAR(trace.z[2].back(), 104.0 + t.L, 1e-12);
    }
    // Markers: the chain's distance (unnamed), the substrate's back face, then the cavity from
    // the last mirror to the first.
    const std::vector<double> limits = {100.0, 100.0, 104.0, 104.0 + t.L, 104.0 + t.L};
    const std::vector<std::string> names = {"", "Substrate", "Curved Mirror", "", "Curved Mirror"};
    const BeamTrace& tangential = profile.beamTrace[Tangential];
    ASSERT_EQ(tangential.limits.size(), limits.size());
    for (std::size_t k = 0; k < limits.size(); ++k)
        EXPECT_NEAR(tangential.limits[k], limits[k], 1e-12) << k;
    EXPECT_EQ(tangential.names, names);
}

struct ChainFaultCase {
    const char* name;
    std::vector<ChainElement> chain;
    Substrate substrate;
    std::size_t fault;
};

class ChainFaults : public ::testing::TestWithParam<ChainFaultCase> {};

TEST_P(ChainFaults, NameTheFirstElementThatCannotBeBuilt) {
    const ChainFaultCase& c = GetParam();
    const ChainRecords records = entranceRecords(c.chain, c.substrate, MatchingTarget{});
    ASSERT_TRUE(records.fault);
    EXPECT_EQ(*records.fault, c.fault);
    EXPECT_EQ(records.message.rfind("Error: ", 0), 0u) << records.message;
}

const ChainElement lens{"Thin Lens", 100.0, 0.0, std::nullopt};

INSTANTIATE_TEST_SUITE_P(
    Faults, ChainFaults,
    ::testing::Values(ChainFaultCase{"unknownType", {lens, {"Prism", 1.0, 1.0, std::nullopt}}, {}, 1},
                      ChainFaultCase{"emptyEntry", {{"Distance", std::nullopt, 1.0, std::nullopt}}, {}, 0},
                      ChainFaultCase{
                          "customWithoutMatrix", {lens, {"Custom Element", 0.0, 1.0, std::nullopt}}, {}, 1},
                      ChainFaultCase{"negativeLength", {{"Distance", -5.0, 1.0, std::nullopt}}, {}, 0},
                      ChainFaultCase{"zeroIndex", {{"Block", 5.0, 0.0, std::nullopt}}, {}, 0},
                      // A lens of f = 0 once gave a coupling of "0.0 %" instead of an error.
                      ChainFaultCase{"zeroFocalLength", {lens, {"Thin Lens", 0.0, 0.0, std::nullopt}}, {}, 1},
                      ChainFaultCase{"tiltBeyond90", {{"Thin Lens", 100.0, 400.0, std::nullopt}}, {}, 0},
                      ChainFaultCase{"indexBeyondRange", {{"Distance", 100.0, 1e-300, std::nullopt}}, {}, 0},
                      ChainFaultCase{"substrateIndex", {lens}, {1.0, 0.0}, 1},
                      ChainFaultCase{"substrateThickness", {}, {-1.0, 1.5}, 0}),
    [](const auto& info) { return info.param.name; });

// The chain refuses what the cavity refuses, in the same words.
TEST(ModeMatching, ChainLensOfNoFocalLengthIsNamed) {
    const ChainRecords records =
        entranceRecords({lens, {"Thin Lens", 0.0, 0.0, std::nullopt}}, Substrate{}, MatchingTarget{});
    EXPECT_EQ(records.message, "Error: chain element 2 (Thin Lens) has a focal length of 0, which would be a "
                               "lens of infinite power; a focal length must be other than 0.");
}

TEST(ModeMatching, CustomElementUsesItsStoredMatrix) {
    // A custom matrix equal to a thin lens of 100 mm focuses like one.
    const Matrix2 lensMatrix{1, 0, -0.01, 1};
    const ChainRecords records =
        entranceRecords({{"Custom Element", 0.0, 1.0, lensMatrix}}, Substrate{}, MatchingTarget{});
    ASSERT_FALSE(records.fault) << records.message;
    const Complex q = inputBeamParameter(InputPlane{1.0, 0.0, 1.0}, wl1064);
    const SinglePass pass = singlePass(records.records, {q, q});
    EXPECT_NEAR(waistOf(pass.qEnd[Sagittal], wl1064, 1.0).position, 99.8854, 1e-4);
}

TEST(ModeMatching, NoTargetWithoutACalculatedCavity) {
    TextCavity c = testing_cavities::flatDistanceCurved(100.0); // at the edge: no eigenmode
    c.model.calcCavity();
    MatchingSetup setup;
    setup.input = roundBeam(0.2, 0.0);
    const MatchingOutcome outcome = evaluateMatching(setup, c.model);
    EXPECT_FALSE(outcome.coupling);
    EXPECT_EQ(outcome.message.rfind("Error: ", 0), 0u);
}

} // namespace
} // namespace orlenz
