// orlenz-cli design, run as a user would: its CSV checked against the closed-form flat-curved
// cavity, its usage errors and its exit statuses.

#include "cliRun.h"

#include <QFile>

#include <gtest/gtest.h>

#include <signal.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orlenz {
namespace {

// Millimetres, and the same value that `element()` writes as the wavelength. The closed forms
// below agree with the program's output only while the two stay equal.
constexpr double wl = 0.001; // mm

using Row = std::vector<double>;

// The CSV's header line and its rows of numbers.
struct Csv {
    std::string header;
    std::vector<Row> rows;
};

// Takes the first line as the header, unsplit, and splits each later line at its commas.
// `std::stod` throws on a field that doesn't start with a number, so stray text among the rows
// fails the test instead of being skipped. Empty input gives an empty header and no rows.
Csv parseCsv(const std::string& text) {
    Csv csv;
    std::istringstream lines(text);
    std::getline(lines, csv.header);
    for (std::string line; std::getline(lines, line);) {
        Row row;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');)
            row.push_back(std::stod(field));
        csv.rows.push_back(row);
    }
    return csv;
}

// Flat mirror, distance L, curved mirror R at normal incidence: g = 1 - L/R, the round trip's
// half trace is 2g - 1, and the beam radius on the curved mirror (µm) is
// sqrt(wl L / pi * sqrt(1 / (g (1 - g)))).
double stability(double L, double R) {
    // One minus the square of the half trace: 1 at the middle of the stable range, 0 at its edges
    // and negative outside. With R = 200, L = 100 gives 1 - 0² = 1, L = 25 gives 1 - 0.75² =
    // 0.4375, and L = 200 gives 1 - (-1)² = 0.
    return 1 - std::pow(1 - 2 * L / R, 2);
}
// Holds only for 0 < L < R. At either end g (1 - g) is 0 and the division breaks down, and beyond
// R the root is of a negative number, so callers filter the lengths first. For L = 100 and R =
// 200, g = 0.5, the inner root is sqrt(4) = 2, and the radius is 1000 sqrt(0.0318 * 2), about 252
// µm.
double radiusOnCurvedMirror(double L, double R) {
    const double g = 1 - L / R;
    return 1000 * std::sqrt(wl * L / M_PI * std::sqrt(1 / (g * (1 - g))));
}

// Builds cavity files from numbers, so that a test can feed the same L and R to the closed forms.
// The command line counts elements from 0: in `flatCurved` 1 is the distance and 2 the curved
// mirror; in `zFold` 4 is the crystal and 1, 3, 5 and 7 are the distances.
class OrlenzCliDesign : public CliTest {
protected:
    static std::string element(const char* type, double entry1, double entry2) {
        std::ostringstream text;
        // 17 significant digits carry a double through text unchanged; the stream's default of 6
        // could round a length or radius away from the value that the expected results use.
        text.precision(17);
        text << "{\"type\": \"" << type << "\", \"entry1_val\": " << entry1 << ", \"entry2_val\": " << entry2
             << ", \"wavelength\": 0.001}";
        return text.str();
    }

    // Flat Mirror, Distance L, Curved Mirror R.
    QString flatCurved(double L, double R) {
        return write("flatCurved.json", "[" + element("Flat Mirror", 0, 0) + "," + element("Distance", L, 1) +
                                            "," + element("Curved Mirror", R, 0) + "]");
    }

    QString zFold() {
        return write("zfold.json",
                     "[" + element("Flat Mirror", 0, 0) + "," + element("Distance", 500, 1) + "," +
                         element("Curved Mirror", 400, 10) + "," + element("Distance", 220, 1) + "," +
                         element("Brewster Crystal", 10, 1.76) + "," + element("Distance", 215, 1) + "," +
                         element("Curved Mirror", 400, 10) + "," + element("Distance", 800, 1) + "," +
                         element("Flat Mirror", 0, 0) + "]");
    }
};

TEST_F(OrlenzCliDesign, ListsTheStableLengthsWithTheirStability) {
    // Lengths 0, 25, ..., 250: 0 and 200 are on the edge of stability, above 200 it is unstable.
    const CliRun r = run({"design", flatCurved(100, 200), "--vary", "1:0:250:11"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, ""); // no progress line when standard error is not a terminal
    const Csv csv = parseCsv(r.out);
    EXPECT_EQ(csv.header, "1 Distance,Stability Tangential,Stability Sagittal");
    // The 11 values include both ends, so the step is 250 / 10 = 25. Lengths 25 to 175 remain; 0
    // and 200 have stability 0 and are left out along with 225 and 250.
    ASSERT_EQ(csv.rows.size(), 7u);
    for (std::size_t i = 0; i < csv.rows.size(); ++i) {
        const double L = 25.0 * double(i + 1);
        ASSERT_EQ(csv.rows[i].size(), 3u);
        // Exact comparison is possible because multiples of 25 have no rounding in a double; the
        // computed stabilities below need a tolerance.
        EXPECT_EQ(csv.rows[i][0], L);
        EXPECT_NEAR(csv.rows[i][1], stability(L, 200), 1e-12);
        EXPECT_NEAR(csv.rows[i][2], stability(L, 200), 1e-12);
    }
}

TEST_F(OrlenzCliDesign, KeepsTheRowsThatMeetEveryCondition) {
    const double R = 200;
    // A condition reads name, lower limit, upper limit and, where it concerns one element, that
    // element's index. `w(element)` is taken at mirror 2, while the cavity length needs no index.
    const CliRun r = run({"design", flatCurved(100, R), "--vary", "1:10:190:19", "--vary", "2:150:250:3",
                          "--condition", "w(element):0:300:2", "--condition", "Cav. length:50:160"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Csv csv = parseCsv(r.out);
    EXPECT_EQ(csv.header, "1 Distance,2 Curved Mirror,Stability Tangential,Stability Sagittal,"
                          "w(element) 2 Curved Mirror Tangential,w(element) 2 Curved Mirror Sagittal,"
                          "Cav. length");
    std::vector<Row> expected;
    // Rows are compared by position, so the loops must nest as the search does: the first `--vary`
    // is the outer one and the last changes fastest.
    for (int i = 0; i < 19; ++i)
        for (const double radius : {150.0, 200.0, 250.0}) {
            const double L = 10.0 + 10.0 * i;
            // L >= radius drops the unstable cavities and also keeps `radiusOnCurvedMirror` within
            // its domain. The length limits themselves count as allowed, so L = 50 stays.
            if (L >= radius || L < 50 || L > 160)
                continue;
            // This limit cuts each radius at a different length: for R = 150, L = 110 gives about
            // 281 µm and is kept, while L = 120 gives about 309 µm and is not.
            const double w = radiusOnCurvedMirror(L, radius);
            if (w <= 300)
                expected.push_back({L, radius, stability(L, radius), stability(L, radius), w, w, L});
        }
    ASSERT_EQ(csv.rows.size(), expected.size()) << r.out;
    // The tolerance is relative for large values, such as beam radii of hundreds of µm, and
    // absolute for those below 1, where a stability near 0 would otherwise demand an almost exact
    // match.
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (std::size_t c = 0; c < expected[i].size(); ++c)
            EXPECT_NEAR(csv.rows[i][c], expected[i][c], 1e-9 * std::max(1.0, std::fabs(expected[i][c])))
                << "row " << i << " column " << c;
}

TEST_F(OrlenzCliDesign, SaysWhatRemovedTheCombinationsWhenItKeepsNone) {
    // Lengths 50, 100 and 150 before R = 200 are stable, with beams far wider than 1 µm.
    CliRun r =
        run({"design", flatCurved(100, 200), "--vary", "1:50:150:3", "--condition", "w(element):0:1:2"});
    // A search that finds nothing is still a success: status 0, with the explanation on standard
    // error so that the CSV stays free of it.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(parseCsv(r.out).rows.empty()) << r.out;
    EXPECT_EQ(r.err,
              "No valid results. Of 3 combinations: 0 not stable, 0 removed by \"Stability\", 3 removed "
              "by \"w(element) 2 Curved Mirror\".\n");
    // Lengths 300 and 400, beyond R.
    r = run({"design", flatCurved(100, 200), "--vary", "1:300:400:2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(parseCsv(r.out).rows.empty()) << r.out;
    EXPECT_EQ(r.err, "No valid results. Of 2 combinations: 2 not stable.\n");
}

TEST_F(OrlenzCliDesign, WithoutVariationsListsTheCavityAsItIs) {
    const CliRun r = run({"design", flatCurved(100, 200)});
    ASSERT_EQ(r.status, 0) << r.err;
    // With nothing varied, every element gets a column, headed by its name without an index, and
    // the single row holds the cavity's own values. L = R / 2 makes both stabilities exactly 1.
    // The whole text is compared, which fixes the number format too.
    EXPECT_EQ(r.out, "Flat Mirror,Distance,Curved Mirror,Stability Tangential,Stability Sagittal\n"
                     "0.0,100.0,200.0,1.0,1.0\n");
}

// 288000 combinations: several blocks of the search, shared among the threads.
TEST_F(OrlenzCliDesign, GivesTheSameRowsOnAnyNumberOfThreads) {
    // 80 * 60 * 60 values of the three distances around the folding mirrors and the crystal.
    const QStringList search = {"design",      zFold(),          "--vary",      "1:400:600:80",
                                "--vary",      "3:200:240:60",   "--vary",      "5:195:235:60",
                                "--condition", "Waist:0:1000:4", "--condition", "w(element):0:2000:8"};
    const CliRun one = run(search + QStringList{"--threads", "1"});
    const CliRun all = run(search);
    ASSERT_EQ(one.status, 0) << one.err;
    // Without this, two empty outputs would pass the comparison below.
    EXPECT_GT(parseCsv(one.out).rows.size(), 100u);
    // The raw text is compared, so the order of the rows and every digit must not depend on how
    // the threads share the work.
    EXPECT_EQ(one.out, all.out);
}

// Inside the Brewster crystal (n = 1.76) a "Waist" measures the reduced tangential radius unless
// told otherwise, as it always did, and the physical one, 1.76 times that, when asked; the
// columns say which. The sagittal radius is the same either way.
TEST_F(OrlenzCliDesign, WaistInsideABrewsterCrystalIsReducedUnlessThePhysicalIsAskedFor) {
    const QString cavity = zFold();
    // The check inside is an EXPECT because a fatal ASSERT returns without a value, which a lambda
    // returning a `Csv` can't do. The limits 0 to 1e9 are wide enough to keep the one row whatever
    // its waist.
    const auto waist = [&](const QString& condition) {
        const CliRun r = run({"design", cavity, "--condition", condition});
        EXPECT_EQ(r.status, 0) << r.err;
        return parseCsv(r.out);
    };
    const std::string columns = "Flat Mirror,Distance,Curved Mirror,Distance,Brewster Crystal,Distance,"
                                "Curved Mirror,Distance,Flat Mirror,Stability Tangential,Stability Sagittal,";
    const Csv plain = waist("Waist:0:1e9:4");
    const Csv reduced = waist("Waist:0:1e9:4:reduced");
    const Csv physical = waist("Waist:0:1e9:4:physical");
    EXPECT_EQ(plain.header, columns + "Waist 4 Brewster Crystal (reduced) Tangential,"
                                      "Waist 4 Brewster Crystal (reduced) Sagittal");
    EXPECT_EQ(physical.header, columns + "Waist 4 Brewster Crystal (physical) Tangential,"
                                         "Waist 4 Brewster Crystal (physical) Sagittal");
    // The row count must be settled before `rows[0]` is read below.
    ASSERT_EQ(plain.rows.size(), 1u);
    ASSERT_EQ(physical.rows.size(), 1u);
    EXPECT_EQ(plain.rows, reduced.rows);
    const Row& r = plain.rows[0];
    const Row& p = physical.rows[0];
    // Nine element columns and two stabilities come first, so index 11 is the tangential waist and
    // 12 the sagittal one.
    EXPECT_NEAR(p[11], 1.76 * r[11], 1e-12 * p[11]);
    EXPECT_EQ(p[12], r[12]);
}

TEST_F(OrlenzCliDesign, MalformedOptionsAreUsageErrors) {
    const QString cavity = flatCurved(100, 200);
    // `flatCurved` has elements 0 to 2, so 3 is past the end, and 0 is a flat mirror with nothing
    // to vary. The other cases include missing fields, text in place of numbers, one element
    // varied twice, an element that doesn't suit the condition, and a reduced or physical suffix
    // on something other than a waist.
    const std::vector<QStringList> cases = {
        {"--vary", "1:10:20"},
        {"--vary", "1:a:20:3"},
        {"--vary", "1:10:20:-1"},
        {"--vary", "3:10:20:3"},
        {"--vary", "0:10:20:3"},
        {"--vary", "1:10:20:2", "--vary", "1:30:40:2"},
        {"--condition", "Waist:1:2"},
        {"--condition", "Waist:1:2:0"},
        {"--condition", "w(element):1:2:1"},
        {"--condition", "w(0):1:2:0"},
        {"--condition", "Focus:1:2"},
        {"--condition", "Cav. length:1:x"},
        {"--condition", "w(element):1:2:2:physical"},
        {"--condition", "Cav. length:1:2:reduced"},
        {"--condition", "Waist:1:2:1:bright"},
        {"--threads", "0"},
        {"--threads", "257"},
        {"--json"},
        {"--bogus", "1"},
    };
    for (const QStringList& options : cases) {
        const CliRun r = run(QStringList{"design", cavity} + options);
        EXPECT_EQ(r.status, 2) << options.join(' ').toStdString();
        // `rfind` with position 0 can match only at the start, so this tests a prefix.
        EXPECT_EQ(r.err.rfind("Error: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("Usage:"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
    // Condition names hold blanks and parentheses: they are read up to the last fields.
    EXPECT_EQ(
        run({"design", cavity, "--condition", "Cav. length:0:1000", "--condition", "w(0):0:1000"}).status, 0);

    // A request that could find nothing is not searched, and says why.
    const CliRun noValues = run({"design", cavity, "--vary", "1:10:20:0"});
    EXPECT_EQ(noValues.status, 2);
    EXPECT_EQ(noValues.err,
              "Nothing was searched: element 1 Distance has no values; give it a number of values "
              "of at least 1.\n");
    const CliRun backwards = run({"design", cavity, "--condition", "Waist:120:60:1"});
    EXPECT_EQ(backwards.status, 2);
    EXPECT_EQ(backwards.err,
              "Nothing was searched: the range of the condition Waist 1 Distance runs backwards, "
              "from 120.0 to 60.0; no combination can meet it.\n");
    EXPECT_EQ(backwards.out, "");
}

TEST_F(OrlenzCliDesign, WritesRowsAsItFindsThemAndWhatItFoundWhenInterrupted) {
    // Lengths L = 0.5, 1.5, ... and radii R = 1, 2, ... 5000: a billion combinations, stable where
    // L < R. Only the first ten lengths meet the length condition: their rows are among the first
    // 50,000 combinations' and are written long before the search could end; the output holds
    // those among the combinations the message says were examined.
    QProcess process;
    process.start(ORLENZ_CLI, {"design", flatCurved(100, 200), "--vary", "1:0.5:199999.5:200000", "--vary",
                               "2:1:5000:5000", "--condition", "Cav. length:0:10"});
    ASSERT_TRUE(process.waitForStarted());
    QByteArray out;
    // Two line ends mean the header and at least one row have arrived. A minute without new output
    // ends the loop, and the assertion after it then fails.
    while (out.count('\n') < 2 && process.waitForReadyRead(60000))
        out += process.readAllStandardOutput();
    ASSERT_GE(out.count('\n'), 2) << process.readAllStandardError().toStdString();
    // Shows that rows came out before the search ended. It also guards the `kill`: `processId()`
    // is 0 once the program has gone, and signalling process 0 would interrupt the test's own
    // process group.
    ASSERT_EQ(process.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(60000));
    // Collects the rows written between the last read and the exit.
    out += process.readAllStandardOutput();
    const std::string err = process.readAllStandardError().toStdString();

    // A normal exit means the program handled SIGINT and ended by itself; being killed by the
    // signal would count as a crash. 130 is the shell convention, 128 plus signal number 2.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 130);
    const std::string said = "Interrupted: the output holds the solutions among the first ";
    ASSERT_EQ(err.rfind(said, 0), 0u) << err;
    // `stoll` stops at the blank after the digits, leaving the count that the expected rows are
    // cut to.
    const long long examined = std::stoll(err.substr(said.size()));
    EXPECT_LT(examined, 1000000000) << err;
    EXPECT_NE(err.find(" of 1000000000 combinations.\n"), std::string::npos) << err;
    const Csv csv = parseCsv(out.toStdString());
    EXPECT_EQ(csv.header, "1 Distance,2 Curved Mirror,Stability Tangential,Stability Sagittal,Cav. length");
    std::vector<Row> expected;
    // Combination numbers run through all 5000 radii for each length, so length i with radius R is
    // number i * 5000 + R - 1. L = 1.5 with R = 1 is number 5000 and unstable; R = 2, number 5001,
    // is that length's first row. Only numbers below `examined` count, since the interrupt may
    // fall anywhere, even before all ten lengths are done.
    for (int i = 0; i < 10; ++i)
        for (int R = 1; R <= 5000; ++R)
            if (i + 0.5 < R && i * 5000LL + R - 1 < examined)
                expected.push_back(
                    {i + 0.5, double(R), stability(i + 0.5, R), stability(i + 0.5, R), i + 0.5});
    ASSERT_EQ(csv.rows.size(), expected.size());
    // ASSERT stops at the first mismatch; with up to some 50,000 rows, EXPECT could flood the log.
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (std::size_t c = 0; c < expected[i].size(); ++c)
            ASSERT_NEAR(csv.rows[i][c], expected[i][c], 1e-12 * std::max(1.0, expected[i][c]))
                << "row " << i << " column " << c;
}

TEST_F(OrlenzCliDesign, OutputThatCannotBeWrittenIsAnError) {
    // Every write to this Linux device fails as if the disk were full; other systems may not have
    // it.
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this system";
    QProcess process;
    // The redirection takes effect only if set before the start. The search is the one that yields
    // seven rows above, so only the writing can fail.
    process.setStandardOutputFile("/dev/full");
    process.start(ORLENZ_CLI, {"design", flatCurved(100, 200), "--vary", "1:0:250:11"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 4);
    EXPECT_EQ(process.readAllStandardError().toStdString(), "Error: could not write the output.\n");
}

TEST_F(OrlenzCliDesign, ReportsCavitiesItCannotSearch) {
    // All the varied lengths would be stable, yet the cavity as stored is not, and that alone
    // refuses the search.
    const CliRun unstable = run({"design", flatCurved(300, 200), "--vary", "1:50:150:3"});
    EXPECT_EQ(unstable.status, 1);
    // g2 = 1 - 300/200 = -0.5: (A + D)/2 = 2 g1 g2 - 1 = -2 in both planes.
    EXPECT_NE(unstable.err.find("Error calculating the cavity: Not stable in either plane (tangential "
                                "(A + D)/2 = -2.0, sagittal (A + D)/2 = -2.0;"),
              std::string::npos)
        << unstable.err;
    EXPECT_EQ(unstable.out, "");

    const CliRun missing = run({"design", dir.filePath("missing.json")});
    EXPECT_EQ(missing.status, 3);
    EXPECT_NE(missing.err.find("missing.json"), std::string::npos);

    // Five variations of a million values make 1e30 combinations, more than a 64-bit integer
    // holds, so the count has to be refused rather than wrap round to a smaller number.
    const CliRun tooMany =
        run({"design", zFold(), "--vary", "1:1:2:1000000", "--vary", "3:1:2:1000000", "--vary",
             "5:1:2:1000000", "--vary", "7:1:2:1000000", "--vary", "2:1:2:1000000"});
    EXPECT_EQ(tooMany.status, 2);
    EXPECT_EQ(tooMany.err, "Error: too many combinations to search.\n");
}

} // namespace
} // namespace orlenz
