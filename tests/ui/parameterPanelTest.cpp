// Widget tests of the parameter panel and of entries that hold formulas, in the real window: the
// table's edits as undoable steps, names refused at once, formulas of the element rows showing
// their values and reasons, and the fresh table of New.

#include "ui/editor/parameterPanel.h"
#include "cavityBuilding.h"
#include "ui/common/numericEntry.h"
#include "ui/editor/parameterModel.h"
#include "ui/plots/plotCanvas.h"
#include "ui/plots/plotSummary.h"
#include "widgetTestHelpers.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace orlenz {
namespace {

// The radius (µm) at the flat mirror of the cavity flat mirror, distance L, curved mirror R at
// the wavelength lambda (mm): w0^2 = lambda / pi * sqrt(L (R - L)).
double flatMirrorWaist_um(double L, double R, double lambda) {
    return std::sqrt(lambda / M_PI * std::sqrt(L * (R - L))) * 1000.0;
}

// What the user sees of the parameters: each row's cells as shown ("theta | =2*x | 12 | fold").
using TableView = std::vector<std::string>;

class ParameterPanelTest : public ShownWindowTest {
protected:
    ParameterModel& model() const { return *window->parameterPanel->model; }
    QTableView& table() const { return *window->parameterPanel->table; }

    QVariant cell(int row, int column, int role = Qt::DisplayRole) const {
        return model().data(model().index(row, column), role);
    }
    bool markedInvalid(int row, int column) const {
        return cell(row, column, Qt::BackgroundRole).value<QColor>() ==
               QColor(QString::fromLatin1(invalidColour));
    }

    TableView view() const {
        TableView seen;
        for (int row = 0; row < model().rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < ParameterModel::columns; ++column)
                cells << cell(row, column).toString();
            seen.push_back(cells.join(QStringLiteral(" | ")).toStdString());
        }
        return seen;
    }

    void typeIntoCell(int row, int column, const char* text) {
        ASSERT_TRUE(typeIntoParameterCell(*window, row, column, QString::fromUtf8(text)));
    }

    QString undoText() const { return window->actionUndo->text(); }
    QString message() const { return window->Ui::MainWindow::statusBar->currentMessage(); }
    QString outOfDateNote() const { return window->cavityPlot->summary().outOfDateNote; }
};

// Every kind of edit of the table, one after the other; then undo back to the empty table and redo
// forward, comparing the table after each step and the texts of Undo.
TEST_F(ParameterPanelTest, EditsAreUndoableSteps) {
    struct Step {
        QString text;
        TableView before;
        TableView after;
    };
    std::vector<Step> steps;
    const auto edit = [&](const char* text, const std::function<void()>& doIt) {
        const TableView before = view();
        doIt();
        EXPECT_EQ(undoText(), QStringLiteral("Undo ") + QString::fromUtf8(text));
        steps.push_back({QString::fromUtf8(text), before, view()});
    };
    EXPECT_TRUE(table().isHidden()) << "an empty table leaves its room to the element list";

    edit("Add parameter", [&] { QTest::mouseClick(window->parameterPanel->addButton, Qt::LeftButton); });
    EXPECT_EQ(view(), TableView{"p1 | 0 | 0 | "});
    EXPECT_FALSE(table().isHidden());
    // Add leaves the new name open for typing.
    EXPECT_NE(table().indexWidget(model().index(0, ParameterModel::nameColumn)), nullptr);
    edit("Rename parameter p1", [&] { typeIntoCell(0, ParameterModel::nameColumn, "f"); });
    edit("Change parameter f", [&] { typeIntoCell(0, ParameterModel::textColumn, "12.5"); });
    edit("Change comment of parameter f", [&] { typeIntoCell(0, ParameterModel::commentColumn, "lens"); });
    edit("Add parameter", [&] { QTest::mouseClick(window->parameterPanel->addButton, Qt::LeftButton); });
    edit("Rename parameter p1", [&] { typeIntoCell(1, ParameterModel::nameColumn, "d"); });
    edit("Change parameter d", [&] { typeIntoCell(1, ParameterModel::textColumn, "=2*f + 1"); });
    EXPECT_EQ(view(), (TableView{"f | 12.5 | 12.5 | lens", "d | =2*f + 1 | 26 | "}));
    // A parameter that the other reads follows at once.
    edit("Change parameter f", [&] { typeIntoCell(0, ParameterModel::textColumn, "=sqrt(16)"); });
    EXPECT_EQ(cell(1, ParameterModel::valueColumn).toString(), "9");
    edit("Remove parameter f", [&] {
        table().selectionModel()->select(model().index(0, ParameterModel::commentColumn),
                                         QItemSelectionModel::ClearAndSelect);
        QTest::mouseClick(window->parameterPanel->removeButton, Qt::LeftButton);
    });
    EXPECT_TRUE(markedInvalid(0, ParameterModel::textColumn)) << "d reads the removed f";
    // Typing a cell's text again changes nothing and makes no step.
    const int count = window->undoStack->count();
    typeIntoCell(0, ParameterModel::textColumn, "=2*f + 1");
    EXPECT_EQ(window->undoStack->count(), count);

    for (std::size_t k = steps.size(); k-- > 0;) {
        SCOPED_TRACE("undo " + steps[k].text.toStdString());
        EXPECT_EQ(undoText(), QStringLiteral("Undo ") + steps[k].text);
        window->actionUndo->trigger();
        EXPECT_EQ(view(), steps[k].before);
    }
    EXPECT_TRUE(table().isHidden());
    for (const Step& step : steps) {
        SCOPED_TRACE("redo " + step.text.toStdString());
        window->actionRedo->trigger();
        EXPECT_EQ(view(), step.after);
    }
}

// A name that is not an identifier, that of a function or constant of the formulas, or that of
// another parameter is refused at once with its reason; the old name stays and no step is made.
TEST_F(ParameterPanelTest, RefusesANameThatCannotNameAParameter) {
    addParameter(*window, "L", "100");
    addParameter(*window, "x", "1");
    ASSERT_EQ(cell(1, ParameterModel::nameColumn).toString(), "x");
    const int count = window->undoStack->count();
    for (const char* name : {"2x", "x y", "x-1", "sin", "sqrt", "deg", "pi", "", "L"}) {
        SCOPED_TRACE(name);
        typeIntoCell(1, ParameterModel::nameColumn, name);
        EXPECT_EQ(cell(1, ParameterModel::nameColumn).toString(), "x");
        EXPECT_EQ(window->undoStack->count(), count);
        EXPECT_TRUE(message().startsWith(
            QStringLiteral("Error: the name \u201c%1\u201d cannot be taken: ").arg(QString::fromUtf8(name))))
            << message().toStdString();
    }
    EXPECT_TRUE(message().endsWith(QStringLiteral("another parameter has it."))) << message().toStdString();
    // Blanks around a good name are not part of it.
    typeIntoCell(1, ParameterModel::nameColumn, " x_2 ");
    EXPECT_EQ(cell(1, ParameterModel::nameColumn).toString(), "x_2");
}

// Parameters whose formulas read each other in a circle: each row of the cycle is marked, with the
// reason naming it in the tooltip, and gives no value; breaking the cycle clears the marks.
TEST_F(ParameterPanelTest, MarksTheRowsOfACycleWithTheReason) {
    addParameter(*window, "a", "b + 1");
    addParameter(*window, "b", "2*a");
    addParameter(*window, "c", "3");
    for (const int row : {0, 1}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(markedInvalid(row, ParameterModel::textColumn));
        EXPECT_EQ(cell(row, ParameterModel::valueColumn).toString(), "");
        const QString tip = cell(row, ParameterModel::textColumn, Qt::ToolTipRole).toString();
        EXPECT_TRUE(tip.contains(QStringLiteral("cycle"), Qt::CaseInsensitive)) << tip.toStdString();
        EXPECT_TRUE(tip.contains('a') && tip.contains('b')) << tip.toStdString();
        // The text stays as typed.
        EXPECT_EQ(cell(row, ParameterModel::textColumn).toString(), row == 0 ? "b + 1" : "2*a");
    }
    EXPECT_FALSE(markedInvalid(2, ParameterModel::textColumn));
    EXPECT_EQ(cell(2, ParameterModel::valueColumn).toString(), "3");

    typeIntoCell(1, ParameterModel::textColumn, "=2*c");
    EXPECT_FALSE(markedInvalid(0, ParameterModel::textColumn));
    EXPECT_EQ(cell(0, ParameterModel::valueColumn).toString(), "7");
    EXPECT_EQ(cell(0, ParameterModel::valueColumn, Qt::ToolTipRole).toString(), "a = 7.0");
}

// An entry holding a formula shows it as typed and its value beside it; the calculation takes the
// value, and a change of a parameter reaches every entry that reads it at once, the results
// becoming out of date. A formula without a value is marked with its reason.
TEST_F(ParameterPanelTest, FormulaEntriesShowTheirValuesAndFollowTheParameters) {
    addParameter(*window, "L", "100");
    addElement(*window, &MyApp::button_flatMirror);
    ElementWidget* distance = addElement(*window, &MyApp::button_distance, "=L");
    ElementWidget* mirror = addElement(*window, &MyApp::button_curvedMirror, "=2*L");
    EXPECT_EQ(distance->entry1->text(), "=L");
    EXPECT_EQ(distance->entry1->shownValue(), "100");
    EXPECT_EQ(mirror->entry1->text(), "=2*L");
    EXPECT_EQ(mirror->entry1->shownValue(), "200");
    EXPECT_TRUE(mirror->entry1->toolTip().contains(QStringLiteral("2*L = 200.0")))
        << mirror->entry1->toolTip().toStdString();
    // A plain number shows no value beside it.
    EXPECT_EQ(distance->entry2->shownValue(), "");

    QTest::mouseClick(window->button_calcCavity, Qt::LeftButton);
    ASSERT_EQ(message(), "Done");
    EXPECT_NEAR(window->cavityPlot->summary().curves[0].y.front(), flatMirrorWaist_um(100.0, 200.0, 0.001),
                1e-6);

    typeIntoCell(0, ParameterModel::textColumn, "60");
    EXPECT_EQ(distance->entry1->shownValue(), "60");
    EXPECT_EQ(mirror->entry1->shownValue(), "120");
    EXPECT_FALSE(outOfDateNote().isEmpty());
    QTest::mouseClick(window->button_calcCavity, Qt::LeftButton);
    EXPECT_TRUE(outOfDateNote().isEmpty());
    EXPECT_NEAR(window->cavityPlot->summary().curves[0].y.front(), flatMirrorWaist_um(60.0, 120.0, 0.001),
                1e-6);

    // A parameter without a value: the entries that read it lose theirs at once, are marked as an
    // invalid number is, and say why; calculating is refused with the reason.
    typeIntoCell(0, ParameterModel::textColumn, "1/0");
    EXPECT_EQ(distance->entry1->shownValue(), "");
    EXPECT_EQ(distance->entry1->text(), "=L");
    EXPECT_TRUE(distance->entry1->styleSheet().contains(QString::fromLatin1(invalidColour)));
    const QString reason = window->document.entryProblem(distance->elementID(), EntryField::entry1);
    ASSERT_FALSE(reason.isEmpty());
    const QString tip = distance->entry1->toolTip();
    EXPECT_TRUE(tip.contains(QStringLiteral("Length (mm)")) && tip.contains(reason)) << tip.toStdString();
    QTest::mouseClick(window->button_calcCavity, Qt::LeftButton);
    EXPECT_EQ(
        message(),
        QStringLiteral("Error: the first entry of element 1 Distance, =L, gives no value: %1.").arg(reason));
    EXPECT_FALSE(outOfDateNote().isEmpty());

    // An unknown name: marked once calculating checks the entries, as an invalid number is.
    typeIntoCell(0, ParameterModel::textColumn, "100");
    typeInto(mirror->entry1, QStringLiteral("=2*Lx"));
    EXPECT_EQ(mirror->entry1->shownValue(), "");
    EXPECT_TRUE(mirror->entry1->toolTip().contains(QStringLiteral("unknown name")))
        << mirror->entry1->toolTip().toStdString();
    QTest::mouseClick(window->button_calcCavity, Qt::LeftButton);
    EXPECT_TRUE(mirror->entry1->styleSheet().contains(QString::fromLatin1(invalidColour)));
    EXPECT_TRUE(message().contains(QStringLiteral("unknown name"))) << message().toStdString();
}

// The entries' validator lets a formula through as it is typed and keeps the numeric-entry rule
// for every other text, exactly as the validator of plain numbers has it.
TEST(FormulaEntryValidatorTest, TakesFormulasAndKeepsTheNumericRuleForTheRest) {
    const FormulaEntryValidator entries;
    const NumericEntryValidator numbers;
    struct Case {
        const char* text;
        QValidator::State state;
    };
    for (const Case& c :
         {Case{"=theta", QValidator::Acceptable}, Case{"=L_total - d1 - d3", QValidator::Acceptable},
          Case{"=", QValidator::Intermediate}, Case{"=  ", QValidator::Intermediate},
          Case{"=2*", QValidator::Acceptable}}) {
        QString text = QString::fromUtf8(c.text);
        int position = text.size();
        EXPECT_EQ(entries.validate(text, position), c.state) << c.text;
    }
    for (const char* plain :
         {"12.5", "-.5", "2,5", "1e3", "", "-", "1e", "1e400", "abc", "1 2", " 1", "inf", "1=2"}) {
        QString text = QString::fromUtf8(plain);
        QString same = text;
        int position = text.size();
        int samePosition = position;
        EXPECT_EQ(entries.validate(text, position), numbers.validate(same, samePosition)) << plain;
    }
}

// New empties the table, which then starts a fresh history.
TEST_F(ParameterPanelTest, NewEmptiesTheTable) {
    addParameter(*window, "theta", "10");
    {
        DialogWatcher discard([](QWidget* shown) {
            if (auto* box = qobject_cast<QMessageBox*>(shown))
                box->button(QMessageBox::Discard)->click();
            return false;
        });
        window->actionNew->trigger();
    }
    EXPECT_EQ(model().rowCount(), 0);
    EXPECT_TRUE(window->document.parameters().empty());
    EXPECT_TRUE(table().isHidden());
    EXPECT_FALSE(window->actionUndo->isEnabled());
}

} // namespace
} // namespace orlenz
