#include "opticsTestCavities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace orlenz {
namespace {

using namespace testing_cavities;

// A number as typed, in full: it reads back to the same double.
std::string typed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The nine-element Z-fold around a 5 mm Brewster crystal, folding mirrors of R = 100 mm at the
// angle `angle` (typed, or a formula), arms `arm1` and `arm2`.
TextCavity zFold(const std::string& angle, const std::string& arm1 = "600", const std::string& arm2 = "800") {
    return fromTexts({{"Flat Mirror", "0", "0"},
                      {"Distance", arm1.c_str(), "1"},
                      {"Curved Mirror", "100", angle.c_str()},
                      {"Distance", "52", "1"},
                      {"Brewster Crystal", "5", "1.76"},
                      {"Distance", "52", "1"},
                      {"Curved Mirror", "100", angle.c_str()},
                      {"Distance", arm2.c_str(), "1"},
                      {"Flat Mirror", "0", "0"}});
}

// The Z-fold whose fold angles are both "=theta".
TextCavity tiedZFold(double theta = 10.0) {
    TextCavity c = zFold("=theta");
    c.setParameters({{"theta", typed(theta), ""}});
    return c;
}

TEST(Variation, AParameterSetsEveryEntryWhoseFormulaReadsIt) {
    // "half" reads theta, and the second mirror reads half: both angles follow theta; the first
    // arm reads L1 only and stays.
    TextCavity c = zFold("=theta", "=L1");
    c.row(6).setEntryText("entry2", "=2 * half");
    c.setParameters({{"theta", "10", ""}, {"half", "theta / 2", ""}, {"L1", "600", ""}});
    ASSERT_TRUE(c.model.basicSetup());

    const Variation theta(c.model, {VariedQuantity::named("theta")});
    ASSERT_EQ(theta.entriesSet().size(), 2u);
    EXPECT_EQ(theta.entriesSet()[0].element, 2);
    EXPECT_EQ(theta.entriesSet()[0].field, EntryField::entry2);
    EXPECT_EQ(theta.entriesSet()[1].element, 6);
    EXPECT_EQ(theta.valuesAt({7.5}), (std::vector<EntryValue>{7.5, 7.5}));

    // An entry varied on its own sets that entry alone, whatever formula it holds.
    const Variation arm(c.model, {VariedQuantity::entry(1)});
    ASSERT_EQ(arm.entriesSet().size(), 1u);
    EXPECT_EQ(arm.entriesSet()[0].element, 1);
    EXPECT_EQ(arm.valuesAt({250.0}), std::vector<EntryValue>{250.0});

    // Two quantities at once: each entry takes what its own quantity gives.
    const Variation both(c.model, {VariedQuantity::named("L1"), VariedQuantity::named("theta")});
    ASSERT_EQ(both.entriesSet().size(), 3u);
    EXPECT_EQ(both.entriesSet()[0].quantities, std::vector<std::size_t>{0});
    EXPECT_EQ(both.valuesAt({300.0, 4.0}), (std::vector<EntryValue>{300.0, 4.0, 4.0}));
}

TEST(Variation, AFormulaWithoutValueLeavesItsEntryWithout) {
    TextCavity c = flatDistanceCurved();
    c.row(1).setEntryText("entry1", "=10 * sqrt(x)");
    c.setParameters({{"x", "100", ""}});
    const Variation x(c.model, {VariedQuantity::named("x")});
    const std::vector<EntryValue> values = x.valuesAt({-1.0});
    ASSERT_EQ(values.size(), 1u);
    EXPECT_FALSE(values[0].has_value());
    EXPECT_EQ(x.valuesAt({4.0}), std::vector<EntryValue>{20.0});
}

TEST(Variation, WhatCannotBeVaried) {
    TextCavity c = tiedZFold();
    c.row(0).setEntryText("entry1", "=mirrorOnly"); // a flat mirror's entry changes nothing
    c.setParameters({{"theta", "10", ""}, {"unread", "3", ""}, {"mirrorOnly", "0", ""}});
    ASSERT_TRUE(c.model.basicSetup());
    const struct {
        VariedQuantity quantity;
        std::optional<std::string> problem;
    } cases[] = {
        {VariedQuantity::named("theta"), std::nullopt},
        {VariedQuantity::entry(2, EntryField::entry2), std::nullopt},
        {VariedQuantity::entry(4, EntryField::entry2), std::nullopt},
        {VariedQuantity::named("nope"), "there is no parameter \"nope\""},
        {VariedQuantity::named("unread"),
         "the parameter \"unread\" changes nothing: no entry's formula reads it"},
        {VariedQuantity::named("mirrorOnly"),
         "the parameter \"mirrorOnly\" changes nothing: no entry's formula reads it"},
        {VariedQuantity::entry(9), "there is no element 9"},
        {VariedQuantity::entry(0), "the first entry of element 0 Flat Mirror changes nothing"},
    };
    for (const auto& [quantity, problem] : cases)
        EXPECT_EQ(variationProblem(c.model, quantity), problem) << quantity.parameter << quantity.element;
}

TEST(Variation, QuantitiesThatClash) {
    TextCavity c = tiedZFold();
    ASSERT_TRUE(c.model.basicSetup());
    const auto clash = [&](std::vector<VariedQuantity> quantities) {
        return Variation(c.model, std::move(quantities)).clash();
    };
    EXPECT_EQ(clash({VariedQuantity::entry(6, EntryField::entry2), VariedQuantity::named("theta")}),
              "the second entry of element 6 reads the parameter \"theta\", which is varied too");
    EXPECT_EQ(clash({VariedQuantity::named("theta"), VariedQuantity::named("theta")}),
              "the same quantity is varied twice");
    EXPECT_EQ(clash({VariedQuantity::entry(1), VariedQuantity::named("theta")}), std::nullopt);
    EXPECT_EQ(clash({VariedQuantity::entry(2), VariedQuantity::named("theta")}), std::nullopt); // its radius
}

TEST(Variation, Labels) {
    TextCavity c = tiedZFold();
    ASSERT_TRUE(c.model.basicSetup());
    EXPECT_EQ(variationLabel(c.model, VariedQuantity::named("theta")), "Variation of theta");
    EXPECT_EQ(variationLabel(c.model, VariedQuantity::entry(2, EntryField::entry2)),
              "Variation of element 2: angle of incidence (°)");
    EXPECT_EQ(variationLabel(c.model, VariedQuantity::entry(1)), "Variation of element 1 (mm)");
}

TEST(ParameterSweep, TiedFoldAnglesEqualTheCavityCalculatedAtEachValue) {
    TextCavity c = tiedZFold();
    const auto stability = c.model.calcStability(VariedQuantity::named("theta"), 0.0, 20.0);
    const auto beam = c.model.calcBeamsize(8, VariedQuantity::named("theta"), 0.0, 20.0);
    ASSERT_TRUE(stability && beam);
    EXPECT_EQ(stability->xLabel, "Variation of theta");
    int stable = 0;
    for (std::size_t i = 0; i < stability->x.size(); ++i) {
        const double theta = stability->x[i];
        TextCavity alone = zFold(typed(theta));
        // A plane may hold a beam where the other does not: the round trip's stability in each.
        const bool calculated = alone.model.calcCavity();
        ASSERT_TRUE(alone.model.cavityMatrix) << theta;
        const auto expected = cavity::stabilityValue(*alone.model.cavityMatrix);
        EXPECT_EQ(stability->tangential[i], expected[Tangential]) << theta;
        EXPECT_EQ(stability->sagittal[i], expected[Sagittal]) << theta;
        EXPECT_EQ(beam->tangential[i].has_value(), expected[Tangential] > 0) << theta;
        EXPECT_EQ(beam->sagittal[i].has_value(), expected[Sagittal] > 0) << theta;
        if (!calculated)
            continue;
        ++stable;
        // The radius arriving at the end mirror: the last sample of the arm in front of it.
        for (const Plane p : {Tangential, Sagittal})
            EXPECT_NEAR(*(p == Tangential ? beam->tangential : beam->sagittal)[i],
                        alone.model.beamTrace[p].w.back().back() * 1000, 1e-9)
                << theta;
    }
    // Astigmatism moves the planes' limits apart: some angles hold a beam, not all.
    EXPECT_GT(stable, 0);
    EXPECT_LT(stable, static_cast<int>(stability->x.size()));
}

TEST(ParameterSweep, FormulaCavitySweepsBitForBitAsTheTypedOne) {
    TextCavity formulas = zFold("=theta", "=L - arm2", "=arm2");
    formulas.setParameters({{"theta", "9.5", ""}, {"L", "1400", ""}, {"arm2", "803.25", ""}});
    TextCavity numbers = zFold("9.5", "596.75", "803.25");
    const VariedQuantity quantities[] = {VariedQuantity::entry(3),
                                         VariedQuantity::entry(2, EntryField::entry2),
                                         VariedQuantity::entry(4, EntryField::entry2)};
    for (const VariedQuantity& quantity : quantities) {
        const auto fromFormulas = formulas.model.calcStability(quantity, 0.0, 120.0);
        const auto fromNumbers = numbers.model.calcStability(quantity, 0.0, 120.0);
        ASSERT_TRUE(fromFormulas && fromNumbers);
        EXPECT_EQ(fromFormulas->tangential, fromNumbers->tangential) << quantity.element;
        EXPECT_EQ(fromFormulas->sagittal, fromNumbers->sagittal) << quantity.element;
        const auto beamOfFormulas = formulas.model.calcBeamsize(4, quantity, 0.0, 120.0);
        const auto beamOfNumbers = numbers.model.calcBeamsize(4, quantity, 0.0, 120.0);
        EXPECT_EQ(beamOfFormulas->tangential, beamOfNumbers->tangential) << quantity.element;
        EXPECT_EQ(beamOfFormulas->sagittal, beamOfNumbers->sagittal) << quantity.element;
    }
    // Varying the parameter "arm2" moves both arms, the total held: the same as the typed cavity
    // with the arms at L - arm2 and arm2.
    const auto held = formulas.model.calcStability(VariedQuantity::named("arm2"), 700.0, 900.0);
    ASSERT_TRUE(held);
    for (std::size_t i = 0; i < held->x.size(); i += 9) {
        TextCavity alone = zFold("9.5", typed(1400 - held->x[i]), typed(held->x[i]));
        alone.model.calcCavity();
        EXPECT_EQ(held->tangential[i], cavity::stabilityValue(*alone.model.cavityMatrix)[Tangential])
            << held->x[i];
    }
}

TEST(ParameterSweep, AValueAtWhichAFormulaGivesNothingHoldsNoBeam) {
    // Flat mirror, d = 10 sqrt(x), R = 200: no length for x < 0, a length of 0 at x = 0, and
    // m = 1 - d / 100 elsewhere (Kogelnik and Li).
    TextCavity c = flatDistanceCurved();
    c.row(1).setEntryText("entry1", "=10 * sqrt(x)");
    c.setParameters({{"x", "100", ""}});
    const auto stability = c.model.calcStability(VariedQuantity::named("x"), -99.0, 198.0);
    const auto beam = c.model.calcBeamsize(2, VariedQuantity::named("x"), -99.0, 198.0);
    ASSERT_TRUE(stability && beam);
    for (std::size_t i = 0; i < stability->x.size(); ++i) {
        const double x = stability->x[i];
        const double m = 1 - std::sqrt(x) / 10;
        const double expected = x > 0 && std::fabs(m) < 1 ? 1 - m * m : 0.0;
        EXPECT_NEAR(stability->tangential[i], expected, 1e-12) << x;
        EXPECT_EQ(beam->tangential[i].has_value(), expected > 0) << x;
    }
}

TEST(ParameterSweep, RefusesAnUnknownParameter) {
    TextCavity c = tiedZFold();
    EXPECT_FALSE(c.model.calcStability(VariedQuantity::named("nope"), 0.0, 10.0));
    EXPECT_FALSE(c.model.calcBeamsize(8, VariedQuantity::named("nope"), 0.0, 10.0));
    EXPECT_FALSE(c.model.calcStability(VariedQuantity::entry(12), 0.0, 10.0));
}

} // namespace
} // namespace orlenz
