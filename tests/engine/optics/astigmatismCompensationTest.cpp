#include "opticsTestCavities.h"

#include "optics/astigmatismCompensation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orlenz {
namespace {

using namespace testing_cavities;

// The plate of the checks: n = 1.76, thickness t = 4 mm, entered at Brewster's angle, so that its
// path length is L = t sqrt(n^2 + 1) / n and N t = sqrt(n^2 + 1) (n^2 - 1) / n^4 t = 1.7701 mm.
constexpr double plateIndex = 1.76;
constexpr double plateThickness = 4.0;
const double platePath = plateThickness * std::sqrt(plateIndex * plateIndex + 1) / plateIndex;
const double plateAstigmatism = std::sqrt(plateIndex * plateIndex + 1) * (plateIndex * plateIndex - 1) /
                                std::pow(plateIndex, 4) * plateThickness;

double radians(double degrees) {
    return degrees * M_PI / 180;
}

// The angle at which R sin(theta) tan(theta) = k: cos(theta) solves c^2 + (k / R) c - 1 = 0.
double foldAngle(double R, double k) {
    const double q = k / R;
    return std::acos((-q + std::sqrt(q * q + 4)) / 2) * 180 / M_PI;
}

// Focal lengths of a mirror of radius R at theta (degrees) in each plane, and the reduced
// lengths of the plate.
double focal(double R, double theta, Plane plane) {
    const double c = std::cos(radians(theta));
    return plane == Tangential ? R * c / 2 : R / (2 * c);
}
double plateReduced(Plane plane) {
    return plane == Tangential ? platePath / std::pow(plateIndex, 3) : platePath / plateIndex;
}

// Flat end mirror, 500 mm, the folding mirror R = 100 (element 2), 30 mm (element 3), the plate,
// 20 mm and a flat end mirror: the arm runs from the folding mirror to the end.
TextCavity oneFold(double theta, const char* brewsterType = "Brewster Plate",
                   double entry1 = plateThickness) {
    TextCavity c;
    c.add("Flat Mirror");
    c.add("Distance", 500.0, 1.0);
    c.add("Curved Mirror", 100.0, theta);
    c.add("Distance", 30.0, 1.0);
    c.add(brewsterType, entry1, plateIndex);
    c.add("Distance", 20.0, 1.0);
    c.add("Flat Mirror");
    return c;
}

// Flat, 400 mm, mirror R1 (element 2), 48 mm (element 3), the plate, 48 mm, mirror R2
// (element 6), 600 mm, flat: a Z-fold with the plate between its folding mirrors.
TextCavity zFold(double theta, double R1 = 100.0, double R2 = 100.0) {
    TextCavity c;
    c.add("Flat Mirror");
    c.add("Distance", 400.0, 1.0);
    c.add("Curved Mirror", R1, theta);
    c.add("Distance", 48.0, 1.0);
    c.add("Brewster Plate", plateThickness, plateIndex);
    c.add("Distance", 48.0, 1.0);
    c.add("Curved Mirror", R2, theta);
    c.add("Distance", 600.0, 1.0);
    c.add("Flat Mirror");
    return c;
}

AstigmatismCompensation compensated(TextCavity& c) {
    EXPECT_TRUE(c.model.basicSetup());
    auto result = compensateAstigmatism(c.model);
    if (const std::string* problem = std::get_if<std::string>(&result))
        ADD_FAILURE() << *problem;
    return std::get<AstigmatismCompensation>(result);
}

// Bisection of a closed form over (0, 30) degrees.
template <typename F> double solveClosedForm(F mismatch) {
    double low = 0.01, high = 30;
    for (int i = 0; i < 200; ++i) {
        const double middle = (low + high) / 2;
        ((mismatch(middle) > 0) == (mismatch(low) > 0) ? low : high) = middle;
    }
    return (low + high) / 2;
}

TEST(AstigmatismCompensation, PlateAstigmatismIsNtOfItsThickness) {
    TextCavity plate = oneFold(0);
    EXPECT_NEAR(compensated(plate).astigmatism, 1.7701, 5e-5);
    // A crystal's first entry is its path length: the same path gives the same astigmatism.
    TextCavity crystal = oneFold(0, "Brewster Crystal", platePath);
    EXPECT_NEAR(compensated(crystal).astigmatism, plateAstigmatism, 1e-12);
}

TEST(AstigmatismCompensation, InnerLimitsAngleOfKogelnikIppenDienesShank) {
    struct Case {
        const char* name;
        TextCavity cavity;
        std::vector<int> mirrors;
        double closedForm; // sum of R_i sin(theta) tan(theta) / 2 = N t
        double checked;    // the figure, where it gives one
    };
    Case cases[] = {
        {"one folding mirror", oneFold(3), {2}, foldAngle(100, 2 * plateAstigmatism), 10.748},
        {"two equal mirrors", zFold(3), {2, 6}, foldAngle(100, plateAstigmatism), 7.6116},
        {"unequal mirrors", zFold(3, 100, 150), {2, 6}, foldAngle(250, 2 * plateAstigmatism), NAN},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AstigmatismCompensation result = compensated(c.cavity);
        EXPECT_EQ(result.arm.mirrors, c.mirrors);
        EXPECT_EQ(result.arm.brewster, std::vector<int>{c.mirrors.front() + 2});
        ASSERT_TRUE(result.innerLimits.value) << result.innerLimits.problem;
        EXPECT_NEAR(*result.innerLimits.value, c.closedForm, 1e-9);
        if (!std::isnan(c.checked)) {
            EXPECT_NEAR(*result.innerLimits.value, c.checked, 1e-3);
        }
        EXPECT_EQ(result.innerLimits.angles,
                  std::vector<double>(c.mirrors.size(), *result.innerLimits.value));
    }
}

TEST(AstigmatismCompensation, StableIntervalsOfOneFoldAgreeWithTheClosedForm) {
    // Flat - L1 - f - d - flat is stable for f < d_eff < f + f^2 / (L1 - f), d_eff the arm's
    // reduced length: the 30 mm varied, the plate's reduced length and the 20 mm.
    TextCavity c = oneFold(5);
    const AstigmatismCompensation result = compensated(c);
    ASSERT_EQ(result.arm.distance, 3);
    for (const Plane plane : {Tangential, Sagittal}) {
        const double f = focal(100, 5, plane);
        const double offset = plateReduced(plane) + 20;
        ASSERT_EQ(result.currentRanges[plane].size(), 1u);
        EXPECT_NEAR(result.currentRanges[plane][0].from, f - offset, 1e-9);
        EXPECT_NEAR(result.currentRanges[plane][0].to, f + f * f / (500 - f) - offset, 1e-9);
    }
}

TEST(AstigmatismCompensation, StableIntervalsOfZFoldAreItsTwoZones) {
    // Flat - L1 - f - d - f - L2 - flat: the zones of d_eff run from 2f to 2f + min(a1, a2) and
    // from 2f + max(a1, a2) to 2f + a1 + a2, a_i = f^2 / (L_i - f).
    TextCavity c = zFold(5);
    const AstigmatismCompensation result = compensated(c);
    ASSERT_EQ(result.arm.distance, 3);
    for (const Plane plane : {Tangential, Sagittal}) {
        const double f = focal(100, 5, plane);
        const double offset = plateReduced(plane) + 48;
        const double a1 = f * f / (400 - f), a2 = f * f / (600 - f);
        const StableIntervals& zones = result.currentRanges[plane];
        ASSERT_EQ(zones.size(), 2u);
        EXPECT_NEAR(zones[0].from, 2 * f - offset, 1e-9);
        EXPECT_NEAR(zones[0].to, 2 * f + std::min(a1, a2) - offset, 1e-9);
        EXPECT_NEAR(zones[1].from, 2 * f + std::max(a1, a2) - offset, 1e-9);
        EXPECT_NEAR(zones[1].to, 2 * f + a1 + a2 - offset, 1e-9);
    }
}

// The first sample of a stability sweep at which a plane is stable.
std::size_t firstStable(const std::vector<double>& stability) {
    return static_cast<std::size_t>(
        std::find_if(stability.begin(), stability.end(), [](double s) { return s > 0; }) - stability.begin());
}

TEST(AstigmatismCompensation, SweepShowsInnerLimitsCoincideAtTheAngle) {
    // Over the arm's 30 mm, 100 samples 0.02 mm apart around the inner edge: at the angle both
    // planes turn stable at the same sample; at half the angle they do not.
    TextCavity probe = oneFold(0);
    const double angle = *compensated(probe).innerLimits.value;
    for (const double theta : {angle, angle / 2}) {
        TextCavity c = oneFold(theta);
        const AstigmatismCompensation result = compensated(c);
        const double edge = result.currentRanges[Tangential].front().from;
        const auto sweep = c.model.calcStability(3, edge - 1, edge + 0.98);
        ASSERT_TRUE(sweep);
        const std::size_t tangential = firstStable(sweep->tangential),
                          sagittal = firstStable(sweep->sagittal);
        ASSERT_LT(tangential, 100u);
        if (theta == angle) {
            EXPECT_EQ(tangential, sagittal);
            EXPECT_NEAR(result.currentRanges[Sagittal].front().from, edge, 1e-9);
        } else {
            EXPECT_NE(tangential, sagittal);
        }
    }
}

TEST(AstigmatismCompensation, EqualCentresAgainstTheClosedFormZones) {
    // The centre of each plane's stable values from the closed-form edges above.
    const auto oneFoldCentre = [](double theta, Plane plane) {
        const double f = focal(100, theta, plane);
        return f + f * f / (2 * (500 - f)) - plateReduced(plane) - 20;
    };
    const auto zFoldCentre = [](double theta, Plane plane) {
        const double f = focal(100, theta, plane);
        return 2 * f + (f * f / (400 - f) + f * f / (600 - f)) / 2 - plateReduced(plane) - 48;
    };
    struct Case {
        const char* name;
        TextCavity cavity;
        double closedForm;
    };
    Case cases[] = {
        {"one fold", oneFold(0), solveClosedForm([&](double t) {
             return oneFoldCentre(t, Tangential) - oneFoldCentre(t, Sagittal);
         })},
        {"Z-fold", zFold(0),
         solveClosedForm([&](double t) { return zFoldCentre(t, Tangential) - zFoldCentre(t, Sagittal); })},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AstigmatismCompensation result = compensated(c.cavity);
        ASSERT_TRUE(result.equalCentres.value) << result.equalCentres.problem;
        EXPECT_NEAR(*result.equalCentres.value, c.closedForm, 1e-8);
        const auto& [tangential, sagittal] = result.equalCentres.ranges;
        ASSERT_FALSE(tangential.empty());
        ASSERT_FALSE(sagittal.empty());
        EXPECT_NEAR(tangential.front().from + tangential.back().to,
                    sagittal.front().from + sagittal.back().to, 1e-7);
    }
}

TEST(AstigmatismCompensation, NothingToCompensate) {
    struct Case {
        const char* name;
        ElementTexts elements;
        const char* problem;
    };
    const Case cases[] = {
        {"no Brewster element",
         {{"Flat Mirror", "0", "0"},
          {"Distance", "100", "1"},
          {"Curved Mirror", "100", "10"},
          {"Distance", "50", "1"},
          {"Flat Mirror", "0", "0"}},
         "the cavity holds no Brewster plate or crystal"},
        {"flat mirrors around it",
         {{"Flat Mirror", "0", "0"},
          {"Distance", "100", "1"},
          {"Brewster Crystal", "5", "1.76"},
          {"Distance", "100", "1"},
          {"Curved Mirror", "500", "0"}},
         "no curved mirror folds the arm of element 2 Brewster Crystal"},
        {"a lens between it and the mirror",
         {{"Flat Mirror", "0", "0"},
          {"Distance", "100", "1"},
          {"Curved Mirror", "100", "10"},
          {"Thin Lens", "100", "0"},
          {"Brewster Plate", "4", "1.76"},
          {"Distance", "50", "1"},
          {"Flat Mirror", "0", "0"}},
         "no curved mirror folds the arm of element 4 Brewster Plate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextCavity cavity = fromTexts(c.elements);
        ASSERT_TRUE(cavity.model.basicSetup());
        const auto result = compensateAstigmatism(cavity.model);
        ASSERT_TRUE(std::holds_alternative<std::string>(result));
        EXPECT_EQ(std::get<std::string>(result).rfind(c.problem, 0), 0u) << std::get<std::string>(result);
    }
}

TEST(AstigmatismCompensation, CriterionWithoutSolutionGivesTheReason) {
    // The plate right against the folding mirror: no distance for the ranges, but the inner
    // limits still have their angle. A plate of index 1 adds no astigmatism at all.
    TextCavity noDistance = fromTexts({{"Flat Mirror", "0", "0"},
                                       {"Distance", "500", "1"},
                                       {"Curved Mirror", "100", "0"},
                                       {"Brewster Plate", "4", "1.76"},
                                       {"Flat Mirror", "0", "0"}});
    const AstigmatismCompensation result = compensated(noDistance);
    EXPECT_FALSE(result.arm.distance);
    EXPECT_NEAR(*result.innerLimits.value, foldAngle(100, 2 * plateAstigmatism), 1e-9);
    EXPECT_FALSE(result.equalCentres.value);
    EXPECT_NE(result.equalCentres.problem.find("no Distance"), std::string::npos);

    TextCavity indexOne = oneFold(0, "Brewster Plate", 4.0);
    indexOne.row(4).setEntryText("entry2", "1");
    const AstigmatismCompensation flat = compensated(indexOne);
    EXPECT_FALSE(flat.innerLimits.value);
    EXPECT_NE(flat.innerLimits.problem.find("no astigmatism"), std::string::npos);
}

} // namespace
} // namespace orlenz
