#include "designer/conditions.h"
#include "designer/designSearch.h"

#include "designerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orlenz {
namespace {

using testing::blockInAMedium;
using testing::blockInAMediumLength;
using testing::calculatedCavity;

constexpr double wl = 0.001; // mm
constexpr double everything = 1e12;
const double inf = std::numeric_limits<double>::infinity();

// Closed-form two-mirror resonator: mirror radii R1, R2 (infinite for flat), length L; radii in µm.
struct TwoMirror {
    double R1, R2, L;
    double g1() const { return 1 - L / R1; }
    double g2() const { return 1 - L / R2; }
    double stability() const { return 1 - std::pow(2 * g1() * g2() - 1, 2); }
    double w1() const {
        return 1000 * std::sqrt(wl * L / M_PI * std::sqrt(g2() / (g1() * (1 - g1() * g2()))));
    }
    double w2() const {
        return 1000 * std::sqrt(wl * L / M_PI * std::sqrt(g1() / (g2() * (1 - g1() * g2()))));
    }
    double w0() const {
        const double g = g1() * g2();
        return 1000 * std::sqrt(wl * L / M_PI * std::sqrt(g * (1 - g) / std::pow(g1() + g2() - 2 * g, 2)));
    }
    double z0() const { return L * g2() * (1 - g1()) / (g1() + g2() - 2 * g1() * g2()); }
    double w(double z) const {
        const double zR = M_PI * std::pow(w0() / 1000, 2) / wl;
        return w0() * std::sqrt(1 + std::pow((z - z0()) / zR, 2));
    }
    // The smallest radius at the 100 sample points along the distance.
    double sampledWaist() const {
        double smallest = inf;
        for (int i = 0; i < samplesPerSegment; ++i)
            smallest = std::min(smallest, w(L * i / (samplesPerSegment - 1)));
        return smallest;
    }
};

const char* mirror(double R) {
    return std::isinf(R) ? "Flat Mirror" : "Curved Mirror";
}

class TwoMirrorConditions : public ::testing::TestWithParam<TwoMirror> {};

TEST_P(TwoMirrorConditions, AnswerTheClosedForm) {
    const TwoMirror t = GetParam();
    const std::string R1 = std::to_string(t.R1), R2 = std::to_string(t.R2), L = std::to_string(t.L);
    TextCavity c = calculatedCavity({{mirror(t.R1), std::isinf(t.R1) ? "0" : R1.c_str(), "0"},
                                     {"Distance", L.c_str(), "1"},
                                     {mirror(t.R2), std::isinf(t.R2) ? "0" : R2.c_str(), "0"}});
    const MatrixPair M = *c.model.cavityMatrix;
    const auto& records = c.model.elementList;
    const auto answer = [&](const std::string& name, std::optional<int> at, std::optional<int> position) {
        const auto given = evalConditions(M, records, name, at, position, -everything, everything, wl);
        EXPECT_TRUE(given) << name;
        return given.value_or(ConditionAnswer{});
    };

    for (int p = 0; p < 2; ++p) {
        EXPECT_NEAR(answer("Stability", std::nullopt, std::nullopt).values[p], t.stability(), 1e-12);
        EXPECT_NEAR(answer("w(0)", 0, 0).values[p], t.w1(), 1e-7 * t.w1());
        EXPECT_NEAR(answer("w(element)", 0, 0).values[p], t.w1(), 1e-7 * t.w1());
        EXPECT_NEAR(answer("w(element)", 1, 0).values[p], t.w1(), 1e-7 * t.w1());
        EXPECT_NEAR(answer("w(element)", 2, 1).values[p], t.w2(), 1e-7 * t.w2());
        EXPECT_NEAR(answer("Waist", 1, 0).values[p], t.sampledWaist(), 1e-7 * t.w0());
    }
    const ConditionAnswer length = answer("Cav. length", std::nullopt, std::nullopt);
    EXPECT_TRUE(length.isTotal);
    EXPECT_EQ(length.values[0], t.L);
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoMirrorConditions,
                         ::testing::Values(TwoMirror{inf, 200, 100}, TwoMirror{inf, 400, 100},
                                           TwoMirror{200, inf, 100}, TwoMirror{100, 100, 150},
                                           TwoMirror{100, 100, 30}, TwoMirror{500, 300, 250},
                                           TwoMirror{-1000, 300, 250}));

TEST(Conditions, CatalogueInRowOrder) {
    EXPECT_EQ(allConditions(),
              (std::vector<std::string>{"Stability", "w(0)", "w(element)", "Waist", "Cav. length"}));
}

struct RangeCase {
    const char* name;
    double start, end;
    bool answers;
};

class RangeEnds : public ::testing::TestWithParam<RangeCase> {};

// A half-confocal cavity: stability exactly 1 in both planes, length 100.
TEST_P(RangeEnds, IncludeBothEndsAndNothingWhenReversed) {
    TextCavity c = calculatedCavity(
        {{"Flat Mirror", "0", "0"}, {"Distance", "100", "1"}, {"Curved Mirror", "200", "0"}});
    const RangeCase r = GetParam();
    const auto given = evalConditions(*c.model.cavityMatrix, c.model.elementList, r.name, std::nullopt,
                                      std::nullopt, r.start, r.end, wl);
    EXPECT_EQ(given.has_value(), r.answers) << r.name << " " << r.start << " " << r.end;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RangeEnds,
    ::testing::Values(RangeCase{"Stability", 0, 1, true}, RangeCase{"Stability", 1, 1, true},
                      RangeCase{"Stability", 0, 0.999, false}, RangeCase{"Stability", 1, 0, false},
                      RangeCase{"Cav. length", 100, 100, true}, RangeCase{"Cav. length", 100, 99, false},
                      RangeCase{"Cav. length", 0, 0, false},
                      RangeCase{"Unknown", -everything, everything, false}));

TEST(Conditions, PairAnswersOnlyWhenBothPlanesAreInRange) {
    // The tilted mirror makes the tangential and sagittal radii differ.
    TextCavity c = calculatedCavity(
        {{"Flat Mirror", "0", "0"}, {"Distance", "100", "1"}, {"Curved Mirror", "200", "30"}});
    const MatrixPair M = *c.model.cavityMatrix;
    const auto w0 = *cond_w0_size(M, 0, everything, wl);
    ASSERT_NE(w0.values[0], w0.values[1]);
    const double low = std::min(w0.values[0], w0.values[1]);
    const double high = std::max(w0.values[0], w0.values[1]);
    EXPECT_FALSE(cond_w0_size(M, low, low, wl));
    EXPECT_FALSE(cond_w0_size(M, high, high, wl));
    EXPECT_TRUE(cond_w0_size(M, low, high, wl));
}

TEST(Conditions, BeamAtAnInterfaceIsMeasuredInTheMediumInFrontOfIt) {
    // Equivalent to an air-filled flat-curved cavity of length 100 + 100/1.5 and mirror radius
    // 300/1.5; the interface sits 100 mm from the flat mirror, in air.
    TextCavity c = calculatedCavity({{"Flat Mirror", "0", "0"},
                                     {"Distance", "100", "1"},
                                     {"Flat Interface", "0", "1.5"},
                                     {"Distance", "100", "1.5"},
                                     {"Curved Mirror", "300", "0"}});
    const double L = 100 + 100 / 1.5;
    const double zR = std::sqrt(L * (200 - L));
    const double wAir = 1000 * std::sqrt(wl * zR / M_PI) * std::sqrt(1 + std::pow(100 / zR, 2));

    const auto given = cond_w_element(*c.model.cavityMatrix, c.model.elementList, 2, 0, everything, wl);
    ASSERT_TRUE(given);
    const auto sweep = c.model.calcBeamsize(2, 1, 100, 100);
    ASSERT_TRUE(sweep);
    DesignRequest request = testing::requestFor(
        c.model, {}, {{"Stability", 0.0, 1.0, std::nullopt}, {"w(element)", 0.0, everything, 2}});
    const DesignSolutions searched = calcSolutions(request);
    ASSERT_EQ(searched.size(), 1u);
    const std::array<double, 2> fast = searched.answer(0, 1)->values;
    for (int p = 0; p < 2; ++p) {
        EXPECT_NEAR(given->values[p], wAir, 1e-7 * wAir);
        EXPECT_NEAR(fast[p], wAir, 1e-7 * wAir);
    }
    EXPECT_NEAR(sweep->tangential.front().value(), wAir, 1e-7 * wAir);
    EXPECT_NEAR(sweep->sagittal.front().value(), wAir, 1e-7 * wAir);
}

TEST(Conditions, BeamBehindABlockIsMeasuredInTheMediumAroundIt) {
    // A block lets the beam out into the medium it came from: a lens right behind a block in a
    // medium of index 1.3 sees the beam in that medium, as the beam-size sweep does.
    TextCavity c = calculatedCavity({{"Flat Mirror", "0", "0"},
                                     {"Flat Interface", "0", "1.3"},
                                     {"Distance", "80", "1.3"},
                                     {"Block", "10", "1.6"},
                                     {"Thin Lens", "400", "0"},
                                     {"Distance", "60", "1.3"},
                                     {"Curved Mirror", "300", "0"}});
    const auto given = cond_w_element(*c.model.cavityMatrix, c.model.elementList, 4, 0, everything, wl);
    ASSERT_TRUE(given);
    EXPECT_EQ(indexInFrontOf(4, c.model.elementList), 1.3);
    const auto sweep = c.model.calcBeamsize(4, 2, 80, 80);
    ASSERT_TRUE(sweep);
    EXPECT_NEAR(given->values[0], sweep->tangential.front().value(), 1e-9 * given->values[0]);
    EXPECT_NEAR(given->values[1], sweep->sagittal.front().value(), 1e-9 * given->values[1]);

    // By hand, in reduced lengths (Siegman ch. 15): 80 / 1.3 + 10 / 1.6 mm to the lens, whose
    // focal length is 400 / 1.3, then 60 / 1.3 mm to a mirror of radius 300 / 1.3. The round trip
    // from the flat mirror gives zR = sqrt(-B / C), and the beam radius at the lens is that of
    // the waist zR after the reduced distance to it.
    const auto path = [](double d) { return Matrix2{1, d, 0, 1}; };
    const double toLens = 80 / 1.3 + 10 / 1.6;
    const Matrix2 oneWay = path(60 / 1.3) * Matrix2{1, 0, -1.3 / 400, 1} * path(toLens);
    const Matrix2 back{oneWay.D, oneWay.B, oneWay.C, oneWay.A};
    const Matrix2 roundTrip = back * Matrix2{1, 0, -2 * 1.3 / 300, 1} * oneWay;
    const double zR = std::sqrt(-roundTrip.B / roundTrip.C);
    const double atLens = 1000 * std::sqrt(wl * zR / M_PI * (1 + toLens * toLens / (zR * zR)));
    const DesignSolutions searched =
        calcSolutions(testing::requestFor(c.model, {}, {{"w(element)", 0.0, everything, 4}}));
    ASSERT_EQ(searched.size(), 1u);
    for (int p = 0; p < 2; ++p) {
        EXPECT_NEAR(given->values[p], atLens, 1e-9 * atLens);
        EXPECT_NEAR(searched.answer(0, 0)->values[p], atLens, 1e-9 * atLens);
    }
}

// The designer's search over a grid of two-mirror cavities, R1 = 300 and R2 at L (Kogelnik and
// Li): it keeps exactly the stable points, 0 < g1 g2 < 1, with the normalised stability
// 1 - (2 g1 g2 - 1)^2, the smallest sampled radius along the distance from the closed-form
// waist, and the radius w2 on the second mirror.
TEST(CalcSolutions, TwoMirrorGridFollowsTheClosedForms) {
    TextCavity c = calculatedCavity(
        {{"Curved Mirror", "300", "0"}, {"Distance", "100", "1"}, {"Curved Mirror", "500", "0"}});
    const DesignSolutions found =
        calcSolutions(testing::requestFor(c.model, {{1, 10, 900, 90}, {2, -600, 1200, 37}},
                                          {{"Stability", 0.0, 1.0, std::nullopt},
                                           {"Waist", 0.0, everything, 1},
                                           {"w(element)", 0.0, everything, 2}}));
    int clearlyStable = 0, nearTheEdge = 0;
    for (int i = 0; i < 90; ++i)
        for (int j = 0; j < 37; ++j) {
            const TwoMirror t{300, -600.0 + 50 * j, 10.0 + 10 * i};
            const double g = t.g1() * t.g2();
            const bool edge = std::fabs(g) < 1e-9 || std::fabs(g - 1) < 1e-9;
            nearTheEdge += edge;
            clearlyStable += !edge && g > 0 && g < 1;
        }
    EXPECT_GE(static_cast<int>(found.size()), clearlyStable);
    EXPECT_LE(static_cast<int>(found.size()), clearlyStable + nearTheEdge);
    EXPECT_GT(clearlyStable, 500);
    for (std::size_t row = 0; row < found.size(); ++row) {
        const std::vector<double> values = found.combination(row);
        const TwoMirror t{300, values[2], values[1]};
        const double g = t.g1() * t.g2();
        ASSERT_TRUE(g > -1e-9 && g < 1 + 1e-9) << t.L << ", " << t.R2;
        if (g < 1e-6 || g > 1 - 1e-6)
            continue; // the radii grow without bound towards the edge
        for (int p = 0; p < 2; ++p) {
            EXPECT_NEAR(found.stability(row)[p], t.stability(), 1e-12) << t.L << ", " << t.R2;
            EXPECT_NEAR(found.answer(row, 1)->values[p], t.sampledWaist(), 1e-7 * t.w0())
                << t.L << ", " << t.R2;
            EXPECT_NEAR(found.answer(row, 2)->values[p], t.w2(), 1e-7 * t.w2()) << t.L << ", " << t.R2;
        }
    }
}

// A grid over the first arm and the length of a block of index 2 inside a medium of index 1.5
// (blockInAMedium): each point is the flat-curved cavity of the reduced length
// L = arm + 30 / 1.5 + d / 2 + 30 / 1.5 + 10 and R = 300, with zR = sqrt(L (R - L)) and the waist on
// the flat mirror; the smallest radius in the block is the one at its entry face.
TEST(CalcSolutions, BlockInAMediumFollowsItsReducedLength) {
    TextCavity c = calculatedCavity(blockInAMedium());
    const DesignSolutions found = calcSolutions(testing::requestFor(c.model, {{1, 20, 80, 7}, {4, 5, 40, 8}},
                                                                    {{"Stability", 0.0, 1.0, std::nullopt},
                                                                     {"Waist", 0.0, everything, 4},
                                                                     {"w(element)", 0.0, everything, 8}}));
    ASSERT_EQ(found.size(), 56u);
    for (std::size_t row = 0; row < found.size(); ++row) {
        const std::vector<double> values = found.combination(row);
        const double arm = values[1], d = values[4];
        const double L = blockInAMediumLength(arm, d);
        const double zR = std::sqrt(L * (300 - L));
        const auto w = [zR](double z) { return 1000 * std::sqrt(wl * zR / M_PI * (1 + z * z / (zR * zR))); };
        const double m = 1 - 2 * L / 300;
        for (int p = 0; p < 2; ++p) {
            EXPECT_NEAR(found.stability(row)[p], 1 - m * m, 1e-12) << arm << ", " << d;
            EXPECT_NEAR(found.answer(row, 1)->values[p], w(arm + 20), 1e-9 * w(arm + 20)) << arm << ", " << d;
            EXPECT_NEAR(found.answer(row, 2)->values[p], w(L), 1e-9 * w(L)) << arm << ", " << d;
        }
    }
}

// A symmetric cavity of two mirrors R = 100 with a Brewster crystal (d = 10, n = 1.76) in its
// middle, 45 mm from each: per plane the symmetric air cavity of length 90 + d / n^3
// (tangential) or 90 + d / n (sagittal), whose waist w0 = sqrt(wl zR / pi), zR = sqrt(L (2R - L))
// / 2, lies at the crystal's centre (Kogelnik et al. on astigmatically compensated cavities). The
// samples nearest it lie d / 198 from it along the crystal, d / (198 n^3) or d / (198 n) in the air
// cavity. The reduced tangential radius is the air cavity's; the physical one n times that.
TEST(Conditions, WaistInsideABrewsterCrystalIsThePhysicalOrTheReducedRadius) {
    const double R = 100, d = 10, n = 1.76;
    TextCavity c = calculatedCavity({{"Curved Mirror", "100", "0"},
                                     {"Distance", "45", "1"},
                                     {"Brewster Crystal", "10", "1.76"},
                                     {"Distance", "45", "1"},
                                     {"Curved Mirror", "100", "0"}});
    std::array<double, 2> airWaist{};
    for (const Plane p : {Tangential, Sagittal}) {
        const double shrink = p == Tangential ? n * n * n : n;
        const double L = 90 + d / shrink;
        const double zR = std::sqrt(L * (2 * R - L)) / 2;
        const double offset = d / 198 / shrink;
        airWaist[p] = 1000 * std::sqrt(wl * zR / M_PI) * std::sqrt(1 + std::pow(offset / zR, 2));
    }
    const struct {
        RadiusKind radius;
        std::array<double, 2> waist;
        const char* title;
    } cases[] = {{RadiusKind::Physical,
                  {n * airWaist[Tangential], airWaist[Sagittal]},
                  "Waist 2 Brewster Crystal (physical)"},
                 {RadiusKind::Reduced, airWaist, "Waist 2 Brewster Crystal (reduced)"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.title);
        const auto plain = evalConditions(*c.model.cavityMatrix, c.model.elementList, "Waist", 2, 1, 0,
                                          everything, wl, k.radius);
        ASSERT_TRUE(plain);
        DesignCondition waist{"Waist", 0.0, everything, 2};
        waist.radius = k.radius;
        const DesignSolutions searched =
            calcSolutions(testing::requestFor(c.model, {}, {{"Stability", 0.0, 1.0, std::nullopt}, waist}));
        ASSERT_EQ(searched.size(), 1u);
        EXPECT_EQ(searched.conditionTitles[1], k.title);
        for (const Plane p : {Tangential, Sagittal}) {
            EXPECT_NEAR(plain->values[p], k.waist[p], 1e-9 * k.waist[p]);
            EXPECT_EQ(searched.answer(0, 1)->values[p], plain->values[p]);
        }
    }
    // Along a distance both radii are the same, and the title does not say which.
    DesignCondition alongDistance{"Waist", 0.0, everything, 1};
    alongDistance.radius = RadiusKind::Physical;
    const DesignSolutions searched = calcSolutions(
        testing::requestFor(c.model, {}, {{"Stability", 0.0, 1.0, std::nullopt}, alongDistance}));
    EXPECT_EQ(searched.conditionTitles[1], "Waist 1 Distance");
    EXPECT_EQ(searched.answer(0, 1), evalConditions(*c.model.cavityMatrix, c.model.elementList, "Waist", 1, 0,
                                                    0, everything, wl, RadiusKind::Reduced));
}

TEST(Conditions, CavityLengthAddsTheEnteredLengths) {
    TextCavity c = calculatedCavity({{"Flat Mirror", "0", "0"},
                                     {"Block", "10", "1.5"},
                                     {"Distance", "90", "1"},
                                     {"Curved Mirror", "300", "0"}});
    const auto given = cond_cavDistance(c.model.elementList, 50, 150);
    ASSERT_TRUE(given);
    EXPECT_EQ(given->values[0], 100.0);
    EXPECT_TRUE(given->isTotal);
    EXPECT_FALSE(cond_cavDistance(c.model.elementList, 0, 99));
}

TEST(Conditions, ElementOutsideTheCavityOrMissingNeverAnswers) {
    TextCavity c = calculatedCavity(
        {{"Flat Mirror", "0", "0"}, {"Distance", "100", "1"}, {"Curved Mirror", "200", "0"}});
    const MatrixPair M = *c.model.cavityMatrix;
    const auto& records = c.model.elementList;
    EXPECT_FALSE(evalConditions(M, records, "w(element)", 3, std::nullopt, 0, everything, wl));
    EXPECT_FALSE(evalConditions(M, records, "w(element)", std::nullopt, std::nullopt, 0, everything, wl));
    EXPECT_FALSE(evalConditions(M, records, "Waist", 1, 1, 0, everything, wl));
    EXPECT_FALSE(evalConditions(M, records, "Waist", 1, std::nullopt, 0, everything, wl));
    EXPECT_TRUE(evalConditions(M, records, "Waist", 1, 0, 0, everything, wl));
}

} // namespace
} // namespace orlenz
