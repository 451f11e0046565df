// Saving that never leaves a cut file behind: the shared safe save on an ordinary folder and on a
// real full file system, and cavity documents written in the form their name says.

#include "document/safeSave.h"
#include "document/cavityDocument.h"
#include "document/cavityFile.h"
#include "document/cavityJson.h"

#include "documentTestSupport.h"
#include "fullFileSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace orlenz {
namespace {

using test::cavityFixture;
using test::sampleSnapshot;

// The first save creates the file and the second replaces it, so both paths of saveFileSafely are
// covered.
TEST(SafeSave, ReplacesTheFileOnlyWhenComplete) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cavity.oz");
    ASSERT_TRUE(saveFileSafely(path, QByteArray("old")));
    ASSERT_TRUE(saveFileSafely(path, QByteArray("new content")));
    EXPECT_EQ(fileContent(path), "new content");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"cavity.oz"}) << "no temporary file left";
}

TEST(SafeSave, AWriterThatFailsLeavesTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("data.csv");
    ASSERT_TRUE(saveFileSafely(path, QByteArray("old")));
    // This writer reports failure through its return value after bytes have already reached the
    // device, so the save has to discard them.
    EXPECT_FALSE(saveFileSafely(path, [](QIODevice& device) {
        device.write("half of it");
        return false;
    }));
    // A stream writer returns nothing, so its failure can be told only from the stream's state.
    // Setting badbit after some output has to make the save fail.
    EXPECT_FALSE(saveStreamSafely(path, [](std::ostream& out) {
        out << "half of it";
        out.setstate(std::ios::badbit);
    }));
    // Both failed saves follow the same good one, so a single check of content and folder covers
    // the two.
    EXPECT_EQ(fileContent(path), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"data.csv"});
}

TEST(SafeSave, FailsWithoutTouchingAnything) {
    QTemporaryDir dir;
    // The folder "missing" does not exist, so there is nowhere to put the file and the save has to
    // report that.
    EXPECT_FALSE(saveFileSafely(dir.filePath("missing/cavity.oz"), QByteArray("x")));
    // A directory in the way cannot be replaced by a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.oz"));
    EXPECT_FALSE(saveFileSafely(dir.filePath("taken.oz"), QByteArray("x")));
    EXPECT_TRUE(QFileInfo(dir.filePath("taken.oz")).isDir());
    // The filter lists files and not folders, so taken.oz does not count and an empty list means
    // neither attempt left a file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{});
}

TEST(SafeSave, StreamsAreWrittenWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("rows.csv");
    // More than the stream's buffer, so that it is passed on in several pieces.
    ASSERT_TRUE(saveStreamSafely(path, [](std::ostream& out) {
        // The rows come to 988890 bytes, from 6 bytes for "0,row" with its line feed to 10 for
        // each five-digit row.
        for (int i = 0; i < 100000; ++i)
            out << i << ",row\n";
    }));
    // Splitting at 100000 line feeds gives 100001 pieces, the last one empty, so the final row is
    // at index 99999.
    const QList<QByteArray> lines = fileContent(path).split('\n');
    ASSERT_EQ(lines.size(), 100001);
    EXPECT_EQ(lines[99999], "99999,row");
}

// Every way of saving, each given the same 300 bytes (less than any write buffer, which a save
// that only looked at commit would get wrong).
struct Saver {
    const char* name;
    // For the two cavity savers the ending also chooses the form that is written.
    const char* fileName;
    std::function<bool(const QString& path)> save;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Saver.
// Failures then show the saver's name.
void PrintTo(const Saver& saver, std::ostream* os) {
    *os << saver.name;
}

// The lambdas below can use this without a capture because it has static storage. The cavity
// savers write sampleSnapshot(3) instead.
const QByteArray content(300, 'c');

const Saver savers[] = {
    {"Bytes", "plot.csv", [](const QString& path) { return saveFileSafely(path, content); }},
    {"Stream", "solutions.csv",
     [](const QString& path) {
         return saveStreamSafely(path, [](std::ostream& out) { out << content.toStdString(); });
     }},
    {"CavityFile", "cavity.oz",
     [](const QString& path) { return saveCavityDocument(sampleSnapshot(3), path); }},
    {"CavityJson", "cavity.json",
     [](const QString& path) { return saveCavityDocument(sampleSnapshot(3), path); }},
};

class OnAFullDisk : public ::testing::TestWithParam<Saver> {};

TEST_P(OnAFullDisk, SavingFailsAndLeavesTheOldFile) {
    FullFileSystem disk;
    // Where the file system cannot be set up, the test is skipped with the reason given.
    if (!disk.problem().empty())
        GTEST_SKIP() << disk.problem();
    const QString path = disk.filePath(GetParam().fileName);
    // The old file has to be written before the disk is filled, as there is no room for it
    // afterwards.
    ASSERT_TRUE(writeFile(path, "the old file"));
    disk.fill();
    EXPECT_FALSE(GetParam().save(path));
    EXPECT_EQ(fileContent(path), "the old file");
    EXPECT_EQ(disk.files(), QStringList{GetParam().fileName}) << "no temporary file left";
    // The same save to the same path succeeds once there is room, which shows that the full disk
    // caused the failure.
    disk.empty();
    EXPECT_TRUE(GetParam().save(path));
    EXPECT_NE(fileContent(path), "the old file");
}

// The saver's name becomes the end of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Savers, OnAFullDisk, ::testing::ValuesIn(savers),
                         [](const ::testing::TestParamInfo<Saver>& info) { return info.param.name; });

TEST(SaveCavityDocument, WritesTheFormThatTheNameSays) {
    QTemporaryDir dir;
    const CavitySnapshot snapshot = sampleSnapshot(3);
    // The ending is matched without regard to case.
    for (const char* name : {"cavity.json", "CAVITY.JSON"}) {
        ASSERT_TRUE(saveCavityDocument(snapshot, dir.filePath(name)));
        EXPECT_EQ(fileContent(dir.filePath(name)), cavityJsonText(snapshot)) << name;
    }
    // Any other name here gives the cavity file form, with no ending at all too. In
    // "cavity.json.oz" only the last ending counts.
    for (const char* name : {"cavity.oz", "cavity.OZ", "cavity", "cavity.json.oz"}) {
        ASSERT_TRUE(saveCavityDocument(snapshot, dir.filePath(name)));
        EXPECT_EQ(fileContent(dir.filePath(name)), cavityFileBytes(snapshot)) << name;
    }
}

TEST(SaveCavityDocument, KeepsMembersTheCavityDoesNotUse) {
    SavedElement record = makeSavedElement("Distance", 100.0, 1.0, 0.001);
    record.set("coating", std::string("AR 1064"));
    record.set("serial", std::int32_t(42));
    // The members makeSavedElement sets are left out, and the others keep the order they were set
    // in.
    const SavedElement unused = unusedMembers(record);
    ASSERT_EQ(unused.members.size(), 2u);
    EXPECT_EQ(unused.members[0].first, "coating");
    EXPECT_EQ(unused.members[1].first, "serial");

    QTemporaryDir dir;
    for (const char* name : {"kept.json", "kept.oz"}) {
        ASSERT_TRUE(saveCavityDocument({record}, dir.filePath(name)));
        const CavityDocumentResult back = readCavityDocument(fileContent(dir.filePath(name)), name);
        ASSERT_TRUE(back.snapshot.has_value()) << back.message;
        // Comparing whole records shows that both extra members survive writing and reading in
        // either form.
        EXPECT_EQ(*back.snapshot, CavitySnapshot{record}) << name;
    }
}

} // namespace
} // namespace orlenz
