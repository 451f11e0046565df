// Parameters and formulas on the command line: --param, parameters and K:entry1 / K:entry2 as
// varied quantities, and entries whose formulas give no value.

#include "cliRun.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace orlenz {
namespace {

// Flat Mirror, two distances that make L = 2 half between them, Curved Mirror of radius R at the
// angle theta; wavelength 1000 nm. The same cavity with the values typed in is `typedIn`.
const char* const tiedCavity =
    "[{\"type\": \"Flat Mirror\", \"entry1_val\": 0.0, \"entry2_val\": 0.0, \"wavelength\": 0.001,"
    "  \"parameters\": {\"half\": 50, \"L\": \"2*half\", \"R\": 200, \"theta\": 0}},"
    " {\"type\": \"Distance\", \"entry1_val\": 50, \"entry1_formula\": \"half\", \"entry2_val\": 1.0,"
    "  \"wavelength\": 0.001},"
    " {\"type\": \"Distance\", \"entry1_val\": 50, \"entry1_formula\": \"L - half\", \"entry2_val\": 1.0,"
    "  \"wavelength\": 0.001},"
    " {\"type\": \"Curved Mirror\", \"entry1_val\": 200, \"entry1_formula\": \"R\", \"entry2_val\": 0,"
    "  \"entry2_formula\": \"theta\", \"wavelength\": 0.001}]";

// Holds the same four elements in the same order, so an index means the same element in both
// texts: 3 is the Curved Mirror. An edit to a length or radius here or in `tiedCavity` has to be
// made in both, or the comparisons between them fail.
const char* const typedIn =
    "[{\"type\": \"Flat Mirror\", \"entry1_val\": 0.0, \"entry2_val\": 0.0, \"wavelength\": 0.001},"
    " {\"type\": \"Distance\", \"entry1_val\": 50, \"entry2_val\": 1.0, \"wavelength\": 0.001},"
    " {\"type\": \"Distance\", \"entry1_val\": 50, \"entry2_val\": 1.0, \"wavelength\": 0.001},"
    " {\"type\": \"Curved Mirror\", \"entry1_val\": 200, \"entry2_val\": 0, \"wavelength\": 0.001}]";

// The normalised stability 1 - m^2 of a flat-curved cavity of length L and effective radius R:
// m = 2 g1 g2 - 1 = 1 - 2 L / R (Kogelnik and Li), 0 outside the stable range.
double flatCurvedStability(double L, double R) {
    // With L = 100 and R = 200, m = 0 and the stability is 1; with L = 80, m = 0.2 and it is 0.96.
    const double m = 1 - 2 * L / R;
    // Without the branch the result would turn negative outside the range: L = 400 with R = 200
    // gives m = -3 and 1 - 9 = -8. The edges L = 0 (m = 1) and L = R (m = -1) give 0 as well.
    return std::fabs(m) < 1 ? 1 - m * m : 0.0;
}

// Each call writes its cavity to a file through the base fixture and gives back the path to put on
// the command line.
class CliParameters : public CliTest {
protected:
    QString tied() { return write("tied.json", tiedCavity); }
    QString typed() { return write("typed.json", typedIn); }
};

TEST_F(CliParameters, FormulasCalculateAsTheValuesTypedIn) {
    const CliRun formulas = run({"calc", "--json", tied()});
    const CliRun values = run({"calc", "--json", typed()});
    ASSERT_EQ(formulas.status, 0) << formulas.err;
    ASSERT_EQ(values.status, 0) << values.err;
    QJsonObject withFormulas = formulas.json();
    QJsonObject withValues = values.json();
    // `take` removes the key as it returns it, so the rest of the two objects can be compared
    // whole afterwards. That is why both objects are mutable copies.
    const QJsonObject parameters = withFormulas.take("parameters").toObject();
    // A missing key also reads as an empty object here, so this accepts both an empty "parameters"
    // and none.
    EXPECT_EQ(withValues.take("parameters").toObject(), QJsonObject());
    EXPECT_EQ(withFormulas, withValues);
    // L is a formula in the file but is reported by its value, 2 * 50 = 100.
    EXPECT_EQ(parameters, (QJsonObject{{"half", 50}, {"L", 100}, {"R", 200}, {"theta", 0}}));

    // The text report is held to the exact line: the order half, L, R, theta, and whole values
    // written with ".0".
    const CliRun report = run({"calc", tied()});
    EXPECT_NE(report.out.find("Parameters: half = 50.0, L = 100.0, R = 200.0, theta = 0.0\n"),
              std::string::npos)
        << report.out;
}

// --param holds a parameter for the command; what reads it follows, a parameter's formula too.
TEST_F(CliParameters, ParamOverridesAParameterOfTheFile) {
    // `length` is the total cavity length after the override, and `parameters` is the full set the
    // JSON has to report, including those the override leaves alone.
    struct Case {
        QStringList params;
        double length;
        QJsonObject parameters;
    };
    // With half = 40, L follows to 80. Holding L = 150 cuts it off from half, which stays 50; the
    // second distance, L - half, becomes 100, so the total is still 150. When R is given twice the
    // later one counts, and "400,5" is read with a decimal comma as 400.5.
    const Case cases[] = {
        {{"--param", "half=40"}, 80, {{"half", 40}, {"L", 80}, {"R", 200}, {"theta", 0}}},
        {{"--param=L=150"}, 150, {{"half", 50}, {"L", 150}, {"R", 200}, {"theta", 0}}},
        {{"--param", "R=300", "--param", "R=400,5"},
         100,
         {{"half", 50}, {"L", 100}, {"R", 400.5}, {"theta", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.join(' ').toStdString());
        const CliRun r = run(QStringList{"calc", "--json", tied()} + c.params);
        ASSERT_EQ(r.status, 0) << r.err;
        const QJsonObject o = r.json();
        EXPECT_EQ(o["parameters"].toObject(), c.parameters);
        // R comes from the expected values, not from the output, so a wrong R in the report cannot
        // hide a wrong stability. As theta is 0, the tangential radius is R itself.
        const double R = c.parameters["R"].toDouble();
        EXPECT_NEAR(o["stability"]["tangential"].toDouble(), flatCurvedStability(c.length, R), 1e-12);
    }
}

TEST_F(CliParameters, ParamThatIsMalformedOrUnknownIsAUsageError) {
    const QString file = tied();
    struct Case {
        QStringList arguments;
        std::string error;
    };
    // An unknown name and a malformed argument get different messages. The malformed ones are a
    // missing "=", an empty name and a formula as the value: "half=2*3" is refused although the
    // file's own parameters may hold formulas. The sweep case shows that the check is not
    // particular to calc.
    const Case cases[] = {
        {{"calc", file, "--param", "width=3"}, "Error: --param: the cavity has no parameter \"width\""},
        {{"calc", file, "--param", "half"}, "Error: --param takes NAME=VALUE, VALUE a number, not \"half\""},
        {{"calc", file, "--param", "half=2*3"},
         "Error: --param takes NAME=VALUE, VALUE a number, not \"half=2*3\""},
        {{"calc", file, "--param", "=3"}, "Error: --param takes NAME=VALUE, VALUE a number, not \"=3\""},
        {{"sweep", "stability", file, "--element", "1", "--from", "1", "--to", "2", "--param", "d=1"},
         "Error: --param: the cavity has no parameter \"d\""},
    };
    for (const Case& c : cases) {
        const CliRun r = run(c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments.join(' ').toStdString();
        // Just the first line of the error output is compared, so text after it may change without
        // breaking this test.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.error);
        EXPECT_EQ(r.out, "");
    }
}

// A sweep of `half` moves both distances: L = 2 half.
TEST_F(CliParameters, SweepOfAParameterMovesEveryEntryThatReadsIt) {
    // The range runs past the stable one on purpose of coverage: L goes from 0 to 400 with R =
    // 200, so from half = 100 on the expected stability is 0.
    const CliRun r =
        run({"sweep", "stability", tied(), "--element", "half", "--from", "0", "--to", "200", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const QJsonObject o = r.json();
    EXPECT_EQ(o["xlabel"].toString(), "Variation of half");
    // No point count is given on the command line, so this also fixes the sweep's default of 100
    // points, on which the loop below relies.
    ASSERT_EQ(o["x"].toArray().size(), 100);
    for (int i = 0; i < 100; ++i) {
        // The abscissa is taken from the output, so the check compares each ordinate with the x it
        // was reported for.
        const double half = o["x"][i].toDouble();
        EXPECT_NEAR(o["tangential"][i].toDouble(), flatCurvedStability(2 * half, 200), 1e-12) << half;
    }
}

// The angle as a parameter, as the second entry by K:entry2, and by --entry: the same sweep.
TEST_F(CliParameters, AnEntryIsNamedByKEntryOrByItsParameter) {
    // The name theta exists just in the tied file, so the other two runs address the angle of
    // element 3 in the file with typed values.
    const QStringList range{"--from", "0", "--to", "60", "--json"};
    const CliRun byName = run(QStringList{"sweep", "stability", tied(), "--element", "theta"} + range);
    const CliRun byEntry = run(QStringList{"sweep", "stability", typed(), "--element", "3:entry2"} + range);
    const CliRun byOption =
        run(QStringList{"sweep", "stability", typed(), "--element", "3", "--entry", "entry2"} + range);
    ASSERT_EQ(byName.status, 0) << byName.err;
    ASSERT_EQ(byEntry.status, 0) << byEntry.err;
    // The two spellings of an entry have to agree in the whole output text. The run by parameter
    // name is compared by its x, tangential and sagittal arrays instead.
    EXPECT_EQ(byEntry.out, byOption.out);
    for (const char* plane : {"x", "tangential", "sagittal"})
        EXPECT_EQ(byName.json()[plane], byEntry.json()[plane]) << plane;
    // Tangential radius R cos(theta), sagittal R / cos(theta).
    const QJsonObject o = byName.json();
    for (int i = 0; i < 100; ++i) {
        // The sweep is in degrees, std::cos takes radians. At 60 degrees the tangential radius is
        // 100 = L, the edge of stability, where the value is 0; the sagittal radius is 400, which
        // gives m = 0.5 and 0.75.
        const double theta = o["x"][i].toDouble() * M_PI / 180;
        EXPECT_NEAR(o["tangential"][i].toDouble(), flatCurvedStability(100, 200 * std::cos(theta)), 1e-12);
        EXPECT_NEAR(o["sagittal"][i].toDouble(), flatCurvedStability(100, 200 / std::cos(theta)), 1e-12);
    }
}

TEST_F(CliParameters, MapOverAParameterAndAnEntry) {
    // An axis is written as quantity:from:to:count, and the quantity may itself contain a colon,
    // as in 3:entry1. That entry holds the formula R in the file; varying it puts the axis value
    // in the formula's place.
    const CliRun r = run({"map", tied(), "--x", "half:25:75:3", "--y", "3:entry1:100:400:4", "--quantity",
                          "stability", "--plane", "tangential", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const QJsonObject o = r.json();
    EXPECT_EQ(o["xlabel"].toString(), "Variation of half");
    // The outer array runs over y (4 radii) and the inner one over x (3 values of half), hence the
    // index order [iy][ix] below.
    ASSERT_EQ(o["values"].toArray().size(), 4);
    for (int iy = 0; iy < 4; ++iy)
        for (int ix = 0; ix < 3; ++ix) {
            // Rebuilds the grid by hand: half is 25, 50, 75 and R is 100, 200, 300, 400. At half =
            // 75, R = 100 the cavity is unstable (m = -2), so unstable points are expected as 0
            // and not left out.
            const double half = 25 + 25 * ix, R = 100 + 100 * iy;
            EXPECT_NEAR(o["values"][iy][ix].toDouble(), flatCurvedStability(2 * half, R), 1e-12)
                << half << " " << R;
        }
}

TEST_F(CliParameters, DesignVariesAParameter) {
    const CliRun r = run({"design", tied(), "--vary", "half:25:75:3", "--vary", "3:entry1:150:250:3"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Of the nine combinations, half = 75 with R = 150 is missing, because L = R gives m = -1, on
    // the edge of stability. The count below is these eight rows and one further line.
    EXPECT_NE(r.out.find("half"), std::string::npos) << r.out;
    // Every stable combination of L = 2 half < R is a row: (25: 150, 200, 250), (50: 150, 200, 250),
    // (75: 200, 250).
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + 8) << r.out;
}

TEST_F(CliParameters, QuantitiesThatCannotBeVariedAreUsageErrors) {
    const QString file = tied();
    // In order: an unknown parameter, an unknown entry, an entry named twice with different
    // answers, a parameter combined with --entry, and a text that is neither index nor name. Then
    // for map an unknown name and an axis without its count, and for design an unknown name, the
    // same parameter varied twice and an unknown entry.
    const QStringList cases[] = {
        {"sweep", "stability", file, "--element", "width", "--from", "0", "--to", "1"},
        {"sweep", "stability", file, "--element", "3:entry3", "--from", "0", "--to", "1"},
        {"sweep", "stability", file, "--element", "3:entry2", "--entry", "entry1", "--from", "0", "--to",
         "1"},
        {"sweep", "stability", file, "--element", "theta", "--entry", "entry2", "--from", "0", "--to", "1"},
        {"sweep", "stability", file, "--element", "2x", "--from", "0", "--to", "1"},
        {"map", file, "--x", "width:0:1:3", "--y", "3:100:400:4", "--quantity", "stability"},
        {"map", file, "--x", "half:0:1", "--y", "3:100:400:4", "--quantity", "stability"},
        {"design", file, "--vary", "width:0:1:3"},
        {"design", file, "--vary", "half:0:1:3", "--vary", "half:2:3:3"},
        {"design", file, "--vary", "3:entry9:0:1:3"},
    };
    for (const QStringList& arguments : cases) {
        const CliRun r = run(arguments);
        EXPECT_EQ(r.status, 2) << arguments.join(' ').toStdString();
        EXPECT_NE(r.err.find("Usage:"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// An entry whose formula gives no value stops every calculating command with the entry's reason.
TEST_F(CliParameters, AFormulaThatGivesNoValueStopsEveryCommand) {
    // `formula` replaces the one in element 2, and `reason` is the part of the message that
    // explains why it has no value.
    struct Broken {
        const char* formula;
        const char* reason;
    };
    for (const Broken& broken :
         {Broken{"half/0", "a division by zero or an infinite value"},
          Broken{"width", "unknown name \"width\""}, Broken{"sqrt(-half)", "not a number"}}) {
        std::string text = tiedCavity;
        // The search text includes the JSON quotes and has to match `tiedCavity` exactly: if it is
        // not found, std::string::replace throws. The element keeps its stored entry1_val of 50,
        // so the test also shows that a command does not fall back on that value.
        text.replace(text.find("\"L - half\""), std::string("\"L - half\"").size(),
                     "\"" + std::string(broken.formula) + "\"");
        const QString file = write("broken.json", text);
        const std::string message = std::string("Error: the first entry of element 2 Distance, =") +
                                    broken.formula + ", gives no value: ";
        // The commands that vary something vary elements 1 and 3, so the formula of element 2
        // stays in force in all of them.
        for (const QStringList& arguments : {
                 QStringList{"calc", file},
                 QStringList{"calc", "--json", file},
                 QStringList{"sweep", "stability", file, "--element", "1", "--from", "0", "--to", "1"},
                 QStringList{"map", file, "--x", "1:1:2:3", "--y", "3:100:400:4", "--quantity", "stability"},
                 QStringList{"design", file, "--vary", "1:25:75:3"},
                 QStringList{"match", file, "--input", "0.5:0", "--lens", "100@0:50", "--span", "100"},
                 QStringList{"compensate", file},
             }) {
            const CliRun r = run(arguments);
            // Status 1, not the 2 of a usage error: the command line is well formed, but the
            // cavity cannot be calculated.
            EXPECT_EQ(r.status, 1) << arguments.join(' ').toStdString();
            EXPECT_EQ(r.err.substr(0, r.err.find('\n')).substr(0, message.size()), message) << r.err;
            EXPECT_NE(r.err.find(broken.reason), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
        }
    }
}

} // namespace
} // namespace orlenz
