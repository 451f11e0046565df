// Widget tests of the astigmatism compensation on the cavity page: the dialog's angles, the one
// undoable edit that applies one, and the refusals.

#include "cavityBuilding.h"
#include "ui/app/myApp.h"
#include "ui/editor/cavityCommands.h"
#include "ui/editor/elementWidget.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>

namespace orlenz {
namespace {

// The Z-fold's folding mirrors R = 400 around a crystal of path 10 mm, n = 1.76:
// N t = L (n^2 - 1) / n^3, and two equal mirrors compensate at R sin(theta) tan(theta) = N t.
double zFoldAngle() {
    // In mm: 10 * 2.0976 / 5.4518 is about 3.85, the N t of the relation above.
    const double n = 1.76, astigmatism = 10 * (n * n - 1) / (n * n * n);
    const double k = astigmatism / 400;
    // With sin^2 = 1 - cos^2 the relation becomes c^2 + k c - 1 = 0 for c = cos(theta). The
    // positive root is taken because the other lies below -1 and is no cosine. Here k = 0.0096
    // gives c = 0.9952, an angle of about 5.61 degrees.
    return std::acos((-k + std::sqrt(k * k + 4)) / 2) * 180 / M_PI;
}

class CompensationTest : public ShownWindowTest {
protected:
    // Returns null when the click opened no dialog, which the test of the refusal relies on. The
    // click has to return while the dialog is still open, so a dialog run with exec() would block
    // here.
    QDialog* openDialog() {
        QTest::mouseClick(window->button_compensate, Qt::LeftButton);
        QApplication::processEvents();
        return window->findChild<QDialog*>(QStringLiteral("compensationDialog"));
    }
    QPushButton* button(QDialog* dialog, const char* name) {
        return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // The order is the element's position in the cavity, 2 and 6 for the Z-fold's curved mirrors.
    // The text is what the row shows, so a formula comes back as "=theta" and not as its value.
    QString angleText(int order) { return window->elementRow(order)->entry2->text(); }
    QString message() const { return window->Ui::MainWindow::statusBar->currentMessage(); }
};

TEST_F(CompensationTest, AppliesTheInnerLimitsAngleToBothMirrorsAsOneEdit) {
    addZFold(*window);
    const double expected = zFoldAngle();

    QDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    QPushButton* apply = button(dialog, "button_applyInnerLimits");
    ASSERT_TRUE(apply && apply->isEnabled());
    EXPECT_TRUE(button(dialog, "button_applyEqualCentres")->isEnabled());
    // Counted after the cavity was built, because adding elements leaves undo steps of its own.
    const int steps = window->undoStack->count();
    QTest::mouseClick(apply, Qt::LeftButton);
    QApplication::processEvents();

    // One step for each mirror would give steps + 2 and let a single Undo leave the mirrors at
    // different angles.
    EXPECT_EQ(window->undoStack->count(), steps + 1);
    EXPECT_TRUE(window->actionUndo->text().contains(QStringLiteral("Compensate astigmatism")))
        << window->actionUndo->text().toStdString();
    // The tolerance also tests the text: an angle written rounded, such as 5.61, would miss it.
    EXPECT_NEAR(angleText(2).toDouble(), expected, 1e-9);
    EXPECT_EQ(angleText(6), angleText(2));
    // The window calculated the cavity with the new angle.
    EXPECT_NEAR(*window->cavity.elementList[2].entry2, expected, 1e-9);

    window->actionUndo->trigger();
    EXPECT_EQ(angleText(2), QStringLiteral("10"));
    EXPECT_EQ(angleText(6), QStringLiteral("10"));
}

TEST_F(CompensationTest, AppliesTheParameterThatTiesTheAngles) {
    // Both mirrors' angles read theta: applying sets theta and leaves their formulas.
    addZFold(*window);
    window->document.setParameters({{"theta", "10", ""}});
    // Each change names the element by its ID and gives the old text, which Undo puts back, before
    // the new one.
    const std::vector<EntryChange> formulas{
        {window->elementRow(2)->elementID(), EntryField::entry2, "10", "=theta"},
        {window->elementRow(6)->elementID(), EntryField::entry2, "10", "=theta"}};
    // The stack takes ownership of the command and runs it at once, so both formulas are in place
    // before the dialog opens.
    window->undoStack->push(
        new SetEntriesCommand(window->document, formulas, QStringLiteral("Tie the angles")));
    QDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    const int steps = window->undoStack->count();
    QTest::mouseClick(button(dialog, "button_applyInnerLimits"), Qt::LeftButton);
    QApplication::processEvents();

    EXPECT_EQ(window->undoStack->count(), steps + 1);
    EXPECT_EQ(angleText(2), QStringLiteral("=theta"));
    EXPECT_EQ(angleText(6), QStringLiteral("=theta"));
    // A text that is no number reads as 0 and fails the comparison below.
    const double theta = QString::fromStdString(window->document.parameters().at(0).text).toDouble();
    EXPECT_NEAR(theta, zFoldAngle(), 1e-9);
    EXPECT_NEAR(*window->cavity.elementList[6].entry2, theta, 1e-12);
    // This takes back the new theta alone; the step that tied the angles stays on the stack.
    window->actionUndo->trigger();
    EXPECT_EQ(window->document.parameters().at(0).text, "10");
}

TEST_F(CompensationTest, CriterionWithoutSolutionCannotBeApplied) {
    // The crystal right against the folding mirror: no distance for the stable ranges.
    addElement(*window, &MyApp::button_flatMirror);
    addElement(*window, &MyApp::button_distance, "500");
    addElement(*window, &MyApp::button_curvedMirror, "100");
    addElement(*window, &MyApp::button_brewsterCrystal, "5", "1.76");
    addElement(*window, &MyApp::button_flatMirror);
    QDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    // The criteria are judged separately: one without a solution leaves the other usable.
    EXPECT_TRUE(button(dialog, "button_applyInnerLimits")->isEnabled());
    QPushButton* centres = button(dialog, "button_applyEqualCentres");
    EXPECT_FALSE(centres->isEnabled());
    EXPECT_TRUE(centres->toolTip().contains(QStringLiteral("no Distance")))
        << centres->toolTip().toStdString();
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("label_problemEqualCentres")));
    dialog->reject();
}

TEST_F(CompensationTest, NothingToCompensateIsReportedWithoutADialog) {
    addFlatCurved(*window);
    const int steps = window->undoStack->count();
    EXPECT_FALSE(openDialog());
    EXPECT_TRUE(message().contains(QStringLiteral("nothing to compensate"))) << message().toStdString();
    // The refusal must leave no step behind, not even an empty one.
    EXPECT_EQ(window->undoStack->count(), steps);
}

} // namespace
} // namespace orlenz
