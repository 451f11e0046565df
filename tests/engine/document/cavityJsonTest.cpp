/*
 * Checks that a cavity snapshot survives the trip through its JSON form and that malformed texts
 * are refused at an exact place. cavityJsonText writes and readCavityJson reads; the tests tie
 * both to the binary file form, whose bytes serve as a strict equality check, and to Python's json
 * and pickle modules as an outside reference. A result holds an optional snapshot and a problem
 * text, so the tests assert the snapshot before they dereference it. The refusals run one table of
 * texts through a single parameterized test.
 */
#include "document/cavityJson.h"
#include "document/cavityFile.h"

#include "documentTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace orlenz {
namespace {

using test::cavityFixture;
using test::convertWithPython;
using test::sampleSnapshot;

// Python reads the JSON form with its json module and gives the records again in the JSON form,
// a NUL byte, and the records pickled with protocol 3.
constexpr const char* pythonJsonToPickle = R"(
import json, pickle
def convert(data):
    records = json.loads(data)
    form = "[\n" + ",\n".join(json.dumps(r) for r in records) + "\n]\n" if records else "[]\n"
    return form.encode() + b"\0" + pickle.dumps(records, protocol=3)
)";

CavitySnapshot edgeValues() {
    SavedElement numbers;
    // These strain exact printing: the smallest subnormal, the smallest normal and the largest
    // double, a sum that needs 17 digits (0.30000000000000004), a signed zero, and 1e+16 and
    // 1e-05, where Python's repr turns to an exponent. 150.0 must keep its ".0" in the text, or it
    // would read back as the whole number 150 set below.
    const double values[] = {5e-324,
                             2.2250738585072014e-308,
                             std::numeric_limits<double>::max(),
                             0.1 + 0.2,
                             -0.0,
                             1e+16,
                             1e-05,
                             150.0,
                             1064.123,
                             -123456.789e-300};
    int i = 0;
    for (const double value : values)
        numbers.set("d" + std::to_string(i++), value);
    numbers.set("whole", std::int32_t(150));
    // The lowest 32-bit value is reached by subtraction because the literal 2147483648 does not
    // fit a 32-bit int.
    numbers.set("negative", std::int32_t(-2147483647 - 1));
    numbers.set("yes", true);
    numbers.set("no", false);
    numbers.set("text", std::string("tab\t \"quoted\" \xe2\x9c\x93 \xf0\x9d\x84\x9e \x7f"));
    CavitySnapshot snapshot = sampleSnapshot(4);
    snapshot.push_back(numbers);
    return snapshot;
}

TEST(CavityJson, WorkedExampleFormIsWhatPythonWrites) {
    const CavityFileResult example = readCavityFile(cavityFixture("workedExample.oz"));
    ASSERT_TRUE(example.snapshot);
    EXPECT_EQ(cavityJsonText(*example.snapshot), cavityFixture("workedExample.json"));
    // Without records there are no record lines: the brackets stay together, as in the else branch
    // of the Python script above.
    EXPECT_EQ(cavityJsonText({}), "[]\n");
}

TEST(CavityJson, FileToJsonAndBackGivesTheSameBytes) {
    for (const CavitySnapshot& snapshot :
         {CavitySnapshot{}, sampleSnapshot(1), edgeValues(), sampleSnapshot(1500), test::tableSnapshot()}) {
        // The bytes are compared at the end, not the snapshots, because -0.0 == 0.0 holds in C++
        // while their eight bytes in a pickle differ. The 1500 records also exceed pickle's batch
        // of 1000, so the list is stored in more than one run.
        const QByteArray file = cavityFileBytes(snapshot);
        const CavityFileResult read = readCavityFile(file);
        ASSERT_TRUE(read.snapshot) << read.problem;
        const CavityJsonResult back = readCavityJson(cavityJsonText(*read.snapshot));
        ASSERT_TRUE(back.snapshot) << back.problem;
        EXPECT_EQ(cavityFileBytes(*back.snapshot), file);
    }
}

TEST(CavityJson, PythonReadsTheFormToTheSameRecords) {
    const std::vector<CavitySnapshot> snapshots = {{}, edgeValues(), test::tableSnapshot()};
    QList<QByteArray> texts;
    for (const CavitySnapshot& snapshot : snapshots)
        texts.append(cavityJsonText(snapshot));
    const QList<QByteArray> outputs = convertWithPython(pythonJsonToPickle, texts);
    for (int i = 0; i < outputs.size(); ++i) {
        // The JSON form escapes control characters, so the first NUL is the separator; the pickle
        // after it may hold NULs of its own, which is why the output is not split at each one. A
        // failed Python run gives an output without a NUL, caught by the -1 here.
        const int separator = outputs[i].indexOf('\0');
        ASSERT_GE(separator, 0);
        EXPECT_EQ(outputs[i].left(separator), texts[i]);
        EXPECT_EQ(outputs[i].mid(separator + 1), cavityFileBytes(snapshots[i]));
    }
}

TEST(CavityJson, NonFiniteNumbersUsePythonsTokens) {
    SavedElement record;
    record.set("a", std::numeric_limits<double>::infinity());
    record.set("b", -std::numeric_limits<double>::infinity());
    record.set("c", std::numeric_limits<double>::quiet_NaN());
    const QByteArray json = cavityJsonText({record});
    EXPECT_EQ(json, "[\n{\"a\": Infinity, \"b\": -Infinity, \"c\": NaN}\n]\n");
    const char* pythonPrint = "import json\n"
                              "def convert(data):\n"
                              "    r = json.loads(data)[0]\n"
                              "    return ('%r %r %r' % (r['a'], r['b'], r['c'])).encode()\n";
    // Python's json module accepts these tokens although standard JSON has none for them; its repr
    // shows that they arrived as floats and not as texts.
    EXPECT_EQ(convertWithPython(pythonPrint, {json}), QList<QByteArray>{"inf -inf nan"});

    const CavityJsonResult back = readCavityJson(json);
    ASSERT_TRUE(back.snapshot) << back.problem;
    const auto& members = back.snapshot->front().members;
    // std::get throws if a member came back as another type, so these lines check the type along
    // with the value. The indexes rely on the members keeping the order of the text.
    EXPECT_EQ(std::get<double>(members[0].second), std::numeric_limits<double>::infinity());
    EXPECT_EQ(std::get<double>(members[1].second), -std::numeric_limits<double>::infinity());
    // NaN is unequal to itself, so an equality check would fail even on a correct read.
    EXPECT_TRUE(std::isnan(std::get<double>(members[2].second)));
}

TEST(CavityJson, ReadsOtherLayoutsAndEscapes) {
    const CavityJsonResult result = readCavityJson(
        " [ {\"type\" :\"Thin\\u0020Lens\\/\\ud834\\udd1e\", \"entry1_val\":-0, \"entry1_val\": 2E+2,\r\n"
        "\"entry2_val\" : false} ,{}]\t\n");
    ASSERT_TRUE(result.snapshot) << result.problem;
    SavedElement expected;
    expected.set("type", std::string("Thin Lens/\xf0\x9d\x84\x9e"));
    // The name occurs twice and the later value wins: -0 is replaced by 2E+2. The exponent makes
    // that a double, 200.0, and not the whole number 200.
    expected.set("entry1_val", 200.0);
    expected.set("entry2_val", false);
    EXPECT_EQ(*result.snapshot, (CavitySnapshot{expected, SavedElement{}}));
}

// A table: its whole numbers read as doubles, a later value for a name in the earlier's place.
TEST(CavityJson, ReadsTables) {
    const CavityJsonResult result =
        readCavityJson("[{\"parameters\" : { \"a\":1, \"b\": \"x + 1\",\n\"a\": 2.5E0 }, \"e\": {}}]");
    ASSERT_TRUE(result.snapshot) << result.problem;
    SavedElement expected;
    // Traced through the text: "a" is first read as 1.0, "b" follows, then the second "a" puts 2.5
    // into the first place. Appending it instead would give three entries, and moving it to the
    // end would give b before a.
    expected.set("parameters", SavedTable{{"a", 2.5}, {"b", std::string("x + 1")}});
    expected.set("e", SavedTable{});
    EXPECT_EQ(*result.snapshot, CavitySnapshot{expected});
}

TEST(CavityJson, TablesCountAgainstTheAllocationLimit) {
    std::string text = "[{\"t\": {";
    for (int i = 0; i < 1000; ++i)
        text += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": 1.0";
    text += "}}]";
    const QByteArray json(text.data(), int(text.size()));
    EXPECT_TRUE(readCavityJson(json).snapshot);
    // The text is only about 12,900 characters long, well below this limit, so the refusal comes
    // from what the 1000 entries are counted as once read. The same text passed with the default
    // limit just above, and tooLarge tells this refusal from one for malformed text.
    const CavityJsonResult limited = readCavityJson(json, 100000);
    EXPECT_FALSE(limited.snapshot);
    EXPECT_TRUE(limited.tooLarge) << limited.problem;
}

// A text and the whole message expected for it, compared word for word, so rewording a message or
// moving its column in the reader means changing the table below.
struct RefusedJson {
    const char* text;
    const char* problem;
};

class CavityJsonRefusal : public testing::TestWithParam<RefusedJson> {};

TEST_P(CavityJsonRefusal, NamesThePlaceAndTheProblem) {
    const CavityJsonResult result = readCavityJson(GetParam().text);
    EXPECT_FALSE(result.snapshot);
    EXPECT_EQ(result.problem, GetParam().problem);
}

// Lines and columns count from 1, and the column starts again after a newline. A missing or wrong
// token is reported where it was expected: in "[{\"a\": 1.}]" the digit is missing at column 10. A
// value that is complete but unusable is reported at its start, as 2147483648, one above the
// 32-bit range, is at column 8. The same rule puts a lone surrogate at its backslash, column 9,
// but an unknown escape at the letter after it.
INSTANTIATE_TEST_SUITE_P(
    Texts, CavityJsonRefusal,
    testing::Values(
        RefusedJson{"", "line 1, column 1: expected '['"},
        RefusedJson{"{}", "line 1, column 1: expected '['"},
        RefusedJson{"[\n{\"a\": null}]",
                    "line 2, column 7: expected a text, a number, true, false or a table"},
        RefusedJson{"[{\"a\": [1]}]", "line 1, column 8: expected a text, a number, true, false or a table"},
        RefusedJson{"[{\"a\": {\"b\": {}}}]", "line 1, column 14: expected a text or a number in a table"},
        RefusedJson{"[{\"a\": {\"b\": true}}]", "line 1, column 14: expected a text or a number in a table"},
        RefusedJson{"[{\"a\": {\"b\": 1,}}]", "line 1, column 16: expected a text"},
        RefusedJson{"[{\"a\": {\"b\" 1}}]", "line 1, column 13: expected ':'"},
        RefusedJson{"[{\"a\": {\"b\": 1e400}}]", "line 1, column 14: a number out of range"},
        RefusedJson{"[1]", "line 1, column 2: expected '{'"},
        RefusedJson{"[{}] x", "line 1, column 6: text after the list of records"},
        RefusedJson{"[{}][]", "line 1, column 5: text after the list of records"},
        RefusedJson{"[{} {}]", "line 1, column 5: expected ',' or ']'"},
        RefusedJson{"[{},]", "line 1, column 5: expected '{'"},
        RefusedJson{"[{\"a\" 1}]", "line 1, column 7: expected ':'"},
        RefusedJson{"[{a: 1}]", "line 1, column 3: expected a text"},
        RefusedJson{"[{\"a\": 1,}]", "line 1, column 10: expected a text"},
        RefusedJson{"[{\"a\": 01}]", "line 1, column 9: expected ',' or '}'"},
        RefusedJson{"[{\"a\": 1.}]", "line 1, column 10: malformed number"},
        RefusedJson{"[{\"a\": -}]", "line 1, column 9: malformed number"},
        RefusedJson{"[{\"a\": 1e}]", "line 1, column 10: malformed number"},
        RefusedJson{"[{\"a\": 2147483648}]", "line 1, column 8: a whole number out of range"},
        RefusedJson{"[{\"a\": 1e400}]", "line 1, column 8: a number out of range"},
        RefusedJson{"[{\"a\": \"x\\q\"}]", "line 1, column 11: an unknown escape in a text"},
        RefusedJson{"[{\"a\": \"\\ud834\"}]", "line 1, column 9: a lone surrogate in a text"},
        RefusedJson{"[{\"a\": \"\\udd1e\"}]", "line 1, column 9: a lone surrogate in a text"},
        RefusedJson{"[{\"a\": \"\\u12g4\"}]", "line 1, column 13: expected four hexadecimal digits"},
        RefusedJson{"[{\"a\": \"tab\t\"}]", "line 1, column 12: a control character in a text"},
        RefusedJson{"[{\"a\": \"\xc3\"}]", "line 1, column 9: a text is not valid UTF-8"},
        RefusedJson{"[{\"a\": \"open", "line 1, column 13: a text without its closing '\"'"},
        RefusedJson{"[{\"a\": \"\\", "line 1, column 10: a text without its closing '\"'"}));

} // namespace
} // namespace orlenz
