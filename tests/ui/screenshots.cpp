// Makes the pictures of the user guide and the README from a real run: it builds the main window,
// enters a Z-fold cavity through the element buttons and entries, runs every analysis command and
// writes a PNG of each view into the directory given as its first argument. `make screenshots`
// runs it under Xvfb (xvfb-run -a); the offscreen platform works too. The version check goes to a
// web site on 127.0.0.1 that the program serves itself, and settings go to a temporary folder.
// Built only on request (target ui_screenshots).

#include "cavityBuilding.h"
#include "loopbackServer.h"
#include "ui/app/application.h"
#include "ui/app/myApp.h"
#include "ui/editor/cavityEditor.h"
#include "ui/editor/elementWidget.h"
#include "ui/editor/parameterPanel.h"
#include "ui/map/mapPage.h"
#include "ui/matching/matchingPage.h"
#include "ui/plots/matrixWidget.h"
#include "ui/plots/plotCanvas.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <iostream>

namespace {

using orlenz::MyApp;

void settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(30);
    }
}

void save(const QPixmap& picture, const QDir& directory, const QString& name) {
    const QString path = directory.filePath(name + QStringLiteral(".png"));
    if (!picture.save(path))
        std::cerr << "could not write " << path.toStdString() << std::endl;
}

void save(QWidget* widget, const QDir& directory, const QString& name) {
    settle();
    save(widget->grab(), directory, name);
}

// The window with the open `menus` drawn over it where they stand on the screen.
QPixmap withMenus(QWidget* window, std::initializer_list<QMenu*> menus) {
    settle();
    QPixmap picture = window->grab();
    QPainter painter(&picture);
    for (QMenu* menu : menus)
        painter.drawPixmap(menu->pos() - window->mapToGlobal(QPoint(0, 0)), menu->grab());
    return picture;
}

void type(QLineEdit* field, const char* text) {
    orlenz::typeInto(field, QString::fromUtf8(text));
}

} // namespace

int main(int argc, char* argv[]) {
    orlenz::setApplicationAttributes();
    QApplication app(argc, argv);
    orlenz::describeApplication();
    if (argc < 2) {
        std::cerr << "usage: ui_screenshots <directory> [width height]" << std::endl;
        return 2;
    }
    const QDir directory(QString::fromLocal8Bit(argv[1]));
    const int width = argc > 3 ? std::atoi(argv[2]) : 1280;
    const int height = argc > 3 ? std::atoi(argv[3]) : 800;

    const QTemporaryDir scratch;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.path());
    const orlenz::testing::LoopbackServer site([](const std::string&) {
        return orlenz::testing::Reply{orlenz::testing::Reply::answer,
                                      orlenz::testing::httpResponse("200 OK", ORLENZ_VERSION)};
    });
    qputenv("ORLENZ_VERSION_URL", site.url("/version").c_str());

    MyApp window;
    window.resize(width, height);
    window.show();
    orlenz::waitForVersionCheck(window);

    orlenz::addZFold(window);
    type(window.wlBox, "800");
    QTest::keyClick(window.wlBox, Qt::Key_Return);
    QTest::mouseClick(window.elementRow(4)->label_name, Qt::LeftButton);
    QTest::mouseClick(window.button_calcCavity, Qt::LeftButton);
    settle();
    window.scrollArea_elements->verticalScrollBar()->setValue(0);
    save(&window, directory, QStringLiteral("main-window"));

    // The cursor pinned inside the crystal, where the physical and the plotted tangential radius
    // differ.
    QWidget* plotArea = window.cavityPlot->findChild<QWidget*>();
    const QPoint inCrystal = window.cavityPlot->pixelOf(QPointF(724, 100));
    QTest::mouseMove(plotArea, inCrystal);
    QTest::mouseClick(plotArea, Qt::LeftButton, Qt::NoModifier, inCrystal);
    save(window.tab_cavity, directory, QStringLiteral("cavity-cursor"));
    QTest::mouseClick(plotArea, Qt::LeftButton, Qt::NoModifier, inCrystal);

    window.tabWidget_plots->setCurrentWidget(window.tab_beamData);
    save(&window, directory, QStringLiteral("beam-data"));

    // Mode matching: an astigmatic beam into the Z-fold through its first mirror and its
    // substrate, two lenses found in a catalogue of stock lenses and the best applied.
    orlenz::MatchingPage* matching = window.matchingPage;
    window.tabWidget_plots->setCurrentWidget(matching);
    const auto enter = [](QLineEdit* field, const char* text) {
        type(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    };
    enter(matching->waistField(orlenz::Tangential), "900");
    enter(matching->positionField(orlenz::Tangential), "-40");
    enter(matching->waistField(orlenz::Sagittal), "600");
    enter(matching->positionField(orlenz::Sagittal), "-10");
    enter(matching->qualityField(orlenz::Tangential), "1.1");
    enter(matching->spanField(), "600");
    for (int slot = 0; slot < 2; ++slot) {
        QTest::mouseClick(matching->findChild<QPushButton*>(QStringLiteral("button_lensSlotAdd")),
                          Qt::LeftButton);
        matching->slotsTable()->item(slot, 0)->setText(
            QStringLiteral("-100 -75 -50 50 75 100 125 150 200 250 300 400 500"));
    }
    QTest::mouseClick(matching->findChild<QPushButton*>(QStringLiteral("button_findLenses")), Qt::LeftButton);
    QTest::mouseClick(matching->findChild<QPushButton*>(QStringLiteral("button_applyArrangement")),
                      Qt::LeftButton);
    save(&window, directory, QStringLiteral("mode-matching"));

    window.tabWidget_plots->setCurrentWidget(window.tab_stability);
    window.stability_comboBox->setCurrentIndex(3);
    type(window.stability_xstart, "150");
    type(window.stability_xend, "300");
    QTest::mouseClick(window.button_calcStability, Qt::LeftButton);
    save(&window, directory, QStringLiteral("stability-sweep"));

    window.tabWidget_plots->setCurrentWidget(window.tab_beamSize);
    window.beamsize_comboBox_watch->setCurrentIndex(0);
    window.beamsize_comboBox_var->setCurrentIndex(3);
    type(window.beamsize_xstart, "200");
    type(window.beamsize_xend, "240");
    QTest::mouseClick(window.button_calcBeamsize, Qt::LeftButton);
    save(&window, directory, QStringLiteral("beam-size-sweep"));

    // The distance from the first folding mirror to the crystal against that mirror's angle.
    window.tabWidget_plots->setCurrentWidget(window.mapPage);
    window.mapPage->findChild<QComboBox*>(QStringLiteral("map_xElement"))->setCurrentIndex(3);
    window.mapPage->findChild<QLineEdit*>(QStringLiteral("map_xFrom"))->setText(QStringLiteral("200"));
    window.mapPage->findChild<QLineEdit*>(QStringLiteral("map_xTo"))->setText(QStringLiteral("240"));
    window.mapPage->findChild<QComboBox*>(QStringLiteral("map_yElement"))->setCurrentIndex(2);
    window.mapPage->findChild<QComboBox*>(QStringLiteral("map_yEntry"))->setCurrentIndex(1); // the angle
    window.mapPage->findChild<QLineEdit*>(QStringLiteral("map_yFrom"))->setText(QStringLiteral("0"));
    window.mapPage->findChild<QLineEdit*>(QStringLiteral("map_yTo"))->setText(QStringLiteral("20"));
    QTest::mouseClick(window.mapPage->calculateButton(), Qt::LeftButton);
    settle();
    save(&window, directory, QStringLiteral("map"));

    window.tabWidget_plots->setCurrentWidget(window.tab_crossSection);
    // Near the far end mirror, where the beam is clearly elliptical.
    window.crossSectionSlider->setValue(window.crossSectionSlider->maximum() - 20);
    save(&window, directory, QStringLiteral("cross-section"));

    // The folding angle that compensates the crystal's astigmatism, not applied.
    QTest::mouseClick(window.button_compensate, Qt::LeftButton);
    if (auto* compensation = window.findChild<QDialog*>(QStringLiteral("compensationDialog"))) {
        save(compensation, directory, QStringLiteral("compensation"));
        compensation->reject();
    }

    window.showABCD();
    for (orlenz::MainWidget* matrices : window.matricesWindows())
        save(matrices, directory, QStringLiteral("matrices"));

    // Saved once, the file stands among the recent files of the File menu.
    window.tabWidget_plots->setCurrentWidget(window.tab_cavity);
    const QString saved = QDir(scratch.path()).filePath(QStringLiteral("z-fold.oz"));
    window.askSaveFileName = [&saved](const QString&, const QString&, const QString&) { return saved; };
    window.fileSave();
    window.menuBar()->setActiveAction(window.menuFile->menuAction());
    settle();
    window.menuFile->setActiveAction(window.menuRecent->menuAction());
    save(withMenus(&window, {window.menuFile, window.menuRecent}), directory, QStringLiteral("file-menu"));
    window.menuRecent->close();
    window.menuFile->close();

    // A changed cavity: the plots of the last calculation are marked out of date.
    type(window.elementRow(1)->entry1, "510");
    save(&window, directory, QStringLiteral("out-of-date"));

    // The Edit menu names the edit that Undo takes back.
    window.menuBar()->setActiveAction(window.menuEdit->menuAction());
    settle();
    save(withMenus(&window, {window.menuEdit}), directory, QStringLiteral("edit-menu"));
    window.menuEdit->close();

    // Parameters: both folding mirrors take one radius and one angle, and the distance to the
    // crystal follows the radius; the entries show their formulas with the values beside them.
    window.actionUndo->trigger();
    orlenz::addParameter(window, "R", "400", "folding mirrors");
    orlenz::addParameter(window, "theta", "10", "fold angle");
    orlenz::addParameter(window, "d2", "R/2 + 20", "mirror to crystal");
    for (const int mirror : {2, 6}) {
        type(window.elementRow(mirror)->entry1, "=R");
        type(window.elementRow(mirror)->entry2, "=theta");
    }
    type(window.elementRow(3)->entry1, "=d2");
    window.parameterPanel->table->setCurrentIndex(QModelIndex());
    QTest::mouseClick(window.button_calcCavity, Qt::LeftButton);
    // Taller, so that the list shows every row that holds a formula.
    window.resize(width, height + 200);
    settle();
    window.scrollArea_elements->verticalScrollBar()->setValue(window.cavityEditor->rowHeight());
    save(&window, directory, QStringLiteral("parameters"));
    window.resize(width, height);

    // The close prompt for a changed cavity, answered with Discard.
    QTimer prompt;
    QObject::connect(&prompt, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            prompt.stop();
            save(box, directory, QStringLiteral("close-prompt"));
            box->button(QMessageBox::Discard)->click();
        }
    });
    prompt.start(20);
    window.close();
    return window.isVisible() ? 1 : 0;
}
