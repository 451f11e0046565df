// The version check that the main window starts while it is built and that reports when the site
// answers, and the Update action, against web sites on 127.0.0.1 that the tests start and
// stand-in updater programs that they write.

#include "cavityBuilding.h"
#include "loopbackServer.h"
#include "startedPrograms.h"
#include "ui/app/myApp.h"
#include "widgetTestHelpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace orlenz {
namespace {

using testing::httpResponse;
using testing::LoopbackServer;
using testing::Reply;

const QString infoStyle = QStringLiteral("QStatusBar{background:black;color:white;font-weight:normal;}");

// Sets ORLENZ_VERSION_URL for the life of the object and then restores it.
class VersionUrl {
public:
    explicit VersionUrl(const std::string& url) : previous(qgetenv("ORLENZ_VERSION_URL")) {
        qputenv("ORLENZ_VERSION_URL", url.c_str());
    }
    ~VersionUrl() { qputenv("ORLENZ_VERSION_URL", previous); }

private:
    QByteArray previous;
};

QString messageOf(MyApp& window) {
    return window.Ui::MainWindow::statusBar->currentMessage();
}

struct SiteCase {
    const char* statusLine;
    const char* body;
    const char* message;
};

class VersionCheckTest : public ::testing::TestWithParam<SiteCase> {};

TEST_P(VersionCheckTest, ReportsTheSitesAnswerInTheStatusBar) {
    const SiteCase& site = GetParam();
    LoopbackServer server([&site](const std::string&) {
        return Reply{Reply::answer, httpResponse(site.statusLine, site.body)};
    });
    const VersionUrl url(server.url("/version"));
    MyApp window;
    ASSERT_EQ(window.version, "5.0");
    ASSERT_TRUE(waitForVersionCheck(window));
    EXPECT_EQ(messageOf(window), QString::fromUtf8(site.message));
    EXPECT_EQ(window.Ui::MainWindow::statusBar->styleSheet(), infoStyle);
    EXPECT_FALSE(window.actionUpdate->isEnabled());
    EXPECT_EQ(server.requestLines(), std::vector<std::string>{"GET /version HTTP/1.1"});
}

INSTANTIATE_TEST_SUITE_P(
    Answers, VersionCheckTest,
    ::testing::Values(
        SiteCase{"200 OK", "5.0", "Orlenz is up-to-date (v5.0)"},
        SiteCase{"200 OK", "5.0.1\nBug fixes", "A new version is available (5.0 -> 5.0.1)"},
        SiteCase{"200 OK", "4.9.9\nOld news", "You are living in the future! (v5.0 beta)"},
        SiteCase{"200 OK", "5.0.1\nan important fix", "IMPORTANT UPDATE: please update ASAP."},
        SiteCase{"200 OK", "5.0.1\nan Important fix", "A new version is available (5.0 -> 5.0.1)"},
        SiteCase{"200 OK", "10.0.1", "A new version is available (5.0 -> 10.0.1)"},
        SiteCase{"200 OK", "",
                 "Error fetching version information: the site's answer is empty, not a version number."},
        SiteCase{"200 OK", "<html><body>5.0.1</body></html>",
                 "Error fetching version information: the site's answer is not a version number: "
                 "\"<html><body>5.0.1</body></html>\"."},
        SiteCase{"200 OK", "\xff\xfe\xfd",
                 "Error fetching version information: the site's answer is not a version number: "
                 "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"."},
        SiteCase{"404 Not Found", "gone", "Unable to retrieve online information, please try again later."},
        SiteCase{"500 Internal Server Error", "",
                 "Error fetching version information: the site answered with HTTP status 500."}));

// A site that sends one byte every half second, and one whose body never ends: the window reports
// the check's deadline of 10 seconds and the answer's excess. (The site's bodies end long after
// the deadline, so a body that arrived whole would show a deadline that did not hold.)
TEST(VersionCheckOfAMisbehavingSite, KeepsTheWindowWaitingNoLongerThanItsDeadline) {
    LoopbackServer server([](const std::string& path) {
        return path == "/drip" ? Reply{Reply::drip, "5"} : Reply{Reply::endless, std::string(4096, '5')};
    });
    const std::pair<const char*, QString> cases[] = {
        {"/drip",
         QStringLiteral("Error fetching version information: the site did not answer in time (time-out).")},
        {"/endless",
         QStringLiteral("Error fetching version information: the site's answer is too long to be a "
                        "version (more than 64 KiB).")}};
    for (const auto& [path, message] : cases) {
        const VersionUrl url(server.url(path));
        MyApp window;
        ASSERT_TRUE(waitForVersionCheck(window)) << path;
        EXPECT_EQ(messageOf(window), message) << path;
    }
}

TEST(VersionCheckWithoutSite, ReportsAConnectionError) {
    const VersionUrl url("http://127.0.0.1:" + std::to_string(testing::closedPort()) + "/version");
    MyApp window;
    ASSERT_TRUE(waitForVersionCheck(window));
    EXPECT_EQ(messageOf(window),
              "Error fetching version information: could not connect to the site (no internet?).");
    EXPECT_FALSE(window.actionUpdate->isEnabled());
}

// A site that answers only when the test lets it: the window is built and shown while the site
// holds its answer, and the answer reaches the status bar when it comes.
TEST(VersionCheckOfASlowSite, ShowsTheWindowAtOnceAndTheAnswerWhenItComes) {
    std::atomic<bool> answerNow{false};
    LoopbackServer server([&answerNow](const std::string&) {
        Reply reply{Reply::answer, httpResponse("200 OK", "5.0.1\nBug fixes")};
        reply.release = &answerNow;
        return reply;
    });
    const VersionUrl url(server.url("/version"));
    MyApp window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(window.versionCheck->hasReported());
    EXPECT_EQ(messageOf(window), "");

    answerNow = true;
    ASSERT_TRUE(waitForVersionCheck(window));
    EXPECT_EQ(messageOf(window), "A new version is available (5.0 -> 5.0.1)");
    EXPECT_FALSE(window.actionUpdate->isEnabled());
}

// Closing and deleting the window while its check waits for a site that trickles its answer (so
// that only the check's deadline of 10 seconds, counted from its request, would end it): the
// check is ended within about a second, and nothing is reported afterwards. The bound leaves room
// for a loaded machine and still lies well below the deadline.
TEST(VersionCheckOfASlowSite, EndsWhenTheWindowGoesBeforeTheAnswer) {
    LoopbackServer server([](const std::string&) { return Reply{Reply::drip, "5"}; });
    const VersionUrl url(server.url("/version"));
    auto window = std::make_unique<MyApp>();
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&server] { return !server.requestLines().empty(); }, 60000));
    QElapsedTimer sinceRequest;
    sinceRequest.start();
    EXPECT_TRUE(window->close());
    window.reset();
    EXPECT_LT(sinceRequest.elapsed(), 8000);
    QApplication::processEvents();
}

// A window whose program folder and working folder each hold a stand-in updater that, when it
// runs, leaves a file named "ran" beside itself.
class UpdateActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(programDir.isValid() && workingDir.isValid());
        writeStandIn(programDir.path());
        writeStandIn(workingDir.path());
        previousWorkingDir = QDir::currentPath();
        QDir::setCurrent(workingDir.path());
        startWindow();
    }
    void startWindow() {
        window = std::make_unique<MyApp>();
        window->applicationDir = programDir.path();
        window->endProgram = [this] { ++programEnded; };
        window->show();
        ASSERT_TRUE(waitForVersionCheck(*window));
    }
    void TearDown() override {
        window.reset();
        QDir::setCurrent(previousWorkingDir);
    }

    static void writeStandIn(const QString& dir) {
        QFile script(QDir(dir).filePath(QStringLiteral("updater")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Whether the stand-in in `dir` has run, once every program started has ended.
    bool ran(const QTemporaryDir& dir) {
        EXPECT_TRUE(programs.waitUntilAllEnded());
        return QFile::exists(dir.filePath(QStringLiteral("ran")));
    }

    // The toolbar's Update, as when the version check found a newer version.
    void triggerUpdate() {
        window->actionUpdate->setEnabled(true);
        window->actionUpdate->trigger();
    }

    // Triggers Update and answers its question with `button`; returns the question's texts.
    QStringList updateAnswering(QMessageBox::StandardButton button) {
        QStringList texts;
        DialogWatcher watcher([&texts, button](QWidget* shown) {
            auto* box = qobject_cast<QMessageBox*>(shown);
            if (!box)
                return true;
            texts << box->windowTitle() << box->text();
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
            box->button(button)->click();
            return false;
        });
        triggerUpdate();
        return texts;
    }

    StartedPrograms programs;
    QTemporaryDir programDir;
    QTemporaryDir workingDir;
    QString previousWorkingDir;
    std::unique_ptr<MyApp> window;
    int programEnded = 0;
};

TEST_F(UpdateActionTest, YesStartsTheUpdaterBesideTheProgramAndEndsOrlenz) {
    EXPECT_EQ(updateAnswering(QMessageBox::Yes),
              (QStringList{"Update available", "Would you like to update now? \n(This will close Orlenz)"}));
    EXPECT_TRUE(ran(programDir));
    EXPECT_EQ(programEnded, 1);
    EXPECT_FALSE(ran(workingDir));
}

TEST_F(UpdateActionTest, NoCancels) {
    EXPECT_FALSE(updateAnswering(QMessageBox::No).isEmpty());
    EXPECT_EQ(messageOf(*window), "Update cancelled");
    EXPECT_EQ(programEnded, 0);
    EXPECT_FALSE(ran(programDir));
    EXPECT_FALSE(ran(workingDir));
}

// With unsaved changes, Yes is followed by the closing question; Cancel keeps Orlenz running,
// Save and Discard let the updater start.
TEST_F(UpdateActionTest, AsksAboutUnsavedChangesBeforeTheUpdaterStarts) {
    const QMessageBox::StandardButton answers[] = {QMessageBox::Cancel, QMessageBox::Discard,
                                                   QMessageBox::Save};
    for (const QMessageBox::StandardButton answer : answers) {
        SCOPED_TRACE(answer);
        startWindow();
        programEnded = 0;
        QFile::remove(programDir.filePath(QStringLiteral("ran")));
        const QString saved = workingDir.filePath(QStringLiteral("unsaved.oz"));
        window->askSaveFileName = [&saved](const QString&, const QString&, const QString&) { return saved; };
        QTest::mouseClick(window->button_flatMirror, Qt::LeftButton);

        QStringList titles;
        DialogWatcher watcher([&titles, answer](QWidget* shown) {
            auto* box = qobject_cast<QMessageBox*>(shown);
            if (!box)
                return true;
            titles << box->windowTitle();
            box->button(box->icon() == QMessageBox::Question ? QMessageBox::Yes : answer)->click();
            return titles.size() < 2;
        });
        triggerUpdate();
        EXPECT_EQ(titles, (QStringList{"Update available", "Save cavity?"}));
        const bool starts = answer != QMessageBox::Cancel;
        EXPECT_EQ(programEnded, starts ? 1 : 0);
        EXPECT_EQ(ran(programDir), starts);
        EXPECT_EQ(QFile::exists(saved), answer == QMessageBox::Save);
        if (!starts) {
            EXPECT_EQ(messageOf(*window), "Update cancelled");
        }
    }
}

TEST_F(UpdateActionTest, AMissingUpdaterIsReportedAndOrlenzKeepsRunning) {
    QFile::remove(programDir.filePath(QStringLiteral("updater")));
    updateAnswering(QMessageBox::Yes);
    EXPECT_EQ(
        messageOf(*window),
        QStringLiteral("Error: could not start the updater \"%1\".").arg(programDir.filePath("updater")));
    EXPECT_EQ(programEnded, 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(ran(workingDir));
}

} // namespace
} // namespace orlenz
