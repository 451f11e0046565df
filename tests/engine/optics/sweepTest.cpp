#include "opticsTestCavities.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orlenz {
namespace {

using namespace testing_cavities;

TEST(StabilitySweep, DistanceAcrossTheStableRange) {
    TextCavity c = flatDistanceCurved();
    const auto sweep = c.model.calcStability(1, 0, 400);
    ASSERT_TRUE(sweep.has_value());
    ASSERT_EQ(sweep->x.size(), 100u);
    EXPECT_EQ(sweep->xLabel, "Variation of element 1 (mm)");
    // Closed form: m = 1 - d / 100, stability 1 - m^2 inside (0, 200), else 0.
    for (std::size_t i = 0; i < 100; ++i) {
        const double d = sweep->x[i];
        const double m = 1 - d / 100;
        const double expected = (m > -1 && m < 1) ? 1 - m * m : 0.0;
        EXPECT_NEAR(sweep->tangential[i], expected, 1e-12) << d;
        EXPECT_EQ(sweep->tangential[i], sweep->sagittal[i]);
    }
    EXPECT_EQ(sweep->tangential.front(), 0.0);
    const auto best = std::max_element(sweep->tangential.begin(), sweep->tangential.end());
    EXPECT_NEAR(sweep->x[best - sweep->tangential.begin()], 100, 400.0 / 99 / 2);
    EXPECT_GT(*best, 0.9998);
}

TEST(StabilitySweep, BlockFollowsTheIndexInFrontOfIt) {
    // A block of 20 mm, index 2, between interfaces into n0 and back into air: 20 / 2 mm reduced
    // whatever n0, so the flat-curved cavity of 50 + 10 + 10 = 70 mm and R = 300 keeps
    // m = 1 - 2 * 70 / 300 while n0 varies, as long as the block is rebuilt behind each n0.
    TextCavity c = fromTexts({{"Flat Mirror", "0", "0"},
                              {"Distance", "50", "1"},
                              {"Flat Interface", "0", "1.5"},
                              {"Block", "20", "2"},
                              {"Flat Interface", "0", "1"},
                              {"Distance", "10", "1"},
                              {"Curved Mirror", "300", "0"}});
    ASSERT_TRUE(c.model.basicSetup());
    const auto sweep = c.model.calcStability(2, 1.0, 3.0, EntryField::entry2);
    ASSERT_TRUE(sweep);
    const double m = 1 - 2 * 70.0 / 300;
    for (std::size_t i = 0; i < sweep->x.size(); ++i) {
        EXPECT_NEAR(sweep->tangential[i], 1 - m * m, 1e-12) << sweep->x[i];
        EXPECT_NEAR(sweep->sagittal[i], 1 - m * m, 1e-12) << sweep->x[i];
    }
}

TEST(StabilitySweep, IndexInFrontOfAnInterface) {
    // Flat mirror, 100 mm of index n, an interface into n2 = 1.5, 100 mm, a mirror of R = 300:
    // in reduced angles the cavity of length 100 / n + 100 / 1.5 with a mirror of R = 300 / 1.5,
    // so m = 2 g - 1 with g = 1 - L / 200. The interface must follow n as it varies.
    TextCavity c;
    c.add("Flat Mirror");
    c.add("Distance", 100.0, 1.0);
    c.add("Flat Interface", 0.0, 1.5);
    c.add("Distance", 100.0, 1.5);
    c.add("Curved Mirror", 300.0, 0.0);
    const auto sweep = c.model.calcStability(1, 0.5, 3.0, EntryField::entry2);
    ASSERT_TRUE(sweep.has_value());
    for (std::size_t i = 0; i < sweep->x.size(); ++i) {
        const double n = sweep->x[i];
        const double g = 1 - (100 / n + 100 / 1.5) / 200;
        const double m = 2 * g - 1;
        const double expected = (m > -1 && m < 1) ? 1 - m * m : 0.0;
        EXPECT_NEAR(sweep->tangential[i], expected, 1e-12) << n;
        EXPECT_NEAR(sweep->sagittal[i], expected, 1e-12) << n;
    }
}

TEST(StabilitySweep, EqualAndDescendingLimits) {
    TextCavity c = flatDistanceCurved();
    const auto flat = c.model.calcStability(1, 50, 50);
    ASSERT_TRUE(flat.has_value());
    EXPECT_EQ(std::count(flat->x.begin(), flat->x.end(), 50.0), 100);
    EXPECT_EQ(std::count(flat->tangential.begin(), flat->tangential.end(), flat->tangential[0]), 100);
    const auto down = c.model.calcStability(1, 150, 50);
    EXPECT_EQ(down->x.front(), 150.0);
    EXPECT_EQ(down->x.back(), 50.0);
    EXPECT_NEAR(down->tangential.back(), 0.75, 1e-12);
}

TEST(BeamsizeSweep, WatchedMirrorWhileVaryingTheDistance) {
    TextCavity c = flatDistanceCurved();
    const auto sweep = c.model.calcBeamsize(2, 1, 0, 198);
    ASSERT_TRUE(sweep.has_value());
    EXPECT_EQ(sweep->xLabel, "Variation of element 1 (mm)");
    EXPECT_EQ(sweep->yLabel, "Beam size at element 2 (µm)");
    EXPECT_FALSE(sweep->tangential[0].has_value()); // a zero length: no beam
    EXPECT_EQ(sweep->x[50], 100.0);
    EXPECT_NEAR(sweep->tangential[50].value(), 252.313, 1e-3);
    EXPECT_NEAR(sweep->sagittal[50].value(), 252.313, 1e-3);
    // Closed form at the curved mirror: w^2 = (wl R / pi) / sqrt((R / d) - 1) ... checked at each d.
    for (std::size_t i = 1; i < 100; ++i) {
        const double d = sweep->x[i];
        const double g2 = 1 - d / 200;
        const double w2 = 0.001 * d / M_PI * std::sqrt(1.0 / (g2 * (1 - g2)));
        EXPECT_NEAR(sweep->tangential[i].value(), std::sqrt(w2) * 1000, 1e-6) << d;
    }
}

TEST(BeamsizeSweep, WatchingTheFirstMirror) {
    TextCavity c = flatDistanceCurved();
    const auto sweep = c.model.calcBeamsize(0, 2, 150, 400);
    ASSERT_TRUE(sweep.has_value());
    // Flat mirror of a flat-curved cavity: w^2 = (wl / pi) sqrt(d (R - d)).
    for (std::size_t i = 0; i < 100; ++i) {
        const double R = sweep->x[i];
        EXPECT_NEAR(sweep->sagittal[i].value(), 1000 * std::sqrt(0.001 / M_PI * std::sqrt(100 * (R - 100))),
                    1e-6);
    }
}

TEST(Sweeps, LeaveTheCavityRecordsAsCalculated) {
    TextCavity c = flatDistanceCurved();
    ASSERT_TRUE(c.model.calcCavity());
    const auto matrixBefore = c.model.elementList[1].matrix;
    const auto wBefore = c.model.beamTrace[Tangential].w;
    c.model.calcStability(1, 0, 400);
    c.model.calcBeamsize(2, 1, 10, 190);
    EXPECT_EQ(c.model.elementList[1].entry1, 100.0);
    EXPECT_TRUE(c.model.elementList[1].matrix->at(0) == matrixBefore->at(0));
    EXPECT_EQ(c.model.beamTrace[Tangential].w, wBefore);
}

TEST(Sweeps, FailOnAnIncompleteCavity) {
    TextCavity c;
    c.add("Flat Mirror");
    c.add("Distance", 100.0, 1.0);
    c.add("Thin Lens", 100.0, 0.0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(c.model.calcStability(1, 0, 10).has_value());
    EXPECT_FALSE(c.model.calcBeamsize(0, 1, 0, 10).has_value());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ""); // the window's commands print "Basics FAIL"
    EXPECT_EQ(c.model.lastSetupFault()->kind, SetupFault::OpenCavity);
}

TEST(Sweeps, VaryingAnInterfaceRadiusChangesTheCavity) {
    // A curved interface into glass (negative radius: focusing) between two flat mirrors;
    // sweeping its radius must move the stability.
    TextCavity c;
    c.add("Flat Mirror");
    c.add("Distance", 100.0, 1.0);
    c.add("Curved Interface", -200.0, 1.5);
    c.add("Distance", 30.0, 1.5);
    c.add("Flat Mirror");
    const auto sweep = c.model.calcStability(2, -1000, -100);
    ASSERT_TRUE(sweep.has_value());
    EXPECT_GT(sweep->tangential.front(), 0.0);
    EXPECT_NE(sweep->tangential.front(), sweep->tangential.back());
    // The sample at the row's own radius equals a direct calculation.
    const auto atRow = c.model.calcStability(2, -200, -200);
    ASSERT_TRUE(c.model.calcCavity());
    EXPECT_NEAR(atRow->tangential[0], cavity::stabilityValue(*c.model.cavityMatrix)[0], 1e-12);
}

TEST(Sweeps, CustomElementKeepsItsMatrix) {
    TextCavity c;
    int asked = 0;
    c.model.customEntryPrompt = [&](char entry) -> std::optional<double> {
        ++asked;
        return entry == 'C' ? -0.005 : (entry == 'B' ? 0.0 : 1.0); // a lens of f = 200
    };
    c.add("Flat Mirror");
    c.add("Distance", 100.0, 1.0);
    c.addTyped("Custom Element", "0", "1");
    c.add("Distance", 100.0, 1.0);
    c.add("Flat Mirror");
    const auto sweep = c.model.calcStability(2, 0, 50);
    ASSERT_TRUE(sweep.has_value());
    EXPECT_EQ(asked, 4); // only the set-up asks, not the 100 samples
    // Flat - 100 - lens f=200 - 100 - flat: m = 1 - 2 L/f + ... constant over the sweep.
    EXPECT_EQ(std::count(sweep->tangential.begin(), sweep->tangential.end(), sweep->tangential[0]), 100);
    EXPECT_GT(sweep->tangential[0], 0.0);
}

TEST(Sweeps, CustomElementWithoutMatrixFails) {
    TextCavity c; // no prompt: the custom element cannot be built
    c.add("Flat Mirror");
    c.add("Distance", 100.0, 1.0);
    c.addTyped("Custom Element", "0", "1");
    c.add("Distance", 100.0, 1.0);
    c.add("Flat Mirror");
    EXPECT_FALSE(c.model.calcStability(1, 0, 50).has_value());
}

TEST(BeamsizeSweep, WatchedElementUsesTheMediumInFrontOfIt) {
    // Watching a flat interface from air into glass: the beam in front of it is in air, and
    // its radius equals the closed-form radius of the air-filled cavity at that plane.
    TextCavity c;
    c.add("Flat Mirror");
    c.add("Distance", 100.0, 1.0);
    c.add("Flat Interface", 0.0, 1.5);
    c.add("Distance", 150.0, 1.5);
    c.add("Curved Mirror", 450.0, 0.0);
    const auto sweep = c.model.calcBeamsize(2, 1, 100, 100);
    ASSERT_TRUE(sweep.has_value());
    ASSERT_TRUE(c.model.calcCavity());
    EXPECT_NEAR(sweep->tangential[0].value(), c.model.beamTrace[Tangential].w[0].back() * 1000, 1e-9);
}

// Flat mirror, 50 mm of air, a block of 100 mm and index n, 50 mm of air, curved mirror R = 400:
// the round trip sees the reduced length L = 100 + 100 / n, so g2 = 1 - L / 400 and, with g1 = 1,
// the half trace is 2 g2 - 1 and the radius on the curved mirror w^2 = (wl L / pi) / sqrt(g2 (1 - g2))
// (Kogelnik and Li; Siegman ch. 19 for the reduced length). An index of 0 or below holds no beam,
// although n = -2 would give L = 50 and a stable-looking round trip.
TEST(SecondEntrySweep, IndexOfABlock) {
    TextCavity c;
    c.add("Flat Mirror");
    c.add("Distance", 50.0, 1.0);
    c.add("Block", 100.0, 1.5);
    c.add("Distance", 50.0, 1.0);
    c.add("Curved Mirror", 400.0, 0.0);
    const auto stability = c.model.calcStability(2, -2, 3, EntryField::entry2);
    const auto beam = c.model.calcBeamsize(4, 2, -2, 3, EntryField::entry2);
    ASSERT_TRUE(stability && beam);
    EXPECT_EQ(stability->xLabel, "Variation of element 2: refractive index");
    EXPECT_EQ(beam->xLabel, "Variation of element 2: refractive index");
    for (std::size_t i = 0; i < 100; ++i) {
        const double n = stability->x[i];
        if (!(n > 0)) {
            EXPECT_EQ(stability->tangential[i], 0.0) << n;
            EXPECT_FALSE(beam->sagittal[i].has_value()) << n;
            continue;
        }
        const double L = 100 + 100 / n;
        const double g2 = 1 - L / 400;
        const double m = 2 * g2 - 1;
        EXPECT_NEAR(stability->sagittal[i], std::fabs(m) < 1 ? 1 - m * m : 0.0, 1e-12) << n;
        if (std::fabs(m) < 1) {
            EXPECT_NEAR(beam->tangential[i].value(),
                        1000 * std::sqrt(0.001 * L / M_PI / std::sqrt(g2 * (1 - g2))), 1e-6)
                << n;
        }
    }
    // The cavity's own block is untouched.
    EXPECT_EQ(c.model.elementList[2].entry2, 1.5);
}

// Which entries change a calculation, and what they are.
TEST(Parameters, EntriesWithAnEffect) {
    using F = EntryField;
    const struct {
        const char* type;
        std::vector<F> entries;
        const char* second; // the second entry's text, where it has an effect
    } cases[] = {
        {"Flat Mirror", {}, nullptr},
        {"Curved Mirror", {F::entry1, F::entry2}, "angle of incidence (°)"},
        {"Thin Lens", {F::entry1, F::entry2}, "tilt angle (°)"},
        {"Distance", {F::entry1, F::entry2}, "refractive index"},
        {"Brewster Plate", {F::entry1, F::entry2}, "refractive index"},
        {"Flat Interface", {F::entry2}, "refractive index"},
        {"Curved Interface", {F::entry1, F::entry2}, "refractive index"},
        {"Custom Element", {F::entry2}, "refractive index"},
        {"flat mirror", {}, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(effectiveEntries(c.type), c.entries) << c.type;
        const auto second = parameterMeaning(c.type, F::entry2);
        EXPECT_EQ(second ? parameterText(*second) : std::string("none"), c.second ? c.second : "none")
            << c.type;
    }
    EXPECT_EQ(parameterText(*parameterMeaning("Brewster Plate", F::entry1)), "thickness (mm)");
}

} // namespace
} // namespace orlenz
