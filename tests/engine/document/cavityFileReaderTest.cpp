#include "document/cavityFile.h"
#include "document/cavityJson.h"

#include "documentTestSupport.h"

#include <gtest/gtest.h>

namespace orlenz {
namespace {

using test::bytesFromHex;
using test::cavityFixture;
using test::convertWithPython;
using test::sampleSnapshot;

// Python loads a stream and gives the records in the JSON form: one json.dumps per record, keys
// in the record's order.
constexpr const char* pythonJsonForm = R"(
import json, pickle
def convert(data):
    records = pickle.loads(data)
    return ("[\n" + ",\n".join(json.dumps(r) for r in records) + "\n]\n" if records else "[]\n").encode()
)";

// Python pickles records of every kind the format holds with the protocol it is given, and gives
// their JSON form, a NUL byte and the stream.
constexpr const char* pythonWriter = R"(
import json, pickle
def fresh(text): return "".join(list(text))
values = [0.0, 150.0, False, True, 1e-05, -2.5, 7, 255, 256, 65535, 65536, -1, -2147483648, 2147483647]
extra = fresh("\u00dcn\u00efc\u00f8d\u00e9 \u2713 \U0001d11e")
records = []
for i in range(300):
    r = {"type": fresh(["Flat Mirror", "Distance", "Curved Mirror", "Brewster Crystal"][i % 4]),
         "entry1_val": values[i % len(values)], "entry2_val": values[(i * 7 + 3) % len(values)],
         "wavelength": 0.001064}
    if i >= 200:
        r["extra"] = extra
    records.append(r)
shared = {"theta": 10.748, "L_total": fresh("d1 + 2*f"), "caf\u00e9": -0.0}
records[0]["parameters"] = shared
records[0]["parameter_comments"] = {"theta": fresh("fold \u2713")}
records[1]["entry1_formula"] = fresh("theta")
records[2]["shared"] = shared
records[3]["large"] = {("k%d" % i): (i * 0.5 if i % 2 else fresh(str(i))) for i in range(1500)}
records[4]["empty"] = {}
records.append({"type": fresh("Thin Lens")})
def convert(protocol):
    form = "[\n" + ",\n".join(json.dumps(r) for r in records) + "\n]\n"
    return form.encode() + b"\0" + pickle.dumps(records, protocol=int(protocol))
)";

std::string jsonFormOf(const QByteArray& stream) {
    const CavityFileResult result = readCavityFile(stream);
    if (!result.snapshot)
        return "refused: " + result.problem;
    return cavityJsonText(*result.snapshot).toStdString();
}

TEST(CavityFileReader, ReadsWhatItWrites) {
    for (const int count : {0, 1, 3, 1001}) {
        const CavitySnapshot snapshot = sampleSnapshot(count);
        const CavityFileResult result = readCavityFile(cavityFileBytes(snapshot));
        ASSERT_TRUE(result.snapshot) << result.problem;
        EXPECT_EQ(*result.snapshot, snapshot);
    }
}

TEST(CavityFileReader, ReadsPythonProtocols3And4) {
    for (const QByteArray& output : convertWithPython(pythonWriter, {"3", "4"})) {
        const int separator = output.indexOf('\0');
        ASSERT_GT(separator, 0);
        EXPECT_EQ(jsonFormOf(output.mid(separator + 1)), output.left(separator).toStdString())
            << "protocol " << output.mid(separator + 2, 1).toHex().toStdString();
    }
}

TEST(CavityFileReader, Protocol4FixtureReadsLikeProtocol3) {
    const CavityFileResult three = readCavityFile(cavityFixture("workedExample.oz"));
    const CavityFileResult four = readCavityFile(cavityFixture("workedExample-protocol4.oz"));
    ASSERT_TRUE(three.snapshot && four.snapshot) << three.problem << four.problem;
    EXPECT_EQ(*three.snapshot, *four.snapshot);
    EXPECT_EQ(cavityJsonText(*three.snapshot), cavityFixture("workedExample.json"));
}

// Streams the reader accepts, each checked against what Python's pickle makes of it.
TEST(CavityFileReader, AcceptedStreamsAgreeWithPython) {
    const char* const streams[] = {
        // a record stored, appended, then changed through the memo: both list items see it
        "80 03 5d 7d 71 00 61 68 00 28 8c 01 61 4b 07 75 61 2e",
        // a later store under an index replaces the earlier value
        "80 03 5d 71 00 7d 71 00 61 68 00 61 2e",
        // a later value for a key replaces the earlier one in its place
        "80 03 5d 7d 28 8c 01 61 4b 01 8c 01 62 4b 02 8c 01 61 4b 03 75 61 2e",
        // SETITEM, NEWTRUE, BININT1/2, BININT negative, MEMOIZE, LONG_BINGET, FRAME
        "80 04 95 00 00 00 00 00 00 00 00 5d 94 7d 94 8c 01 6b 94 88 73 8c 01 6c 4d ff ff 73 8c 01 6d"
        " 4a fe ff ff ff 73 6a 02 00 00 00 4b 00 73 61 2e",
        // empty batches, a list below the result and bytes after STOP
        "80 02 4b 01 5d 28 65 7d 28 75 61 2e ff 00",
        // PROTO again later, and a list opened under a mark
        "80 03 28 5d 28 7d 65 80 04 2e",
        // a table set in a record, then given an entry through the memo: the record sees it
        "80 03 5d 71 09 7d 8c 01 70 7d 71 00 73 61 68 00 8c 01 78 47 3f f8 00 00 00 00 00 00 73 68 09 2e",
    };
    QList<QByteArray> inputs;
    for (const char* hex : streams)
        inputs.append(bytesFromHex(hex));
    const QList<QByteArray> outputs = convertWithPython(pythonJsonForm, inputs);
    for (int i = 0; i < outputs.size(); ++i)
        EXPECT_EQ(jsonFormOf(inputs[i]), outputs[i].toStdString()) << streams[i];
}

struct RefusedStream {
    const char* hex;
    const char* problem;
};

class CavityFileRefusal : public testing::TestWithParam<RefusedStream> {};

TEST_P(CavityFileRefusal, NamesTheProblem) {
    const CavityFileResult result = readCavityFile(bytesFromHex(GetParam().hex));
    EXPECT_FALSE(result.snapshot);
    EXPECT_NE(result.problem.find(GetParam().problem), std::string::npos) << result.problem;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, CavityFileRefusal,
    testing::Values(
        RefusedStream{"", "does not start with PROTO"},
        RefusedStream{"5d 2e", "does not start with PROTO (offset 0)"},
        RefusedStream{"80 05 5d 2e", "version 5 is newer than 4"},
        RefusedStream{"80", "operand runs past the end"},
        RefusedStream{"80 03 5d 41 2e", "byte 0x41 is not an opcode (offset 3)"},
        RefusedStream{"80 03 5d", "ends before STOP"}, RefusedStream{"80 03 5d 61", "too few values"},
        RefusedStream{"80 03 58 05 00 00 00 61 62", "text runs past the end"},
        RefusedStream{"80 03 8c 05 61 62", "text runs past the end"},
        RefusedStream{"80 03 58 ff ff ff ff 61 62", "text runs past the end"},
        RefusedStream{"80 03 58 02 00 00 00 c0 80 5d 2e", "not valid UTF-8"},
        RefusedStream{"80 03 8c 03 ed a0 80 5d 2e", "not valid UTF-8"},
        RefusedStream{"80 03 8c 04 f4 90 80 80 5d 2e", "not valid UTF-8"},
        RefusedStream{"80 03 8c 01 ff 5d 2e", "not valid UTF-8"},
        RefusedStream{"80 03 47 00 00", "operand runs past the end"},
        RefusedStream{"80 03 5d 71", "operand runs past the end"},
        RefusedStream{"80 03 5d 72 00 00", "operand runs past the end"},
        RefusedStream{"80 03 5d 6a 00 00 00", "operand runs past the end"},
        RefusedStream{"80 03 5d 95 01 00", "operand runs past the end"},
        RefusedStream{"80 03 71 00", "too few values"}, RefusedStream{"80 03 5d 61 2e", "too few values"},
        RefusedStream{"80 03 5d 28 7d 61 2e", "too few values"}, RefusedStream{"80 03 5d 65 2e", "no mark"},
        RefusedStream{"80 03 7d 75 2e", "no mark"},
        RefusedStream{"80 03 5d 68 05 2e", "memo index 5 holds nothing"},
        RefusedStream{"80 03 5d 6a 00 01 00 00 2e", "memo index 256 holds nothing"},
        RefusedStream{"80 03 7d 7d 61 2e", "no list to append to"},
        RefusedStream{"80 03 5d 28 28 7d 65 2e", "no list to append to"},
        RefusedStream{"80 03 5d 47 00 00 00 00 00 00 00 00 61 2e", "not a record"},
        RefusedStream{"80 03 5d 28 7d 4b 01 65 2e", "not a record"},
        RefusedStream{"80 03 5d 5d 61 2e", "not a record"},
        RefusedStream{"80 03 7d 4b 01 4b 02 73 2e", "key is not a text"},
        RefusedStream{"80 03 7d 28 8c 01 61 75 2e", "odd number"},
        RefusedStream{"80 03 7d 28 8c 01 61 5d 75 2e", "a record value is a list"},
        // a record in a record (a table) that holds itself, true, a record that holds
        // a record, or (found when the records are copied out) a record set later
        RefusedStream{"80 03 5d 7d 71 00 28 8c 01 61 68 00 75 61 2e", "a table"},
        RefusedStream{"80 03 5d 7d 28 8c 01 61 7d 28 8c 01 62 88 75 75 61 2e", "a table"},
        RefusedStream{"80 03 5d 7d 28 8c 01 61 7d 28 8c 01 62 7d 75 75 61 2e", "a table"},
        RefusedStream{"80 03 5d 7d 71 00 8c 01 78 7d 71 01 73 61 68 01 8c 01 79 68 00 73 2e",
                      "a table (a record in a record) holds something other than numbers and texts"},
        RefusedStream{"80 03 5d 71 09 7d 71 00 8c 01 78 7d 71 01 73 61 68 01 8c 01 79 7d 73 68 09 2e",
                      "a table"},
        RefusedStream{"80 03 5d 28 8c 01 61 4b 01 75 2e", "no record to set items in"},
        RefusedStream{"80 03 5d 8c 01 61 4b 01 73 2e", "no record to set items in"},
        RefusedStream{"80 03 73", "too few values"}, RefusedStream{"80 03 2e", "too few values"},
        RefusedStream{"80 03 5d 28 2e", "too few values"},
        RefusedStream{"80 03 7d 2e", "not a list (offset 3)"},
        RefusedStream{"80 03 4b 01 2e", "not a list"}));

TEST(CavityFileReader, RefusesFixtures) {
    const std::pair<const char*, const char*> cases[] = {
        {"tooNew-protocol5.oz", "newer than 4"},
        {"truncated.oz", "ends before STOP"},
        {"hostile-hugeText.oz", "text runs past the end"},
        {"hostile-manyMarks.oz", "too few values"},
        {"hostile-aliasBomb.oz", "more memory than a cavity file may use"},
    };
    for (const auto& [name, problem] : cases) {
        const CavityFileResult result = readCavityFile(cavityFixture(name));
        EXPECT_FALSE(result.snapshot) << name;
        EXPECT_NE(result.problem.find(problem), std::string::npos) << name << ": " << result.problem;
    }
}

TEST(CavityFileReader, SparseMemoTakesTheLargestIndex) {
    const CavityFileResult result = readCavityFile(cavityFixture("hostile-hugeMemoIndex.oz"));
    ASSERT_TRUE(result.snapshot) << result.problem;
    EXPECT_TRUE(result.snapshot->empty());
}

TEST(CavityFileReader, LongKeyReferredToAgainAndAgain) {
    const QByteArray key(1 << 18, 'k');
    QByteArray stream = bytesFromHex("80 03 5d 7d 28 58 00 00 04 00") + key + bytesFromHex("71 00 4b 01");
    for (int i = 0; i < 100000; ++i)
        stream += bytesFromHex("68 00 4b 02");
    stream += bytesFromHex("75 61 2e");

    const CavityFileResult result = readCavityFile(stream);
    ASSERT_TRUE(result.snapshot) << result.problem;
    SavedElement expected;
    expected.set(key.toStdString(), std::int32_t(2));
    EXPECT_EQ(*result.snapshot, CavitySnapshot{expected});
}

// A table's whole numbers are numbers as the table holds them: doubles.
TEST(CavityFileReader, TableTakesWholeNumbersAsDoubles) {
    const CavityFileResult result =
        readCavityFile(bytesFromHex("80 03 5d 7d 8c 01 70 7d 28 8c 01 61 4b 07 8c 01 62 4a "
                                    "ff ff ff ff 75 73 61 2e"));
    ASSERT_TRUE(result.snapshot) << result.problem;
    SavedElement expected;
    expected.set("p", SavedTable{{"a", 7.0}, {"b", -1.0}});
    EXPECT_EQ(*result.snapshot, CavitySnapshot{expected});
}

// One table of 1000 entries set in 100,000 records: 0.7 MB that would expand to 100 million
// entries if every reference became a copy.
TEST(CavityFileReader, TableReferredToAgainAndAgainIsBounded) {
    QByteArray stream = bytesFromHex("80 03 5d 28 7d 28 8c 01 74 7d 71 00 28");
    for (int i = 0; i < 1000; ++i)
        stream += bytesFromHex("8c 04") + QByteArray::number(1000 + i) + bytesFromHex("4b 01");
    stream += bytesFromHex("75 75");
    for (int i = 1; i < 100000; ++i)
        stream += bytesFromHex("7d 28 8c 01 74 68 00 75");
    stream += bytesFromHex("65 2e");
    const CavityFileResult result = readCavityFile(stream);
    EXPECT_FALSE(result.snapshot);
    EXPECT_TRUE(result.tooLarge) << result.problem;
}

TEST(CavityFileReader, AllocationLimitBoundsWhatAFileMayUse) {
    const QByteArray bytes = cavityFileBytes(sampleSnapshot(1000));
    EXPECT_TRUE(readCavityFile(bytes).snapshot);
    const CavityFileResult limited = readCavityFile(bytes, 100000);
    EXPECT_FALSE(limited.snapshot);
    EXPECT_NE(limited.problem.find("more memory"), std::string::npos) << limited.problem;
}

} // namespace
} // namespace orlenz
