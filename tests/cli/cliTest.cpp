/*
 * Runs the command line program on small cavity files and checks three things of each run: its
 * exit status, its standard output and its standard error. A test writes a cavity through the
 * fixture's helpers or takes a stored one, passes its path to run, and compares the result with
 * closed-form optics, stored files or exact messages. The statuses form one contract across the
 * tests: 0 for success, 1 for a cavity that cannot be calculated, 2 for wrong arguments, 3 for
 * input that cannot be read and 4 for output that cannot be written. Elements are counted from 0,
 * and lengths and wavelengths in the files are in mm.
 */
#include "cliRun.h"
#include "common/numberText.h"
#include "document/cavityFile.h"
#include "fullFileSystem.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>

namespace orlenz {
namespace {

// Adds two ways of building a cavity file to the base fixture. Both return the path that write
// gives, ready to be an argument of run. halfConfocal makes the standard three-element cavity
// whose beam is known in closed form; cavity takes any list of records, including ones that are
// meant to be refused.
class OrlenzCli : public CliTest {
protected:
    // Flat Mirror, Distance 100, Curved Mirror of radius R; wavelength 1000 nm.
    QString halfConfocal(double R = 200, const QString& name = "cavity.json") {
        // The odd case and double space in the last type belong to the test: CalcJsonHoldsTheBeam
        // expects this element back as "Curved Mirror", so tidying the spelling here would drop
        // that check. std::to_string writes R with six decimals, 200 as 200.000000.
        return write(
            name,
            "[{\"type\": \"Flat Mirror\", \"entry1_val\": 0.0, \"entry2_val\": 0.0, \"wavelength\": 0.001},"
            "{\"type\": \"Distance\", \"entry1_val\": 100.0, \"entry2_val\": 1.0, \"wavelength\": 0.001},"
            "{\"type\": \"curved  MIRROR\", \"entry1_val\": " +
                std::to_string(R) + ", \"entry2_val\": 0.0, \"wavelength\": 0.001}]");
    }

    // A cavity file in JSON of (type, entry1, entry2) records, entries as JSON texts.
    QString cavity(const QString& name, const std::vector<std::array<const char*, 3>>& elements,
                   const char* wavelength = "0.001") {
        // The text starts as "[", so its size is 1 only before the first record; that is how the
        // loop knows to leave out the comma there. Entries go in unquoted, so a caller can write
        // 0, 0.0 or false and have the file hold just that.
        std::string text = "[";
        for (const auto& e : elements)
            text += std::string(text.size() > 1 ? "," : "") + "{\"type\": \"" + e[0] +
                    "\", \"entry1_val\": " + e[1] + ", \"entry2_val\": " + e[2] +
                    ", \"wavelength\": " + wavelength + "}";
        return write(name, text + "]");
    }
};

// Closed form for the flat-curved cavity of length 100 and R = 200 at 1 µm: w = sqrt(0.1 / pi) mm
// on the flat mirror and sqrt(2) times that... w2^2 = (wl L / pi) sqrt(g1 / (g2 (1 - g1 g2))).
const double wFlat = std::sqrt(0.1 / M_PI) * 1000;
// With L = 100 and R = 200, g1 = 1 and g2 = 1 - 100/200 = 0.5, so the inner root is sqrt(1 / 0.25)
// = 2. The wavelength times L is 0.001 * 100 = 0.1 mm², and the factor 1000 turns mm into µm:
// 252.313 here and 178.412 for the flat mirror, the numbers the text report is searched for.
const double wCurved = std::sqrt(0.1 / M_PI * std::sqrt(1 / (0.5 * 0.5))) * 1000;

TEST_F(OrlenzCli, CalcReportListsElementsAndWaists) {
    const CliRun r = run({"calc", halfConfocal()});
    EXPECT_EQ(r.status, 0) << r.err;
    // The round trip starts at the flat mirror: distance 100, mirror with -2/R = -0.01, distance
    // 100. The first distance and the mirror give [[1, 100], [-0.01, 0]], and the way back turns
    // that into [[0, 100], [-0.01, 0]].
    EXPECT_NE(r.out.find("Round trip (tangential): [[0, 100], [-0.01, 0]]"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Stable: yes"), std::string::npos);
    EXPECT_NE(r.out.find("178.412"), std::string::npos);
    EXPECT_NE(r.out.find("252.313"), std::string::npos);
}

TEST_F(OrlenzCli, CalcJsonHoldsTheBeam) {
    const CliRun r = run({"calc", "--json", halfConfocal()});
    ASSERT_EQ(r.status, 0) << r.err;
    const QJsonObject o = r.json();
    EXPECT_TRUE(o["stable"].toBool());
    EXPECT_EQ(o["roundtrip"]["tangential"][1][0].toDouble(), -0.01);
    // Stability is 1 - m² with m = (A + D)/2. Here m = 0, the middle of the stable range, so the
    // value is exactly 1.
    EXPECT_EQ(o["stability"]["sagittal"].toDouble(), 1.0);
    // On the flat mirror the beam has its waist, so q is purely imaginary and its second part is
    // the Rayleigh range: pi w² / wavelength = 0.1 / 0.001 = 100 mm.
    EXPECT_NEAR(o["q0"]["tangential"][1].toDouble(), 100.0, 1e-9);
    EXPECT_EQ(o["names"].toArray().size(), 3);
    EXPECT_EQ(o["names"][2].toString(), "Curved Mirror");
    const QJsonArray segments = o["segments"].toArray();
    ASSERT_EQ(segments.size(), 1);
    const QJsonObject segment = segments[0].toObject();
    // The cavity has one distance, hence one segment, and order is that distance's place in the
    // element list. Its 100 samples run from the flat mirror, sample 0, to the curved one, sample
    // 99, which is why the two ends can be compared with wFlat and wCurved.
    EXPECT_EQ(segment["order"].toInt(), 1);
    EXPECT_EQ(segment["z"].toArray().size(), 100);
    EXPECT_NEAR(segment["w_tangential"][0].toDouble(), wFlat, 1e-9);
    EXPECT_NEAR(segment["w_sagittal"][99].toDouble(), wCurved, 1e-9);
    EXPECT_NEAR(segment["waist"]["tangential"]["w"].toDouble(), wFlat, 1e-9);
    EXPECT_NEAR(o["elements"][2]["w_sagittal"].toDouble(), wCurved, 1e-9);
}

// A medium that changes without an interface is worth a warning but does not stop the calculation,
// so the status stays 0. The warning goes to standard error in both modes, and in JSON mode also
// into the warnings array, so standard output still parses as JSON.
TEST_F(OrlenzCli, CalcWarnsOfAMediumThatChangesWithoutAnInterface) {
    const QString glass = cavity(
        "glass.json", {{"Flat Mirror", "0", "0"}, {"Distance", "100", "1.5"}, {"Curved Mirror", "200", "0"}});
    const CliRun json = run({"calc", "--json", glass});
    ASSERT_EQ(json.status, 0) << json.err;
    const QJsonArray warnings = json.json()["warnings"].toArray();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0]["element"].toInt(), 1);
    EXPECT_EQ(warnings[0]["indexInFront"].toDouble(), 1.0);
    EXPECT_EQ(warnings[0]["index"].toDouble(), 1.5);
    EXPECT_TRUE(warnings[0]["message"].toString().startsWith("The medium changes here without an interface"));
    EXPECT_NE(json.err.find("Warning: the medium changes without an interface at element 1 Distance"),
              std::string::npos)
        << json.err;
    const CliRun text = run({"calc", glass});
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.err.find("Warning: the medium changes"), std::string::npos) << text.err;

    // The counterpart: with index 1 throughout, the array is still there but empty, and standard
    // error holds no warning.
    const CliRun air = run({"calc", "--json", halfConfocal()});
    EXPECT_EQ(air.json()["warnings"].toArray().size(), 0);
    EXPECT_EQ(air.err.find("Warning"), std::string::npos);
}

// An unstable cavity has a round trip but no beam. The program must therefore fail with status 1
// and still print the matrix and the stability, leaving out the segments, so a caller has to look
// at the status or at "stable" before reading beam data.
TEST_F(OrlenzCli, UnstableCavityStillReportsTheRoundTrip) {
    const CliRun r = run({"calc", "--json", halfConfocal(50)});
    EXPECT_EQ(r.status, 1);
    // R = 50 < L: g2 = -1, so (A + D)/2 = 2 g1 g2 - 1 = -3 in both planes.
    const std::string message =
        "Error calculating the cavity: Not stable in either plane (tangential (A + D)/2 = "
        "-3.0, sagittal (A + D)/2 = -3.0; a stable cavity needs -1 < (A + D)/2 < 1).";
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    const QJsonObject o = r.json();
    EXPECT_FALSE(o["stable"].toBool());
    // A = 1 - 2L/R = 1 - 200/50 = -3, and D is the same. The stability value does not go negative
    // outside the range: 1 - 9 would be -8, but 0 is reported.
    EXPECT_EQ(o["roundtrip"]["sagittal"][0][0].toDouble(), -3.0);
    EXPECT_EQ(o["stability"]["tangential"].toDouble(), 0.0);
    EXPECT_EQ(o["error"].toString().toStdString(), message);
    EXPECT_FALSE(o.contains("segments"));
}

// At |(A + D)/2| = 1 no finite beam repeats itself, so the edge counts as not stable. In the first
// cavity one way through gives [[-1, 0], [-0.02, -1]], and its square has the half trace 1. In the
// concentric one g1 = g2 = 1 - 0.6/0.3 = -1, so 2 g1 g2 - 1 = 1.
TEST_F(OrlenzCli, CavitiesOnTheEdgeOfStabilityAreNotCalculated) {
    const QString doubleHemispherical = cavity("hemi.json", {{"Flat Mirror", "false", "false"},
                                                             {"Distance", "100", "1"},
                                                             {"Curved Mirror", "100", "0"},
                                                             {"Distance", "100", "1"},
                                                             {"Flat Mirror", "false", "false"}});
    const QString concentric =
        cavity("concentric.json",
               {{"Curved Mirror", "0.3", "0"}, {"Distance", "0.6", "1"}, {"Curved Mirror", "0.3", "0"}});
    // At 60° the tangential radius is 200 * cos 60° = 100, so g2 = 0 and the half trace is -1, the
    // edge. The sagittal radius is 200 / cos 60° = 400, which gives 0.5 and is stable. One plane
    // on the edge is enough to refuse the cavity, and the message names just that plane.
    const QString tilted =
        cavity("tilted.json",
               {{"Flat Mirror", "false", "false"}, {"Distance", "100", "1"}, {"Curved Mirror", "200", "60"}});
    const std::string both = "Error calculating the cavity: at the edge of stability in the tangential and "
                             "sagittal planes.\n";
    for (const QString& file : {doubleHemispherical, concentric}) {
        const CliRun report = run({"calc", file});
        EXPECT_EQ(report.status, 1);
        EXPECT_EQ(report.err, both);
        EXPECT_NE(report.out.find("Stable: no"), std::string::npos) << report.out;
        // A width worked out at the edge would divide by zero or take the root of a negative
        // number; the report must say "Stable: no" instead of printing such a result.
        EXPECT_EQ(report.out.find("nan"), std::string::npos) << report.out;
        const CliRun json = run({"calc", "--json", file});
        EXPECT_EQ(json.status, 1);
        EXPECT_FALSE(json.json()["stable"].toBool());
        EXPECT_FALSE(json.json().contains("q0"));
    }
    const CliRun one = run({"calc", tilted});
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(one.err, "Error calculating the cavity: at the edge of stability in the tangential plane.\n");
}

// These values are refused before any calculation, unlike an unstable cavity: standard output
// stays empty, and the message is the whole of standard error. The messages show numbers in the
// program's own format, so -1 in the file comes back as -1.0, and the wavelength is given in nm
// although the file holds mm.
TEST_F(OrlenzCli, ImpossibleInputsAreRefusedNamingTheElement) {
    struct Case {
        QString file;
        std::string message;
    };
    const Case cases[] = {
        {cavity("wl0.json",
                {{"Flat Mirror", "0", "0"}, {"Distance", "100", "1"}, {"Curved Mirror", "200", "0"}}, "0.0"),
         "Error: the wavelength, 0.0 nm, must lie between 1 nm and 10 mm."},
        {cavity("n.json",
                {{"Flat Mirror", "0", "0"}, {"Distance", "100", "-1"}, {"Curved Mirror", "200", "0"}}),
         "Error: element 1 Distance has a refractive index of -1.0; it must lie between 0.1 and 100."},
        {cavity("crystal.json", {{"Flat Mirror", "0", "0"},
                                 {"Distance", "100", "1"},
                                 {"Brewster Crystal", "10", "-1.76"},
                                 {"Distance", "100", "1"},
                                 {"Curved Mirror", "300", "0"}}),
         "Error: element 2 Brewster Crystal has a refractive index of -1.76; it must lie between 0.1 and "
         "100."},
        {cavity("back.json",
                {{"Flat Mirror", "0", "0"}, {"Distance", "-100", "1"}, {"Curved Mirror", "200", "0"}}),
         "Error: element 1 Distance has a negative length (-100.0 mm)."},
    };
    for (const Case& c : cases) {
        const CliRun r = run({"calc", c.file});
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.err, c.message + "\n");
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

// Valid numbers that no cavity can have are refused alike by every command that calculates, in
// the words of the window: an index of 1e-300 (once "Stable: yes"), an angle of 400° (once taken
// as 40°), a focal length of 0.
TEST_F(OrlenzCli, ImpossibleValuesAreRefusedByEveryCommand) {
    // Each record goes in as element 2 of an otherwise ordinary cavity of five elements.
    const std::pair<std::array<const char*, 3>, std::string> cases[] = {
        {{"Distance", "50", "1e-300"},
         "Error: element 2 Distance has a refractive index of 1e-300; it must lie between 0.1 and 100."},
        {{"Curved Mirror", "200", "400"},
         "Error: element 2 Curved Mirror has an angle of incidence of 400.0°; it must lie between -90° and "
         "90°."},
        {{"Thin Lens", "0", "0"},
         "Error: element 2 Thin Lens has a focal length of 0, which would be a lens of infinite power; a "
         "focal "
         "length must be other than 0."},
    };
    for (const auto& [element, message] : cases) {
        const QString file = cavity("impossible.json", {{"Flat Mirror", "0", "0"},
                                                        {"Distance", "100", "1"},
                                                        element,
                                                        {"Distance", "50", "1"},
                                                        {"Curved Mirror", "500", "0"}});
        // The commands vary elements 1 and 3, the two plain distances, and never element 2. The
        // refused value is therefore still in place at each point, and the refusal cannot come
        // from the swept range.
        const std::vector<QStringList> commands = {
            {"calc", file},
            {"sweep", "stability", file, "--element", "1", "--from", "50", "--to", "150"},
            {"design", file, "--vary", "1:50:150:11"},
            {"map", file, "--x", "1:50:150:11", "--y", "3:50:150:11", "--quantity", "stability"},
        };
        for (const QStringList& command : commands) {
            const CliRun r = run(command);
            EXPECT_EQ(r.status, 1) << command.join(' ').toStdString();
            EXPECT_EQ(r.err, message + "\n") << command.join(' ').toStdString();
        }
    }
}

// A file's entries are taken as the file holds them, in both forms: a distance's index of 0 or
// false is refused, not taken as the 1 a new row starts with.
TEST_F(OrlenzCli, FileEntriesAreTakenAsTheFileHoldsThem) {
    const std::pair<const char*, std::string> indices[] = {
        {"0.0", "Error: element 1 Distance has a refractive index of 0.0; it must lie between 0.1 and 100."},
        {"false", "Error: the second entry of element 1 Distance holds no valid number."},
    };
    for (const auto& [index, message] : indices) {
        const QString json =
            cavity("index.json",
                   {{"Flat Mirror", "0", "0"}, {"Distance", "100", index}, {"Curved Mirror", "200", "0"}});
        const QString oz = dir.filePath("index.oz");
        // The conversion has to succeed even though the index is one that calc refuses: convert
        // carries entries over without judging them. If it replaced 0.0 or false by a default, the
        // .oz file would calculate and the loop below would see another status.
        ASSERT_EQ(run({"convert", json, oz}).status, 0);
        for (const QString& file : {json, oz}) {
            const CliRun r = run({"calc", file});
            EXPECT_EQ(r.status, 1) << index;
            EXPECT_EQ(r.err, message + "\n") << index;
        }
    }
}

// Files that can be read but do not describe a whole cavity give status 1, not 3. Status 3 is kept
// for files whose content cannot be read as a cavity at all.
TEST_F(OrlenzCli, IncompleteCavitiesAreNotCalculated) {
    const CliRun two = run({"calc", write("two.json", "[{\"type\": \"Flat Mirror\", \"entry1_val\": 0.0, "
                                                      "\"entry2_val\": 0.0, \"wavelength\": 0.001},"
                                                      "{\"type\": \"Flat Mirror\", \"entry1_val\": 0.0, "
                                                      "\"entry2_val\": 0.0, \"wavelength\": 0.001}]")});
    EXPECT_EQ(two.status, 1);
    EXPECT_EQ(two.err, "Error: a cavity needs at least three elements, an end mirror at each end and what "
                       "lies between; this one has 2.\n");
    const CliRun empty = run({"calc", write("empty.json", "[]")});
    EXPECT_EQ(empty.status, 1);
    // A distance without a length: its entry stays empty, as a row would show it.
    const CliRun noLength =
        run({"calc", write("nolength.json", "[{\"type\": \"Flat Mirror\", \"entry1_val\": false, "
                                            "\"entry2_val\": false, \"wavelength\": 0.001},"
                                            "{\"type\": \"Distance\", \"entry1_val\": false, "
                                            "\"entry2_val\": 1.0, \"wavelength\": 0.001},"
                                            "{\"type\": \"Flat Mirror\", \"entry1_val\": 0.0, "
                                            "\"entry2_val\": 0.0, \"wavelength\": 0.001}]")});
    EXPECT_EQ(noLength.status, 1);
}

// The file holds no matrix for a custom element, so calc must fail and name the element until
// --custom supplies one.
TEST_F(OrlenzCli, CustomElementTakesItsMatrixFromTheCommandLine) {
    const QString path =
        write("custom.json", "[{\"type\": \"Flat Mirror\", \"entry1_val\": 0.0, \"entry2_val\": 0.0, "
                             "\"wavelength\": 0.001},"
                             "{\"type\": \"Distance\", \"entry1_val\": 100.0, \"entry2_val\": 1.0, "
                             "\"wavelength\": 0.001},"
                             "{\"type\": \"Custom Element\", \"entry1_val\": 1.0, \"entry2_val\": 1.0, "
                             "\"wavelength\": 0.001},"
                             "{\"type\": \"Flat Mirror\", \"entry1_val\": 0.0, \"entry2_val\": 0.0, "
                             "\"wavelength\": 0.001}]");
    const CliRun missing = run({"calc", path});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("2 Custom Element"), std::string::npos) << missing.err;
    // A lens of f = 200 right at the flat end mirror acts as a mirror of R = 200: the flat-curved
    // cavity again, seen from its other end.
    const CliRun given = run({"calc", "--json", path, "--custom", "1,0,-0.005,1"});
    ASSERT_EQ(given.status, 0) << given.err;
    EXPECT_NEAR(given.json()["segments"][0]["w_tangential"][0].toDouble(), wFlat, 1e-9);
}

// A custom element of determinant 0 between the mirrors cannot be passed backwards: the report
// says the round trip cannot be formed, and why, where it printed "-nan" and "(A + D)/2 = nan".
TEST_F(OrlenzCli, RoundTripThatCannotBeFormedIsReportedAsSuch) {
    const QString path = cavity("singular.json", {{"Flat Mirror", "0", "0"},
                                                  {"Distance", "50", "1"},
                                                  {"Custom Element", "0", "1"},
                                                  {"Distance", "50", "1"},
                                                  {"Curved Mirror", "200", "0"}});
    // The matrix 1,1,1,1 has the determinant 1*1 - 1*1 = 0. The way back through an element
    // divides by its determinant, so without a check each entry of the round trip would become
    // infinite or not a number.
    const CliRun r = run({"calc", path, "--custom", "1,1,1,1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Round trip (tangential): cannot be formed\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("nan"), std::string::npos) << r.out;
    EXPECT_EQ(r.err,
              "Error calculating the cavity: the round trip cannot be formed in the tangential plane at "
              "element 2 Custom Element: its matrix has the determinant 0, so the beam cannot pass it "
              "backwards.\n");
}

// The reader must choose the format by looking at the bytes, not at the extension. This file holds
// the .oz form under a .json name, and its beam must come out as for the same cavity written in
// JSON. For the output of convert it is the other way round: there the extension decides.
TEST_F(OrlenzCli, CavityFilesAreToldApartByContent) {
    CavitySnapshot snapshot = {makeSavedElement("Flat Mirror", 0.0, 0.0, 0.001),
                               makeSavedElement("Distance", 100.0, 1.0, 0.001),
                               makeSavedElement("Curved Mirror", 200.0, 0.0, 0.001)};
    const QByteArray bytes = cavityFileBytes(snapshot);
    const QString misnamed = write("really-a-cavity-file.json", bytes.toStdString());
    const CliRun r = run({"calc", "--json", misnamed});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(r.json()["elements"][0]["w_tangential"].toDouble(), wFlat, 1e-9);
}

TEST_F(OrlenzCli, UnreadableInputNamesTheFile) {
    struct Case {
        const char* name;
        const char* content;
    };
    const Case cases[] = {{"broken.json", "[{\"type\": "},
                          {"unknown.json", "[{\"type\": \"Prism\", \"entry1_val\": 1.0, \"entry2_val\": 1.0, "
                                           "\"wavelength\": 0.001}]"},
                          {"truncated.oz", "\x80\x03]q\x00(}q"},
                          {"binary.json", "\x01\x02\x03"}};
    for (const Case& c : cases) {
        const CliRun r = run({"calc", write(c.name, c.content)});
        EXPECT_EQ(r.status, 3) << c.name;
        EXPECT_NE(r.err.find(c.name), std::string::npos) << r.err;
    }
    // A type name that would clear the terminal reaches it escaped and cut short.
    const CliRun hostile =
        run({"calc", write("hostile.json", "[{\"type\": \"\\u001b[2J\\u001b[H" + std::string(100000, 'x') +
                                               "\", \"entry1_val\": 1.0, \"entry2_val\": 1.0, "
                                               "\"wavelength\": 0.001}]")});
    EXPECT_EQ(hostile.status, 3);
    EXPECT_EQ(hostile.err.find('\x1b'), std::string::npos);
    EXPECT_NE(hostile.err.find("\"\\x1b[2J\\x1b[Hxxx"), std::string::npos) << hostile.err;
    EXPECT_LT(hostile.err.size(), 200u);
    // A device that never ends is read no further than the largest cavity file.
    const CliRun endless = run({"calc", "/dev/zero"});
    // /dev/zero gives zero bytes without end, so its size cannot be learned by reading to the end;
    // without a limit on the reading itself this run would not finish. The message gives the last
    // part of the path, "zero", not the whole path.
    EXPECT_EQ(endless.status, 3);
    EXPECT_EQ(endless.err,
              "Error: could not open \"zero\": it is too large to be a cavity (more than 256 MiB).\n");
    const CliRun missing = run({"calc", dir.filePath("nowhere.json")});
    EXPECT_EQ(missing.status, 3);
    EXPECT_NE(missing.err.find("nowhere.json"), std::string::npos);
}

// Reads the bytes as they are: without QIODevice::Text no line ends are translated, which the byte
// for byte comparisons below depend on.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

const QString workedExample = QString(ORLENZ_FIXTURES) + "/cavity/workedExample.oz";

TEST_F(OrlenzCli, ConvertRoundTripsBothWays) {
    const QString json = dir.filePath("example.json");
    const QString back = dir.filePath("back.oz");
    ASSERT_EQ(run({"convert", workedExample, json}).status, 0);
    EXPECT_EQ(
        contentOf(json).toStdString(),
        "[\n"
        "{\"type\": \"Flat Mirror\", \"entry1_val\": 0.0, \"entry2_val\": 0.0, \"wavelength\": 0.001064},\n"
        "{\"type\": \"Distance\", \"entry1_val\": 150.0, \"entry2_val\": false, \"wavelength\": 0.001064},\n"
        "{\"type\": \"Curved Mirror\", \"entry1_val\": 300.0, \"entry2_val\": 0.0, \"wavelength\": "
        "0.001064}\n"
        "]\n");
    ASSERT_EQ(run({"convert", json, back}).status, 0);
    EXPECT_EQ(contentOf(back), contentOf(workedExample));
    const QString again = dir.filePath("again.json");
    ASSERT_EQ(run({"convert", back, again}).status, 0);
    EXPECT_EQ(contentOf(again), contentOf(json));
}

// A cavity with parameters and formulas, written by Python: .oz to JSON to .oz gives its bytes.
TEST_F(OrlenzCli, ConvertRoundTripsParametersAndFormulas) {
    const QString fixture = QString(ORLENZ_FIXTURES) + "/cavity/zFoldParameters";
    const QString json = dir.filePath("z.json");
    const QString back = dir.filePath("z.oz");
    ASSERT_EQ(run({"convert", fixture + ".oz", json}).status, 0);
    // The JSON is compared with a stored file and not just converted back. A mistake made in
    // writing and undone in reading would pass a pure round trip, but not this comparison.
    EXPECT_EQ(contentOf(json), contentOf(fixture + ".json"));
    ASSERT_EQ(run({"convert", json, back}).status, 0);
    EXPECT_EQ(contentOf(back), contentOf(fixture + ".oz"));
}

// Older and newer forms of the same cavity must give the same JSON. The failures are then told
// apart by status: 3 for input that cannot be read, 2 for an output extension that is not known or
// an output that is not given, 4 for a directory that does not exist.
TEST_F(OrlenzCli, ConvertReadsNewerProtocolsAndReportsFailures) {
    const QString fromProtocol4 = dir.filePath("p4.json");
    ASSERT_EQ(run({"convert", QString(ORLENZ_FIXTURES) + "/cavity/workedExample-protocol4.oz", fromProtocol4})
                  .status,
              0);
    const QString fromProtocol3 = dir.filePath("p3.json");
    ASSERT_EQ(run({"convert", workedExample, fromProtocol3}).status, 0);
    EXPECT_EQ(contentOf(fromProtocol4), contentOf(fromProtocol3)); // the same records
    const CliRun unreadable = run({"convert", write("broken.oz", "\x80\x05]"), dir.filePath("x.json")});
    EXPECT_EQ(unreadable.status, 3);
    EXPECT_NE(unreadable.err.find("broken.oz"), std::string::npos);
    EXPECT_EQ(run({"convert", workedExample, dir.filePath("x.txt")}).status, 2);
    EXPECT_EQ(run({"convert", workedExample}).status, 2);
    EXPECT_EQ(run({"convert", workedExample, dir.filePath("missing/dir/x.oz")}).status, 4);
}

// A failed conversion must leave the target as it was, which rules out opening it for writing and
// cutting it to zero length first.
TEST_F(OrlenzCli, ConvertOntoAFullDiskLeavesTheOldFile) {
    FullFileSystem disk;
    if (!disk.problem().empty())
        GTEST_SKIP() << disk.problem();
    for (const QString& name : {QStringLiteral("cavity.oz"), QStringLiteral("cavity.json")}) {
        const QString out = disk.filePath(name);
        // The old file has to be written before the disk is filled, as there would be no room for
        // it afterwards. Both output forms are tried, since each must fail in the same way.
        ASSERT_TRUE(writeFile(out, "the old file"));
        disk.fill();
        const CliRun r = run({"convert", workedExample, out});
        EXPECT_EQ(r.status, 4) << name.toStdString();
        EXPECT_EQ(r.err, "Error: could not write \"" + out.toStdString() + "\".\n");
        EXPECT_EQ(fileContent(out), "the old file");
        // The old file must also be the sole one on the disk: a temporary file left behind by the
        // failed run would show up in this list.
        EXPECT_EQ(disk.files(), QStringList{name});
        disk.empty();
        QFile::remove(out);
    }
}

// Standard output that cannot be written: /dev/full, and a file on a full disk.
TEST_F(OrlenzCli, OutputThatCannotBeWrittenIsReported) {
    // The second argument of run is where standard output goes. Writing to /dev/full fails with
    // "no space left on device", but buffered output may not meet that error until it is flushed,
    // so the program has to check the flush before it chooses its status. Even --help is held to
    // this.
    const QString file = halfConfocal();
    const std::vector<QStringList> commands = {
        {"calc", file},
        {"calc", "--json", file},
        {"sweep", "stability", file, "--element", "1", "--from", "0", "--to", "400"},
        {"sweep", "beamsize", file, "--watch", "2", "--element", "1", "--from", "0", "--to", "198", "--json"},
        {"design", file, "--vary", "1:50:150:11"},
        {"--help"},
    };
    for (const QStringList& arguments : commands) {
        const CliRun r = run(arguments, "/dev/full");
        EXPECT_EQ(r.status, 4) << arguments.join(' ').toStdString();
        EXPECT_NE(r.err.find("Error: could not write the output."), std::string::npos) << r.err;
    }
    FullFileSystem disk;
    // The skip comes after the /dev/full cases, so those have already been checked where a full
    // file system cannot be set up.
    if (!disk.problem().empty())
        GTEST_SKIP() << disk.problem();
    disk.fill();
    const CliRun full = run({"calc", file}, disk.filePath("report.txt"));
    EXPECT_EQ(full.status, 4);
    EXPECT_EQ(full.err, "Error: could not write the output.\n");
}

// The cavity file itself can be calculated, so status 2 must come from the arguments alone.
// Element 7 is out of range because the cavity has elements 0 to 2. The range from 1e308 to -1e308
// has two finite ends, but their difference overflows a double.
TEST_F(OrlenzCli, UsageErrors) {
    const QString file = halfConfocal();
    const std::vector<QStringList> cases = {
        {},
        {"frobnicate", file},
        {"calc"},
        {"calc", file, "--bogus", "1"},
        {"calc", file, "--custom", "1,2,3"},
        {"sweep", "stability", file, "--element", "1", "--from", "0"},
        {"sweep", "stability", file, "--element", "7", "--from", "0", "--to", "1"},
        {"sweep", "stability", file, "--element", "1", "--from", "x", "--to", "1"},
        {"sweep", "stability", file, "--element", "1", "--from", "1e308", "--to", "-1e308"},
        {"sweep", "beamsize", file, "--watch", "1", "--element", "1", "--from", "0", "--to", "1"},
        {"sweep", "sideways", file},
        {"sweep", "stability", file, "--element", "1", "--entry", "entry3", "--from", "0", "--to", "1"},
        {"sweep", "stability", file, "--element", "0", "--entry", "entry2", "--from", "0", "--to", "1"},
        {"map", file, "--x", "1:50:250:5", "--y", "2:100:400:4"},
        {"map", file, "--x", "1:50:250", "--y", "2:100:400:4", "--quantity", "stability"},
        {"map", file, "--x", "1:entry3:50:250:5", "--y", "2:100:400:4", "--quantity", "stability"},
        {"map", file, "--x", "1:50:250:5", "--y", "1:entry2:1:2:4", "--quantity", "stability"},
        {"map", file, "--x", "1:50:250:5", "--y", "2:100:400:2001", "--quantity", "stability"},
        {"map", file, "--x", "1:50:250:5", "--y", "2:100:400:4", "--quantity", "beamsize"},
        {"map", file, "--x", "1:50:250:5", "--y", "2:100:400:4", "--quantity", "ratio", "--element", "2",
         "--plane", "diagonal"},
    };
    for (const QStringList& arguments : cases) {
        const CliRun r = run(arguments);
        EXPECT_EQ(r.status, 2) << arguments.join(' ').toStdString();
        EXPECT_NE(r.err.find("Usage:"), std::string::npos);
    }
}

// A flat mirror's first entry changes nothing: a sweep of it, named or by default, is refused as a
// map of it is, in the same words, rather than printed as a constant curve.
TEST_F(OrlenzCli, SweepAndMapRefuseAnEntryThatChangesNothingAlike) {
    const QString file = halfConfocal();
    const std::string refusal = "the first entry of element 0 Flat Mirror changes nothing";
    for (const QStringList& arguments :
         {QStringList{"sweep", "stability", file, "--element", "0", "--from", "0", "--to", "1"},
          QStringList{"sweep", "beamsize", file, "--watch", "2", "--element", "0", "--entry", "entry1",
                      "--from", "0", "--to", "1"}}) {
        const CliRun sweep = run(arguments);
        EXPECT_EQ(sweep.status, 2) << arguments.join(' ').toStdString();
        // The first line is compared whole. The two commands share the refusal, but the sweep ends
        // without a full stop, while the map names the axis in front and adds one at the end.
        EXPECT_EQ(sweep.err.substr(0, sweep.err.find('\n')), "Error: " + refusal);
        EXPECT_EQ(sweep.out, "");
    }
    const CliRun map = run({"map", file, "--x", "0:0:1:3", "--y", "1:50:250:3", "--quantity", "stability"});
    EXPECT_EQ(map.status, 2);
    EXPECT_EQ(map.err.substr(0, map.err.find('\n')), "Error: X: " + refusal + ".");
}

// Options take their values after "=" as well as in the next word, negative numbers included;
// an option where a value belongs is an error, not that value.
TEST_F(OrlenzCli, OptionValuesAfterAnEqualsSignOrNegative) {
    const QString file = halfConfocal();
    const CliRun spaced = run({"sweep", "stability", file, "--element", "1", "--from", "-50", "--to", "150"});
    ASSERT_EQ(spaced.status, 0) << spaced.err;
    // The inner find gives the end of the header and the outer one the end of the first row, so
    // two lines are compared. A sweep may pass through a negative length, where it reports
    // stability 0, although a file holding such a length is refused.
    EXPECT_EQ(spaced.out.substr(0, spaced.out.find('\n', spaced.out.find('\n') + 1)),
              "x,tangential,sagittal\n-50.0,0.0,0.0");
    const CliRun joined = run({"sweep", "stability", file, "--element=1", "--from=-50", "--to=150"});
    EXPECT_EQ(joined.status, 0) << joined.err;
    EXPECT_EQ(joined.out, spaced.out);

    struct Case {
        QStringList arguments;
        std::string error;
    };
    // "-50" after --from is a value, but "--to" in the same place is the next option. Taking it as
    // the value would hide the missing number and leave 150 over as a stray word.
    for (const Case& c : {Case{{"sweep", "stability", file, "--element", "1", "--from", "--to", "150"},
                               "Error: --from needs a value"},
                          Case{{"calc", file, "--json=yes"}, "Error: --json takes no value"},
                          Case{{"calc", file, "--=1"}, "Error: \"--=1\" is not an option"}}) {
        const CliRun r = run(c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.error);
    }
}

// A sweep has 100 points, so the step is 198 / 99 = 2 mm and point i lies at 2i. The length 100,
// where the width is known, is point 50: row 51 in the CSV, which has a header, and index 50 in
// the JSON. The upper end, 198, stays below R = 200, where the cavity would stop being stable.
TEST_F(OrlenzCli, BeamsizeSweepAsCsv) {
    const CliRun r = run({"sweep", "beamsize", halfConfocal(), "--watch", "2", "--element", "1", "--from",
                          "0", "--to", "198"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(lines, line))
        rows.push_back(line);
    ASSERT_EQ(rows.size(), 101u);
    EXPECT_EQ(rows[0], "x,tangential,sagittal");
    EXPECT_EQ(rows[1], "0.0,,"); // a zero length holds no beam
    EXPECT_EQ(rows[51].substr(0, 6), "100.0,");
    EXPECT_NEAR(std::stod(rows[51].substr(6)), wCurved, 1e-9);
    const CliRun json = run({"sweep", "beamsize", halfConfocal(), "--watch", "2", "--element", "1", "--from",
                             "0", "--to", "198", "--json"});
    // A point without a beam is an empty cell in the CSV and null in the JSON, so it cannot be
    // mistaken for a width of 0.
    EXPECT_TRUE(json.json()["tangential"][0].isNull());
    EXPECT_NEAR(json.json()["sagittal"][50].toDouble(), wCurved, 1e-9);
}

TEST_F(OrlenzCli, StabilitySweepAsJson) {
    const CliRun r =
        run({"sweep", "stability", halfConfocal(), "--element", "1", "--from", "0", "--to", "400", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const QJsonObject o = r.json();
    EXPECT_EQ(o["xlabel"].toString(), "Variation of element 1 (mm)");
    ASSERT_EQ(o["x"].toArray().size(), 100);
    for (int i = 0; i < 100; ++i) {
        // The half trace is 1 - 2L/R, which for R = 200 is 1 - L/100. It is 1 at L = 0, 0 at L =
        // 100 and -3 at L = 400, so the sweep covers the whole stable range and goes well beyond
        // it, where 0 is expected.
        const double m = 1 - o["x"][i].toDouble() / 100;
        EXPECT_NEAR(o["tangential"][i].toDouble(), std::fabs(m) < 1 ? 1 - m * m : 0.0, 1e-12);
    }
}

// The curved mirror's angle: its tangential radius R cos(theta) and sagittal R / cos(theta) make
// the half trace 1 - 2 L / R_eff of a flat-curved cavity (Kogelnik and Li).
TEST_F(OrlenzCli, SweepOfTheSecondEntry) {
    const CliRun r = run({"sweep", "stability", halfConfocal(), "--element", "2", "--entry", "entry2",
                          "--from", "0", "--to", "80", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const QJsonObject o = r.json();
    EXPECT_EQ(o["xlabel"].toString(), "Variation of element 2: angle of incidence (°)");
    // With 2L = 200 and R = 200 the tangential half trace is 1 - 1/cos(theta), which reaches -1 at
    // 60°; from there on the tangential curve is 0. The sagittal one, 1 - cos(theta), is 0.5 at
    // 60° and stays stable up to 80°. Swapping the planes would therefore fail clearly.
    for (int i = 0; i < 100; ++i) {
        const double theta = o["x"][i].toDouble() * M_PI / 180;
        const auto stability = [](double m) { return std::fabs(m) < 1 ? 1 - m * m : 0.0; };
        EXPECT_NEAR(o["tangential"][i].toDouble(), stability(1 - 200 / (200 * std::cos(theta))), 1e-12);
        EXPECT_NEAR(o["sagittal"][i].toDouble(), stability(1 - 200 * std::cos(theta) / 200), 1e-12);
    }
    // Without --entry a sweep varies the first entry, so naming entry1 must not change a single
    // byte.
    const CliRun first = run({"sweep", "stability", halfConfocal(), "--element", "1", "--entry", "entry1",
                              "--from", "0", "--to", "400"});
    const CliRun plain =
        run({"sweep", "stability", halfConfocal(), "--element", "1", "--from", "0", "--to", "400"});
    EXPECT_EQ(first.out, plain.out);
}

// Flat mirror, distance L, curved mirror R (Kogelnik and Li): g1 = 1, g2 = 1 - L / R, stable for
// 0 < g2 < 1 with the half trace 2 g2 - 1, and w^2 = (wl L / pi) / sqrt(g2 (1 - g2)) on the curved
// mirror.
TEST_F(OrlenzCli, MapAsCsvAndJson) {
    // An axis is written as element, optional entry, start, end and number of points. Here x has
    // the lengths 50 to 250 in steps of 50, and y the radii 100 to 400 in steps of 100.
    const CliRun r = run({"map", halfConfocal(), "--x", "1:50:250:5", "--y", "2:entry1:100:400:4",
                          "--quantity", "beamsize", "--element", "2", "--plane", "sagittal"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "x,y,value");
    // The order of the loops is the order of the rows: x runs fastest, y changes after five rows.
    // The check after the loops makes sure that nothing follows the 20 points.
    for (const double R : {100.0, 200.0, 300.0, 400.0})
        for (const double L : {50.0, 100.0, 150.0, 200.0, 250.0}) {
            ASSERT_TRUE(std::getline(lines, line));
            const std::string prefix = formatNumber(L) + "," + formatNumber(R) + ",";
            ASSERT_EQ(line.substr(0, prefix.size()), prefix);
            const double g2 = 1 - L / R;
            // For L = 100 and R = 200, g2 = 0.5 and the width is 1000 * sqrt(0.1 / pi / 0.5) =
            // 252.313, the same as wCurved. For L = 150 and R = 100, g2 = -0.5 and the cell must
            // read "nan". Where L = R, at 100 and at 200, g2 is 0, the edge of stability, and the
            // cell's value is left open.
            if (g2 > 0 && g2 < 1) {
                EXPECT_NEAR(std::stod(line.substr(prefix.size())),
                            1000 * std::sqrt(0.001 * L / M_PI / std::sqrt(g2 * (1 - g2))), 1e-9)
                    << line;
            } else if (std::fabs(g2) > 1e-12) {
                EXPECT_EQ(line.substr(prefix.size()), "nan");
            }
        }
    EXPECT_FALSE(std::getline(lines, line));

    const CliRun json = run({"map", halfConfocal(), "--x", "1:50:250:5", "--y", "2:100:400:4", "--quantity",
                             "stability", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const QJsonObject o = json.json();
    EXPECT_EQ(o["xlabel"].toString(), "Variation of element 1 (mm)");
    EXPECT_EQ(o["quantity"].toString(), "Stability (norm.), worse of the two planes");
    // The outer array goes by y and the inner one by x, so values[1][1] is the second radius with
    // the second length. There the half trace is 2 * 0.5 - 1 = 0 and the stability 1.
    ASSERT_EQ(o["values"].toArray().size(), 4);
    // R = 200 (row 1), L = 100 (column 1): g2 = 0.5, the centre of the stable range.
    EXPECT_EQ(o["values"][1][1].toDouble(), 1.0);
    EXPECT_EQ(o["values"][0][4].toDouble(), 0.0); // L = 250 > R = 100: unstable
}

// The last element is a lens and not a mirror, so nothing sends the light back and there is no
// round trip to sweep. The arguments are in order, hence status 1 and not 2, and not even the CSV
// header may be printed before the failure is known.
TEST_F(OrlenzCli, SweepOfAnOpenCavityFails) {
    const QString open =
        write("open.json", "[{\"type\": \"Flat Mirror\", \"entry1_val\": 0.0, \"entry2_val\": 0.0, "
                           "\"wavelength\": 0.001},"
                           "{\"type\": \"Distance\", \"entry1_val\": 100.0, \"entry2_val\": 1.0, "
                           "\"wavelength\": 0.001},"
                           "{\"type\": \"Thin Lens\", \"entry1_val\": 100.0, \"entry2_val\": 0.0, "
                           "\"wavelength\": 0.001}]");
    const CliRun r = run({"sweep", "stability", open, "--element", "1", "--from", "0", "--to", "10"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty()) << r.out; // diagnostics stay off standard output
}

} // namespace
} // namespace orlenz
