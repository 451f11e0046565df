/*
 * Checks how a cavity document is read, validated and written, both as a pickle and as JSON.
 * loadCavityDocument takes bytes and a name for its messages and gives a snapshot or a message,
 * and loadCavityDocumentFile does the same from a path. Fixtures hold the same cavity in both
 * forms, while records built in memory feed validateCavityRecords one problem at a time. Messages
 * are largely compared word for word, so a change of wording in the readers or the validator has
 * to be made here too. Further tests cover the texts shown for entries and wavelengths, and the
 * path of an export.
 */
#include "document/cavityDocument.h"
#include "document/cavityFile.h"
#include "document/cavityJson.h"
#include "document/cavityRows.h"
#include "document/documentBudget.h"
#include "document/exportPath.h"

#include "common/formulas.h"
#include "common/numberText.h"
#include "documentTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>

namespace orlenz {
namespace {

using test::bytesFromHex;
using test::cavityFixture;
using test::sampleSnapshot;

// Holds just the members given, so a test can leave one out or give it a value of the wrong kind,
// which the fixed arguments of makeSavedElement do not allow.
SavedElement record(std::initializer_list<std::pair<std::string, SavedValue>> members) {
    SavedElement element;
    for (const auto& [key, value] : members)
        element.set(key, value);
    return element;
}

// Passes validation in any position, so it can stand before or after the record a case is about.
SavedElement validRecord() {
    return makeSavedElement("Distance", 100.0, 1.0, 0.001064);
}

TEST(LoadCavityDocument, TellsTheFormsApartByContent) {
    // The names carry the other form's extension on purpose: if the reader went by the name, both
    // loads would fail.
    const CavityDocumentResult fromFile =
        loadCavityDocument(cavityFixture("workedExample.oz"), "cavity.json");
    const CavityDocumentResult fromJson =
        loadCavityDocument(cavityFixture("workedExample.json"), "cavity.oz");
    ASSERT_TRUE(fromFile.snapshot) << fromFile.message;
    ASSERT_TRUE(fromJson.snapshot) << fromJson.message;
    EXPECT_EQ(*fromFile.snapshot, *fromJson.snapshot);
    EXPECT_EQ(fromFile.snapshot->size(), 3u);
}

TEST(LoadCavityDocument, NoRecordsIsAnEmptyCavity) {
    for (const QByteArray& bytes : {cavityFixture("empty.oz"), QByteArray("[]\n")}) {
        const CavityDocumentResult result = loadCavityDocument(bytes, "empty");
        // A cavity without elements is a success with an empty snapshot. It must stay distinct
        // from a missing snapshot, which stands for failure.
        ASSERT_TRUE(result.snapshot) << result.message;
        EXPECT_TRUE(result.snapshot->empty());
    }
}

// A sentence a user understands first, the reader's detail after it.
TEST(LoadCavityDocument, MessageNamesTheFileAndTheProblem) {
    struct Case {
        QByteArray bytes;
        const char* name;
        const char* message;
    };
    // The bytes decide which reader's detail appears: the picture and the blank file get the JSON
    // reader's complaint about the missing '['. The cut JSON text has 22 characters, so the next
    // key is missed at column 23. The three bytes of "odd.oz" are given with their length.
    const Case cases[] = {
        {cavityFixture("truncated.oz"), "/tmp/my cavity.oz",
         "Error: \"/tmp/my cavity.oz\" ends too early: the file is incomplete. Detail: the data ends "
         "before STOP (offset 150)."},
        {cavityFixture("workedExample.oz").left(130), "cut.oz",
         "Error: \"cut.oz\" ends too early: the file is incomplete. Detail: a text runs past the end of "
         "the data (offset 124)."},
        {"[{\"type\": \"Distance\", ", "cut.json",
         "Error: \"cut.json\" ends too early: the file is incomplete. Detail: line 1, column 23: expected a "
         "text."},
        {"\x89PNG\r\n", "picture.oz",
         "Error: \"picture.oz\" is not an Orlenz cavity file. Detail: line 1, column 1: expected '['."},
        {QByteArray("\x80\x03\x41", 3), "odd.oz",
         "Error: \"odd.oz\" is not an Orlenz cavity file. Detail: byte 0x41 is not an opcode (offset 2)."},
        {"[{\"type\": \"Distance\"}]", "c.json",
         "Error: \"c.json\" holds no cavity Orlenz can use. Detail: record 1 has no \"entry1_val\"."},
        {"", "blank.oz", "Error: \"blank.oz\" is empty. Detail: line 1, column 1: expected '['."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadCavityDocument(c.bytes, c.name).message, c.message);
    // Texts from the file reach a terminal and the status bar escaped and cut short.
    const SavedElement hostile = record({{"type", std::string("\x1b]0;owned\x07" + std::string(1000, 'x'))},
                                         {"entry1_val", 1.0},
                                         {"entry2_val", 1.0},
                                         {"wavelength", 0.001}});
    // The type is cut to its first 80 characters, counted before escaping: the escape character,
    // "]0;owned" and the bell make 10, so 70 of the 1000 x remain, followed by an ellipsis. The
    // file name is escaped in the same way.
    EXPECT_EQ(
        loadCavityDocument(cavityJsonText({hostile}), "\x1b[2J.json").message,
        "Error: \"\\x1b[2J.json\" holds no cavity Orlenz can use. Detail: record 1 has the unknown type "
        "\"\\x1b]0;owned\\x07" +
            std::string(70, 'x') + "…\".");
}

TEST(LoadCavityDocumentFile, ReadsTheFileAndNamesItWhenItCannot) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cavity.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(cavityFixture("workedExample.json"));
    // Closing writes out what QFile still buffers; the loader opens the file by its path and would
    // otherwise miss it.
    file.close();
    const CavityDocumentResult read = loadCavityDocumentFile(path);
    ASSERT_TRUE(read.snapshot) << read.message;
    EXPECT_EQ(read.snapshot->size(), 3u);

    // Messages for a path show the file's own name without its directory, whereas
    // loadCavityDocument above shows the name just as it was passed.
    EXPECT_EQ(loadCavityDocumentFile(dir.filePath("absent.oz")).message,
              "Error: could not open \"absent.oz\": No such file or directory.");
}

// A file larger than any cavity is refused without being read: a sparse file of 257 MiB that
// takes no room on the disk and no time to read.
TEST(LoadCavityDocumentFile, RefusesAFileTooLargeToBeACavity) {
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.oz");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One MiB above the limit. resize sets the length without writing any data.
    ASSERT_TRUE(file.resize(maxCavityFileSize + (1 << 20)));
    file.close();
    // Both ways of reading a file must refuse it with the same message; they share a signature, so
    // one loop covers them.
    for (const auto& read : {loadCavityDocumentFile, readCavityDocumentFile})
        EXPECT_EQ(read(path).message,
                  "Error: could not open \"huge.oz\": it is too large to be a cavity (more than 256 MiB).");
}

// A cavity of more elements than the program takes is refused in either form with their number,
// counted to the end of the file; one of as many as it takes is read.
TEST(LoadCavityDocument, RefusesMoreElementsThanTheBudgetSayingHowMany) {
    // Exactly the limit, 100000 elements, which must still be read; the larger one has 105000.
    const CavitySnapshot largest = sampleSnapshot(int(maxDocumentElements));
    const CavitySnapshot larger = sampleSnapshot(int(maxDocumentElements) + 5000);
    // The two writers share a signature, so each form goes through the same checks.
    for (const auto& bytesOf : {cavityFileBytes, cavityJsonText}) {
        const CavityDocumentResult read = loadCavityDocument(bytesOf(largest), "largest");
        ASSERT_TRUE(read.snapshot) << read.message;
        EXPECT_EQ(read.snapshot->size(), maxDocumentElements);
        EXPECT_EQ(loadCavityDocument(bytesOf(larger), "long.oz").message,
                  "Error: \"long.oz\" is too large: 105000 elements, at most 100000.");
    }
}

// A small file can describe much: 300 records that each refer to one text of 1 MiB would take
// 300 MiB once read. It is refused as too large, not as something else.
TEST(LoadCavityDocument, AValidFileThatWouldTakeTooMuchMemoryIsCalledTooLarge) {
    const QByteArray note = bytesFromHex("58 04 00 00 00 6e 6f 74 65");
    const QByteArray text(1 << 20, 'x');
    // The first record stores the text itself. The 299 records added by the loop refer back to it,
    // so the stream stays little more than 1 MiB long.
    QByteArray stream = bytesFromHex("80 03 5d 28 7d 28") + note + bytesFromHex("58 00 00 10 00") + text +
                        bytesFromHex("71 01 75");
    for (int i = 1; i < 300; ++i)
        stream += bytesFromHex("7d 28") + note + bytesFromHex("68 01 75");
    stream += bytesFromHex("65 2e");
    // Read with a budget of 400 MiB, the same bytes give all 300 records, so the stream is valid.
    // What refuses it below is the loader's limit of 256 MiB, which is less than the 300 MiB
    // needed.
    EXPECT_EQ(readCavityFile(stream, std::size_t(400) << 20).snapshot->size(), 300u);
    const std::string message = loadCavityDocument(stream, "notes.oz").message;
    // rfind from position 0 can match nowhere but at the start, so a result of 0 means that the
    // message begins with this text. What follows it is left open.
    EXPECT_EQ(
        message.rfind("Error: \"notes.oz\" is too large to open: reading it would take more than 256 MiB. "
                      "Detail: the data needs more memory than a cavity file may use",
                      0),
        0u)
        << message;
}

TEST(ExportPath, BesideTheDocumentNamedAfterIt) {
    // The last extension alone is replaced, so "z fold.v2.json" keeps its ".v2". With no document
    // path the export is called "cavity" and goes into the directory passed as the last argument.
    const struct {
        const char* document;
        const char* expected;
    } cases[] = {
        {"/work/zfold.oz", "/work/zfold-beam-data.csv"},
        {"/work/z fold.v2.json", "/work/z fold.v2-beam-data.csv"},
        {"", "/home/me/cavity-beam-data.csv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exportPath(c.document, "beam-data", "csv", "/home/me"), c.expected) << c.document;
}

// The Z-fold whose fold angles read =theta and whose long arm keeps the total length, written by
// Python's pickle and json modules: both forms hold the same records, which the program writes
// again to the same bytes, and whose parameters and formulas read as typed.
TEST(LoadCavityDocument, ZFoldWithParametersInBothForms) {
    const CavityDocumentResult file = loadCavityDocument(cavityFixture("zFoldParameters.oz"), "z.oz");
    const CavityDocumentResult json = loadCavityDocument(cavityFixture("zFoldParameters.json"), "z.json");
    ASSERT_TRUE(file.snapshot) << file.message;
    ASSERT_TRUE(json.snapshot) << json.message;
    EXPECT_EQ(*file.snapshot, *json.snapshot);
    // Written crosswise: what was read from JSON must give the pickle's bytes, and what was read
    // from the pickle the JSON text. A detail that one form lost on reading would show up in the
    // other.
    EXPECT_EQ(cavityFileBytes(*json.snapshot), cavityFixture("zFoldParameters.oz"));
    EXPECT_EQ(cavityJsonText(*file.snapshot), cavityFixture("zFoldParameters.json"));
    EXPECT_EQ(digestText(*file.snapshot), cavityFixture("zFoldParameters.digest.txt").toStdString());

    // A number reads as its text and a formula keeps its "=", so Rc stays "=2*f" and is not
    // reduced to 100.0. The comments come along, empty where there is none.
    const ParameterTable expected = {{"theta", "7.1", "fold angle of both curved mirrors (deg)"},
                                     {"f", "50.0", ""},
                                     {"Rc", "=2*f", ""},
                                     {"L_total", "1200.0", "first arm plus long arm (mm)"},
                                     {"d1", "500.0", ""}};
    EXPECT_EQ(parametersOf(*file.snapshot), expected);
    // The two entries of each element as a user would type them. Formulas come back with their
    // spacing, as in "=L_total - d1".
    const std::vector<std::array<std::string, 2>> texts = {
        {"0", "0"},      {"=d1", "1.0"},    {"=Rc", "=theta"},        {"50.0", "1.0"}, {"4.0", "1.76"},
        {"50.0", "1.0"}, {"=Rc", "=theta"}, {"=L_total - d1", "1.0"}, {"0", "0"}};
    ASSERT_EQ(file.snapshot->size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const CavityRow row = storedCavityRow((*file.snapshot)[i]);
        EXPECT_EQ(row.texts[0].toStdString(), texts[i][0]) << "element " << i;
        EXPECT_EQ(row.texts[1].toStdString(), texts[i][1]) << "element " << i;
        // Members the program understands, formulas and parameters included, are not listed among
        // the kept ones; otherwise they would be held twice.
        EXPECT_TRUE(row.keptMembers.members.empty()) << "element " << i;
    }
}

// On opening, an entry's formula is what counts, where the entry can be edited; the value stored
// beside it serves readers that know no formulas, and neither is kept as an unknown member.
TEST(StoredCavityRow, FormulaCountsWhereTheEntryCanBeEdited) {
    // The last argument gives a formula for each entry, or nullopt for none. The second entry thus
    // has both the number 10.748 and a formula, and must show "=theta".
    SavedElement mirror = makeSavedElement("Curved Mirror", 100.0, 10.748, 0.001, {std::nullopt, "theta"});
    mirror.set("note", std::string("kept"));
    const CavityRow curved = storedCavityRow(mirror);
    EXPECT_EQ(curved.texts[0].toStdString(), "100.0");
    EXPECT_EQ(curved.texts[1].toStdString(), "=theta");
    EXPECT_EQ(curved.keptMembers, record({{"note", std::string("kept")}}));

    // An empty formula is not the same as no formula: the entry shows a lone "=", here with no
    // number stored beside it.
    const CavityRow emptyFormula =
        storedCavityRow(makeSavedElement("Distance", std::nullopt, 1.0, 0.001, {"", std::nullopt}));
    EXPECT_EQ(emptyFormula.texts[0].toStdString(), "=");

    // The entries of a flat mirror cannot be edited, so the formulas must change nothing compared
    // with the same mirror without them.
    const CavityRow flat = storedCavityRow(makeSavedElement("Flat Mirror", 0.0, 0.0, 0.001, {"x", "y"}));
    EXPECT_EQ(flat.texts, storedCavityRow(makeSavedElement("Flat Mirror", 0.0, 0.0, 0.001)).texts);
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores, as GoogleTest requires. The problem is the exact message expected.
struct RecordsCase {
    const char* name;
    CavitySnapshot snapshot;
    const char* problem; // nullptr: accepted
};

class ValidateCavityRecords : public testing::TestWithParam<RecordsCase> {};

TEST_P(ValidateCavityRecords, FindsTheFirstProblem) {
    const std::optional<std::string> problem = validateCavityRecords(GetParam().snapshot);
    // value_or lets a record that was wrongly accepted fail with a readable text, where
    // dereferencing the empty optional would be undefined.
    if (GetParam().problem)
        EXPECT_EQ(problem.value_or("accepted"), GetParam().problem);
    else
        EXPECT_FALSE(problem) << *problem;
}

// Valid except for the missing wavelength: false and an integer are both accepted as entries. The
// cases use it in first place, where it is refused, and in second place, where it passes.
const SavedElement noWavelength =
    record({{"type", std::string("Flat Mirror")}, {"entry1_val", false}, {"entry2_val", std::int32_t(0)}});

// The cases also fix the order of the checks. Within a record the type comes first, then the
// entries, then the wavelength, so a record holding nothing but the type "Lens" is reported for
// its type. A wavelength is required of the first record alone. Zero is accepted, but a negative
// or infinite value is not, nor one whose text in nanometres cannot be a plain number: 1e305 mm
// times 1e6 exceeds the largest double, and 1e-12 mm is 1e-6 nm, which needs an exponent.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidateCavityRecords,
    testing::Values(
        RecordsCase{"ownRecords", sampleSnapshot(12), nullptr},
        RecordsCase{"normalisedTypeAndOtherKinds",
                    {record({{"entry2_val", false},
                             {"type", std::string("brewster  PLATE")},
                             {"wavelength", std::int32_t(0)},
                             {"entry1_val", std::int32_t(3)},
                             {"comment", std::string("kept")}}),
                     noWavelength},
                    nullptr},
        RecordsCase{"noType", {validRecord(), record({{"entry1_val", 1.0}})}, "record 2 has no \"type\""},
        RecordsCase{"typeNotText",
                    {record({{"type", 5.0}, {"entry1_val", 1.0}, {"entry2_val", 1.0}})},
                    "the \"type\" of record 1 is not a text"},
        RecordsCase{"unknownType",
                    {validRecord(), validRecord(), makeSavedElement("Prism", 1.0, 1.0, 0.001)},
                    "record 3 has the unknown type \"Prism\""},
        RecordsCase{"singleLetterType",
                    {makeSavedElement("D", 1.0, 1.0, 0.001)},
                    "record 1 has the unknown type \"D\""},
        RecordsCase{"noEntry2",
                    {record({{"type", std::string("Thin Lens")}, {"entry1_val", 1.0}})},
                    "record 1 has no \"entry2_val\""},
        RecordsCase{"entryTrue",
                    {validRecord(),
                     record({{"type", std::string("Thin Lens")}, {"entry1_val", true}, {"entry2_val", 1.0}})},
                    "the \"entry1_val\" of record 2 is neither a number nor false"},
        RecordsCase{"entryText",
                    {record({{"type", std::string("Thin Lens")},
                             {"entry1_val", 1.0},
                             {"entry2_val", std::string("1")}})},
                    "the \"entry2_val\" of record 1 is neither a number nor false"},
        RecordsCase{
            "firstWithoutWavelength", {noWavelength, validRecord()}, "record 1 has no \"wavelength\""},
        RecordsCase{"laterWithoutWavelength", {validRecord(), noWavelength}, nullptr},
        RecordsCase{"typeBeforeWavelength",
                    {record({{"type", std::string("Lens")}})},
                    "record 1 has the unknown type \"Lens\""},
        RecordsCase{"zeroWavelength", {makeSavedElement("Thin Lens", 1.0, 1.0, 0.0)}, nullptr},
        RecordsCase{"wavelengthNotNumber",
                    {record({{"type", std::string("Thin Lens")},
                             {"entry1_val", 1.0},
                             {"entry2_val", 1.0},
                             {"wavelength", std::string("1064")}})},
                    "the \"wavelength\" of record 1 is not a number"},
        RecordsCase{"wavelengthNegative",
                    {makeSavedElement("Thin Lens", 1.0, 1.0, -0.001)},
                    "the \"wavelength\" of record 1, -0.001 mm, is not a wavelength the program can take"},
        RecordsCase{"wavelengthInfinite",
                    {makeSavedElement("Thin Lens", 1.0, 1.0, INFINITY)},
                    "the \"wavelength\" of record 1, inf mm, is not a wavelength the program can take"},
        // A valid number whose text in nanometres overflows to "inf".
        RecordsCase{"wavelengthOverflowsInNanometres",
                    {makeSavedElement("Thin Lens", 1.0, 1.0, 1e305)},
                    "the \"wavelength\" of record 1, 1e+305 mm, is not a wavelength the program can take"},
        RecordsCase{"wavelengthNeedsExponent",
                    {makeSavedElement("Thin Lens", 1.0, 1.0, 1e-12)},
                    "the \"wavelength\" of record 1, 1e-12 mm, is not a wavelength the program can take"}),
    [](const testing::TestParamInfo<RecordsCase>& info) { return std::string(info.param.name); });

// The formulas and the parameters a file brings must read whole, or the file is refused: opened
// without them, the cavity would calculate other numbers and saving would lose them.
TEST(ValidateCavityRecords, FormulasAndParameters) {
    // Puts the extra members on the first record, the one whose parameters are read, and adds a
    // plain second record.
    const auto withFirst = [](std::initializer_list<std::pair<std::string, SavedValue>> members) {
        SavedElement first = validRecord();
        for (const auto& [key, value] : members)
            first.set(key, value);
        return CavitySnapshot{first, validRecord()};
    };
    SavedElement laterRecord = validRecord();
    // On the first record a text here would be refused; on a later one it passes. The formula is
    // accepted although no parameter "a" exists, so what is required of it here is that it is a
    // text, not that its names are known.
    laterRecord.set("parameters", std::string("another writer's"));
    laterRecord.set("entry2_formula", std::string("2*a"));
    SavedTable tooMany;
    // The loop includes the limit itself, so tooMany holds 10001 parameters, one too many. asMany
    // drops the last and holds exactly 10000.
    for (std::size_t i = 0; i <= maxDocumentParameters; ++i)
        tooMany.emplace_back("p" + std::to_string(i), 1.0);
    SavedTable asMany(tooMany.begin(), tooMany.end() - 1);
    // The expected messages about bad names end in parameterNameProblem's own text, so they follow
    // its wording. Dereferencing it relies on "2x" and "sin" being refused as names.
    const struct {
        const char* name;
        CavitySnapshot snapshot;
        std::string problem; // empty: accepted
    } cases[] = {
        {"formulas and parameters",
         withFirst({{"entry1_formula", std::string("L - a")},
                    {"parameters", SavedTable{{"L", 1.0}, {"a", std::string("L/2")}}},
                    {"parameter_comments", SavedTable{{"a", std::string("half")}}}}),
         ""},
        {"a later record's parameters are not read", {validRecord(), laterRecord}, ""},
        {"as many parameters as allowed", withFirst({{"parameters", asMany}}), ""},
        {"formula not a text",
         {validRecord(), makeSavedElement("Thin Lens", 1.0, 1.0, 0.001),
          [] {
              SavedElement record = validRecord();
              record.set("entry2_formula", 2.0);
              return record;
          }()},
         "the \"entry2_formula\" of record 3 is not a text"},
        {"parameters not a table", withFirst({{"parameters", std::string("L = 1")}}),
         "the \"parameters\" of record 1 is not a table of numbers and formulas"},
        {"a name that is no identifier", withFirst({{"parameters", SavedTable{{"L", 1.0}, {"2x", 1.0}}}}),
         "the \"parameters\" of record 1 holds a name no parameter may take: " + *parameterNameProblem("2x")},
        {"a name of a function", withFirst({{"parameters", SavedTable{{"sin", 1.0}}}}),
         "the \"parameters\" of record 1 holds a name no parameter may take: " +
             *parameterNameProblem("sin")},
        {"too many parameters", withFirst({{"parameters", tooMany}}),
         "record 1 holds 10001 parameters, at most 10000"},
        {"comments not a table",
         withFirst({{"parameters", SavedTable{{"a", 1.0}}}, {"parameter_comments", std::string("a: half")}}),
         "the \"parameter_comments\" of record 1 is not a table of texts"},
        {"a comment not a text",
         withFirst({{"parameters", SavedTable{{"a", 1.0}}}, {"parameter_comments", SavedTable{{"a", 0.5}}}}),
         "the comment on \"a\" in record 1 is not a text"},
        {"a comment on no parameter",
         withFirst({{"parameter_comments", SavedTable{{"a", std::string("half")}}}}),
         "the \"parameter_comments\" of record 1 names \"a\", which is no parameter"},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> problem = validateCavityRecords(c.snapshot);
        // Acceptance becomes the empty text, so one comparison serves both outcomes.
        EXPECT_EQ(problem.value_or(""), c.problem) << c.name;
    }
}

TEST(WavelengthFieldText, GivesBackTheStoredValue) {
    // Wavelengths are stored in millimetres and shown in nanometres. The text is that of a number
    // which, divided by 1e6, gives the stored value again, wherever such a number exists: 1064.0
    // for 0.001064.
    const std::pair<double, const char*> cases[] = {
        {0.001064, "1064.0"},
        {0.000489, "489.0"},
        {0.001064123, "1064.123"},
        {0.001, "1000.0"},
        {0.0006328, "632.8"},
        {0.00001, "10.0"},
        {0.0, "0.0"},
        {1.93 / 1000000.0, "1.93"},
        // No double divided by 1e6 gives this one (Python finds none either): the product's text.
        {0.008475863032002954, "8475.863032002955"},
    };
    for (const auto& [mm, text] : cases)
        EXPECT_EQ(wavelengthFieldText(mm), text) << formatNumber(mm);
}

// Whatever a user typed in nanometres and the program stored, the field's text reads back to the
// stored value and is never longer than the typed text.
TEST(WavelengthFieldText, RoundTripsTypedWavelengths) {
    // The fixed seed repeats the same values on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937_64 random(20240501);
    std::uniform_int_distribution<long long> digits(1, 99999999);
    std::uniform_int_distribution<int> decimals(0, 5);
    for (int i = 0; i < 100000; ++i) {
        // Up to eight digits with up to five decimals, as a user might type them: 1064123 with
        // three decimals is 1064.123.
        const double typed = double(digits(random)) / std::pow(10.0, decimals(random));
        const double stored = typed / 1000000.0;
        const std::string text = wavelengthFieldText(stored);
        // Starting from 0 makes a text that is no number fail the comparison, because from_chars
        // then leaves back unchanged and stored is above 0.
        double back = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(back / 1000000.0, stored) << text;
        // Several doubles can divide to the same stored value. Reading back is therefore not
        // enough: a long text with a tail of digits would pass the check above but not this one.
        ASSERT_LE(text.size(), formatNumber(typed).size()) << text << " for " << formatNumber(typed);
    }
}

} // namespace
} // namespace orlenz
