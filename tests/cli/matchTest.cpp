// orlenz-cli match and the stored setup's coupling in orlenz-cli calc, run as a user would: the
// lens of Self's focusing found in a catalogue, the JSON structure exactly, a setup written by
// hand into the JSON form, usage errors and exit statuses.

#include "cliRun.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

namespace orlenz {
namespace {

constexpr double wl = 0.001064;

std::string number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Flat mirror, distance L, curved mirror R: the waist sits on the flat mirror with the Rayleigh
// range sqrt(L (R - L)). R is chosen to give zR, so the cavity's waist is the given one.
std::string flatCurvedWithWaist(double w0, double L, const std::string& extraMember = std::string()) {
    const double zR = M_PI * w0 * w0 / wl;
    const double R = L + zR * zR / L;
    return "[{\"type\": \"Flat Mirror\", \"entry1_val\": 0.0, \"entry2_val\": 0.0, \"wavelength\": 0.001064" +
           extraMember + "},\n {\"type\": \"Distance\", \"entry1_val\": " + number(L) +
           ", \"entry2_val\": 1.0, \"wavelength\": 0.001064},\n {\"type\": \"Curved Mirror\", "
           "\"entry1_val\": " +
           number(R) + ", \"entry2_val\": 0.0, \"wavelength\": 0.001064}]";
}

class MatchCommand : public CliTest {};

// Self (1983): 1 mm at 1000 mm before f = 100 mm focuses to 32.3966 µm at 100.9446 mm. The
// cavity's waist is that focus, on the flat mirror the beam enters by; the input waist lies 900 mm
// before the chain's start, so the lens belongs at 100 mm.
TEST_F(MatchCommand, FindsSelfsLensAndPrintsExactlyTheNamedJson) {
    const QString file = write("self.json", flatCurvedWithWaist(0.0323966, 40.0));
    const CliRun r = run({"match", file, "--input", "1:-900", "--lens", "60,80,100,120@0:200", "--span",
                          QString::number(100.0 + 100.9446, 'g', 10), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const QJsonObject json = r.json();
    EXPECT_EQ(json.keys(), QStringList{"arrangements"});
    const QJsonArray arrangements = json["arrangements"].toArray();
    ASSERT_EQ(arrangements.size(), 4); // one per focal length here
    double previous = 1.0;
    for (const QJsonValue value : arrangements) {
        const QJsonObject arrangement = value.toObject();
        EXPECT_EQ(arrangement.keys(), (QStringList{"coupling", "lenses", "tolerance"}));
        const QJsonObject coupling = arrangement["coupling"].toObject();
        EXPECT_EQ(coupling.keys(), (QStringList{"sagittal", "tangential", "total"}));
        const double total = coupling["total"].toDouble();
        EXPECT_GE(total, 0.0);
        EXPECT_LE(total, previous);
        previous = total;
        const QJsonArray lenses = arrangement["lenses"].toArray();
        ASSERT_EQ(lenses.size(), 1);
        EXPECT_EQ(lenses[0].toObject().keys(), (QStringList{"f", "z"}));
        EXPECT_EQ(arrangement["tolerance"].toArray().size(), 1);
    }
    const QJsonObject best = arrangements[0].toObject();
    EXPECT_EQ(best["lenses"][0]["f"].toDouble(), 100.0);
    EXPECT_NEAR(best["lenses"][0]["z"].toDouble(), 100.0, 0.01);
    EXPECT_GT(best["coupling"]["total"].toDouble(), 0.9995);
    EXPECT_GT(best["tolerance"][0].toDouble(), 0.0);
}

TEST_F(MatchCommand, TextReportListsTheArrangementsAndMarksEstimates) {
    const QString file = write("self.json", flatCurvedWithWaist(0.0323966, 40.0));
    const CliRun r = run(
        {"match", file, "--input", "1,1:-900,-900", "--m2", "1.1", "--lens", "100", "--span", "200.9446"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("f 100.0 mm at"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("estimates"), std::string::npos) << r.err;
}

// Kogelnik and Li: mirrors of 300 and 500 mm, 180 mm apart. An input beam equal to the cavity's
// waist, placed where the cavity has it, couples completely through the 500 mm mirror once its
// substrate (index 1.5, no thickness: a lens of -500 / 0.5 mm) is taken into account, which the
// setup below does by hand: 1 / q = 1 / q_mode + 1 / f.
struct TwoMirrorSetup {
    std::string file;
    double w0, z;
};
TwoMirrorSetup twoMirrorSetup() {
    const double R1 = 300, R2 = 500, L = 180;
    const double g1 = 1 - L / R1, g2 = 1 - L / R2, g = g1 * g2;
    const double w0 = std::sqrt(wl * L / M_PI * std::sqrt(g * (1 - g) / std::pow(g1 + g2 - 2 * g, 2)));
    const double z0 = L * g2 * (1 - g1) / (g1 + g2 - 2 * g); // from mirror 1
    const std::complex<double> mode{-(L - z0), M_PI * w0 * w0 / wl};
    const std::complex<double> before = 1.0 / (1.0 / mode + 1.0 / (-R2 / 0.5));
    const double inputW0 = std::sqrt(before.imag() * wl / M_PI);
    const std::string setup = "{\\\"input\\\": {\\\"tangential\\\": {\\\"w0\\\": " + number(inputW0) +
                              ", \\\"z\\\": " + number(-before.real()) +
                              "}, \\\"sagittal\\\": {\\\"w0\\\": " + number(inputW0) +
                              ", \\\"z\\\": " + number(-before.real()) +
                              "}}, \\\"end\\\": \\\"last\\\", \\\"substrate\\\": {\\\"thickness\\\": 0, "
                              "\\\"index\\\": 1.5}}";
    const std::string file = "[{\"type\": \"Curved Mirror\", \"entry1_val\": 300.0, \"entry2_val\": 0.0, "
                             "\"wavelength\": 0.001064, "
                             "\"mode_matching\": \"" +
                             setup +
                             "\"},\n {\"type\": \"Distance\", \"entry1_val\": 180.0, \"entry2_val\": 1.0, "
                             "\"wavelength\": 0.001064},\n"
                             " {\"type\": \"Curved Mirror\", \"entry1_val\": 500.0, \"entry2_val\": 0.0, "
                             "\"wavelength\": 0.001064}]";
    return {file, inputW0, -before.real()};
}

TEST_F(MatchCommand, CalcReportsTheCouplingOfAStoredSetup) {
    const QString file = write("stored.json", twoMirrorSetup().file);
    const CliRun json = run({"calc", file, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const QJsonObject matching = json.json()["mode_matching"].toObject();
    EXPECT_NEAR(matching["coupling"]["total"].toDouble(), 1.0, 1e-9) << json.out;
    EXPECT_NEAR(matching["coupling"]["tangential"].toDouble(), 1.0, 1e-9);
    EXPECT_EQ(matching["estimate"].toBool(true), false);

    const CliRun text = run({"calc", file});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Coupling: 100.00 %"), std::string::npos) << text.out;

    // A file without a setup says nothing of one.
    const CliRun plain = run({"calc", write("plain.json", flatCurvedWithWaist(0.05, 40.0)), "--json"});
    EXPECT_FALSE(plain.json().contains("mode_matching"));
}

TEST_F(MatchCommand, UsesTheStoredEntranceAndSubstrate) {
    // The stored setup's input beam, 100 mm before the mirror, with one lens of no power: it
    // couples completely only through the stored last mirror and its substrate; --end first
    // looks through the other mirror.
    const TwoMirrorSetup setup = twoMirrorSetup();
    const QString file = write("stored.json", setup.file);
    const QString input =
        QString::number(setup.w0, 'g', 17) + ":" + QString::number(setup.z + 100.0, 'g', 17);
    const CliRun last =
        run({"match", file, "--input", input, "--lens", "1e9@0:1", "--span", "100", "--json"});
    ASSERT_EQ(last.status, 0) << last.err;
    EXPECT_NEAR(last.json()["arrangements"][0]["coupling"]["total"].toDouble(), 1.0, 1e-6);
    const CliRun first = run(
        {"match", file, "--input", input, "--lens", "1e9@0:1", "--span", "100", "--end", "first", "--json"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_LT(first.json()["arrangements"][0]["coupling"]["total"].toDouble(), 0.99);
}

// A lens written as --lens=..., with a negative focal length unquoted, is the same lens.
TEST_F(MatchCommand, LensesAfterAnEqualsSign) {
    const QString file = write("self.json", flatCurvedWithWaist(0.05, 40.0));
    const CliRun spaced =
        run({"match", file, "--input", "1:-900", "--lens", "-100,100@0:100", "--span", "300", "--json"});
    ASSERT_EQ(spaced.status, 0) << spaced.err;
    const CliRun joined =
        run({"match", file, "--input=1:-900", "--lens=-100,100@0:100", "--span=300", "--json"});
    EXPECT_EQ(joined.status, 0) << joined.err;
    EXPECT_EQ(joined.out, spaced.out);
    EXPECT_NE(spaced.out.find("\"f\": -100.0"), std::string::npos) << spaced.out;
}

// An input waist of 1e-200 mm has no Rayleigh range a double can hold: nothing couples, and the
// arrangements say that they have no tolerance rather than a move of 0.000 mm.
TEST_F(MatchCommand, ArrangementsThatCoupleNothingHaveNoTolerance) {
    const QString file = write("self.json", flatCurvedWithWaist(0.05, 40.0));
    const QStringList options{"match",  file,           "--input", "1e-200:-900",
                              "--lens", "50,100@0:100", "--span",  "300"};
    const CliRun text = run(options);
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("f 50.0 mm at 0.000 mm, no tolerance (no coupling);"), std::string::npos)
        << text.out;
    EXPECT_EQ(text.out.find("±"), text.out.find("± the move")) << text.out; // only the heading's
    const CliRun json = run(options + QStringList{"--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const QJsonArray arrangements = json.json()["arrangements"].toArray();
    ASSERT_FALSE(arrangements.isEmpty());
    for (const QJsonValue arrangement : arrangements) {
        EXPECT_EQ(arrangement["coupling"]["total"].toDouble(-1.0), 0.0);
        EXPECT_TRUE(arrangement["tolerance"].isNull());
    }
}

struct UsageCase {
    const char* name;
    QStringList options;
};

class MatchUsage : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(MatchUsage, IsAUsageError) {
    const QString file = write("self.json", flatCurvedWithWaist(0.05, 40.0));
    const CliRun r = run(QStringList{"match", file} + GetParam().options);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err.rfind("Error: ", 0), 0u) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Options, MatchUsage,
    ::testing::Values(
        UsageCase{"noInput", {"--lens", "100", "--span", "200"}},
        UsageCase{"inputWithoutPosition", {"--input", "1", "--lens", "100", "--span", "200"}},
        UsageCase{"noSpan", {"--input", "1:0", "--lens", "100"}},
        UsageCase{"noLens", {"--input", "1:0", "--span", "200"}},
        UsageCase{
            "fourLenses",
            {"--input", "1:0", "--span", "200", "--lens", "1", "--lens", "2", "--lens", "3", "--lens", "4"}},
        UsageCase{"badFocalLength", {"--input", "1:0", "--lens", "10,x", "--span", "200"}},
        UsageCase{"rangeBeyondSpan", {"--input", "1:0", "--lens", "100@0:300", "--span", "200"}},
        UsageCase{"zeroWaist", {"--input", "0:0", "--lens", "100", "--span", "200"}},
        UsageCase{"badEnd", {"--input", "1:0", "--lens", "100", "--span", "200", "--end", "middle"}},
        UsageCase{"badM2", {"--input", "1:0", "--m2", "0.5", "--lens", "100", "--span", "200"}},
        UsageCase{"lensesOutOfOrder",
                  {"--input", "1:0", "--lens", "100@150:200", "--lens", "100@0:100", "--span", "200"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(MatchCommand, UnstableCavityCannotBeMatched) {
    const std::string unstable =
        "[{\"type\": \"Flat Mirror\", \"entry1_val\": 0.0, \"entry2_val\": 0.0, \"wavelength\": 0.001064},\n"
        " {\"type\": \"Distance\", \"entry1_val\": 300.0, \"entry2_val\": 1.0, \"wavelength\": 0.001064},\n"
        " {\"type\": \"Curved Mirror\", \"entry1_val\": 200.0, \"entry2_val\": 0.0, \"wavelength\": "
        "0.001064}]";
    const CliRun r =
        run({"match", write("unstable.json", unstable), "--input", "1:0", "--lens", "100", "--span", "200"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty());
}

} // namespace
} // namespace orlenz
