// The mode-matching solver: finds arrangements known to be exact, agrees with the single-pass
// trace, keeps its order whatever the threads, stops on request and refuses faulty lens slots.

#include "designer/matchingSolver.h"
#include "../optics/opticsTestCavities.h"
#include "optics/physics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orlenz {
namespace {

constexpr double wl = 0.001064;

// Self (1983): a 1 mm waist 1000 mm before a lens of 100 mm is focused to 32.3966 µm at
// 100.9446 mm behind it. The input waist lies 900 mm before the chain's start, so the lens
// belongs at z = 100; the target is that focus seen 50 mm behind the waist, where the
// entrance mirror stands (no substrate).
MatchingProblem selfFocusProblem(std::vector<double> catalogue) {
    MatchingProblem problem;
    const Complex input = inputBeamParameter(InputPlane{1.0, -900.0, 1.0}, wl);
    const Complex target{50.0, M_PI * 0.0323966 * 0.0323966 / wl};
    problem.qStart = {input, input};
    problem.target = {target, target};
    problem.span = 100.0 + 100.9446 + 50.0;
    problem.lensSlots = {LensSlot{std::move(catalogue), 0.0, 240.0}};
    return problem;
}

TEST(MatchingSolver, FindsTheLensOfSelfsFocusingInACatalogue) {
    MatchingRequest request{selfFocusProblem({50.0, 75.0, 100.0, 150.0, 200.0}), 5, 0};
    const MatchingSolutions solutions = solveMatching(request);
    ASSERT_EQ(solutions.status, SearchStatus::Finished);
    ASSERT_FALSE(solutions.arrangements.empty());
    const Arrangement& best = solutions.arrangements.front();
    ASSERT_EQ(best.lenses.size(), 1u);
    EXPECT_EQ(best.lenses[0].f, 100.0);
    EXPECT_NEAR(best.lenses[0].z, 100.0, 0.01);
    EXPECT_GT(best.coupling.total, 0.9995); // 100.0 %
    for (std::size_t i = 1; i < solutions.arrangements.size(); ++i)
        EXPECT_GE(solutions.arrangements[i - 1].coupling.total, solutions.arrangements[i].coupling.total);
}

// Two lenses placed by hand make the target; the solver, given a catalogue that holds them,
// reaches 100.0 %, and its best arrangement applied as chain rows couples as it says.
TEST(MatchingSolver, ReachesAnExactTwoLensArrangementAndTheTraceAgrees) {
    MatchingProblem problem;
    const InputBeam input = {InputPlane{0.6, -150.0, 1.0}, InputPlane{0.4, -80.0, 1.0}};
    for (const Plane plane : {Tangential, Sagittal})
        problem.qStart[plane] = inputBeamParameter(input[plane], wl);
    problem.span = 500.0;
    problem.entrance = {Matrix2{}, Matrix2{}};
    const std::vector<PlacedLens> placed = {{75.0, 120.0}, {250.0, 330.0}};
    for (const Plane plane : {Tangential, Sagittal}) {
        // The target: the input beam through the placed lenses, by the lens law on q.
        Complex q = problem.qStart[plane];
        double at = 0.0;
        for (const PlacedLens& lens : placed) {
            q += lens.z - at;
            q = 1.0 / (1.0 / q - 1.0 / lens.f);
            at = lens.z;
        }
        problem.target[plane] = q + (problem.span - at);
    }
    const std::vector<double> catalogue = {40.0, 50.0, 60.0, 75.0, 100.0, 125.0, 150.0, 200.0, 250.0, 300.0};
    problem.lensSlots = {LensSlot{catalogue, 0.0, 250.0}, LensSlot{catalogue, 250.0, 480.0}};

    const MatchingSolutions solutions = solveMatching(MatchingRequest{problem, 10, 0});
    ASSERT_EQ(solutions.arrangements.size(), 10u);
    EXPECT_EQ(solutions.combinationsExamined, 100u);
    const Arrangement& best = solutions.arrangements.front();
    EXPECT_GT(best.coupling.total, 0.9995);
    bool foundPlaced = false;
    for (const Arrangement& a : solutions.arrangements)
        foundPlaced |= a.lenses[0].f == 75.0 && a.lenses[1].f == 250.0 &&
                       std::abs(a.lenses[0].z - 120.0) < 0.05 && std::abs(a.lenses[1].z - 330.0) < 0.05;
    // Other pairs may match exactly too; the placed one, exact, must not be missed among them
    // unless ten others are as good.
    EXPECT_TRUE(foundPlaced || solutions.arrangements.back().coupling.total > 0.9995);

    // The chain rows of the best arrangement, traced as the page traces a chain.
    std::vector<ElementRecord> records =
        entranceRecords(arrangementChain(best.lenses, problem.span), Substrate{}, MatchingTarget{}).records;
    const SinglePass pass = singlePass(records, problem.qStart);
    const Coupling traced = modeCoupling(pass.qEnd, problem.target, false);
    EXPECT_NEAR(traced.total, best.coupling.total, 1e-9);
}

// The solver multiplies the substrate's matrices once; the page traces the same setup face by
// face. Through a thick substrate behind a curved entrance mirror both must give one coupling.
TEST(MatchingSolver, CouplingAgreesWithTheTraceThroughAThickSubstrate) {
    const testing_cavities::TwoMirror t{300.0, 500.0, 180.0, wl};
    TextCavity c = testing_cavities::twoMirrorCavity(t);
    ASSERT_TRUE(c.model.calcCavity());
    MatchingSetup setup;
    setup.input = {InputPlane{0.3, -60.0, 1.0}, InputPlane{0.25, -40.0, 1.0}};
    setup.substrate = {6.35, 1.45};
    setup.span = 400.0;
    setup.lensSlots = {LensSlot{{100.0}, 0.0, 400.0}, LensSlot{{-50.0}, 0.0, 400.0}};
    for (const EntranceMirror end : {EntranceMirror::First, EntranceMirror::Last}) {
        setup.end = end;
        const MatchingProblemOutcome problem = matchingProblem(setup, c.model);
        ASSERT_TRUE(problem.problem) << problem.message;
        const std::vector<PlacedLens> lenses = {{100.0, 120.0}, {-50.0, 250.0}};
        const Coupling solved = arrangementCoupling(*problem.problem, lenses);
        MatchingSetup traced = setup;
        traced.chain = arrangementChain(lenses, setup.span);
        const MatchingOutcome outcome = evaluateMatching(traced, c.model);
        ASSERT_TRUE(outcome.coupling) << outcome.message;
        EXPECT_NEAR(solved.plane[Tangential], outcome.coupling->plane[Tangential], 1e-12);
        EXPECT_NEAR(solved.plane[Sagittal], outcome.coupling->plane[Sagittal], 1e-12);
        EXPECT_GT(solved.total, 0.01); // a real coupling, not two zeros that agree
    }
}

TEST(MatchingSolver, ToleranceIsTheMoveThatCostsOnePercent) {
    const MatchingSolutions solutions = solveMatching(MatchingRequest{selfFocusProblem({100.0}), 1, 1});
    const MatchingProblem problem = selfFocusProblem({100.0});
    const Arrangement& best = solutions.arrangements.front();
    ASSERT_TRUE(best.tolerance[0]);
    const double tolerance = *best.tolerance[0];
    const auto couplingAt = [&](double z) {
        return arrangementCoupling(problem, {PlacedLens{100.0, z}}).total;
    };
    const double floor = 0.99 * best.coupling.total;
    const double z = best.lenses[0].z;
    EXPECT_NEAR(std::min(couplingAt(z + tolerance), couplingAt(z - tolerance)), floor, 1e-6);
    EXPECT_GT(couplingAt(z + 0.99 * tolerance), floor);
    EXPECT_GT(couplingAt(z - 0.99 * tolerance), floor);
    // Self's focus: zR'' is about 3.1 mm, so a 1 % loss takes well under a millimetre.
    EXPECT_LT(tolerance, 1.0);
    EXPECT_GT(tolerance, 0.01);
}

TEST(MatchingSolver, ChainRowsOfAnArrangementLeaveOutEmptyDistances) {
    const std::vector<ChainElement> chain = arrangementChain({{50.0, 0.0}, {80.0, 120.0}}, 120.0);
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[0].type, "Thin Lens");
    EXPECT_EQ(chain[1].type, "Distance");
    EXPECT_EQ(*chain[1].entry1, 120.0);
    EXPECT_EQ(chain[2].type, "Thin Lens");
    EXPECT_EQ(*chain[2].entry1, 80.0);
}

TEST(MatchingSolver, SameArrangementsWhateverTheThreads) {
    MatchingProblem problem = selfFocusProblem({60.0, 80.0, 100.0, 120.0});
    problem.lensSlots.push_back(LensSlot{{-200.0, 300.0, 500.0}, 0.0, 250.0});
    const MatchingSolutions one = solveMatching(MatchingRequest{problem, 8, 1});
    const MatchingSolutions two = solveMatching(MatchingRequest{problem, 8, 2});
    ASSERT_EQ(one.arrangements.size(), two.arrangements.size());
    for (std::size_t i = 0; i < one.arrangements.size(); ++i) {
        for (std::size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(one.arrangements[i].lenses[k].f, two.arrangements[i].lenses[k].f);
            EXPECT_EQ(one.arrangements[i].lenses[k].z, two.arrangements[i].lenses[k].z);
        }
        EXPECT_LE(one.arrangements[i].lenses[0].z, one.arrangements[i].lenses[1].z);
    }
}

TEST(MatchingSolver, CancelledBeforeItStartsExaminesNothing) {
    SearchProgress progress;
    progress.cancelRequested = true;
    const MatchingSolutions solutions =
        solveMatching(MatchingRequest{selfFocusProblem({100.0}), 5, 2}, &progress);
    EXPECT_EQ(solutions.status, SearchStatus::Cancelled);
    EXPECT_EQ(solutions.combinationsExamined, 0u);
    EXPECT_TRUE(solutions.arrangements.empty());
    EXPECT_EQ(progress.total, 1u);
}

// `count` focal lengths from 10 mm on.
std::vector<double> catalogue(std::size_t count) {
    std::vector<double> f;
    for (std::size_t i = 0; i < count; ++i)
        f.push_back(10.0 + static_cast<double>(i));
    return f;
}

struct SlotFaultCase {
    const char* name;
    std::vector<LensSlot> lensSlots;
    double span;
};

class LensSlotFaults : public ::testing::TestWithParam<SlotFaultCase> {};

TEST_P(LensSlotFaults, AreRefused) {
    const SlotFaultCase& c = GetParam();
    const std::optional<std::string> problem = lensSlotsProblem(c.lensSlots, c.span);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->rfind("Error: ", 0), 0u);
}

const LensSlot good{{100.0}, 0.0, 100.0};

INSTANTIATE_TEST_SUITE_P(
    Faults, LensSlotFaults,
    ::testing::Values(
        SlotFaultCase{"noSlot", {}, 100.0}, SlotFaultCase{"fourSlots", {good, good, good, good}, 100.0},
        SlotFaultCase{"zeroSpan", {good}, 0.0},
        SlotFaultCase{"noFocalLength", {LensSlot{{}, 0.0, 50.0}}, 100.0},
        SlotFaultCase{"zeroFocalLength", {LensSlot{{0.0}, 0.0, 50.0}}, 100.0},
        SlotFaultCase{"beyondSpan", {LensSlot{{50.0}, 0.0, 150.0}}, 100.0},
        SlotFaultCase{"reversedRange", {LensSlot{{50.0}, 60.0, 40.0}}, 100.0},
        SlotFaultCase{
            "secondBeforeFirst", {LensSlot{{50.0}, 60.0, 80.0}, LensSlot{{50.0}, 0.0, 40.0}}, 100.0},
        SlotFaultCase{
            "thirdBeforeFirst",
            {LensSlot{{50.0}, 60.0, 80.0}, LensSlot{{50.0}, 0.0, 90.0}, LensSlot{{50.0}, 10.0, 50.0}},
            100.0},
        SlotFaultCase{"tooManyCombinations",
                      {LensSlot{catalogue(101), 0.0, 30.0}, LensSlot{catalogue(101), 30.0, 60.0},
                       LensSlot{catalogue(101), 60.0, 90.0}},
                      100.0}),
    [](const auto& info) { return info.param.name; });

// Ranges that overlap leave room for the lenses in slot order even when a later one begins first;
// a search of the largest size taken passes too.
TEST(MatchingSolver, GoodSlotsPass) {
    EXPECT_FALSE(lensSlotsProblem({good, LensSlot{{-50.0, 75.0}, 20.0, 20.0}}, 100.0));
    EXPECT_FALSE(lensSlotsProblem({LensSlot{{50.0}, 30.0, 80.0}, LensSlot{{50.0}, 0.0, 30.0}}, 100.0));
    EXPECT_FALSE(lensSlotsProblem({LensSlot{catalogue(100), 0.0, 30.0}, LensSlot{catalogue(100), 30.0, 60.0},
                                   LensSlot{catalogue(100), 60.0, 90.0}},
                                  100.0));
}

TEST(MatchingSolver, SlotFaultsSayWhichLensesAndHowMany) {
    EXPECT_EQ(
        lensSlotsProblem(
            {LensSlot{{50.0}, 60.0, 80.0}, LensSlot{{50.0}, 0.0, 90.0}, LensSlot{{50.0}, 10.0, 50.0}}, 100.0),
        "Error: the lenses lie in slot order along the chain, but the positions of lens 3 end at 50.0 mm, "
        "before those of lens 1 begin at 60.0 mm: no arrangement fits.");
    EXPECT_EQ(
        lensSlotsProblem({LensSlot{catalogue(2000), 0.0, 50.0}, LensSlot{catalogue(501), 50.0, 90.0}}, 100.0),
        "Error: the lists of focal lengths (2000 × 501) make more than 1000000 combinations, the most a "
        "search takes; shorten them.");
}

// A target that no Gaussian beam can meet couples nothing: there is no coupling to lose, and so no
// tolerance, rather than a move of 0 that "costs" it.
TEST(MatchingSolver, ArrangementsThatCoupleNothingHaveNoTolerance) {
    MatchingProblem problem = selfFocusProblem({80.0, 100.0});
    problem.target[Sagittal] = Complex{50.0, 0.0};
    const MatchingSolutions solutions = solveMatching(MatchingRequest{problem, 4, 1});
    ASSERT_FALSE(solutions.arrangements.empty());
    for (const Arrangement& arrangement : solutions.arrangements) {
        EXPECT_EQ(arrangement.coupling.total, 0.0);
        EXPECT_TRUE(arrangement.tolerance.empty());
    }
}

} // namespace
} // namespace orlenz
