#pragma once
// Building cavities in the real window as a user does: element buttons and typed entries.

#include "ui/app/myApp.h"
#include "ui/editor/elementWidget.h"
#include "ui/editor/parameterModel.h"
#include "ui/editor/parameterPanel.h"
#include "widgetTestHelpers.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orlenz {

using ElementButton = QPushButton* MyApp::*;

// Lets the event loop run until the window's version check has reported, which it does within
// its deadline of 10 seconds (waited for up to a minute, for a loaded machine). Its report comes
// whenever the site answers and replaces the status bar's message; tests that read the status
// bar wait for it first.
inline bool waitForVersionCheck(MyApp& window) {
    return QTest::qWaitFor([&window] { return window.versionCheck->hasReported(); }, 60000);
}

// A main window of 1280 x 800 pixels, shown (QTest::qWaitForWindowExposed tells when it is), its
// version check reported.
inline std::unique_ptr<MyApp> shownMainWindow() {
    auto window = std::make_unique<MyApp>();
    window->resize(1280, 800);
    window->show();
    EXPECT_TRUE(waitForVersionCheck(*window));
    return window;
}

// A test on a shown main window whose file dialogs answer with saveAnswer and openAnswer, files
// kept in a temporary directory.
class ShownWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = shownMainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->askSaveFileName = [this](const QString&, const QString&, const QString&) {
            return saveAnswer;
        };
        window->askOpenFileName = [this](const QString&, const QString&) { return openAnswer; };
    }
    void TearDown() override {
        window.reset();
        QApplication::processEvents();
    }
    QString path(const QString& name) const { return directory.filePath(name); }

    std::unique_ptr<MyApp> window;
    QTemporaryDir directory;
    QString saveAnswer;
    QString openAnswer;
};

// Clicks an element button and types the new row's entries (none where null).
inline ElementWidget* addElement(MyApp& window, ElementButton button, const char* entry1 = nullptr,
                                 const char* entry2 = nullptr) {
    QTest::mouseClick(window.*button, Qt::LeftButton);
    QApplication::processEvents(); // the event loop shows the new row
    ElementWidget* row = window.elementRow(window.cavity.numberOfElements - 1);
    if (entry1)
        typeInto(row->entry1, QString::fromUtf8(entry1));
    if (entry2)
        typeInto(row->entry2, QString::fromUtf8(entry2));
    return row;
}

// Types `text` into the cell of the parameter table at `row` and `column` as a user does: the
// cell's editor opens (or is open already), takes the text and Return ends it. False where no
// editor opened (a read-only cell).
inline bool typeIntoParameterCell(MyApp& window, int row, int column, const QString& text) {
    QTableView* table = window.parameterPanel->table;
    const QModelIndex cell = table->model()->index(row, column);
    if (!table->indexWidget(cell)) {
        table->setCurrentIndex(cell);
        table->edit(cell);
    }
    auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(cell));
    if (!editor)
        return false;
    typeInto(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    return true;
}

// Clicks Add below the parameter table and types the new parameter's name (into the editor Add
// leaves open), its value or formula and its comment (none where null).
inline void addParameter(MyApp& window, const char* name, const char* text, const char* comment = nullptr) {
    QTest::mouseClick(window.parameterPanel->addButton, Qt::LeftButton);
    QApplication::processEvents();
    const int row = window.parameterPanel->model->rowCount() - 1;
    typeIntoParameterCell(window, row, ParameterModel::nameColumn, QString::fromUtf8(name));
    typeIntoParameterCell(window, row, ParameterModel::textColumn, QString::fromUtf8(text));
    if (comment)
        typeIntoParameterCell(window, row, ParameterModel::commentColumn, QString::fromUtf8(comment));
}

// Drags a row by `grip` (a column of it) and drops it `offset` pixels below the middle of `target`,
// with the moves of a held button as the window system delivers them.
inline void dragOnto(QWidget* grip, QWidget* target, int offset) {
    const QPoint start(5, grip->height() / 2);
    const QPoint end = grip->mapFromGlobal(target->mapToGlobal(QPoint(5, target->height() / 2 + offset)));
    QTest::mousePress(grip, Qt::LeftButton, Qt::NoModifier, start);
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = start + (end - start) * step / 4;
        QMouseEvent move(QEvent::MouseMove, at, grip->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(grip, &move);
    }
    QTest::mouseRelease(grip, Qt::LeftButton, Qt::NoModifier, end);
}

// Flat Mirror, Distance L, Curved Mirror R at normal incidence.
inline void addFlatCurved(MyApp& window, const char* L = "100", const char* R = "200") {
    addElement(window, &MyApp::button_flatMirror);
    addElement(window, &MyApp::button_distance, L);
    addElement(window, &MyApp::button_curvedMirror, R);
}

// The Z-fold of the user guide: flat end mirrors, folding mirrors of R = 400 at 10 degrees and a
// 10 mm Brewster crystal of n = 1.76.
inline void addZFold(MyApp& window) {
    addElement(window, &MyApp::button_flatMirror);
    addElement(window, &MyApp::button_distance, "500");
    addElement(window, &MyApp::button_curvedMirror, "400", "10");
    addElement(window, &MyApp::button_distance, "220");
    addElement(window, &MyApp::button_brewsterCrystal, "10", "1.76");
    addElement(window, &MyApp::button_distance, "215");
    addElement(window, &MyApp::button_curvedMirror, "400", "10");
    addElement(window, &MyApp::button_distance, "800");
    addElement(window, &MyApp::button_flatMirror);
}

} // namespace orlenz
