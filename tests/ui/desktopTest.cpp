// Orlenz as a desktop program: the cavity file named on the command line, the window title with
// the file's name and the mark for unsaved changes, and the recently used files in the File menu.

#include "cavityBuilding.h"
#include "document/cavityDocument.h"
#include "ui/app/application.h"
#include "ui/app/myApp.h"
#include "ui/editor/elementWidget.h"
#include "ui/plots/plotCanvas.h"
#include "widgetTestHelpers.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace orlenz {
namespace {

// The Z-fold cavity at 800 nm, with every entry as the element buttons would show it, so that
// the opened cavity equals the file.
CavitySnapshot zFold() {
    const double wavelength = 0.0008;
    const auto record = [wavelength](const char* type, EntryValue entry1, EntryValue entry2) {
        return makeSavedElement(type, entry1, entry2, wavelength);
    };
    return {record("Flat Mirror", 0.0, 0.0),        record("Distance", 500.0, 1.0),
            record("Curved Mirror", 400.0, 10.0),   record("Distance", 220.0, 1.0),
            record("Brewster Crystal", 10.0, 1.76), record("Distance", 215.0, 1.0),
            record("Curved Mirror", 400.0, 10.0),   record("Distance", 800.0, 1.0),
            record("Flat Mirror", 0.0, 0.0)};
}

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(directory.isValid());
        RecentFiles().clear();
    }
    void TearDown() override {
        window.reset();
        QApplication::processEvents();
    }

    QString path(const QString& name) const { return directory.filePath(name); }

    QString writeZFold(const QString& name) const {
        EXPECT_TRUE(saveCavityDocument(zFold(), path(name)));
        return path(name);
    }

    // Starts Orlenz on `arguments`. A window opened on no file goes on once its version check has
    // reported; one opened on a file is read at once, before the report replaces the file's message.
    void start(const QStringList& arguments) {
        StartUp started = startOrlenz(arguments);
        ASSERT_NE(started.window, nullptr);
        window = std::move(started.window);
        if (arguments.size() == 1) {
            ASSERT_TRUE(waitForVersionCheck(*window));
        }
        window->askSaveFileName = [this](const QString&, const QString&, const QString&) {
            return saveAnswer;
        };
        window->askOpenFileName = [this](const QString&, const QString&) { return openAnswer; };
    }

    QString message() const { return window->Ui::MainWindow::statusBar->currentMessage(); }

    ElementWidget* add(QPushButton* button, const char* entry1 = nullptr) {
        QTest::mouseClick(button, Qt::LeftButton);
        ElementWidget* row = window->elementRow(window->cavity.numberOfElements - 1);
        if (entry1)
            typeInto(row->entry1, QString::fromUtf8(entry1));
        return row;
    }

    void setWavelength(const char* nanometres) {
        typeInto(window->wlBox, QString::fromUtf8(nanometres));
        QTest::keyClick(window->wlBox, Qt::Key_Return);
    }

    // The mark in the title, and that it agrees with what the close check finds.
    void expectModified(bool modified) {
        EXPECT_EQ(window->isWindowModified(), modified);
        EXPECT_EQ(window->digests.checkHash(constructSavingList(window->document).digest), !modified);
    }

    // The texts of the recent-files menu, as the user sees it when the File menu opens.
    QStringList recentMenu() const {
        emit window->menuFile->aboutToShow();
        QStringList texts;
        for (QAction* action : window->menuRecent->actions())
            texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
        return texts;
    }

    // Opens File, then Open recent, and presses Return on the entry `text`, as a user would.
    void choose(const QString& text) {
        window->menuBar()->setActiveAction(window->menuFile->menuAction());
        ASSERT_TRUE(waitFor([this] { return window->menuFile->isVisible(); }));
        window->menuFile->setActiveAction(window->menuRecent->menuAction());
        ASSERT_TRUE(waitFor([this] { return window->menuRecent->isVisible(); }));
        const QList<QAction*> entries = window->menuRecent->actions();
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [&text](const QAction* action) { return action->text() == text; });
        ASSERT_NE(entry, entries.end()) << text.toStdString();
        window->menuRecent->setActiveAction(*entry);
        QTest::keyClick(window->menuRecent, Qt::Key_Return);
        QApplication::processEvents();
    }

    QTemporaryDir directory;
    std::unique_ptr<MyApp> window;
    QString saveAnswer;
    QString openAnswer;
};

TEST_F(DesktopTest, OpensTheFileNamedOnTheCommandLineCalculated) {
    const QString file = writeZFold(QStringLiteral("zfold.oz"));
    start({QStringLiteral("orlenz"), file});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->cavity.numberOfElements, 9);
    EXPECT_EQ(window->wlBox->text(), "800.0");
    EXPECT_TRUE(window->cavity.hasSolution());
    EXPECT_EQ(window->cavityPlot->summary().curves.size(), 10u);
    EXPECT_EQ(message(), "Load successful");
    EXPECT_EQ(window->saveFile, file);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("zfold.oz[*] — Orlenz"));
    expectModified(false);
    EXPECT_EQ(RecentFiles().paths(), QStringList{file});
}

TEST_F(DesktopTest, MakesARelativePathAbsolute) {
    const QString file = writeZFold(QStringLiteral("zfold.oz"));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(directory.path());
    start({QStringLiteral("orlenz"), QStringLiteral("zfold.oz")});
    QDir::setCurrent(previous);
    EXPECT_EQ(window->saveFile, file);
    EXPECT_EQ(window->cavity.numberOfElements, 9);
}

TEST_F(DesktopTest, AFileThatCannotBeOpenedLeavesAnEmptyWindow) {
    start({QStringLiteral("orlenz"), path(QStringLiteral("absent.oz"))});
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(message().startsWith(QStringLiteral("Error: could not open \"absent.oz\"")));
    EXPECT_EQ(window->cavity.numberOfElements, 0);
    EXPECT_FALSE(window->saveFile.has_value());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Untitled[*] — Orlenz"));
    EXPECT_TRUE(RecentFiles().paths().isEmpty());
}

TEST_F(DesktopTest, RefusesMoreThanOneArgument) {
    const StartUp started =
        startOrlenz({QStringLiteral("orlenz"), QStringLiteral("a.oz"), QStringLiteral("b.oz")});
    EXPECT_EQ(started.window, nullptr);
    EXPECT_EQ(started.exitStatus, 2);
}

TEST_F(DesktopTest, TheTitleMarksUnsavedChanges) {
    start({QStringLiteral("orlenz")});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Untitled[*] — Orlenz"));
    expectModified(false);

    add(window->button_flatMirror);
    expectModified(true);
    ElementWidget* distance = add(window->button_distance, "100");
    add(window->button_curvedMirror, "200");
    saveAnswer = path(QStringLiteral("simple"));
    window->actionSave->trigger();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("simple.oz[*] — Orlenz"));
    expectModified(false);

    // Every key counts, and typing the saved value again takes the mark away. The entry is not
    // coloured while the user types.
    const QString look = distance->entry1->styleSheet();
    typeInto(distance->entry1, QStringLiteral("-"));
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(distance->entry1->styleSheet(), look);
    typeInto(distance->entry1, QStringLiteral("100.0"));
    expectModified(false);

    setWavelength("800");
    expectModified(true);
    setWavelength("1000");
    expectModified(false);

    // Moving the distance down and up again.
    QTest::mouseClick(distance->label_name, Qt::LeftButton);
    QTest::mouseClick(window->button_moveDown, Qt::LeftButton);
    expectModified(true);
    QTest::mouseClick(window->button_moveUp, Qt::LeftButton);
    expectModified(false);

    QTest::mouseClick(distance->label_name, Qt::LeftButton);
    QTest::mouseClick(window->button_delete, Qt::LeftButton);
    expectModified(true);
    window->actionSave->trigger();
    expectModified(false);

    window->actionNew->trigger();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Untitled[*] — Orlenz"));
    expectModified(false);

    openAnswer = path(QStringLiteral("simple.oz"));
    window->actionOpen->trigger();
    EXPECT_EQ(window->cavity.numberOfElements, 2);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("simple.oz[*] — Orlenz"));
    expectModified(false);
}

TEST_F(DesktopTest, TheFileMenuOffersTheRecentFiles) {
    start({QStringLiteral("orlenz")});
    EXPECT_EQ(recentMenu(), (QStringList{"--", "Clear recent files"}));
    EXPECT_FALSE(window->menuRecent->isEnabled());

    for (int i = 1; i <= 10; ++i)
        window->openCavityFile(writeZFold(QStringLiteral("cavity%1.oz").arg(i)));
    EXPECT_EQ(recentMenu(), (QStringList{"&1 cavity10.oz", "&2 cavity9.oz", "&3 cavity8.oz", "&4 cavity7.oz",
                                         "&5 cavity6.oz", "&6 cavity5.oz", "&7 cavity4.oz", "&8 cavity3.oz",
                                         "--", "Clear recent files"}));
    EXPECT_TRUE(window->menuRecent->isEnabled());

    // Saving under a new name counts as well.
    saveAnswer = path(QStringLiteral("copy.oz"));
    window->actionSaveAs->trigger();
    EXPECT_EQ(RecentFiles().paths().first(), saveAnswer);

    // Choosing a file in the open menu opens it and moves it to the top.
    choose(QStringLiteral("&6 cavity6.oz"));
    EXPECT_EQ(window->saveFile, path(QStringLiteral("cavity6.oz")));
    EXPECT_EQ(message(), "Load successful");
    EXPECT_EQ(recentMenu().first(), "&1 cavity6.oz");

    // A file that is gone is dropped from the list with a message.
    QFile::remove(path(QStringLiteral("cavity9.oz")));
    choose(QStringLiteral("&4 cavity9.oz"));
    EXPECT_EQ(message(),
              QStringLiteral("Error: \"%1\" no longer exists and was removed from the recent files.")
                  .arg(path(QStringLiteral("cavity9.oz"))));
    EXPECT_FALSE(RecentFiles().paths().contains(path(QStringLiteral("cavity9.oz"))));
    EXPECT_EQ(window->saveFile, path(QStringLiteral("cavity6.oz")));

    choose(QStringLiteral("Clear recent files"));
    EXPECT_TRUE(RecentFiles().paths().isEmpty());
    EXPECT_EQ(recentMenu(), (QStringList{"--", "Clear recent files"}));

    // An ampersand in a name is shown as it is, not as a shortcut letter.
    window->openCavityFile(writeZFold(QStringLiteral("R&D.oz")));
    EXPECT_EQ(recentMenu().first(), "&1 R&&D.oz");
}

TEST_F(DesktopTest, RemembersTheWindowSizeSplitAndPage) {
    start({QStringLiteral("orlenz")});
    EXPECT_EQ(window->tabWidget_plots->currentIndex(), 0);
    window->resize(1200, 720);
    window->splitter_main->setSizes({300, 560});
    window->tabWidget_plots->setCurrentIndex(2);
    QApplication::processEvents();
    const QList<int> split = window->splitter_main->sizes();
    window->close();

    start({QStringLiteral("orlenz")});
    QApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(1200, 720));
    EXPECT_EQ(window->splitter_main->sizes(), split);
    EXPECT_EQ(window->tabWidget_plots->currentIndex(), 2);
}

TEST(RecentFilesSettings, StayOutOfTheUsersSettings) {
    // The widget tests keep settings in a temporary folder; the list lives in Orlenz's own file.
    const QSettings settings(QStringLiteral("Orlenz"), QStringLiteral("Orlenz"));
    EXPECT_FALSE(settings.fileName().startsWith(QDir::homePath() + QStringLiteral("/.config")));
    EXPECT_TRUE(settings.fileName().endsWith(QStringLiteral("/Orlenz/Orlenz.conf")));
}

TEST(Application, NamesItsDesktopEntry) {
    describeApplication();
    EXPECT_EQ(QApplication::applicationName(), "Orlenz");
    EXPECT_EQ(QApplication::applicationVersion(), QStringLiteral(ORLENZ_VERSION));
    EXPECT_TRUE(QFile::exists(QStringLiteral(ORLENZ_PACKAGING "/") + QGuiApplication::desktopFileName() +
                              QStringLiteral(".desktop")));
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}

} // namespace
} // namespace orlenz
