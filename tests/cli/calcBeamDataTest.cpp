// orlenz-cli calc: the exact beam data in the JSON output and the text report.
#include "cliRun.h"

#include <QJsonArray>

#include <cmath>

namespace orlenz {
namespace {

constexpr double c = 299792458.0e3; // mm/s

// A two-mirror cavity as JSON: mirror radii (0 for a flat mirror), the length and, optionally, a
// crystal in the middle ("Brewster Crystal" of 10 mm, n = 1.76).
std::string twoMirrors(double R1, double L, double R2, bool crystal = false) {
    const auto record = [](const std::string& type, double e1, double e2) {
        return "{\"type\": \"" + type + "\", \"entry1_val\": " + std::to_string(e1) +
               ", \"entry2_val\": " + std::to_string(e2) + ", \"wavelength\": 0.001}";
    };
    const auto mirror = [&](double R) {
        return R == 0 ? record("Flat Mirror", 0, 0) : record("Curved Mirror", R, 0);
    };
    std::string text = "[" + mirror(R1) + ", ";
    if (crystal)
        text += record("Distance", (L - 10) / 2, 1) + ", " + record("Brewster Crystal", 10, 1.76) + ", " +
                record("Distance", (L - 10) / 2, 1);
    else
        text += record("Distance", L, 1);
    return text + ", " + mirror(R2) + "]";
}

class CalcBeamData : public CliTest {};

// Flat mirror, 100 mm, R = 200 mirror at 1 µm (Kogelnik and Li): the waist on the flat mirror,
// w0^2 = (wl L / pi) sqrt(g2 / (1 - g2)) with g2 = 1/2, so zR = pi w0^2 / wl = 100 mm; the
// round-trip Gouy phase 2 arccos(sqrt(g1 g2)) = pi / 2, a quarter of the FSR c / 200 mm.
TEST_F(CalcBeamData, JsonHoldsTheExactBeamData) {
    const CliRun r = run({"calc", "--json", write("hc.json", twoMirrors(0, 100, 200))});
    ASSERT_EQ(r.status, 0) << r.err;
    const QJsonObject o = r.json();
    const double w0 = std::sqrt(0.1 / M_PI); // mm
    const QJsonArray elements = o["elements"].toArray();
    ASSERT_EQ(elements.size(), 3);
    EXPECT_EQ(elements[0]["R_tangential"].toString(), "Infinity");
    EXPECT_EQ(elements[0]["R_sagittal"].toString(), "Infinity");
    EXPECT_NEAR(elements[2]["R_tangential"].toDouble(), 200.0, 1e-9);
    EXPECT_NEAR(elements[2]["R_sagittal"].toDouble(), 200.0, 1e-9);
    EXPECT_FALSE(elements[1].toObject().contains("w_tangential_physical"));

    const QJsonArray waists = o["waists"].toArray();
    ASSERT_EQ(waists.size(), 1);
    EXPECT_EQ(waists[0]["order"].toInt(), 1);
    for (const char* plane : {"tangential", "sagittal"}) {
        const QJsonObject waist = waists[0][plane].toObject();
        EXPECT_NEAR(waist["w0"].toDouble(), w0 * 1000, 1e-9);
        EXPECT_NEAR(waist["z"].toDouble(), 0.0, 1e-9);
        EXPECT_TRUE(waist["inside"].toBool());
        EXPECT_NEAR(waist["zR"].toDouble(), 100.0, 1e-9);
        EXPECT_NEAR(waist["divergence"].toDouble(), 0.001 / (M_PI * w0) * 1000, 1e-12);
        EXPECT_NEAR(o["gouy"][plane].toDouble(), M_PI / 2, 1e-12);
        EXPECT_NEAR(o["mode_spacing"][plane].toDouble(), c / 200 / 4, 1e-3);
    }
    EXPECT_NEAR(o["optical_length"].toDouble(), 200.0, 1e-12);
    EXPECT_NEAR(o["fsr"].toDouble(), c / 200, 1e-3);
    const QJsonArray modes = o["modes"].toArray();
    ASSERT_EQ(modes.size(), 15);
    EXPECT_EQ(modes[4]["m"].toInt(), 1);
    EXPECT_EQ(modes[4]["n"].toInt(), 1);
    EXPECT_NEAR(modes[4]["offset"].toDouble(), c / 200 / 2, 1e-3);
    EXPECT_TRUE(o["degenerate"].toBool()); // a quarter of the FSR: TEM40 resonates with TEM00
}

// The sampled waist of each segment stays as it was (247.475 mm, the sample nearest the middle);
// the exact waist is in the middle.
TEST_F(CalcBeamData, SymmetricCavityHasItsWaistInTheMiddle) {
    const QString cavity = write("symmetric.json", twoMirrors(1000, 500, 1000));
    const CliRun json = run({"calc", "--json", cavity});
    ASSERT_EQ(json.status, 0) << json.err;
    const QJsonObject o = json.json();
    EXPECT_NEAR(o["waists"][0]["sagittal"]["z"].toDouble(), 250.0, 1e-9);
    EXPECT_NEAR(o["segments"][0]["waist"]["sagittal"]["z"].toDouble(), 500.0 * 49 / 99, 1e-9);
    EXPECT_NEAR(o["fsr"].toDouble() / 1e6, 299.7925, 5e-5);
    // g1 = g2 = 1/2: the round-trip Gouy phase is 2pi/3, so TEM30 meets the next TEM00.
    EXPECT_TRUE(o["degenerate"].toBool());

    const CliRun report = run({"calc", cavity});
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_NE(report.out.find("Free spectral range: 299.792458 MHz"), std::string::npos) << report.out;
    // w0^2 = (wl L / pi) sqrt(g (1 - g)) / (g1 + g2 - 2g) with g1 = g2 = 1/2 and g = g1 g2.
    const double w0 = std::sqrt(0.001 * 500 / M_PI * std::sqrt(0.25 * 0.75) / 0.5) * 1000;
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.3f    250.000          250.000  inside", w0);
    EXPECT_NE(report.out.find(expected), std::string::npos) << expected << "\n" << report.out;
}

// Inside a Brewster crystal the tangential radius shown is the physical one divided by n; both
// are given.
TEST_F(CalcBeamData, BrewsterCrystalGivesThePhysicalTangentialRadiusToo) {
    const CliRun r = run({"calc", "--json", write("crystal.json", twoMirrors(0, 110, 300, true))});
    ASSERT_EQ(r.status, 0) << r.err;
    const QJsonObject o = r.json();
    const QJsonObject crystal = o["elements"][2].toObject();
    EXPECT_NEAR(crystal["w_tangential_physical"].toDouble(), 1.76 * crystal["w_tangential"].toDouble(), 1e-9);
    const QJsonObject waist = o["waists"][1].toObject();
    EXPECT_EQ(waist["order"].toInt(), 2);
    EXPECT_NEAR(waist["tangential"]["w0_physical"].toDouble(), 1.76 * waist["tangential"]["w0"].toDouble(),
                1e-9);
    EXPECT_FALSE(waist["sagittal"].toObject().contains("w0_physical"));
    EXPECT_FALSE(waist["tangential"]["inside"].toBool()); // the waist is on the flat mirror
    EXPECT_NEAR(o["optical_length"].toDouble(), 2 * (100 + 17.6), 1e-9);
}

// Flat mirror, 100 mm, flat mirror at the edge of stability: no beam, so no beam data either.
TEST_F(CalcBeamData, TheEdgeOfStabilityHasNoBeamData) {
    const CliRun r = run({"calc", "--json", write("planar.json", twoMirrors(0, 100, 0))});
    EXPECT_EQ(r.status, 1);
    const QJsonObject o = r.json();
    EXPECT_FALSE(o["stable"].toBool());
    for (const char* key : {"waists", "gouy", "optical_length", "fsr", "mode_spacing", "modes", "degenerate"})
        EXPECT_FALSE(o.contains(key)) << key;
    const CliRun report = run({"calc", write("planar.json", twoMirrors(0, 100, 0))});
    EXPECT_EQ(report.out.find("Waists"), std::string::npos) << report.out;
}

} // namespace
} // namespace orlenz
