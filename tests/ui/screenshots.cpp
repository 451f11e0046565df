// A tool for looking at the main window as a user sees it: it builds the window, enters a Z-fold
// cavity through the element buttons and entries, runs every analysis command and writes a PNG
// of every page into the directory given as its first argument. Run it under Xvfb
// (xvfb-run -a) or on the offscreen platform; it is built only on request (target ui_screenshots).

#include "ui/elementWidget.h"
#include "ui/matrixWidget.h"
#include "ui/myApp.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <iostream>

namespace {

using orlenz::MyApp;

struct ElementEntry {
    QPushButton* MyApp::*button;
    const char* entry1;
    const char* entry2;
};

void settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(30);
    }
}

void save(QWidget* widget, const QDir& directory, const QString& name) {
    settle();
    const QString path = directory.filePath(name + QStringLiteral(".png"));
    if (!widget->grab().save(path))
        std::cerr << "could not write " << path.toStdString() << std::endl;
}

void type(QLineEdit* field, const char* text) {
    field->clear();
    QTest::keyClicks(field, QString::fromUtf8(text));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: ui_screenshots <directory> [width height]" << std::endl;
        return 2;
    }
    const QDir directory(QString::fromLocal8Bit(argv[1]));
    const int width = argc > 3 ? std::atoi(argv[2]) : 1280;
    const int height = argc > 3 ? std::atoi(argv[3]) : 800;

    MyApp window;
    window.resize(width, height);
    window.show();
    save(&window, directory, QStringLiteral("0_start"));

    const ElementEntry zFold[] = {
        {&MyApp::button_flatMirror, nullptr, nullptr},  {&MyApp::button_distance, "500", nullptr},
        {&MyApp::button_curvedMirror, "400", "10"},     {&MyApp::button_distance, "220", nullptr},
        {&MyApp::button_brewsterCrystal, "10", "1.76"}, {&MyApp::button_distance, "220", nullptr},
        {&MyApp::button_curvedMirror, "400", "10"},     {&MyApp::button_distance, "800", nullptr},
        {&MyApp::button_flatMirror, nullptr, nullptr},
    };
    for (const ElementEntry& element : zFold) {
        QTest::mouseClick(window.*element.button, Qt::LeftButton);
        orlenz::ElementWidget* row = window.elementRow(window.cavity.numberOfElements - 1);
        if (element.entry1)
            type(row->entry1, element.entry1);
        if (element.entry2)
            type(row->entry2, element.entry2);
    }
    type(window.wlBox, "800");
    QTest::keyClick(window.wlBox, Qt::Key_Return);
    QTest::mouseClick(window.elementRow(4)->label_name, Qt::LeftButton);
    QTest::mouseClick(window.button_calcCavity, Qt::LeftButton);
    save(&window, directory, QStringLiteral("1_cavity"));

    window.tabWidget_plots->setCurrentIndex(1);
    window.stability_comboBox->setCurrentIndex(3);
    type(window.stability_xstart, "150");
    type(window.stability_xend, "300");
    QTest::mouseClick(window.button_calcStability, Qt::LeftButton);
    save(&window, directory, QStringLiteral("2_stability"));

    window.tabWidget_plots->setCurrentIndex(2);
    window.beamsize_comboBox_watch->setCurrentIndex(0);
    window.beamsize_comboBox_var->setCurrentIndex(3);
    type(window.beamsize_xstart, "200");
    type(window.beamsize_xend, "240");
    QTest::mouseClick(window.button_calcBeamsize, Qt::LeftButton);
    save(&window, directory, QStringLiteral("3_beamsize"));

    window.tabWidget_plots->setCurrentIndex(3);
    window.crossSectionSlider->setValue(window.crossSectionSlider->maximum() / 2);
    save(&window, directory, QStringLiteral("4_crossSection"));

    window.tabWidget_plots->setCurrentIndex(4);
    save(&window, directory, QStringLiteral("5_solutions"));
    save(window.tabWidget_controls->widget(1), directory, QStringLiteral("6_designerPage"));

    window.showABCD();
    for (orlenz::MainWidget* matrices : window.matricesWindows())
        save(matrices, directory, QStringLiteral("7_matrices"));

    // The close prompt, answered with Discard.
    QTimer prompt;
    QObject::connect(&prompt, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            prompt.stop();
            save(box, directory, QStringLiteral("8_closePrompt"));
            box->button(QMessageBox::Discard)->click();
        }
    });
    prompt.start(20);
    window.close();
    return window.isVisible() ? 1 : 0;
}
