// Widget tests of the undo history: every edit of the cavity made in the real window is undone
// and redone back and forth, and the rows, the selection, the wavelength and the window's
// modified mark are compared with what they were at each step.

#include "cavityBuilding.h"
#include "fullFileSystem.h"
#include "ui/app/myApp.h"
#include "ui/designer/designerController.h"
#include "ui/editor/cavityEditor.h"
#include "ui/editor/elementWidget.h"
#include "widgetTestHelpers.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace orlenz {
namespace {

// What the user sees of the cavity: the rows as laid out (identity, number label, type and the
// texts of both entries), the selection, the wavelength and the title's modified mark.
struct CavityView {
    std::vector<std::string> rows;
    std::vector<int> selection;
    QString wavelengthField;
    double wl_mm = 0.0;
    bool modified = false;

    bool operator==(const CavityView& other) const {
        return rows == other.rows && selection == other.selection &&
               wavelengthField == other.wavelengthField && wl_mm == other.wl_mm && modified == other.modified;
    }
};

void PrintTo(const CavityView& view, std::ostream* os) {
    for (const std::string& row : view.rows)
        *os << "\n  " << row;
    *os << "\n  selected:";
    for (const int id : view.selection)
        *os << ' ' << id;
    *os << "\n  wavelength " << view.wavelengthField.toStdString() << " (" << view.wl_mm << " mm)"
        << (view.modified ? ", modified" : "");
}

class UndoTest : public ShownWindowTest {
protected:
    // The view as laid out: rows in the order of the list layout, with their shown numbers.
    CavityView view() const {
        CavityView seen;
        for (int i = 0; i < window->elementListLayout->count(); ++i) {
            auto* row = qobject_cast<ElementWidget*>(window->elementListLayout->itemAt(i)->widget());
            if (!row)
                continue;
            const ElementRecord* record = window->cavity.findElement(row->elementID());
            EXPECT_TRUE(record && record->Order == i) << "row " << i << " is not the element at its place";
            seen.rows.push_back(std::to_string(row->elementID()) + " | " +
                                row->label_number->text().toStdString() + " " + row->elementType() + " | " +
                                row->entry1->text().toStdString() + " | " +
                                row->entry2->text().toStdString());
        }
        EXPECT_EQ(static_cast<int>(seen.rows.size()), window->cavity.numberOfElements);
        seen.selection = window->elementFocus;
        for (const ElementRecord& record : window->cavity.elementList) {
            const bool highlighted = window->cavityEditor->rowWidget(record.ID)->isSelected();
            const bool selected =
                std::find(seen.selection.begin(), seen.selection.end(), record.ID) != seen.selection.end();
            EXPECT_EQ(highlighted, selected) << "highlight of element " << record.Order;
        }
        seen.wavelengthField = window->wlBox->text();
        seen.wl_mm = window->cavity.wl_mm;
        seen.modified = window->isWindowModified();
        return seen;
    }

    void add(QPushButton* MyApp::*button) { addElement(*window, button); }
    void pressRow(int order, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(window->elementRow(order)->label_name, Qt::LeftButton, modifiers);
    }
    void click(QPushButton* MyApp::*button) { QTest::mouseClick((*window).*button, Qt::LeftButton); }

    QString undoText() const { return window->actionUndo->text(); }
    QString redoText() const { return window->actionRedo->text(); }
};

// Every kind of edit, one after the other; then undo back to the empty window and redo forward
// to the end, comparing the whole view after each step and the texts of Undo and Redo. Undo
// brings back the view just before the edit (with the selection of that moment), redo the view
// just after it.
TEST_F(UndoTest, UndoesAndRedoesEveryKindOfEditBackAndForth) {
    struct Step {
        QString text; // the edit's name in "Undo ..." and "Redo ..."
        CavityView before;
        CavityView after;
    };
    std::vector<Step> steps;
    const auto edit = [&](const char* text, const std::function<void()>& doIt) {
        const CavityView before = view();
        doIt();
        EXPECT_EQ(undoText(), QStringLiteral("Undo ") + QString::fromUtf8(text));
        steps.push_back({QString::fromUtf8(text), before, view()});
    };
    const auto typeInRow = [this](int order, const char* key, const char* text) {
        return [this, order, key, text] {
            typeInto(window->elementRow(order)->entry(key), QString::fromUtf8(text));
        };
    };

    edit("Add 0 Flat Mirror", [&] { add(&MyApp::button_flatMirror); });
    edit("Add 1 Distance", [&] { add(&MyApp::button_distance); });
    edit("Edit 1 Distance", typeInRow(1, "entry1", "100"));
    edit("Add 2 Curved Mirror", [&] { add(&MyApp::button_curvedMirror); });
    edit("Edit 2 Curved Mirror", typeInRow(2, "entry1", "200"));
    // A text without a valid number comes back as it was.
    edit("Edit 2 Curved Mirror", typeInRow(2, "entry2", "-"));
    edit("Add 3 Thin Lens", [&] { add(&MyApp::button_thinLens); });
    edit("Edit 3 Thin Lens", typeInRow(3, "entry1", "50"));

    saveAnswer = path(QStringLiteral("saved.oz"));
    window->actionSave->trigger();
    ASSERT_FALSE(window->isWindowModified());
    // From now on every other cavity counts as modified: the views taken before the save are
    // compared as such.
    for (Step& step : steps)
        step.before.modified = step.after.modified = true;
    steps.back().after.modified = false;

    pressRow(1);
    pressRow(3, Qt::ShiftModifier);
    edit("Move 2 elements up", [&] { click(&MyApp::button_moveUp); });
    // Down again: the order, and so the modified mark, is that of the saved cavity.
    edit("Move 2 elements down", [&] { click(&MyApp::button_moveDown); });
    EXPECT_FALSE(steps.back().after.modified);
    pressRow(2);
    edit("Delete 2 Curved Mirror", [&] { click(&MyApp::button_delete); });
    pressRow(0);
    pressRow(2, Qt::ShiftModifier);
    edit("Delete 2 elements", [&] { click(&MyApp::button_delete); });
    edit("Change wavelength", [&] {
        typeInto(window->wlBox, QStringLiteral("1064"));
        QTest::keyClick(window->wlBox, Qt::Key_Return);
    });
    EXPECT_EQ(window->cavity.wl_mm, 0.001064);

    for (std::size_t k = steps.size(); k-- > 0;) {
        SCOPED_TRACE("undo " + steps[k].text.toStdString());
        EXPECT_EQ(undoText(), QStringLiteral("Undo ") + steps[k].text);
        window->actionUndo->trigger();
        EXPECT_EQ(view(), steps[k].before);
        EXPECT_EQ(redoText(), QStringLiteral("Redo ") + steps[k].text);
    }
    EXPECT_FALSE(window->actionUndo->isEnabled());
    // The widgets of undone additions go with the event loop, as those of deleted rows do.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    for (std::size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE("redo " + steps[k].text.toStdString());
        window->actionRedo->trigger();
        EXPECT_EQ(view(), steps[k].after);
    }
    EXPECT_FALSE(window->actionRedo->isEnabled());
    EXPECT_EQ(window->wlLabel->text(), QStringLiteral("λ = 1064.0 nm"));
}

// The keys typed into one entry while it keeps the focus are one step; Ctrl+Z and Ctrl+Shift+Z
// (or Ctrl+Y) in the entry are the window's Undo and Redo, not the entry's own text history.
TEST_F(UndoTest, TypingInOneEntryIsOneStepUntilTheFocusMoves) {
    addFlatCurved(*window, "100", "200");
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QLineEdit* length = window->elementRow(1)->entry1;
    QLineEdit* index = window->elementRow(1)->entry2;
    const auto focus = [](QLineEdit* field) {
        field->setFocus();
        QApplication::processEvents();
        field->end(false);
    };
    const auto undoKey = [](QLineEdit* field) { QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier); };
    const int before = window->undoStack->count();

    focus(length);
    QTest::keyClicks(length, "25");
    EXPECT_EQ(length->text(), "10025");
    EXPECT_EQ(window->undoStack->count(), before + 1);
    EXPECT_EQ(undoText(), "Undo Edit 1 Distance");
    // Typed back to where it began, the step leaves the history.
    QTest::keyClick(length, Qt::Key_Backspace);
    QTest::keyClick(length, Qt::Key_Backspace);
    EXPECT_EQ(length->text(), "100");
    EXPECT_EQ(window->undoStack->count(), before);
    QTest::keyClicks(length, "5");

    undoKey(length);
    EXPECT_EQ(length->text(), "100");
    EXPECT_EQ(redoText(), "Redo Edit 1 Distance");
    QTest::keyClick(length, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(length->text(), "1005");
    undoKey(length);
    QTest::keyClick(length, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(length->text(), "1005");
    EXPECT_EQ(window->undoStack->count(), before + 1);

    // Another entry, then back: the next keys are a step of their own.
    focus(index);
    QTest::keyClicks(index, ".5");
    focus(length);
    QTest::keyClicks(length, "0");
    EXPECT_EQ(window->undoStack->count(), before + 3);
    undoKey(length);
    EXPECT_EQ(length->text(), "1005");
    EXPECT_EQ(index->text(), "1.5");
    undoKey(length);
    EXPECT_EQ(index->text(), "1");
    // The wavelength field's keys reach the window's Undo too.
    focus(window->wlBox);
    undoKey(window->wlBox);
    EXPECT_EQ(length->text(), "100");
}

// Inserting below a row and dragging a row are one step each.
TEST_F(UndoTest, InsertingAndDraggingAreOneStepEach) {
    addFlatCurved(*window, "100", "200");
    const std::vector<int> ids = window->elementOrder();
    const CavityView start = view();
    window->insertElement("Thin Lens", 1);
    EXPECT_EQ(undoText(), "Undo Add 1 Thin Lens");
    const CavityView inserted = view();
    window->moveElement(ids[1], 0);
    EXPECT_EQ(undoText(), "Undo Move 2 Distance");
    EXPECT_EQ(window->cavity.elementList.front().ID, ids[1]);
    window->actionUndo->trigger();
    EXPECT_EQ(view(), inserted);
    window->actionUndo->trigger();
    EXPECT_EQ(view(), start);
}

// Undo makes a deleted row again as it was, also with the members of its file record that the
// cavity does not use; New and Open start a fresh history.
TEST_F(UndoTest, DeletedRowsComeBackWholeAndFilesStartAFreshHistory) {
    const QString file = path(QStringLiteral("cavity.json"));
    ASSERT_TRUE(writeFile(
        file,
        "[{\"type\": \"Flat Mirror\", \"entry1_val\": 0.0, \"entry2_val\": 0.0, \"wavelength\": 0.001},\n"
        "{\"type\": \"Distance\", \"vendor\": \"ACME\", \"entry1_val\": 100.0, \"entry2_val\": 1.0, "
        "\"wavelength\": 0.001},\n"
        "{\"type\": \"Curved Mirror\", \"entry1_val\": 200.0, \"entry2_val\": 0.0, \"wavelength\": "
        "0.001}]\n"));
    add(&MyApp::button_flatMirror);
    openAnswer = file;
    {
        DialogWatcher discard([](QWidget* shown) {
            if (auto* box = qobject_cast<QMessageBox*>(shown))
                box->button(QMessageBox::Discard)->click();
            return false;
        });
        window->actionOpen->trigger();
    }
    ASSERT_EQ(window->cavity.numberOfElements, 3);
    EXPECT_FALSE(window->actionUndo->isEnabled());
    EXPECT_FALSE(window->isWindowModified());

    pressRow(1);
    click(&MyApp::button_delete);
    EXPECT_TRUE(window->isWindowModified());
    window->actionUndo->trigger();
    EXPECT_FALSE(window->isWindowModified());
    window->actionSave->trigger();
    const QByteArray written = fileContent(file);
    EXPECT_NE(written.indexOf("\"vendor\": \"ACME\""), -1) << written.toStdString();

    window->actionNew->trigger();
    EXPECT_FALSE(window->actionUndo->isEnabled());
    EXPECT_FALSE(window->actionRedo->isEnabled());
}

// An element brought back by Undo (a deletion) or Redo (an addition) comes with its calculation:
// the cavity as last calculated needs no new one, the designer page starts from its values, and
// a custom element's matrix is not asked for again.
TEST_F(UndoTest, ElementsBroughtBackKeepTheirCalculation) {
    add(&MyApp::button_flatMirror);
    addElement(*window, &MyApp::button_distance, "50");
    add(&MyApp::button_customElement);
    addElement(*window, &MyApp::button_distance, "60");
    addElement(*window, &MyApp::button_curvedMirror, "300");
    int asked = 0;
    const double lens[] = {1.0, 0.0, -0.005, 1.0};
    DialogWatcher answerer([&](QWidget* shown) {
        if (auto* dialog = qobject_cast<QInputDialog*>(shown)) {
            dialog->setDoubleValue(lens[asked++ % 4]);
            dialog->accept();
        }
        return true;
    });
    click(&MyApp::button_calcCavity);
    ASSERT_EQ(asked, 4);
    ASSERT_TRUE(window->cavity.hasSolution());

    // The custom element deleted and brought back; the curved mirror's addition and its radius
    // undone and redone.
    pressRow(2);
    click(&MyApp::button_delete);
    window->actionUndo->trigger();
    window->actionUndo->trigger();
    window->actionUndo->trigger();
    ASSERT_EQ(window->cavity.numberOfElements, 4);
    window->actionRedo->trigger();
    window->actionRedo->trigger();
    ASSERT_EQ(window->elementRow(4)->entry1->text(), "300");

    window->tabWidget_controls->setCurrentIndex(1);
    QApplication::processEvents();
    ASSERT_EQ(window->tabWidget_controls->currentIndex(), 1);
    EXPECT_EQ(asked, 4);
    const std::vector<DesignerRecord>& rows = window->designer->designerElements;
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1].element.oldEntry1, 50.0);
    EXPECT_EQ(rows[3].element.oldEntry1, 60.0);
    EXPECT_EQ(rows[4].element.oldEntry1, 300.0);
    ASSERT_TRUE(rows[2].element.customMatrix);
    EXPECT_EQ((*rows[2].element.customMatrix)[Tangential].C, -0.005);
}

} // namespace
} // namespace orlenz
