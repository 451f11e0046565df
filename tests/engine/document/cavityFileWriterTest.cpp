#include "document/cavityFile.h"

#include "documentTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orlenz {
namespace {

using test::bytesFromHex;
using test::cavityFixture;
using test::convertWithPython;
using test::sampleSnapshot;

// Python loads the file and pickles the records again with protocol 3; its C pickler makes the
// same choices as the program's writer (memo, batches, BINPUT/LONG_BINPUT), so the bytes match.
constexpr const char* pythonRepickle = R"(
import pickle
def convert(data): return pickle.dumps(pickle.loads(data), protocol=3)
)";

CavitySnapshot workedExample() {
    return {makeSavedElement("Flat Mirror", 0.0, 0.0, 0.001064),
            makeSavedElement("Distance", 150.0, std::nullopt, 0.001064),
            makeSavedElement("Curved Mirror", 300.0, 0.0, 0.001064)};
}

TEST(CavityFileWriter, WorkedExampleIsByteExact) {
    const QByteArray bytes = cavityFileBytes(workedExample());
    EXPECT_EQ(bytes.size(), 227);
    EXPECT_EQ(bytes.toHex().toStdString(), cavityFixture("workedExample.oz").toHex().toStdString());
}

TEST(CavityFileWriter, EmptyAndSingleRecord) {
    EXPECT_EQ(cavityFileBytes({}), bytesFromHex("80 03 5d 71 00 2e"));

    const QByteArray one = cavityFileBytes({makeSavedElement("Thin Lens", 50.0, std::nullopt, 0.001)});
    EXPECT_TRUE(one.startsWith(bytesFromHex("80 03 5d 71 00 7d 71 01 28"))); // no MARK before the record
    EXPECT_TRUE(one.endsWith(bytesFromHex("75 61 2e")));                     // SETITEMS APPEND STOP
    EXPECT_EQ(one.count(char(0x28)), 1);                                     // the record's MARK only
}

TEST(CavityFileWriter, SameTypeIsWrittenInFullEachTime) {
    const QByteArray bytes = cavityFileBytes(
        {makeSavedElement("Distance", 1.0, 1.0, 0.001), makeSavedElement("Distance", 2.0, 1.0, 0.001)});
    EXPECT_EQ(bytes.count("Distance"), 2);
    EXPECT_EQ(bytes.count("entry1_val"), 1);
}

TEST(CavityFileWriter, LongBinputFromMemoIndex256) {
    CavitySnapshot snapshot;
    for (int i = 0; i < 130; ++i)
        snapshot.push_back(makeSavedElement("Block", 10.0, 1.5, 0.001));
    const QByteArray bytes = cavityFileBytes(snapshot);
    int at = -1;
    for (int record = 1; record <= 126; ++record)
        at = bytes.indexOf("Block", at + 1);
    EXPECT_EQ(bytes.mid(at + 5, 5), bytesFromHex("72 00 01 00 00")); // type text of record 126
    EXPECT_EQ(bytes.mid(bytes.lastIndexOf("Block") + 5, 5), bytesFromHex("72 08 01 00 00"));
}

TEST(CavityFileWriter, BatchesOfAThousand) {
    const QByteArray bytes = cavityFileBytes(sampleSnapshot(1001));
    // MARK, 1000 records, APPENDS, MARK, 1 record, APPENDS, STOP.
    EXPECT_EQ(bytes.left(6), bytesFromHex("80 03 5d 71 00 28"));
    const QByteArray between = bytesFromHex("65 28 7d"); // APPENDS MARK EMPTY_DICT
    ASSERT_EQ(bytes.count(between), 1);
    const QByteArray lastBatch = bytes.mid(bytes.indexOf(between) + 2);
    EXPECT_EQ(lastBatch.count(bytesFromHex("7d 72")), 1) << "one record, stored with LONG_BINPUT";
    EXPECT_TRUE(lastBatch.endsWith(bytesFromHex("75 65 2e")));
}

TEST(CavityFileWriter, PythonRepicklesToTheSameBytes) {
    const int counts[] = {0, 1, 2, 3, 130, 1000, 1001, 2001};
    QList<QByteArray> files;
    for (const int count : counts)
        files.append(cavityFileBytes(sampleSnapshot(count)));
    const QList<QByteArray> repickled = convertWithPython(pythonRepickle, files);
    for (int i = 0; i < repickled.size(); ++i)
        EXPECT_EQ(repickled[i], files[i]) << counts[i] << " records";
}

// Python's pickler sets a table of one entry with SETITEM and larger ones in batches of 1000.
TEST(CavityFileWriter, TablesAndFormulasAsPythonPicklesThem) {
    const CavitySnapshot snapshot = test::tableSnapshot();
    const QByteArray file = cavityFileBytes(snapshot);
    EXPECT_EQ(convertWithPython(pythonRepickle, {file}), QList<QByteArray>{file});
}

} // namespace
} // namespace orlenz
