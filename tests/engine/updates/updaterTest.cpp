/*
 * Checks where the updater is looked for and that a relative path is not started. The fixture puts
 * a script named updater into a program folder and into the current folder; each leaves a marker
 * beside itself, which tells afterwards which of them ran. SetUp changes the current folder of the
 * whole process, so TearDown has to put it back.
 */
#include "updates/updater.h"

#include "startedPrograms.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orlenz {
namespace {

TEST(UpdaterPath, IsBesideTheProgram) {
    EXPECT_EQ(updaterPath("/opt/orlenz/bin"), "/opt/orlenz/bin/updater");
    EXPECT_EQ(updaterPath("/opt/orlenz/bin/"), "/opt/orlenz/bin/updater");
}

TEST(UpdaterPath, NeedsAnAbsoluteFolder) {
    EXPECT_EQ(updaterPath(""), std::nullopt);
    EXPECT_EQ(updaterPath("."), std::nullopt);
    EXPECT_EQ(updaterPath("bin"), std::nullopt);
}

// A program folder and a working folder, each with a stand-in updater that leaves a file named
// after its folder when it runs.
class StandInUpdaters : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(programDir.isValid() && workingDir.isValid());
        writeStandIn(programDir.path());
        writeStandIn(workingDir.path());
        previousWorkingDir = QDir::currentPath();
        QDir::setCurrent(workingDir.path());
    }
    void TearDown() override { QDir::setCurrent(previousWorkingDir); }

    static void writeStandIn(const QString& dir) {
        QFile script(QDir(dir).filePath("updater"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The marker's place comes from the script's own path; a plain touch would use the current
        // folder and blur which script ran.
        script.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n");
        // Closed before any start, as Linux does not execute a file that is still open for
        // writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Whether the stand-in in `dir` has run, once every program started has ended.
    bool ran(const QString& dir) {
        // Without the wait, a missing marker could just mean that the script had not got that far.
        EXPECT_TRUE(programs.waitUntilAllEnded());
        return QFile::exists(QDir(dir).filePath("ran"));
    }

    StartedPrograms programs;
    QTemporaryDir programDir;
    QTemporaryDir workingDir;
    QString previousWorkingDir;
};

TEST_F(StandInUpdaters, TheOneBesideTheProgramIsStarted) {
    const auto path = updaterPath(programDir.path().toStdString());
    ASSERT_TRUE(path);
    EXPECT_TRUE(startUpdater(*path));
    EXPECT_TRUE(ran(programDir.path()));
    EXPECT_FALSE(ran(workingDir.path()));
}

TEST_F(StandInUpdaters, TheOneInTheWorkingFolderIsNeverStarted) {
    QFile::remove(QDir(programDir.path()).filePath("updater"));
    EXPECT_FALSE(startUpdater(*updaterPath(programDir.path().toStdString())));
    // This file does exist in the current folder, so the refusal is due to the relative path.
    EXPECT_FALSE(startUpdater("updater"));
    EXPECT_FALSE(startUpdater("./updater"));
    EXPECT_FALSE(ran(workingDir.path()));
}

} // namespace
} // namespace orlenz
