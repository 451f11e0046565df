#include "designerTestSupport.h"

#include "common/numberText.h"
#include "designer/parameterMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace orlenz {
namespace {

using testing::blockInAMedium;
using testing::blockInAMediumLength;
using testing::calculatedCavity;
using testing::ElementRows;

// Two doubles with the same bits (so NaN equals NaN, and 0.0 differs from -0.0).
::testing::AssertionResult sameBits(double found, double expected) {
    if (std::memcmp(&found, &expected, sizeof(double)) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << formatNumber(found) << " instead of " << formatNumber(expected);
}

ParameterMap mapOf(const cavity& model, const MapSettings& settings, int threads = 2) {
    EXPECT_FALSE(mapSettingsProblem(model, settings).has_value()) << *mapSettingsProblem(model, settings);
    MapRequest request = mapRequest(model, settings);
    request.threads = threads;
    return calcMap(request);
}

// Magni's thermal-lens cavity: flat mirror, 300 mm, a thin lens of power D, 500 mm, flat mirror.
// With G1 = 1 - 500 / f and G2 = 1 - 300 / f the half trace is 2 G1 G2 - 1, so the cavity is stable
// for 0 < D < 2 and 10/3 < D < 16/3 dioptres (D = 1000 / f with f in mm).
TEST(ParameterMap, MagnisThermalLensZones) {
    TextCavity c = calculatedCavity({{"Flat Mirror", "0", "0"},
                                     {"Distance", "300", "1"},
                                     {"Thin Lens", "1000", "0"},
                                     {"Distance", "500", "1"},
                                     {"Flat Mirror", "0", "0"}});
    MapSettings settings;
    settings.x = {2, EntryField::entry1, 150.0, 3000.0, 400}; // f: D from 1/3 to 6.67 dioptres
    settings.y = {1, EntryField::entry1, 300.0, 300.0, 1};    // the 300 mm arm, held
    const ParameterMap map = mapOf(c.model, settings);
    int stablePoints = 0;
    for (std::size_t ix = 0; ix < map.x.size(); ++ix) {
        const double f = map.x[ix];
        const double D = 1000.0 / f;
        const double m = 2 * (1 - 500 / f) * (1 - 300 / f) - 1;
        const bool stable = (D > 0 && D < 2) || (D > 10.0 / 3 && D < 16.0 / 3);
        if (std::fabs(std::fabs(m) - 1) < 1e-9)
            continue; // on the boundary
        EXPECT_EQ(map.at(ix, 0) > 0, stable) << "D = " << D;
        EXPECT_NEAR(map.at(ix, 0), stable ? 1 - m * m : 0.0, 1e-12) << "D = " << D;
        stablePoints += stable;
    }
    EXPECT_GT(stablePoints, 100);
}

// Two mirrors, R1 = 300 and R2, L apart (Kogelnik and Li): stable where 0 < g1 g2 < 1, with the
// normalised stability 1 - (2 g1 g2 - 1)^2 and the radius w2 on the second mirror.
TEST(ParameterMap, TwoMirrorCavityOverLengthAndRadius) {
    TextCavity c = calculatedCavity(
        {{"Curved Mirror", "300", "0"}, {"Distance", "100", "1"}, {"Curved Mirror", "500", "0"}});
    MapSettings settings;
    settings.x = {1, EntryField::entry1, 10.0, 900.0, 90};
    settings.y = {2, EntryField::entry1, -600.0, 1200.0, 73}; // through R2 = 0, which no mirror has
    const ParameterMap stability = mapOf(c.model, settings);
    settings.quantity = MapQuantity::BeamRadius;
    settings.element = 2;
    const ParameterMap radius = mapOf(c.model, settings, 1);
    for (std::size_t iy = 0; iy < stability.y.size(); ++iy)
        for (std::size_t ix = 0; ix < stability.x.size(); ++ix) {
            const double L = stability.x[ix], R2 = stability.y[iy];
            if (R2 == 0.0) {
                // A radius of 0 is no mirror's: the point cannot be calculated, as the cavity
                // refuses it.
                EXPECT_TRUE(std::isnan(stability.at(ix, iy))) << L;
                continue;
            }
            const double g1 = 1 - L / 300, g2 = 1 - L / R2, g = g1 * g2;
            if (std::fabs(g) < 1e-9 || std::fabs(g - 1) < 1e-9)
                continue;
            const bool stable = g > 0 && g < 1;
            EXPECT_EQ(stability.at(ix, iy) > 0, stable) << L << ", " << R2;
            if (!stable) {
                EXPECT_EQ(stability.at(ix, iy), 0.0);
                EXPECT_TRUE(std::isnan(radius.at(ix, iy)));
                continue;
            }
            const double m = 2 * g - 1;
            EXPECT_NEAR(stability.at(ix, iy), 1 - m * m, 1e-12);
            const double w2 = std::sqrt(0.001 * L / M_PI * std::sqrt(g1 / (g2 * (1 - g))));
            EXPECT_NEAR(radius.at(ix, iy), w2 * 1000, 1e-6 * w2 * 1000) << L << ", " << R2;
        }
}

// Over the first arm and the length of a block of index 2 inside a medium of index 1.5, each point
// is the flat-curved cavity of the reduced length L = arm + 30 / 1.5 + d / 2 + 30 / 1.5 + 10 and
// R = 300 (Kogelnik and Li): stability 1 - (1 - 2 L / R)^2, and on the curved mirror the radius
// of the waist zR = sqrt(L (R - L)) on the flat one after L.
TEST(ParameterMap, BlockInAMediumOverTheArmAndItsLength) {
    TextCavity c = calculatedCavity(blockInAMedium());
    MapSettings settings;
    settings.x = {1, EntryField::entry1, 20.0, 260.0, 25};
    settings.y = {4, EntryField::entry1, 5.0, 40.0, 8};
    const ParameterMap stability = mapOf(c.model, settings);
    settings.quantity = MapQuantity::BeamRadius;
    settings.element = 8;
    const ParameterMap radius = mapOf(c.model, settings);
    for (std::size_t iy = 0; iy < stability.y.size(); ++iy)
        for (std::size_t ix = 0; ix < stability.x.size(); ++ix) {
            const double L = blockInAMediumLength(stability.x[ix], stability.y[iy]);
            const double m = 1 - 2 * L / 300;
            if (L >= 300) {
                EXPECT_EQ(stability.at(ix, iy), 0.0) << L;
                continue;
            }
            const double zR = std::sqrt(L * (300 - L));
            const double w = 1000 * std::sqrt(0.001 * zR / M_PI * (1 + L * L / (zR * zR)));
            EXPECT_NEAR(stability.at(ix, iy), 1 - m * m, 1e-12) << L;
            EXPECT_NEAR(radius.at(ix, iy), w, 1e-9 * w) << L;
        }
}

// Every row of a map is, bit for bit, the optics engine's own sweep of the X entry with Y's row
// set to that Y value (a Y that cannot be set up has no values at all), in each plane and for
// every quantity.
struct RowCase {
    const char* name;
    ElementRows rows;
    MapAxis x, y;
    int watched;
};

void PrintTo(const RowCase& rowCase, std::ostream* out) {
    *out << rowCase.name;
}

class MapRowsEqualSweeps : public ::testing::TestWithParam<RowCase> {};

TEST_P(MapRowsEqualSweeps, PointForPoint) {
    const RowCase& p = GetParam();
    TextCavity c = calculatedCavity(p.rows, Matrix2{1.0, 0.0, -1.0 / 150, 1.0});
    std::vector<ParameterMap> maps;
    for (const MapQuantity quantity : {MapQuantity::Stability, MapQuantity::BeamRadius, MapQuantity::Ratio})
        for (const MapPlane plane : {MapPlane::Tangential, MapPlane::Sagittal, MapPlane::Both})
            maps.push_back(mapOf(c.model, {p.x, p.y, quantity, plane, p.watched}));

    for (std::size_t iy = 0; iy < maps[0].y.size(); ++iy) {
        const double y = maps[0].y[iy];
        c.row(p.y.element)
            .setEntryText(p.y.field == EntryField::entry1 ? "entry1" : "entry2", formatNumber(y));
        const auto stability = c.model.calcStability(p.x.element, p.x.from, p.x.to, p.x.field);
        const auto beam = c.model.calcBeamsize(p.watched, p.x.element, p.x.from, p.x.to, p.x.field);
        for (std::size_t ix = 0; ix < maps[0].x.size(); ++ix) {
            SCOPED_TRACE(formatNumber(maps[0].x[ix]) + ", " + formatNumber(y));
            const double x = maps[0].x[ix];
            const ElementRecord& xRecord = c.model.elementList[static_cast<std::size_t>(p.x.element)];
            const bool calculable =
                stability &&
                calculableEntries(xRecord.Type, p.x.field == EntryField::entry1 ? x : *xRecord.entry1,
                                  p.x.field == EntryField::entry2 ? x : *xRecord.entry2);
            const double nan = std::nan("");
            const auto radius = [&](const std::vector<SweptRadius>& r) { return r[ix].value_or(nan); };
            const double t = calculable ? stability->tangential[ix] : nan;
            const double s = calculable ? stability->sagittal[ix] : nan;
            const double wt = calculable ? radius(beam->tangential) : nan;
            const double ws = calculable ? radius(beam->sagittal) : nan;
            const bool both = !std::isnan(wt) && !std::isnan(ws);
            const double expected[] = {t,
                                       s,
                                       calculable ? std::min(t, s) : nan,
                                       wt,
                                       ws,
                                       both ? std::max(wt, ws) : nan,
                                       both ? wt / ws : nan,
                                       both ? wt / ws : nan,
                                       both ? wt / ws : nan};
            for (std::size_t m = 0; m < maps.size(); ++m)
                EXPECT_TRUE(sameBits(maps[m].at(ix, iy), expected[m])) << "map " << m;
        }
    }
    // Each cavity's map holds points with a beam and points without one.
    const std::vector<double>& worse = maps[2].values;
    EXPECT_TRUE(std::any_of(worse.begin(), worse.end(), [](double v) { return v > 0; }));
    EXPECT_TRUE(std::any_of(worse.begin(), worse.end(), [](double v) { return !(v > 0); }));
}

const ElementRows zFold = {
    {"Flat Mirror", "0", "0"},      {"Distance", "500", "1"},           {"Curved Mirror", "400", "10"},
    {"Distance", "220", "1"},       {"Brewster Crystal", "10", "1.76"}, {"Distance", "215", "1"},
    {"Curved Mirror", "400", "10"}, {"Distance", "800", "1"},           {"Flat Mirror", "0", "0"}};

INSTANTIATE_TEST_SUITE_P(
    Cavities, MapRowsEqualSweeps,
    ::testing::Values(
        // A distance against a fold angle: astigmatic, stable and unstable in one plane only.
        RowCase{"ZFold",
                zFold,
                {3, EntryField::entry1, 190.0, 250.0, 100},
                {2, EntryField::entry2, 0.0, 30.0, 7},
                6},
        // The fold angle on X, a crystal's length on Y crossing 0 (no calculation there).
        RowCase{"ZFoldAngleAndCrystal",
                zFold,
                {6, EntryField::entry2, -20.0, 25.0, 100},
                {4, EntryField::entry1, -4.0, 16.0, 6},
                2},
        // A block's index on X crossing 0, a lens's tilt on Y, a curved interface behind air.
        RowCase{"IndexThroughZero",
                {{"Curved Mirror", "300", "0"},
                 {"Distance", "60", "1"},
                 {"Block", "10", "1.5"},
                 {"Distance", "40", "1"},
                 {"Thin Lens", "100", "5"},
                 {"Distance", "50", "1"},
                 {"Curved Interface", "-200", "1.3"},
                 {"Distance", "30", "1.3"},
                 {"Curved Mirror", "250", "3"}},
                {2, EntryField::entry2, -1.0, 2.5, 100},
                {4, EntryField::entry2, 0.0, 40.0, 5},
                4},
        // A custom element keeps its matrix; its index and an interface radius through 0.
        RowCase{"CustomAndInterfaceRadius",
                {{"Flat Mirror", "0", "0"},
                 {"Distance", "50", "1"},
                 {"Custom Element", "0", "1"},
                 {"Distance", "60", "1"},
                 {"Curved Interface", "100", "1.5"},
                 {"Distance", "20", "1.5"},
                 {"Curved Mirror", "300", "0"}},
                {4, EntryField::entry1, -300.0, 300.0, 100},
                {2, EntryField::entry2, 0.5, 2.0, 4},
                6}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return info.param.name; });

TEST(ParameterMap, ProblemsWithTheSettings) {
    TextCavity c = calculatedCavity(zFold);
    const MapAxis distance{3, EntryField::entry1, 200.0, 240.0, 10};
    const MapAxis angle{2, EntryField::entry2, 0.0, 20.0, 10};
    const struct {
        MapSettings settings;
        const char* problem;
    } cases[] = {
        {{distance, {3, EntryField::entry2, 1.0, 2.0, 10}},
         "X and Y must be entries of two different elements."},
        {{{0, EntryField::entry1, 0.0, 1.0, 10}, angle},
         "X: the first entry of element 0 Flat Mirror changes nothing."},
        {{distance, {9, EntryField::entry1, 0.0, 1.0, 10}}, "Y: there is no element 9."},
        {{distance, {2, EntryField::entry2, 0.0, 20.0, 0}},
         "Y: the number of values must be from 1 to 2000."},
        {{{3, EntryField::entry1, 200.0, 240.0, 2001}, angle},
         "X: the number of values must be from 1 to 2000."},
        {{{3, EntryField::entry1, -1e308, 1e308, 10}, angle},
         "X: the values of this range are not all finite numbers."},
        {{distance, angle, MapQuantity::Ratio, MapPlane::Both, 9},
         "there is no element 9 to measure the beam at."},
    };
    for (const auto& k : cases)
        EXPECT_EQ(mapSettingsProblem(c.model, k.settings).value_or("none"), k.problem);
    EXPECT_FALSE(mapSettingsProblem(c.model, {distance, angle, MapQuantity::Stability, MapPlane::Both, 9}));
}

// A finished map calculated every point; a map cancelled before it starts, none.
TEST(ParameterMap, CancelledBeforeItStarts) {
    TextCavity c = calculatedCavity(zFold);
    const MapRequest request = mapRequest(
        c.model, {{3, EntryField::entry1, 200.0, 240.0, 50}, {2, EntryField::entry2, 0.0, 20.0, 50}});
    const ParameterMap finished = calcMap(request);
    EXPECT_EQ(finished.calculated, std::vector<std::uint8_t>(50 * 50, 1));

    SearchProgress progress;
    progress.cancelRequested = true;
    const ParameterMap map = calcMap(request, &progress);
    EXPECT_EQ(map.status, SearchStatus::Cancelled);
    EXPECT_TRUE(std::all_of(map.values.begin(), map.values.end(), [](double v) { return std::isnan(v); }));
    EXPECT_EQ(map.calculated, std::vector<std::uint8_t>(50 * 50, 0));
}

} // namespace
} // namespace orlenz
