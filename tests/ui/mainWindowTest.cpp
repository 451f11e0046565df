// Widget tests of the main window: they drive the real window on the offscreen platform with
// clicks, keys and answered dialogs, and check the model, the rows, the status bar and the plots.

#include "cavityBuilding.h"
#include "document/cavityDocument.h"
#include "document/cavityFile.h"
#include "document/cavityJson.h"
#include "fullFileSystem.h"
#include "ui/app/myApp.h"
#include "ui/beamdata/beamDataPage.h"
#include "ui/common/numericEntry.h"
#include "ui/editor/cavityEditor.h"
#include "ui/editor/cavitySchematic.h"
#include "ui/editor/elementWidget.h"
#include "ui/plots/matrixWidget.h"
#include "ui/plots/plotCanvas.h"
#include "ui/plots/plotToolbar.h"
#include "ui/sweeps/entryChoice.h"
#include "widgetTestHelpers.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QFrame>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <iostream>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload must stand in the
// namespace of QString itself. The Qt macro opens that namespace when Qt is built inside one and
// expands to nothing otherwise. Outside it, a failed comparison of two texts would fall back to
// GoogleTest's generic printing.
QT_BEGIN_NAMESPACE
// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace orlenz {
namespace {

// The three styles are compared with bar()->styleSheet() character for character, so a change of
// spacing or order in the status bar's own style texts makes these tests fail even where the
// colours stay the same.
const QString infoStyle = QStringLiteral("QStatusBar{background:black;color:white;font-weight:normal;}");
const QString warningStyle =
    QStringLiteral("QStatusBar{background:rgba(255,175,0,255);color:black;font-weight:bold;}");
const QString errorStyle =
    QStringLiteral("QStatusBar{background:rgba(255,0,0,255);color:black;font-weight:bold;}");

// ORLENZ_FIXTURES comes from the build and must expand to a string literal, because QStringLiteral
// takes nothing else. The tests that use it append paths starting with a slash.
const QString fixtures = QStringLiteral(ORLENZ_FIXTURES);

using Button = QPushButton* MyApp::*;

// The radius (µm) at the flat mirror of the cavity flat mirror, distance L, curved mirror R at
// the wavelength lambda (mm): w0^2 = lambda / pi * sqrt(L (R - L)).
double flatMirrorWaist_um(double L, double R, double lambda) {
    // Needs 0 < L < R: at L = R the result is 0, and beyond it the inner root is of a negative
    // number and gives NaN. Example: L = 100, R = 200, lambda = 0.001 give sqrt(100 * 100) = 100,
    // then sqrt(0.001 / pi * 100) = 0.1784 mm, returned as 178.4 µm.
    return std::sqrt(lambda / M_PI * std::sqrt(L * (R - L))) * 1000.0;
}

// Gives each test its own shown main window and replaces the two file dialogs by functions that
// note what they were asked and return a prepared answer. Message boxes, menus and input dialogs
// are still real ones, so a test that causes one needs a DialogWatcher in place first. The helpers
// act through clicks and keys and read back from the model, the rows and the status bar.
class MainWindowTest : public ::testing::Test {
protected:
    // Builds the window and waits until it is exposed and its version check is over, so that a
    // test body starts on a window at rest. A failed ASSERT here keeps the body from running,
    // since GoogleTest skips the test after a fatal failure in SetUp.
    void SetUp() override {
        window = std::make_unique<MyApp>();
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(waitForVersionCheck(*window));
        // The answer is read when the dialog would open, not when the function is installed, so a
        // test sets openAnswer just before it triggers the command. The function holds a pointer
        // to the fixture, which is fine because the fixture owns the window and outlives it.
        window->askOpenFileName = [this](const QString& title, const QString& filter) {
            dialogTitles << title + QStringLiteral(" | ") + filter;
            return openAnswer;
        };
        // Works as the open dialog does, and also notes the path at which the dialog would start.
        // Titles of both kinds go into one list in the order of the calls, while start paths are
        // kept for save dialogs alone.
        window->askSaveFileName = [this](const QString& title, const QString& startPath,
                                         const QString& filter) {
            dialogTitles << title + QStringLiteral(" | ") + filter;
            saveStartPaths << startPath;
            return saveAnswer;
        };
    }

    // The window goes here and not in the destructor, so that the answers and lists its dialog
    // functions write to still exist while it is being destroyed.
    void TearDown() override {
        // Deleting the window does not run its close check.
        window.reset();
        // Delivers what is still queued after the window is gone, so that nothing left over from
        // this test runs in the middle of the next.
        QApplication::processEvents();
    }

    // Adds an element by its button and returns its row, which belongs to the window. An entry
    // given as a null pointer keeps the text the new row starts with, so
    // add(&MyApp::button_distance, "100") leaves the refractive index at its starting 1.
    ElementWidget* add(Button button, const char* entry1 = nullptr, const char* entry2 = nullptr) {
        return addElement(*window, button, entry1, entry2);
    }

    // Replaces the text of the field as a user would, so the field's validator sees the keys and
    // drops those it refuses: "2.5E-4x" leaves "2.5E-4". To put a text past the validator the
    // tests call setText instead.
    static void type(QLineEdit* field, const char* text) { typeInto(field, QString::fromUtf8(text)); }

    // The pointer to member is applied to the dereferenced window because a unique_ptr offers no
    // ->* operator. The click is a real mouse event, so a disabled button would not react to it.
    void click(Button button) { QTest::mouseClick((*window).*button, Qt::LeftButton); }

    // Presses the name label rather than the middle of the row, where the click could land in an
    // entry field and would then edit instead of select.
    void pressRow(int order, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(window->elementRow(order)->label_name, Qt::LeftButton, modifiers);
    }

    // The member is named with its class because QMainWindow has a function called statusBar as
    // well, which the plain name could mean.
    QStatusBar* bar() const { return window->Ui::MainWindow::statusBar; }
    QString message() const { return bar()->currentMessage(); }

    // The types in cavity order, and the number labels of the rows as laid out.
    std::vector<std::string> types() const {
        // Reads the model and not the rows, so comparing this with rowNumbers() or the schematic
        // shows whether the display has kept up with the cavity.
        std::vector<std::string> result;
        for (const ElementRecord& record : window->cavity.elementList)
            result.push_back(record.Type);
        return result;
    }
    // Walks the layout in its own order instead of asking for rows by element, so a row left at a
    // wrong place or not removed shows up. Layout items that hold no row, such as spacers, have no
    // ElementWidget and are skipped.
    QStringList rowNumbers() const {
        QStringList numbers;
        for (int i = 0; i < window->elementListLayout->count(); ++i)
            if (auto* row = qobject_cast<ElementWidget*>(window->elementListLayout->itemAt(i)->widget()))
                numbers << row->label_number->text() + QLatin1Char(' ') + row->label_name->text();
        return numbers;
    }
    QStringList comboItems(QComboBox* box) const {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
    std::vector<int> idsOf(std::initializer_list<int> orders) const {
        std::vector<int> ids;
        for (const int order : orders)
            ids.push_back(window->elementRow(order)->elementID());
        return ids;
    }

    // Reset in TearDown. Rows, plots and actions reached through it are owned by the window, so
    // pointers to them must not be kept beyond a test.
    std::unique_ptr<MyApp> window;
    // The path the next open dialog returns. Left empty, it acts as a dialog that the user
    // cancelled.
    QString openAnswer;
    QString saveAnswer;
    // One text per file dialog, "title | filter". Its size also serves to prove that a command
    // opened no dialog at all.
    QStringList dialogTitles;
    QStringList saveStartPaths;
};

// ---------------------------------------------------------------------------------------------
// Start-up, numeric entries, wavelength, status bar

TEST_F(MainWindowTest, StartsWithAnEmptyCavityAtOneMicron) {
    EXPECT_EQ(window->wlBox->text(), "1000");
    // The field holds nanometres and the model millimetres: 1000 nm are 0.001 mm. The comparison
    // is exact, so the conversion must give the very double that the literal 0.001 stands for.
    EXPECT_EQ(window->cavity.wl_mm, 0.001);
    EXPECT_EQ(window->wlLabel->text(), QStringLiteral("λ = 1000.0 nm"));
    EXPECT_TRUE(window->wlLabel->isVisible());
    // Page 1 of the controls is the designer page. It is reachable only once the cavity is closed
    // by mirrors, which an empty cavity is not.
    EXPECT_FALSE(window->tabWidget_controls->isTabEnabled(1));
    EXPECT_EQ(window->tabWidget_controls->currentIndex(), 0);
    EXPECT_EQ(window->tabWidget_plots->currentWidget(), window->tab_cavity);
    for (QComboBox* box :
         {window->stability_comboBox, window->beamsize_comboBox_watch, window->beamsize_comboBox_var})
        EXPECT_EQ(box->count(), 0);
    EXPECT_EQ(window->button_calcCavity->property("calculate"), QVariant(true));
    EXPECT_FALSE(window->styleSheet().isEmpty());
    // The digest of an empty cavity is known as saved from the start. Without it, closing a window
    // nobody has touched would ask whether to save.
    EXPECT_TRUE(window->digests.checkHash(snapshotDigest({})));

    // Each plot sits above its navigation toolbar on its page.
    const std::vector<std::pair<QWidget*, PlotCanvas*>> pages = {
        {window->tab_cavity, window->cavityPlot},
        {window->tab_stability, window->stabilityPlot},
        {window->tab_beamSize, window->beamsizePlot},
        {window->tab_crossSection, window->crossSectionPlot}};
    // Finds each plot in its page's layout and expects a toolbar as the very next item. indexOf
    // gives -1 for a plot nested in some inner layout, which the assertion catches before the
    // neighbour is looked up.
    for (const auto& [page, plot] : pages) {
        QLayout* layout = page->layout();
        ASSERT_NE(layout, nullptr);
        const int plotAt = layout->indexOf(plot);
        ASSERT_GE(plotAt, 0);
        EXPECT_NE(qobject_cast<QToolBar*>(layout->itemAt(plotAt + 1)->widget()), nullptr);
    }
    EXPECT_EQ(window->cavityPlot->summary().xLabel, "z (mm)");
    EXPECT_EQ(window->crossSectionPlot->summary().yLabel, "Sagittal (µm)");
}

// Two flat mirrors make no stable cavity: the designer page is refused.
TEST_F(MainWindowTest, TheDesignerPageRefusesACavityThatIsNotStable) {
    // The tab becomes available because both ends are mirrors; whether the cavity is stable is
    // looked at only when the page is chosen. So the test first asserts that the tab is enabled
    // and then that switching to page 1 is turned back to page 0.
    add(&MyApp::button_flatMirror);
    add(&MyApp::button_distance);
    add(&MyApp::button_flatMirror);
    ASSERT_TRUE(window->tabWidget_controls->isTabEnabled(1));
    window->tabWidget_controls->setCurrentIndex(1);
    EXPECT_EQ(window->tabWidget_controls->currentIndex(), 0);
}

// One text with the number it reads as and the colour the field then takes. No value means the
// text was not read as a number, and a colour without characters means that the field carries no
// style sheet.
struct EntryCase {
    const char* text;
    std::optional<double> value;
    const char* colour;
};

TEST_F(MainWindowTest, ReadsNumericFieldsByTheEntryRule) {
    // The cases fall into three groups: beginnings of a number, which are intermediate; complete
    // numbers, with a point or one comma as decimal separator; and texts that are refused. "2,5"
    // is read as 2.5, but "1,000.5" is invalid because a comma is no thousands separator. "1e400"
    // is well formed, yet beyond the largest double of about 1.8e308.
    const EntryCase cases[] = {
        {"", std::nullopt, intermediateColour},
        {"-", std::nullopt, intermediateColour},
        {"1e", std::nullopt, intermediateColour},
        {"2.5", 2.5, ""},
        {"2,5", 2.5, ""},
        {"0", 0.0, ""},
        {"-12.75", -12.75, ""},
        {"1e-05", 1e-05, ""},
        {"1e+16", 1e16, ""},
        {"1e400", std::nullopt, invalidColour},
        {"1,000.5", std::nullopt, invalidColour},
        {"abc", std::nullopt, invalidColour},
    };
    QLineEdit* field = window->stability_xstart;
    for (const EntryCase& entry : cases) {
        SCOPED_TRACE(entry.text);
        // setText goes past the validator, which would stop some of these texts while they are
        // being typed. That way the reading rule itself is tested with each of them.
        field->setText(QString::fromUtf8(entry.text));
        EXPECT_EQ(window->readEntry(field), entry.value);
        EXPECT_EQ(field->styleSheet(),
                  *entry.colour ? QStringLiteral("QLineEdit { background-color: %1 }").arg(entry.colour)
                                : QString());
        // Reading a field must not rewrite it: "2,5" stays with its comma although its value is
        // 2.5.
        EXPECT_EQ(field->text(), QString::fromUtf8(entry.text));
    }
}

// Every key of a number in exponent notation reaches the field; a number beyond the range of a
// double stays as typed, is refused and coloured, and Return does not calculate with it.
TEST_F(MainWindowTest, TakesTypedNumbersWithAnExponent) {
    addFlatCurved(*window);
    ElementWidget* distance = window->elementRow(1);
    // While typing, the text passes through "1e", which is no number yet. The validator has to let
    // such an intermediate text stand, or the exponent could never be completed.
    type(distance->entry1, "1e2");
    EXPECT_EQ(distance->entry1->text(), "1e2");
    EXPECT_EQ(distance->peekEntry("entry1"), 100.0);
    // The trailing x can never belong to a number, so that key is refused and the text before it
    // stays.
    type(distance->entry1, "2.5E-4x");
    EXPECT_EQ(distance->entry1->text(), "2.5E-4");

    type(distance->entry1, "1e400");
    EXPECT_EQ(distance->entry1->text(), "1e400");
    // Tries both ways to calculate, Return in the entry and the button, since each could let the
    // overflowing number through on its own. The previous texts never gave a solution, so
    // hasSolution() being false shows that neither calculated.
    QTest::keyClick(distance->entry1, Qt::Key_Return);
    EXPECT_FALSE(window->cavity.hasSolution());
    click(&MyApp::button_calcCavity);
    EXPECT_FALSE(window->cavity.hasSolution());
    EXPECT_EQ(distance->entry1->styleSheet(),
              QStringLiteral("QLineEdit { background-color: %1 }").arg(invalidColour));

    // The same field recovers with a valid number: Return calculates, and the model takes the
    // length as 100 mm.
    type(distance->entry1, "1e2");
    QTest::keyClick(distance->entry1, Qt::Key_Return);
    EXPECT_TRUE(window->cavity.hasSolution());
    EXPECT_EQ(window->cavity.elementList[1].distance, 100.0);
}

TEST_F(MainWindowTest, SetsTheWavelengthFromItsField) {
    type(window->wlBox, "800");
    QTest::keyClick(window->wlBox, Qt::Key_Return);
    // 800 nm typed are 0.0008 mm in the model.
    EXPECT_EQ(window->cavity.wl_mm, 0.0008);
    EXPECT_EQ(window->wlLabel->text(), QStringLiteral("λ = 800.0 nm"));

    type(window->wlBox, "489");
    QTest::keyClick(window->wlBox, Qt::Key_Return);
    // The label is made from the model's millimetres and not from the typed text. 489 nm become
    // 0.000489 mm, and turning that double back into nanometres gives 488.99999999999994, which is
    // printed in full.
    EXPECT_EQ(window->wlLabel->text(), QStringLiteral("λ = 488.99999999999994 nm"));

    // Exponent notation is read as in every other field.
    type(window->wlBox, "1.064e3");
    QTest::keyClick(window->wlBox, Qt::Key_Return);
    EXPECT_EQ(window->wlLabel->text(), QStringLiteral("λ = 1064.0 nm"));
    // Puts the wavelength back to 489 so that the refused inputs below have a known value to leave
    // unchanged.
    type(window->wlBox, "489");
    QTest::keyClick(window->wlBox, Qt::Key_Return);

    // Only wavelengths greater than 0: the field refuses a minus sign, and 0 is intermediate.
    type(window->wlBox, "-5");
    // The minus key is dropped and the 5 stays in the field. It is not confirmed with Return, so
    // the model still has the wavelength set before.
    EXPECT_EQ(window->wlBox->text(), "5");
    type(window->wlBox, "0");
    QTest::keyClick(window->wlBox, Qt::Key_Return);
    // Return on 0 changes nothing: the model keeps 489 nm, while the field itself says that its
    // input is not acceptable.
    EXPECT_EQ(window->cavity.wl_mm, 0.000489);
    EXPECT_FALSE(window->wlBox->hasAcceptableInput());

    // The same wavelength again leaves the label alone.
    window->wlLabel->setText(QStringLiteral("unchanged"));
    type(window->wlBox, "489");
    QTest::keyClick(window->wlBox, Qt::Key_Return);
    EXPECT_EQ(window->wlLabel->text(), "unchanged");
}

TEST_F(MainWindowTest, ColoursTheStatusBarByTheKindOfMessage) {
    // The message lasts 80 ms. The colour has to go together with the text, so the test waits for
    // the text to vanish and then expects the plain style; the wavelength label stays visible
    // meanwhile.
    window->bottomBar->showMessage(QStringLiteral("Error: boom"), 80, MessageKind::error);
    EXPECT_EQ(message(), "Error: boom");
    EXPECT_EQ(bar()->styleSheet(), errorStyle);
    EXPECT_TRUE(window->wlLabel->isVisible());
    EXPECT_TRUE(waitFor([this] { return message().isEmpty(); }));
    EXPECT_EQ(bar()->styleSheet(), StatusBar::plainStyle);

    window->bottomBar->showMessage(QStringLiteral("careful"), 5000, MessageKind::warning);
    EXPECT_EQ(bar()->styleSheet(), warningStyle);
    // A later message of another kind recolours at once; time 0 keeps it.
    window->bottomBar->showMessage(QStringLiteral("stays"), 0);
    EXPECT_EQ(bar()->styleSheet(), infoStyle);
    // Longer than the 80 ms of the first message, to show that a time of 0 means no expiry and not
    // an immediate one.
    QTest::qWait(100);
    EXPECT_EQ(message(), "stays");

    // The function takes millimetres and writes nanometres: 0.0006328 becomes 632.8. A whole
    // number keeps one decimal, as 0.0 shows.
    EXPECT_EQ(StatusBar::wavelengthText(0.0006328), QStringLiteral("λ = 632.8 nm"));
    EXPECT_EQ(StatusBar::wavelengthText(0.0), QStringLiteral("λ = 0.0 nm"));
}

// Actions reach their commands through their own signals: a changed text (a translation, an
// accelerator) changes nothing.
TEST_F(MainWindowTest, ActionsRunTheirCommandsWhateverTheirTexts) {
    // Renames one action of each sort used below: one that replaces the document, one that opens a
    // window and one that toggles a part of the window. If commands were chosen by the action's
    // text, none of them would run now.
    for (QAction* action : {window->actionNew, window->actionABCD, window->actionToolbar})
        action->setText(QStringLiteral("Renamed"));
    addFlatCurved(*window);
    window->actionABCD->trigger();
    EXPECT_EQ(window->matricesWindows().size(), 1u);
    window->actionToolbar->trigger();
    EXPECT_FALSE(window->toolBar->isVisible());
    {
        // The new command asks about the three unsaved elements in a modal box that blocks
        // trigger() until it is answered. The watcher therefore has to exist before the command
        // runs, and the braces end it right after. Returning false tells it that no further dialog
        // is expected.
        DialogWatcher discard([](QWidget* shown) {
            if (auto* box = qobject_cast<QMessageBox*>(shown))
                box->button(QMessageBox::Discard)->click();
            return false;
        });
        window->actionNew->trigger();
    }
    EXPECT_EQ(window->cavity.numberOfElements, 0);
}

TEST_F(MainWindowTest, TheViewMenuHidesAndShowsTheToolbar) {
    // The same action both hides and shows the toolbar, so triggering it twice must lead back to
    // the start.
    window->actionToolbar->trigger();
    EXPECT_FALSE(window->toolBar->isVisible());
    window->actionToolbar->trigger();
    EXPECT_TRUE(window->toolBar->isVisible());
}

// ---------------------------------------------------------------------------------------------
// Element rows and schematic

struct ButtonCase {
    // The row and record expected right after a click on this button. For each of the two entries
    // there is the starting text, the placeholder and whether it can be edited; an entry the
    // element has no use for is disabled.
    Button button;
    const char* type;
    const char* entry1;
    const char* placeholder1;
    bool enabled1;
    const char* entry2;
    const char* placeholder2;
    bool enabled2;
    // Compared with the record's isVector. In these cases it holds for the distance, the block and
    // the two Brewster elements, the ones through which the beam travels a length.
    bool lengthBearing;
    const char* icon;
};

TEST_F(MainWindowTest, EachElementButtonAddsItsRowAndIcon) {
    // The rows are added one behind the other to the same cavity, so each case also checks that
    // its element comes last. A distance starts with index 1, while a block starts without one and
    // has to be given its material's index.
    const ButtonCase cases[] = {
        {&MyApp::button_flatMirror, "Flat Mirror", "0", "mm", false, "0", "", false, false,
         "icon_flat_mirror"},
        {&MyApp::button_curvedMirror, "Curved Mirror", "", "mm", true, "0", "", true, false,
         "icon_curved_mirror"},
        {&MyApp::button_thinLens, "Thin Lens", "", "mm", true, "0", "", true, false, "icon_thin_lens"},
        {&MyApp::button_distance, "Distance", "", "mm", true, "1", "", true, true, "icon_distance"},
        {&MyApp::button_block, "Block", "", "mm", true, "", "n", true, true, "icon_block"},
        {&MyApp::button_brewsterPlate, "Brewster Plate", "", "mm", true, "", "n", true, true,
         "icon_brewster_plate"},
        {&MyApp::button_brewsterCrystal, "Brewster Crystal", "", "mm", true, "", "n", true, true,
         "icon_brewster_crystal"},
        {&MyApp::button_flatInterface, "Flat Interface", "0", "mm", false, "", "n2", true, false,
         "icon_flat_interface"},
        {&MyApp::button_curvedInterface, "Curved Interface", "", "mm", true, "", "n2", true, false,
         "icon_curved_interface"},
        {&MyApp::button_customElement, "Custom Element", "0", "mm", false, "1", "", true, false,
         "icon_custom_element"},
    };
    int order = 0;
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.type);
        ElementWidget* row = add(c.button);
        ASSERT_NE(row, nullptr);
        const ElementRecord& record = window->cavity.elementList.back();
        EXPECT_EQ(record.Type, c.type);
        EXPECT_EQ(record.Order, order);
        EXPECT_EQ(record.isVector, c.lengthBearing);
        EXPECT_EQ(row->label_number->text(), QString::number(order));
        EXPECT_EQ(row->label_name->text(), c.type);
        EXPECT_EQ(row->entry1->text(), c.entry1);
        EXPECT_EQ(row->entry1->placeholderText(), c.placeholder1);
        EXPECT_EQ(row->entry1->isEnabled(), c.enabled1);
        EXPECT_EQ(row->entry2->text(), c.entry2);
        EXPECT_EQ(row->entry2->placeholderText(), c.placeholder2);
        EXPECT_EQ(row->entry2->isEnabled(), c.enabled2);
        // The row's first entry uses the window's own validator object. A row with a validator of
        // its own could follow another rule for numbers than the other fields.
        EXPECT_EQ(row->entry1->validator(), window->validatorEntry);

        // The schematic is asked by the element's ID and must answer with the same position as the
        // model, with the icon of the same type there.
        EXPECT_EQ(window->cavitySchematic->indexOf(record.ID), order);
        EXPECT_EQ(QString::fromStdString(window->cavitySchematic->elementType(order)), c.type);
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/Icons/%1.png").arg(c.icon)));
        // Moves on to the next position and checks the count in one step: after the element at
        // order 0 the cavity must hold 1.
        EXPECT_EQ(window->cavity.numberOfElements, ++order);
    }
}

TEST_F(MainWindowTest, FillsTheElementListsAndEnablesTheDesignerForAClosedCavity) {
    // A crystal alone can be varied, so it appears in both variation lists, but it is not offered
    // as a place at which to watch the beam size.
    add(&MyApp::button_brewsterCrystal);
    EXPECT_EQ(comboItems(window->stability_comboBox), QStringList{"0 Brewster Crystal"});
    EXPECT_EQ(comboItems(window->beamsize_comboBox_var), QStringList{"0 Brewster Crystal"});
    EXPECT_EQ(window->beamsize_comboBox_watch->count(), 0);

    // fileNew() is called directly because it clears the cavity without a question. The menu
    // action would ask about the unsaved element first and wait for an answer.
    window->fileNew();
    add(&MyApp::button_flatMirror);
    add(&MyApp::button_distance);
    EXPECT_FALSE(window->tabWidget_controls->isTabEnabled(1));
    add(&MyApp::button_curvedMirror);
    EXPECT_TRUE(window->tabWidget_controls->isTabEnabled(1));
    // The watch list leaves the distance out but keeps the numbers of the cavity, so its second
    // item begins with 2. Code that needs the element must read that number and not the item's
    // index.
    EXPECT_EQ(comboItems(window->beamsize_comboBox_watch), (QStringList{"0 Flat Mirror", "2 Curved Mirror"}));
    EXPECT_EQ(comboItems(window->stability_comboBox),
              (QStringList{"0 Flat Mirror", "1 Distance", "2 Curved Mirror"}));

    window->fileNew();
    add(&MyApp::button_flatMirror);
    add(&MyApp::button_distance);
    // A cavity that ends in a lens is not closed, so three elements alone do not open the designer
    // page.
    add(&MyApp::button_thinLens);
    EXPECT_FALSE(window->tabWidget_controls->isTabEnabled(1));
}

// A row's number label is as wide as its number, however many digits it has.
TEST_F(MainWindowTest, RowLabelsShowTheWholeElementNumber) {
    addFlatCurved(*window);
    ElementWidget* row = window->elementRow(2);
    // One, five and nine digits. showNumber() is called on a single row, so the test needs no
    // cavity of that length.
    for (const int number : {2, 10001, 123456789}) {
        row->showNumber(number);
        // The label gets its new width when the layout runs, which is an event. Without this, the
        // width belonging to the previous number would be measured.
        QApplication::processEvents();
        const QString text = QString::number(number);
        EXPECT_EQ(row->label_number->text(), text);
        EXPECT_GE(row->label_number->contentsRect().width(),
                  row->label_number->fontMetrics().horizontalAdvance(text))
            << number;
    }
}

TEST_F(MainWindowTest, ScrollsANewElementIntoView) {
    // Two folded cavities of nine elements each make rows 0 to 17, more than fit in the list at
    // the window's size.
    addZFold(*window);
    addZFold(*window);
    ElementWidget* last = window->elementRow(17);
    // A widget clipped away by the scroll area has an empty visible region although it counts as
    // visible. The scrolling follows the layout of the new row, so the test waits for it instead
    // of looking once.
    EXPECT_TRUE(waitFor([&] { return !last->visibleRegion().isEmpty(); }));
    EXPECT_TRUE(window->elementRow(0)->visibleRegion().isEmpty());
}

// Every image stands within the strip, left of the next one, and is drawn where it is said to
// stand: at its own size while the icons fit, shrunk to a share of the strip when they do not,
// and 8 pixels wide, side by side, on a strip as wide as they need at that (its minimum width)
// when they do not fit at 8 pixels.
TEST(CavitySchematicTest, EveryImageStandsWithinTheStripInOrder) {
    // The three ways to place icons. Three icons fit at their own 40 pixels. For 45 icons the
    // share of the strip is 380 / 45 = 8.4 pixels, and 8 are used. For 300 icons the width of 100
    // is far too small, so the strip has to grow and each icon has 8 pixels.
    const struct {
        int icons;
        int width;
        double imageWidth; // of each image
    } cases[] = {{3, 380, 40}, {45, 380, 8}, {300, 100, 8}};
    const std::string types[] = {"Flat Mirror", "Distance", "Thin Lens", "Brewster Crystal"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icons);
        // Model, document and schematic are each built from the one before and destroyed in
        // reverse. The rows are inserted only after the schematic exists, so it has to follow the
        // document's changes and cannot just read it once.
        cavity model;
        CavityRows document(model);
        CavitySchematic schematic(document);
        for (int i = 0; i < c.icons; ++i)
            document.insertRow(i, newCavityRow(types[i % 4]));
        // With 300 icons the minimum width applies: 300 times 8 pixels need at least 2400. In the
        // other cases the larger given width stays.
        const int width = std::max(c.width, schematic.minimumSizeHint().width());
        schematic.resize(width, 60);
        const QImage painted = schematic.grab().toImage();
        // The corner pixel serves as the background colour. This works because the icons stand in
        // the middle of the strip and leave the corner free.
        const QColor background = painted.pixelColor(0, 0);
        double left = -1;
        for (int i = 0; i < c.icons; ++i) {
            const QRectF image = schematic.imageRect(i);
            EXPECT_TRUE(QRectF(schematic.rect()).contains(image)) << i;
            EXPECT_GT(image.left(), left) << i;
            EXPECT_EQ(image.width(), c.imageWidth) << i;
            left = image.left();
            const QRect pixels = image.toRect();
            // Counts the pixels that differ from the background within the rectangle the schematic
            // reports. An icon painted somewhere else than reported would leave this count at 0.
            int drawn = 0;
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                for (int y = pixels.top(); y <= pixels.bottom(); ++y)
                    drawn += painted.pixelColor(x, y) != background;
            EXPECT_GT(drawn, 0) << i;
        }
        // The row of icons stands in the middle of the strip.
        const double spareLeft = schematic.imageRect(0).left();
        const double spareRight = width - schematic.imageRect(c.icons - 1).right();
        EXPECT_LE(std::abs(spareLeft - spareRight), 1.0);
    }
}

// Over an image the tooltip is the element's type; between the images the strip tells what it is.
TEST_F(MainWindowTest, TheSchematicNamesTheElementUnderThePointer) {
    addFlatCurved(*window);
    CavitySchematic* schematic = window->cavitySchematic;
    // Positions are meaningful only once the layout has given the strip its width. Three icons of
    // 40 pixels take 120, so a wider strip shows them at full size.
    ASSERT_TRUE(waitFor([&] { return schematic->isVisible() && schematic->width() > 120; }));
    const auto tooltipAt = [&](const QPoint& point) {
        // Sends the tooltip event straight to the widget. With a real pointer the tooltip would
        // come only after a delay that depends on the platform.
        QHelpEvent help(QEvent::ToolTip, point, schematic->mapToGlobal(point));
        QApplication::sendEvent(schematic, &help);
        return QToolTip::text();
    };
    const QString types[] = {"Flat Mirror", "Distance", "Curved Mirror"};
    for (const int i : {0, 1, 2})
        EXPECT_EQ(tooltipAt(schematic->imageRect(i).center().toPoint()), types[i]);
    // Near the left edge the point lies beside the centred icons, and the tooltip falls back to
    // the one of the scroll area around the strip.
    EXPECT_EQ(tooltipAt(QPoint(2, schematic->height() / 2)), window->scrollArea_cavityIcons->toolTip());
}

TEST_F(MainWindowTest, ShowsLoadedValuesInTheRows) {
    // Adds elements by type name with values, as they come from data and not from a button. A
    // missing value leaves the starting text of the row, an index of 0 gives way to 1, and the
    // type is found whatever its case and spacing.
    window->handle_button_addElement("Distance", 100.0, 1.0);
    window->handle_button_addElement("Distance", 250.5, 0.0);
    window->handle_button_addElement("Distance", std::nullopt, std::nullopt);
    window->handle_button_addElement("Flat Mirror", 3.0, 4.0);
    window->handle_button_addElement("custom   ELEMENT", 2e-05, std::nullopt);
    // Whole numbers are written with one decimal, "100.0", while a starting text such as "1" has
    // none. That tells a value that was passed in from one that the row had already. The flat
    // mirror shows its values although its first entry stays disabled.
    const QStringList expected[] = {
        {"100.0", "1.0"}, {"250.5", "1"}, {"", "1"}, {"3.0", "4.0"}, {"2e-05", "1"}};
    for (int order = 0; order < 5; ++order) {
        ElementWidget* row = window->elementRow(order);
        EXPECT_EQ(row->entry1->text(), expected[order][0]);
        EXPECT_EQ(row->entry2->text(), expected[order][1]);
    }
    EXPECT_FALSE(window->elementRow(3)->entry1->isEnabled());
    EXPECT_EQ(types().back(), "Custom Element");
    // A value written with an exponent reads back to itself.
    EXPECT_EQ(window->elementRow(4)->peekEntry("entry1"), 2e-05);
}

// Only the distance is empty, and Return is pressed in the mirror behind it. The error has to name
// element 1, and the focus has to go back to that entry, so the user can type on without looking
// for it.
TEST_F(MainWindowTest, ReturnInAnEntryCalculatesThenFocusesTheFirstEmptyEntry) {
    add(&MyApp::button_flatMirror);
    ElementWidget* distance = add(&MyApp::button_distance);
    ElementWidget* mirror = add(&MyApp::button_curvedMirror, "12");
    QTest::keyClick(mirror->entry1, Qt::Key_Return);
    EXPECT_EQ(message(), "Error: the first entry of element 1 Distance holds no valid number.");
    EXPECT_EQ(bar()->styleSheet(), errorStyle);
    EXPECT_EQ(window->focusWidget(), distance->entry1);

    type(distance->entry1, "100");
    type(mirror->entry1, "200");
    QTest::keyClick(mirror->entry1, Qt::Key_Return);
    EXPECT_EQ(message(), "Done");
    // With both lengths filled, the focus is expected on the distance's first entry and not on the
    // mirror's, where Return was pressed.
    EXPECT_EQ(window->focusWidget(), distance->entry1);
}

TEST_F(MainWindowTest, AMediumChangeWithoutAnInterfaceIsWarnedInTheStatusBarAndTheRow) {
    add(&MyApp::button_flatMirror);
    // The distance has index 1.5 right behind the flat mirror, where the beam starts in index 1.0.
    // Nothing between them accounts for the step, so the warning names the distance and gives both
    // indices.
    ElementWidget* distance = add(&MyApp::button_distance, "100", "1.5");
    ElementWidget* mirror = add(&MyApp::button_curvedMirror, "200");
    QTest::keyClick(mirror->entry1, Qt::Key_Return);
    EXPECT_TRUE(message().startsWith("Warning: the medium changes without an interface at element 1 Distance "
                                     "(index 1.0 in front, 1.5 inside)"))
        << message().toStdString();
    EXPECT_EQ(bar()->styleSheet(), warningStyle);
    EXPECT_TRUE(window->cavity.hasSolution()); // a warning, not a refusal
    EXPECT_TRUE(distance->toolTip().startsWith("The medium changes here without an interface"))
        << distance->toolTip().toStdString();
    // The entry keeps its own tooltip and the note follows after a blank line. When the index is
    // right again, only the part before the blank line may be left, which the end of this test
    // checks.
    EXPECT_TRUE(distance->entry2->toolTip().startsWith("Refractive index\n\nThe medium changes here"));
    EXPECT_EQ(mirror->toolTip(), "");

    type(distance->entry2, "1");
    // The note belongs to the last calculation, so a new one has to run before it is expected to
    // disappear.
    QTest::keyClick(mirror->entry1, Qt::Key_Return);
    EXPECT_EQ(message(), "Done");
    EXPECT_EQ(distance->toolTip(), "");
    EXPECT_EQ(distance->entry2->toolTip(), "Refractive index");
}

// ---------------------------------------------------------------------------------------------
// Selection, moving, deleting

class ElementListTest : public MainWindowTest {
protected:
    // W, X, Y, Z: Flat Mirror, Distance, Block, Curved Mirror.
    void SetUp() override {
        // The base set-up has to come first because it makes the window that the rows are added
        // to. The IDs are noted once: they stay with their elements while positions change, so the
        // tests can follow an element through moves.
        MainWindowTest::SetUp();
        add(&MyApp::button_flatMirror);
        add(&MyApp::button_distance, "100");
        add(&MyApp::button_block, "10", "1.5");
        add(&MyApp::button_curvedMirror, "200");
        W = window->elementRow(0)->elementID();
        X = window->elementRow(1)->elementID();
        Y = window->elementRow(2)->elementID();
        Z = window->elementRow(3)->elementID();
    }

    // The model's order as IDs. Two elements of one type could not be told apart by their type
    // names.
    std::vector<int> orderOfIDs() const {
        std::vector<int> ids;
        for (const ElementRecord& record : window->cavity.elementList)
            ids.push_back(record.ID);
        return ids;
    }
    // Reads the highlight from the row widgets, in cavity order. It is compared separately from
    // window->elementFocus, since the selection and what the rows show could drift apart.
    std::vector<int> highlighted() const {
        std::vector<int> ids;
        for (const ElementRecord& record : window->cavity.elementList)
            if (window->cavityEditor->rowWidget(record.ID)->isSelected())
                ids.push_back(record.ID);
        return ids;
    }
    // The invariants: Orders 0..n-1 in list order, rows and icons laid out in that order, labels.
    void expectConsistentLayout() const {
        // The two assertions on the counts come first, so the loop does not ask for rows or icons
        // that are not there. Each element needs a row widget here. That holds for the short
        // cavities of these tests, but not for a list so long that rows off screen have none.
        const auto& list = window->cavity.elementList;
        ASSERT_EQ(window->cavity.numberOfElements, static_cast<int>(list.size()));
        ASSERT_EQ(window->cavitySchematic->count(), static_cast<int>(list.size()));
        for (std::size_t i = 0; i < list.size(); ++i) {
            auto* row = window->cavityEditor->rowWidget(list[i].ID);
            EXPECT_EQ(list[i].Order, static_cast<int>(i));
            EXPECT_EQ(row->label_number->text(), QString::number(i));
            EXPECT_EQ(window->elementListLayout->indexOf(row), static_cast<int>(i));
            EXPECT_EQ(window->cavitySchematic->indexOf(list[i].ID), static_cast<int>(i));
        }
    }

    int W = 0, X = 0, Y = 0, Z = 0;
};

TEST_F(ElementListTest, SelectsRowsWithTheKeyboardModifiers) {
    // A plain press starts a new selection and Shift adds one row to it. Rows 1 and 3 end up
    // selected without row 2 between them, so Shift does not select a range.
    pressRow(1);
    pressRow(3, Qt::ShiftModifier);
    EXPECT_EQ(window->elementFocus, (std::vector<int>{X, Z}));
    EXPECT_EQ(highlighted(), (std::vector<int>{X, Z}));
    EXPECT_EQ(window->focusWidget(), window->elementRow(3));

    // Pressing a selected row again with Shift neither removes it nor lists it twice.
    pressRow(3, Qt::ShiftModifier);
    EXPECT_EQ(window->elementFocus, (std::vector<int>{X, Z}));

    // Control takes a row out of the selection, and on a row that is not selected it does nothing:
    // pressing row 0 leaves Z alone.
    pressRow(1, Qt::ControlModifier);
    EXPECT_EQ(window->elementFocus, (std::vector<int>{Z}));
    pressRow(0, Qt::ControlModifier);
    EXPECT_EQ(window->elementFocus, (std::vector<int>{Z}));
    EXPECT_EQ(highlighted(), (std::vector<int>{Z}));

    pressRow(0, Qt::ShiftModifier);
    // The selection is Z and W before this press. With both modifiers held, the press acts like
    // one without any: Y alone remains.
    pressRow(2, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(window->elementFocus, (std::vector<int>{Y}));
    EXPECT_EQ(highlighted(), (std::vector<int>{Y}));

    // Adding keeps the selection; the new row comes last.
    add(&MyApp::button_flatMirror);
    EXPECT_EQ(window->elementFocus, (std::vector<int>{Y}));
    EXPECT_EQ(window->cavity.elementList.back().Order, 4);
}

TEST_F(ElementListTest, MovesTheSelectedRowsUpAndDown) {
    pressRow(1);
    pressRow(2, Qt::ShiftModifier);
    // X and Y move as a block past W, from W X Y Z to X Y W Z, and stay selected so that further
    // clicks move them on.
    click(&MyApp::button_moveUp);
    EXPECT_EQ(orderOfIDs(), (std::vector<int>{X, Y, W, Z}));
    EXPECT_EQ(highlighted(), (std::vector<int>{X, Y}));
    expectConsistentLayout();
    EXPECT_EQ(comboItems(window->stability_comboBox),
              (QStringList{"0 Distance", "1 Block", "2 Flat Mirror", "3 Curved Mirror"}));

    // The two clicks undo the move and then go one further: X Y W Z becomes W X Y Z and then W Z X
    // Y.
    click(&MyApp::button_moveDown);
    click(&MyApp::button_moveDown);
    EXPECT_EQ(orderOfIDs(), (std::vector<int>{W, Z, X, Y}));
    expectConsistentLayout();

    // Y is last and cannot move down; the lists are refilled all the same.
    window->stability_comboBox->setCurrentIndex(2);
    pressRow(3);
    click(&MyApp::button_moveDown);
    EXPECT_EQ(orderOfIDs(), (std::vector<int>{W, Z, X, Y}));
    EXPECT_EQ(window->stability_comboBox->currentIndex(), 0);

    // W cannot move up, X passes it.
    pressRow(0);
    pressRow(2, Qt::ShiftModifier);
    click(&MyApp::button_moveUp);
    EXPECT_EQ(orderOfIDs(), (std::vector<int>{W, X, Z, Y}));
    click(&MyApp::button_moveUp);
    EXPECT_EQ(orderOfIDs(), (std::vector<int>{X, W, Z, Y}));
    expectConsistentLayout();
}

// The schematic follows the rows through moves, deletions and their undoing.
TEST_F(ElementListTest, TheSchematicFollowsEditsAndTheirUndoing) {
    // Asks the schematic itself for the type of each icon, so an icon that kept its old place or
    // survived a deletion is found.
    const auto schematicTypes = [this] {
        QStringList types;
        for (int i = 0; i < window->cavitySchematic->count(); ++i)
            types << QString::fromStdString(window->cavitySchematic->elementType(i));
        return types;
    };
    pressRow(3);
    click(&MyApp::button_moveUp);
    EXPECT_EQ(schematicTypes(), (QStringList{"Flat Mirror", "Distance", "Curved Mirror", "Block"}));
    pressRow(1);
    click(&MyApp::button_delete);
    EXPECT_EQ(schematicTypes(), (QStringList{"Flat Mirror", "Curved Mirror", "Block"}));
    expectConsistentLayout();
    // Two undo steps lead back through the deletion and the move. The row presses between them are
    // no steps of their own, or two would not be enough.
    window->actionUndo->trigger();
    EXPECT_EQ(schematicTypes(), (QStringList{"Flat Mirror", "Distance", "Curved Mirror", "Block"}));
    expectConsistentLayout();
    window->actionUndo->trigger();
    EXPECT_EQ(schematicTypes(), (QStringList{"Flat Mirror", "Distance", "Block", "Curved Mirror"}));
    expectConsistentLayout();
    window->actionRedo->trigger();
    window->actionRedo->trigger();
    EXPECT_EQ(schematicTypes(), (QStringList{"Flat Mirror", "Curved Mirror", "Block"}));
    expectConsistentLayout();
}

TEST_F(ElementListTest, TheRowMenuMovesOneRow) {
    QStringList menuEntries;
    // Builds a dialog answer that picks the entry with the given text, or presses Escape when no
    // text is given. The choice is copied into the inner function because the parameter is gone by
    // the time the menu opens, while the list of entries is shared with the test.
    const auto chooseFromMenu = [&menuEntries](const QString& choice) {
        return [&menuEntries, choice](QWidget* shown) {
            auto* menu = qobject_cast<QMenu*>(shown);
            // Something other than a menu was shown, so the watcher is told to keep waiting.
            if (!menu)
                return true;
            menuEntries.clear();
            for (QAction* action : menu->actions())
                menuEntries << action->text();
            for (QAction* action : menu->actions())
                if (action->text() == choice)
                    menu->setActiveAction(action);
            QTest::keyClick(menu, choice.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
            return false;
        };
    };
    // Y is selected while the menu is used on other rows. The selection must survive that, and the
    // menu must move its own row and not the selected one.
    pressRow(2);
    {
        DialogWatcher watcher(chooseFromMenu(QStringLiteral("Move down")));
        QTest::mouseClick(window->elementRow(1)->label_name, Qt::RightButton);
    }
    // The text without characters between the entries belongs to a separator, which is an action
    // of the menu too.
    EXPECT_EQ(menuEntries, (QStringList{"Move up", "Move down", "", "Insert below"}));
    EXPECT_EQ(orderOfIDs(), (std::vector<int>{W, Y, X, Z}));
    EXPECT_EQ(window->elementFocus, (std::vector<int>{Y}));
    expectConsistentLayout();
    EXPECT_EQ(comboItems(window->stability_comboBox).at(1), "1 Block");

    {
        // The first row cannot move up: choosing the entry is allowed and leaves the order as it
        // was.
        DialogWatcher watcher(chooseFromMenu(QStringLiteral("Move up")));
        QTest::mouseClick(window->elementRow(0)->label_name, Qt::RightButton);
    }
    EXPECT_EQ(orderOfIDs(), (std::vector<int>{W, Y, X, Z}));

    // The last element is no mirror any more: the designer page goes off.
    {
        DialogWatcher watcher(chooseFromMenu(QStringLiteral("Move up")));
        QTest::mouseClick(window->elementRow(3)->label_name, Qt::RightButton);
    }
    EXPECT_EQ(orderOfIDs(), (std::vector<int>{W, Y, Z, X}));
    EXPECT_FALSE(window->tabWidget_controls->isTabEnabled(1));

    {
        // Closes the menu with Escape, after which nothing may have moved.
        DialogWatcher watcher(chooseFromMenu(QString()));
        QTest::mouseClick(window->elementRow(1)->label_name, Qt::RightButton);
    }
    EXPECT_EQ(orderOfIDs(), (std::vector<int>{W, Y, Z, X}));
}

// "Insert below" in the row menu puts a new element of the chosen type right after the row.
TEST_F(ElementListTest, TheRowMenuInsertsAnElementBelowTheRow) {
    QStringList offered;
    // The watcher answers twice. First it gets the row menu, activates "Insert below" and opens
    // the submenu with the Right key, returning true to be called again. The submenu has no such
    // entry, so the second call falls through to listing its types and choosing one.
    DialogWatcher watcher([&offered](QWidget* shown) {
        auto* menu = qobject_cast<QMenu*>(shown);
        if (!menu)
            return true;
        for (QAction* action : menu->actions()) {
            if (action->text() == QLatin1String("Insert below")) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Right); // opens the submenu
                return true;
            }
        }
        for (QAction* action : menu->actions())
            offered << action->text();
        // The entry is found by its position in the list of texts just read, which runs parallel
        // to the menu's actions.
        menu->setActiveAction(menu->actions().at(offered.indexOf(QStringLiteral("Thin Lens"))));
        QTest::keyClick(menu, Qt::Key_Return);
        return false;
    });
    QTest::mouseClick(window->elementRow(1)->label_name, Qt::RightButton);

    EXPECT_EQ(offered, (QStringList{"Flat Mirror", "Curved Mirror", "Distance", "Block", "Brewster Plate",
                                    "Brewster Crystal", "Flat Interface", "Curved Interface", "Thin Lens",
                                    "Custom Element"}));
    ASSERT_EQ(window->cavity.numberOfElements, 5);
    EXPECT_EQ(types(),
              (std::vector<std::string>{"Flat Mirror", "Distance", "Thin Lens", "Block", "Curved Mirror"}));
    // The new element's ID is not known beforehand, so only the four old ones are checked: they
    // keep their IDs and close around position 2.
    const std::vector<int> ids = orderOfIDs();
    EXPECT_EQ(ids[0], W);
    EXPECT_EQ(ids[1], X);
    EXPECT_EQ(ids[3], Y);
    EXPECT_EQ(ids[4], Z);
    expectConsistentLayout();
    EXPECT_EQ(comboItems(window->stability_comboBox).at(2), "2 Thin Lens");
}

// Dragging a row moves its element, in one move, to where it is dropped.
TEST_F(ElementListTest, DraggingARowMovesItsElement) {
    // The last argument says where on the target row the drop happens: below 0 it is above the
    // middle of the row, above 0 it is beneath it. The half decides whether the element goes
    // before or after the target.
    const auto drag = [this](int from, int to, int offset) {
        dragOnto(window->elementRow(from)->label_name, window->elementRow(to), offset);
    };
    // Z dropped on the upper half of X goes before X.
    drag(3, 1, -5);
    EXPECT_EQ(orderOfIDs(), (std::vector<int>{W, Z, X, Y}));
    expectConsistentLayout();
    // The element lists have to follow a drag as they follow the buttons, so the mirror is now
    // number 1 there.
    EXPECT_EQ(comboItems(window->stability_comboBox).at(1), "1 Curved Mirror");
    // X dropped on the lower half of Y goes after Y.
    drag(2, 3, 5);
    EXPECT_EQ(orderOfIDs(), (std::vector<int>{W, Z, Y, X}));
    expectConsistentLayout();
    // A press without a move is a plain selection, not a move.
    pressRow(1);
    EXPECT_EQ(orderOfIDs(), (std::vector<int>{W, Z, Y, X}));
    EXPECT_EQ(window->elementFocus, (std::vector<int>{Z}));
}

TEST_F(ElementListTest, DeletesTheSelectedRows) {
    // A QPointer turns null when its widget is destroyed. It shows that the row is really deleted
    // and not merely taken out of the layout.
    QPointer<QWidget> xRow = window->elementRow(1);
    pressRow(1);
    pressRow(3, Qt::ShiftModifier);
    click(&MyApp::button_delete);
    EXPECT_EQ(orderOfIDs(), (std::vector<int>{W, Y}));
    EXPECT_TRUE(window->elementFocus.empty());
    EXPECT_FALSE(window->tabWidget_controls->isTabEnabled(1));
    expectConsistentLayout();
    EXPECT_EQ(comboItems(window->stability_comboBox), (QStringList{"0 Flat Mirror", "1 Block"}));
    // Widgets given up with deleteLater() go only when their deferred-delete event is handled. The
    // test does not return to the main event loop, so it sends these events itself before looking.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(xRow.isNull());
    EXPECT_EQ(rowNumbers(), (QStringList{"0 Flat Mirror", "1 Block"}));

    // The deletion cleared the selection, so this click has nothing to delete and both remaining
    // elements stay.
    click(&MyApp::button_delete);
    EXPECT_EQ(window->cavity.numberOfElements, 2);

    // Deleting the last elements leaves a valid empty cavity with empty lists, not a refusal.
    pressRow(0);
    pressRow(1, Qt::ShiftModifier);
    click(&MyApp::button_delete);
    EXPECT_TRUE(window->cavity.elementList.empty());
    EXPECT_EQ(window->cavity.numberOfElements, 0);
    EXPECT_EQ(window->stability_comboBox->count(), 0);
}

// ---------------------------------------------------------------------------------------------
// Calculating the cavity, sweeps, cross-section

TEST_F(MainWindowTest, CalculatesAndPlotsTheCavity) {
    addFlatCurved(*window);
    // Another plot is brought to the front so that the switch to the cavity plot after the
    // calculation can be seen.
    window->tabWidget_plots->setCurrentWidget(window->tab_beamSize);
    click(&MyApp::button_calcCavity);
    EXPECT_EQ(message(), "Done");
    EXPECT_EQ(bar()->styleSheet(), infoStyle);
    EXPECT_EQ(window->tabWidget_plots->currentWidget(), window->tab_cavity);

    const PlotSummary plot = window->cavityPlot->summary();
    EXPECT_EQ(plot.title, QStringLiteral("λ = 1000.0 nm"));
    ASSERT_EQ(plot.curves.size(), 2u);
    EXPECT_EQ(plot.curves[0].name, "Tangential");
    EXPECT_EQ(plot.curves[1].name, "Sagittal");
    const double waist = flatMirrorWaist_um(100.0, 200.0, 0.001);
    // The first point lies on the flat mirror, where this cavity has its waist of about 178.4 µm.
    // At normal incidence and with index 1 nothing separates the two planes, so both curves start
    // alike.
    EXPECT_NEAR(plot.curves[0].y.front(), waist, 1e-6);
    EXPECT_NEAR(plot.curves[1].y.front(), waist, 1e-6);
    // At the curved mirror, one Rayleigh length (100 mm) from the waist: sqrt(2) times wider.
    EXPECT_NEAR(plot.curves[0].y.back(), waist * std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(plot.curves[0].x.back(), 100.0, 1e-9);
    EXPECT_EQ(plot.yMin, 0.0);
    // Three markers for three elements, but labels only for the two mirrors. Marker 1 is expected
    // at the end of the distance, at 100 mm.
    ASSERT_EQ(plot.markers.size(), 3u);
    EXPECT_EQ(plot.markers[1].x, 100.0);
    QStringList labels;
    for (const PlotLabelInfo& label : plot.labels)
        labels << label.text;
    EXPECT_EQ(labels, (QStringList{"Flat Mirror", "Curved Mirror"}));

    // The cross-section shows the first point, on axes of 1.1 times its radius.
    EXPECT_EQ(window->crossSectionBox->text(), "0.0");
    // A length-bearing element is sampled at 100 points, so one distance gives slider positions 0
    // to 99. Several such elements follow one another on the slider in blocks of 100.
    EXPECT_EQ(window->crossSectionSlider->maximum(), 99);
    const PlotSummary section = window->crossSectionPlot->summary();
    ASSERT_TRUE(section.ellipse.has_value());
    EXPECT_NEAR(section.ellipse->semiAxisX, waist, 1e-6);
    EXPECT_NEAR(section.ellipse->semiAxisY, waist, 1e-6);
    // The smaller of the two axis limits is checked, since one axis may reach further to fill the
    // shape of the plot.
    EXPECT_NEAR(std::min(section.xMax, section.yMax), 1.1 * waist, 1e-6);

    // Nothing changed: the second click does nothing at all.
    window->bottomBar->showMessage(QStringLiteral("sentinel"), 0);
    window->tabWidget_plots->setCurrentWidget(window->tab_stability);
    click(&MyApp::button_calcCavity);
    EXPECT_EQ(message(), "sentinel");
    EXPECT_EQ(window->tabWidget_plots->currentWidget(), window->tab_stability);
}

TEST_F(MainWindowTest, CalculatesTheZFoldCavity) {
    addZFold(*window);
    type(window->wlBox, "800");
    QTest::keyClick(window->wlBox, Qt::Key_Return);
    click(&MyApp::button_calcCavity);
    ASSERT_EQ(message(), "Done");
    const PlotSummary plot = window->cavityPlot->summary();
    // Each length-bearing element has a curve of its own per plane, so 5 * 2 = 10. The slider then
    // covers 5 * 100 points, 0 to 499, with a tick at every tenth of the range, 50 points.
    EXPECT_EQ(plot.curves.size(), 10u); // five length-bearing elements, two planes
    EXPECT_EQ(plot.markers.size(), 9u);
    EXPECT_EQ(plot.title, QStringLiteral("λ = 800.0 nm"));
    EXPECT_EQ(window->crossSectionSlider->maximum(), 499);
    EXPECT_EQ(window->crossSectionSlider->tickInterval(), 50);
}

TEST_F(MainWindowTest, ReportsCavitiesThatCannotBeCalculated) {
    add(&MyApp::button_flatMirror);
    add(&MyApp::button_distance, "100");
    click(&MyApp::button_calcCavity);
    EXPECT_EQ(message(), "Error: a cavity needs at least three elements, an end mirror at each end and what "
                         "lies between; this one has 2.");
    EXPECT_EQ(bar()->styleSheet(), errorStyle);
    // A refused cavity is remembered as well: a second click without a change in between does not
    // repeat the error.
    window->bottomBar->showMessage(QStringLiteral("sentinel"), 0);
    click(&MyApp::button_calcCavity);
    EXPECT_EQ(message(), "sentinel");

    add(&MyApp::button_curvedMirror, "200");
    click(&MyApp::button_calcCavity);
    ASSERT_EQ(message(), "Done");
    // Kept to compare after each failure below. A failed calculation must leave this curve in the
    // plot, value for value.
    const std::vector<double> stableCurve = window->cavityPlot->summary().curves[0].y;

    // L = 300 > R: g2 = -0.5 and (A + D)/2 = 2 g1 g2 - 1 = -2; the plots keep the last stable
    // cavity.
    type(window->elementRow(1)->entry1, "300");
    click(&MyApp::button_calcCavity);
    EXPECT_EQ(message(), "Error calculating the cavity: Not stable in either plane (tangential (A + D)/2 = "
                         "-2.0, sagittal (A + D)/2 = -2.0; a stable cavity needs -1 < (A + D)/2 < 1).");
    EXPECT_EQ(bar()->styleSheet(), errorStyle);
    EXPECT_EQ(window->cavityPlot->summary().curves[0].y, stableCurve);

    // A length of 0 is named, and its entry coloured as an invalid one.
    type(window->elementRow(1)->entry1, "0");
    click(&MyApp::button_calcCavity);
    EXPECT_EQ(message(),
              "Error: element 1 Distance has a length of 0: the beam needs a path through it, so a "
              "length must be greater than 0 (remove an element that has none).");
    EXPECT_EQ(window->elementRow(1)->entry1->styleSheet(),
              QStringLiteral("QLineEdit { background-color: %1 }").arg(invalidColour));

    // Twice hemispherical: on the edge of stability in both planes, the plots as they were.
    type(window->elementRow(1)->entry1, "100");
    type(window->elementRow(2)->entry1, "100");
    add(&MyApp::button_distance, "100");
    add(&MyApp::button_flatMirror);
    click(&MyApp::button_calcCavity);
    EXPECT_EQ(
        message(),
        "Error calculating the cavity: at the edge of stability in the tangential and sagittal planes.");
    EXPECT_EQ(bar()->styleSheet(), errorStyle);
    EXPECT_EQ(window->cavityPlot->summary().curves[0].y, stableCurve);

    // A refractive index below 0 is refused by the set-up check, naming the element and
    // colouring its entry.
    type(window->elementRow(1)->entry2, "-1");
    click(&MyApp::button_calcCavity);
    EXPECT_EQ(message(),
              "Error: element 1 Distance has a refractive index of -1.0; it must lie between 0.1 and 100.");
    EXPECT_EQ(window->elementRow(1)->entry2->styleSheet(),
              QStringLiteral("QLineEdit { background-color: %1 }").arg(invalidColour));
}

TEST_F(MainWindowTest, AsksForTheCustomMatrixInFourDialogs) {
    // The custom element has no matrix yet, so calculating has to ask for one. The four dialogs
    // come one after another from a single click.
    add(&MyApp::button_flatMirror);
    add(&MyApp::button_customElement);
    add(&MyApp::button_distance, "100");
    add(&MyApp::button_curvedMirror, "200");

    QStringList prompts;
    // The answers for A, B, C and D in the order asked: the matrix of a thin lens with f = 500 mm,
    // since C = -1 / f = -0.002. Its determinant is 1, and the cavity with it is stable.
    std::vector<double> answers = {1.0, 0.0, -0.002, 1.0};
    {
        // Called once per dialog. The prompt is added first, so the number of prompts less one is
        // the index of the answer, and true is returned until the fourth dialog is done.
        DialogWatcher watcher([&](QWidget* shown) {
            auto* dialog = qobject_cast<QInputDialog*>(shown);
            if (!dialog)
                return true;
            prompts << dialog->windowTitle() + QStringLiteral(": ") + dialog->labelText();
            EXPECT_EQ(dialog->inputMode(), QInputDialog::DoubleInput);
            // QInputDialog shows a single decimal by default and rounds to it, which would turn
            // -0.002 into 0. The wide limits matter for the same reason: the dialog clamps a value
            // to its range.
            EXPECT_GE(dialog->doubleDecimals(), 10);
            EXPECT_LE(dialog->doubleMinimum(), -1e300);
            EXPECT_GE(dialog->doubleMaximum(), 1e300);
            dialog->setDoubleValue(answers[static_cast<std::size_t>(prompts.size() - 1)]);
            dialog->accept();
            return prompts.size() < 4;
        });
        click(&MyApp::button_calcCavity);
    }
    EXPECT_EQ(prompts, (QStringList{"Custom ABCD element: Element A", "Custom ABCD element: Element B",
                                    "Custom ABCD element: Element C", "Custom ABCD element: Element D"}));
    ASSERT_EQ(message(), "Done");
    ASSERT_TRUE(window->cavity.elementList[1].matrix.has_value());
    // The matrix is stored per plane. C is the entry that shows the dialogs' order was kept, as
    // the only one that is neither 0 nor 1.
    EXPECT_EQ((*window->cavity.elementList[1].matrix)[Tangential].C, -0.002);

    // Cancelling a dialog names the element. (The first entry is not used; a new index behind
    // the element asks for its matrix again.)
    type(window->elementRow(1)->entry2, "1.5");
    {
        // Rejects the first input dialog and then stops watching, so the calculation must give up
        // there and not go on to ask for B.
        DialogWatcher watcher([](QWidget* shown) {
            if (auto* dialog = qobject_cast<QInputDialog*>(shown)) {
                dialog->reject();
                return false;
            }
            return true;
        });
        click(&MyApp::button_calcCavity);
    }
    EXPECT_EQ(message(), "Error: element 1 Custom Element has no matrix: its input was cancelled.");
    EXPECT_EQ(bar()->styleSheet(), errorStyle);
}

// The console lines of commands that the engine refused: the engine itself prints nothing, the
// window's commands say what failed.
TEST_F(MainWindowTest, WritesTheConsoleLinesOfRefusedCommands) {
    // Flat mirror, 300 mm, R = 200: g1 g2 = -0.5, not stable.
    addFlatCurved(*window, "300", "200");
    // Only what is printed between the capture and its collection is compared. The text must match
    // in full, so an additional line from the engine would fail the test too.
    testing::internal::CaptureStdout();
    click(&MyApp::button_calcCavity);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error happened with stabilityBool\n");

    // A length of 0: the set-up check refuses both sweeps.
    type(window->elementRow(1)->entry1, "0");
    // Both sweeps need a complete range, or they would stop at the question for one and never
    // reach the set-up check that is tested here.
    for (QLineEdit* field : {window->stability_xstart, window->beamsize_xstart})
        type(field, "10");
    for (QLineEdit* field : {window->stability_xend, window->beamsize_xend})
        type(field, "20");
    testing::internal::CaptureStdout();
    click(&MyApp::button_calcStability);
    click(&MyApp::button_calcBeamsize);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Basics FAIL\nBasics FAIL\n");
}

// The sweeps offer the cavity's parameters after the elements. A sweep of a parameter that a
// distance reads is the sweep of that distance, bit for bit; a parameter that no entry reads is
// refused with the reason. The lists follow the table: a parameter chosen that is gone gives way
// to the first element, and the status bar says so.
TEST_F(MainWindowTest, SweepsOfferTheParameters) {
    addFlatCurved(*window, "100", "200");
    // Two parameters, of which only L is used, by the formula set in the next line. The distance
    // then reads "=L", so its length and the parameter are the same quantity.
    window->document.setParameters({{"L", "100", ""}, {"unused", "5", ""}});
    window->document.setEntryText(window->cavity.elementList[1].ID, EntryField::entry1, QStringLiteral("=L"));
    EXPECT_EQ(comboItems(window->stability_comboBox),
              (QStringList{"0 Flat Mirror", "1 Distance", "2 Curved Mirror", "L", "unused"}));
    EXPECT_EQ(comboItems(window->beamsize_comboBox_var), comboItems(window->stability_comboBox));
    type(window->stability_xstart, "50");
    type(window->stability_xend, "180");

    // The sweep of the distance itself comes first as the reference for the sweep of L over the
    // same range.
    window->stability_comboBox->setCurrentText(QStringLiteral("1 Distance"));
    click(&MyApp::button_calcStability);
    const PlotSummary byEntry = window->stabilityPlot->summary();
    window->stability_comboBox->setCurrentText(QStringLiteral("L"));
    // A parameter is a single number, so there is no entry to choose and the choice is empty and
    // disabled.
    EXPECT_EQ(window->stabilityEntry->count(), 0);
    EXPECT_FALSE(window->stabilityEntry->isEnabled());
    click(&MyApp::button_calcStability);
    const PlotSummary byParameter = window->stabilityPlot->summary();
    EXPECT_EQ(byParameter.xLabel, "Variation of L");
    ASSERT_EQ(byParameter.curves.size(), byEntry.curves.size());
    // Exact comparison is intended. Both sweeps set the same length to the same values, so even
    // the last bit has no reason to differ.
    for (std::size_t c = 0; c < byEntry.curves.size(); ++c) {
        EXPECT_EQ(byParameter.curves[c].x, byEntry.curves[c].x);
        EXPECT_EQ(byParameter.curves[c].y, byEntry.curves[c].y);
    }
    // Against the closed form 1 - (2g - 1)^2, g = 1 - L/R, at a value of the sweep.
    const auto& curve = byParameter.curves[0];
    const std::size_t middle = curve.x.size() / 2;
    // Between 50 and 180 mm with R = 200 each value is stable, so the closed form holds at the
    // middle point without a case for instability.
    const double g = 1 - curve.x[middle] / 200;
    EXPECT_NEAR(curve.y[middle], 1 - (2 * g - 1) * (2 * g - 1), 1e-12);

    window->stability_comboBox->setCurrentText(QStringLiteral("unused"));
    click(&MyApp::button_calcStability);
    EXPECT_TRUE(message().startsWith("Error: ")) << message().toStdString();
    EXPECT_TRUE(message().contains("unused")) << message().toStdString();

    window->stability_comboBox->setCurrentText(QStringLiteral("L"));
    window->beamsize_comboBox_var->setCurrentText(QStringLiteral("2 Curved Mirror"));
    // Renaming L is, for the lists, the removal of one parameter and the addition of another. The
    // list that had L chosen falls back to element 0, while the other list keeps its mirror
    // although it was refilled as well.
    window->document.setParameters({{"length", "100", ""}, {"unused", "5", ""}});
    EXPECT_EQ(window->stability_comboBox->currentText(), "0 Flat Mirror");
    EXPECT_EQ(window->beamsize_comboBox_var->currentText(), "2 Curved Mirror");
    EXPECT_TRUE(message().contains("L")) << message().toStdString();
    EXPECT_EQ(comboItems(window->stability_comboBox).last(), "unused");
}

TEST_F(MainWindowTest, SweepsTheStability) {
    // The checks come in an order that this test walks through: first that there are elements,
    // then that a range is given, then that the cavity can be calculated.
    click(&MyApp::button_calcStability);
    EXPECT_EQ(message(), "Error: Please add some optical elements.");
    EXPECT_EQ(bar()->styleSheet(), errorStyle);

    add(&MyApp::button_flatMirror);
    add(&MyApp::button_distance, "100");
    click(&MyApp::button_calcStability);
    EXPECT_EQ(message(), "Please enter a variation range.");
    EXPECT_EQ(bar()->styleSheet(), warningStyle);
    // An empty limit is coloured as intermediate and not as invalid, matching the warning colour
    // of the message.
    EXPECT_EQ(window->stability_xstart->styleSheet(),
              QStringLiteral("QLineEdit { background-color: %1 }").arg(intermediateColour));

    type(window->stability_xstart, "0");
    type(window->stability_xend, "200");
    click(&MyApp::button_calcStability);
    EXPECT_EQ(message(), "Error: Please calculate a stable cavity first.");

    // Limits near the largest double: the step between the values overflows.
    const QString huge = QStringLiteral("1") + QString(308, QLatin1Char('0'));
    window->stability_xstart->setText(huge);
    window->stability_xend->setText(QLatin1Char('-') + huge);
    click(&MyApp::button_calcStability);
    EXPECT_EQ(message(), "Error: the values of this variation range are not all finite numbers.");
    EXPECT_EQ(bar()->styleSheet(), errorStyle);
    type(window->stability_xstart, "0");
    type(window->stability_xend, "200");

    // With its end mirror the cavity can be swept at once, without the calculate button. Success
    // shows no message, which the marker text proves.
    add(&MyApp::button_curvedMirror, "200");
    window->stability_comboBox->setCurrentIndex(1);
    window->bottomBar->showMessage(QStringLiteral("sentinel"), 0);
    click(&MyApp::button_calcStability);
    EXPECT_EQ(message(), "sentinel");
    const PlotSummary plot = window->stabilityPlot->summary();
    EXPECT_EQ(plot.xLabel, "Variation of element 1 (mm)");
    EXPECT_EQ(plot.yLabel, "Stability (norm.)");
    EXPECT_EQ(plot.yMin, 0.0);
    EXPECT_EQ(plot.yMax, 1.0);
    ASSERT_EQ(plot.curves.size(), 2u);
    ASSERT_EQ(plot.curves[0].x.size(), 100u);
    // Half trace of the round trip: m = 1 - 2 L / R; normalised stability 1 - m^2.
    for (std::size_t i = 0; i < 100; i += 11) {
        const double L = plot.curves[0].x[i];
        const double m = 1.0 - 2.0 * L / 200.0;
        const double expected = (m > -1.0 && m < 1.0) ? 1.0 - m * m : 0.0;
        EXPECT_NEAR(plot.curves[0].y[i], expected, 1e-9) << "L = " << L;
        EXPECT_NEAR(plot.curves[1].y[i], expected, 1e-9) << "L = " << L;
    }
}

// The entry choice offers what changes the cavity: both entries of a curved mirror, the index
// alone of a flat interface, nothing of a flat mirror (whose sweep stays that of its first entry).
TEST_F(MainWindowTest, SweepsTheEntryChosen) {
    add(&MyApp::button_flatMirror);
    // The interface has index 1 behind it, the same as the distance that follows, so it adds an
    // element to vary without changing the cavity's optics.
    add(&MyApp::button_flatInterface, nullptr, "1");
    add(&MyApp::button_distance, "100");
    add(&MyApp::button_curvedMirror, "200");
    EXPECT_TRUE(comboItems(window->stabilityEntry).isEmpty());
    EXPECT_EQ(window->label_stabilityUnit->text(), "mm");
    window->stability_comboBox->setCurrentIndex(1);
    EXPECT_EQ(comboItems(window->stabilityEntry), QStringList{"refractive index"});
    // An index has no unit, so the label next to the range is empty. It follows the chosen entry
    // and not the element, as the mirror below shows with mm and then degrees.
    EXPECT_EQ(window->label_stabilityUnit->text(), "");
    window->stability_comboBox->setCurrentIndex(3);
    EXPECT_EQ(comboItems(window->stabilityEntry), (QStringList{"radius of curvature", "angle of incidence"}));
    EXPECT_EQ(window->label_stabilityUnit->text(), "mm");
    window->stabilityEntry->setCurrentIndex(1);
    EXPECT_EQ(window->label_stabilityUnit->text(), "°");

    // Flat mirror, 100 mm, curved mirror R = 200 at theta: the sagittal radius R / cos(theta) gives
    // the half trace 1 - 2 L cos(theta) / R.
    type(window->stability_xstart, "0");
    type(window->stability_xend, "60");
    click(&MyApp::button_calcStability);
    const PlotSummary plot = window->stabilityPlot->summary();
    EXPECT_EQ(plot.xLabel, "Variation of element 3: angle of incidence (°)") << message().toStdString();
    ASSERT_EQ(plot.curves.size(), 2u);
    for (std::size_t i = 0; i < 100; i += 11) {
        // With L = 100 and R = 200 the factor 2 L / R is 1, which leaves 1 - cos(theta). At 60
        // degrees that is 0.5, a stability of 0.75. Curve 1 is the sagittal one.
        const double m = 1.0 - std::cos(plot.curves[1].x[i] * M_PI / 180);
        EXPECT_NEAR(plot.curves[1].y[i], 1 - m * m, 1e-9) << plot.curves[1].x[i];
    }
    // The entry choice of the beam-size sweep is filled by the same rule, and for a distance both
    // entries change the cavity.
    window->beamsize_comboBox_var->setCurrentIndex(2);
    EXPECT_EQ(comboItems(window->beamsizeEntry), (QStringList{"length", "refractive index"}));
}

TEST_F(MainWindowTest, SweepsTheBeamSize) {
    click(&MyApp::button_calcBeamsize);
    EXPECT_EQ(message(), "Error: Please add some optical elements.");

    addFlatCurved(*window);
    // Watches the flat mirror while the distance varies, which is the case flatMirrorWaist_um()
    // describes. Both indices are positions in their lists: the watch list has mirrors only, so
    // they do not count the same elements.
    window->beamsize_comboBox_watch->setCurrentIndex(0);
    window->beamsize_comboBox_var->setCurrentIndex(1);
    type(window->beamsize_xstart, "50");
    click(&MyApp::button_calcBeamsize);
    EXPECT_EQ(message(), "Please enter a variation range.");
    EXPECT_EQ(bar()->styleSheet(), warningStyle);

    type(window->beamsize_xend, "150");
    click(&MyApp::button_calcBeamsize);
    const PlotSummary plot = window->beamsizePlot->summary();
    EXPECT_EQ(plot.xLabel, "Variation of element 1 (mm)");
    EXPECT_EQ(plot.yLabel, "Beam size at element 0 (µm)");
    ASSERT_EQ(plot.curves.size(), 2u);
    // The lengths from 50 to 150 mm are below R = 200 throughout, so the closed form gives a
    // radius at each point tested.
    for (std::size_t i = 0; i < 100; i += 9) {
        const double L = plot.curves[0].x[i];
        EXPECT_NEAR(plot.curves[0].y[i], flatMirrorWaist_um(L, 200.0, 0.001), 1e-6) << "L = " << L;
    }

    // L = 200 (the value at index 50 of 0 to 396) is hemispherical: no radius, a gap in the
    // curve and an empty cell in its data.
    type(window->beamsize_xstart, "0");
    type(window->beamsize_xend, "396");
    click(&MyApp::button_calcBeamsize);
    const PlotSummary edge = window->beamsizePlot->summary();
    // The limits are chosen so that the step is a whole number, 396 / 99 = 4, and point 50 falls
    // on exactly 200. The assertion makes sure of that before the gap is looked for.
    ASSERT_EQ(edge.curves[0].x[50], 200.0);
    EXPECT_TRUE(std::isnan(edge.curves[0].y[50]));
    EXPECT_TRUE(std::isfinite(edge.curves[0].y[49]));
    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("sweep.csv"));
    ASSERT_TRUE(window->beamsizePlot->exportCsv(csv));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(file.readAll()).split('\n');
    // Row 0 of the file is the header, so point 50 is in row 51. The cells are x and y for each of
    // the two curves, and both y cells are empty.
    EXPECT_EQ(rows[51], QStringLiteral("200.0,,200.0,"));

    // From 150 to 300 mm the cavity is stable only below R = 200: the x axis still shows the
    // whole range asked for.
    type(window->beamsize_xstart, "300");
    type(window->beamsize_xend, "150");
    click(&MyApp::button_calcBeamsize);
    EXPECT_EQ(window->beamsizePlot->summary().xMin, 150.0);
    EXPECT_EQ(window->beamsizePlot->summary().xMax, 300.0);

    // The watched element is the number at the start of the chosen entry.
    window->fileNew();
    // One mirror, five pairs of distance and lens and another mirror make twelve elements, so the
    // last has number 11. A reading of only the first digit would watch element 1.
    add(&MyApp::button_flatMirror);
    for (int i = 0; i < 5; ++i) {
        add(&MyApp::button_distance, "50");
        add(&MyApp::button_thinLens, "1000");
    }
    add(&MyApp::button_curvedMirror, "2000");
    window->beamsize_comboBox_watch->setCurrentText(QStringLiteral("11 Curved Mirror"));
    window->beamsize_comboBox_var->setCurrentIndex(1);
    type(window->beamsize_xstart, "40");
    type(window->beamsize_xend, "60");
    click(&MyApp::button_calcBeamsize);
    EXPECT_EQ(window->beamsizePlot->summary().yLabel, "Beam size at element 11 (µm)");
}

// Inside a Brewster crystal the cross-section is the physical spot, wider tangentially by n than
// the reduced radius the cavity plot draws, and says so. Flat mirror, 100 mm, the crystal (10 mm,
// n = 1.76), 100 mm, mirror R = 400: per plane the flat-curved air cavity of length 200 + 10 / n^3
// (tangential) or 200 + 10 / n (sagittal), with its waist w0 = sqrt(wl zR / pi), zR =
// sqrt(L (R - L)), on the flat mirror; at the crystal's entry face, 100 mm from it, the air
// cavity's radius is w0 sqrt(1 + (100 / zR)^2).
TEST_F(MainWindowTest, CrossSectionInsideABrewsterCrystalShowsThePhysicalSpot) {
    // n^3 = 5.452, so the crystal counts as 10 / 5.452 = 1.83 mm tangentially and as 10 / 1.76 =
    // 5.68 mm sagittally. The two planes therefore have air cavities of 201.83 and 205.68 mm, and
    // slightly different radii.
    const double n = 1.76, wl = 0.001;
    add(&MyApp::button_flatMirror);
    add(&MyApp::button_distance, "100");
    add(&MyApp::button_brewsterCrystal, "10", "1.76");
    add(&MyApp::button_distance, "100");
    add(&MyApp::button_curvedMirror, "400");
    click(&MyApp::button_calcCavity);
    ASSERT_EQ(message(), "Done");
    std::array<double, 2> air{};
    for (const Plane p : {Tangential, Sagittal}) {
        const double L = 200 + 10 / (p == Tangential ? n * n * n : n);
        const double zR = std::sqrt(L * (400 - L));
        // The factor 1000 turns millimetres into µm. This is the radius in air at the entry face;
        // the factor n for the tangential spot inside is applied where it is compared.
        air[p] = 1000 * std::sqrt(wl * zR / M_PI) * std::sqrt(1 + std::pow(100 / zR, 2));
    }
    // Points 0 to 99 belong to the first distance, so 100 is the first one inside the crystal. It
    // lies at the same place as point 99.
    window->crossSectionSlider->setValue(100); // the crystal's first point
    const PlotSummary section = window->crossSectionPlot->summary();
    ASSERT_TRUE(section.ellipse.has_value());
    EXPECT_NEAR(section.ellipse->semiAxisX, n * air[Tangential], 1e-9 * air[Tangential]);
    EXPECT_NEAR(section.ellipse->semiAxisY, air[Sagittal], 1e-9 * air[Sagittal]);
    const QRegularExpressionMatch radii =
        QRegularExpression(
            QStringLiteral("^Physical radii inside 2 Brewster Crystal: w tangential = (\\S+) µm, "
                           "w sagittal = (\\S+) µm \\(the cavity plot draws the reduced "
                           "tangential radius, (\\S+) µm\\)$"))
            .match(window->label_crossSectionRadii->text());
    ASSERT_TRUE(radii.hasMatch()) << window->label_crossSectionRadii->text().toStdString();
    // The label shows the radii with two decimals, so half of the last digit, 0.005, is the
    // largest difference that rounding can cause.
    EXPECT_NEAR(radii.captured(1).toDouble(), n * air[Tangential], 0.005);
    EXPECT_NEAR(radii.captured(2).toDouble(), air[Sagittal], 0.005);
    EXPECT_NEAR(radii.captured(3).toDouble(), air[Tangential], 0.005);

    // Outside it both radii are as plotted, and nothing is said.
    window->crossSectionSlider->setValue(99);
    EXPECT_NEAR(window->crossSectionPlot->summary().ellipse->semiAxisX, air[Tangential],
                1e-9 * air[Tangential]);
    EXPECT_TRUE(window->label_crossSectionRadii->text().startsWith(QStringLiteral("w tangential = ")));
}

TEST_F(MainWindowTest, ShowsTheCrossSectionAlongTheCavity) {
    // Moving the slider without a solution gives the message in the warning colours; the update
    // button gives an error. Neither may draw an ellipse.
    window->crossSectionSlider->setValue(5);
    EXPECT_EQ(message(), "Error: Please calculate a stable cavity first.");
    EXPECT_EQ(bar()->styleSheet(), warningStyle);
    click(&MyApp::button_crossSectionUpdate);
    EXPECT_EQ(bar()->styleSheet(), errorStyle);
    EXPECT_FALSE(window->crossSectionPlot->summary().ellipse.has_value());

    add(&MyApp::button_flatMirror);
    add(&MyApp::button_distance, "100");
    add(&MyApp::button_block, "50", "1.5");
    add(&MyApp::button_distance, "50");
    add(&MyApp::button_curvedMirror, "400");
    click(&MyApp::button_calcCavity);
    ASSERT_EQ(message(), "Done");
    // Three length-bearing elements, so 300 points numbered 0 to 299 and a tick interval of a
    // tenth, 30.
    EXPECT_EQ(window->crossSectionSlider->maximum(), 299);
    EXPECT_EQ(window->crossSectionSlider->tickInterval(), 30);

    const orlenz::cavity& model = window->cavity;
    // Position 250 splits into 250 / 100 = 2 and a rest of 50: point 50 of the third
    // length-bearing element. The mirrors do not count here, which is why the trace is read at
    // [2][50].
    window->crossSectionSlider->setValue(250);
    // The box shows the position rounded to two decimals. The expected value is rounded in the
    // same way and compared as a number, so the count of digits in the text does not matter.
    EXPECT_EQ(window->crossSectionBox->text().toDouble(),
              std::nearbyint(model.beamTrace[Tangential].z[2][50] * 100.0) / 100.0);
    PlotSummary section = window->crossSectionPlot->summary();
    ASSERT_TRUE(section.ellipse.has_value());
    EXPECT_DOUBLE_EQ(section.ellipse->semiAxisX, model.beamTrace[Tangential].w[2][50] * 1000.0);
    EXPECT_DOUBLE_EQ(section.ellipse->semiAxisY, model.beamTrace[Sagittal].w[2][50] * 1000.0);
    // The axes fit this ellipse (1.1 times its larger radius), and its radii are shown as numbers.
    const double tangential = model.beamTrace[Tangential].w[2][50] * 1000.0;
    const double sagittal = model.beamTrace[Sagittal].w[2][50] * 1000.0;
    EXPECT_NEAR(std::min(section.xMax, section.yMax), 1.1 * std::max(tangential, sagittal),
                1e-9 * tangential);
    const QRegularExpressionMatch radii =
        QRegularExpression(QStringLiteral("^w tangential = (\\S+) µm, w sagittal = (\\S+) µm$"))
            .match(window->label_crossSectionRadii->text());
    ASSERT_TRUE(radii.hasMatch()) << window->label_crossSectionRadii->text().toStdString();
    EXPECT_NEAR(radii.captured(1).toDouble(), tangential, 0.005);
    EXPECT_NEAR(radii.captured(2).toDouble(), sagittal, 0.005);

    // A position typed into the box goes to the nearest point: 160 mm lies in the last distance,
    // whose point j is at 150 + 50 j / 99 mm, nearest for j = 20.
    type(window->crossSectionBox, "160");
    // Point 20 of the last distance is at 150 + 50 * 20 / 99 = 160.10 mm, so the box afterwards
    // shows the point's position and not the 160 that was typed. The slider value is 200 + 20.
    QTest::keyClick(window->crossSectionBox, Qt::Key_Return);
    EXPECT_EQ(window->crossSectionSlider->value(), 220);
    EXPECT_EQ(window->crossSectionBox->text(), "160.1");

    // A radius that is not a number does not blow the axes up.
    window->cavity.beamTrace[Sagittal].w[0][20] = std::nan("");
    window->crossSectionSlider->setValue(20);
    section = window->crossSectionPlot->summary();
    EXPECT_TRUE(std::isfinite(section.xMax));
    EXPECT_LT(section.xMax, 10000.0);

    // Two decimals at most, and a whole number keeps one: 33.333 becomes 33.33 and 150 becomes
    // 150.0.
    window->update_crossSectionBox(100.0 / 3.0);
    EXPECT_EQ(window->crossSectionBox->text(), "33.33");
    window->update_crossSectionBox(150.0);
    EXPECT_EQ(window->crossSectionBox->text(), "150.0");

    // A value past the solution is reported and draws nothing.
    window->bottomBar->showMessage(QStringLiteral("sentinel"), 0);
    // The slider's maximum is 299, so the handler is called directly with the first value that has
    // no point. It returns false to say that nothing was drawn.
    EXPECT_FALSE(window->modified_crossSectionSlider(300));
    EXPECT_EQ(message(), "Error: Please report this error.");
    EXPECT_EQ(bar()->styleSheet(), infoStyle);
}

// ---------------------------------------------------------------------------------------------
// ABCD matrices window

QStringList rowLabels(QFormLayout* layout) {
    QStringList labels;
    // A form layout keeps the label and the field of a row under separate roles. This reads the
    // label side; matrixTexts() reads the field side of one row.
    for (int row = 0; row < layout->rowCount(); ++row)
        labels << qobject_cast<QLabel*>(layout->itemAt(row, QFormLayout::LabelRole)->widget())->text();
    return labels;
}

QStringList matrixTexts(QFormLayout* layout, int row) {
    QStringList texts;
    auto* display = qobject_cast<MatrixWidget*>(layout->itemAt(row, QFormLayout::FieldRole)->widget());
    // The four labels come in the order A, B, C, D, so [[0, 100], [-0.01, 0]] reads as 0.0, 100.0,
    // -0.01, 0.0.
    for (QLabel* label : display->abcd)
        texts << label->text();
    return texts;
}

TEST_F(MainWindowTest, ShowsTheMatricesOfTheLastCalculation) {
    // Without a calculation the window still opens, with empty forms, and the reason is in the
    // status bar.
    window->actionABCD->trigger();
    std::vector<MainWidget*> windows = window->matricesWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->labelTitle->text(), "ABCD Matrices");
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_EQ(windows[0]->formLayout_tan->rowCount(), 0);
    EXPECT_EQ(message(), "Error: No matrices calculated yet.");
    EXPECT_EQ(bar()->styleSheet(), errorStyle);

    addFlatCurved(*window);
    click(&MyApp::button_calcCavity);
    // A fourth element is added after the calculation. The matrices window must show the three
    // elements that were calculated and not the rows as they are now.
    add(&MyApp::button_flatMirror);
    window->actionABCD->trigger();
    windows = window->matricesWindows();
    ASSERT_EQ(windows.size(), 2u);
    for (QFormLayout* layout : {windows[1]->formLayout_tan, windows[1]->formLayout_sag}) {
        // Row 0 is the matrix of the whole cavity and the elements follow, so element i is in row
        // i + 1. Row 2 is therefore the distance, with B = 100.
        EXPECT_EQ(rowLabels(layout),
                  (QStringList{"Cavity matrix", "0 Flat Mirror", "1 Distance", "2 Curved Mirror"}));
        // The round trip from the flat mirror: [[0, 100], [-0.01, 0]].
        EXPECT_EQ(matrixTexts(layout, 0), (QStringList{"0.0", "100.0", "-0.01", "0.0"}));
        EXPECT_EQ(matrixTexts(layout, 2), (QStringList{"1.0", "100.0", "0.0", "1.0"}));
    }
    // Significant digits, however small the entry (a weak lens's C); rounding noise is 0.
    EXPECT_EQ(matrixValueText(0.12345678), "0.123457");
    EXPECT_EQ(matrixValueText(-0.00073741234), "-0.000737412");
    EXPECT_EQ(matrixValueText(-0.0000001), "-1e-07");
    EXPECT_EQ(matrixValueText(1234567.0), "1234570.0");
    EXPECT_EQ(matrixValueText(2.2e-16), "0.0");

    // The windows close with the main window.
    QPointer<MainWidget> first = windows[0];
    // Emptying the cavity first lets close() go through without the question about unsaved
    // changes, which would block the test.
    window->fileNew();
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(window->matricesWindows().empty());
}

TEST_F(MainWindowTest, TheMatricesWindowClosesWithEscapeOrItsCloseButton) {
    for (const bool escape : {true, false}) {
        window->actionABCD->trigger();
        // The window just opened is the last in the list. The QPointer is needed because the
        // window deletes itself on closing, and a plain pointer could not tell.
        QPointer<MainWidget> matrices = window->matricesWindows().back();
        if (escape)
            QTest::keyClick(matrices, Qt::Key_Escape);
        else
            QTest::mouseClick(matrices->buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(matrices.isNull());
    }
}

// ---------------------------------------------------------------------------------------------
// Out-of-date results

const QString outOfDateNote = QStringLiteral("Out of date: the cavity has changed since this calculation");

// Extends the main fixture by a state in which each kind of result is present at once, and by one
// list that tells which of them are marked out of date. The tests change the cavity and compare
// that list.
class OutOfDateTest : public MainWindowTest {
protected:
    // A calculated flat-curved cavity with both sweeps drawn and a matrices window open.
    void calculateEverything() {
        // The calculation comes before the sweeps and the matrices window last, so all of them
        // describe the same cavity and start out current. The cross-section needs no step of its
        // own: the calculation draws it.
        addFlatCurved(*window);
        click(&MyApp::button_calcCavity);
        ASSERT_EQ(message(), "Done");
        for (QLineEdit* field : {window->stability_xstart, window->beamsize_xstart})
            type(field, "50");
        for (QLineEdit* field : {window->stability_xend, window->beamsize_xend})
            type(field, "150");
        // Varies the distance in the beam-size sweep. Both ranges, 50 to 150 mm, lie in the stable
        // region of R = 200.
        window->beamsize_comboBox_var->setCurrentIndex(1);
        click(&MyApp::button_calcStability);
        click(&MyApp::button_calcBeamsize);
        window->actionABCD->trigger();
        matrices = window->matricesWindows().back();
    }

    // The notes of the four plots and the matrices window, empty where a result is current.
    QStringList notes() const {
        // The order is cavity, stability, beam size, cross-section, matrices. The expected lists
        // in the tests rely on these positions.
        QStringList shown;
        for (PlotCanvas* plot :
             {window->cavityPlot, window->stabilityPlot, window->beamsizePlot, window->crossSectionPlot})
            shown << plot->summary().outOfDateNote;
        // isHidden() tells whether the label itself was hidden. isVisible() would also be false
        // when the window around it is not shown. The note and the greyed-out content have to go
        // together, which the next line checks.
        const bool marked = !matrices->labelOutOfDate->isHidden();
        EXPECT_EQ(marked, !matrices->matricesContent->isEnabled());
        shown << (marked ? matrices->labelOutOfDate->text() : QString());
        return shown;
    }

    QPointer<MainWidget> matrices;
};

// A way to make the results stale, with a name that appears in the trace when its case fails.
struct StaleCase {
    const char* what;
    std::function<void(MyApp&)> change;
};

// Each kind of change or failed calculation marks every result out of date; the curves stay.
// A successful calculation of the same cavity again makes them current.
TEST_F(OutOfDateTest, MarksResultsThatNoLongerMatchTheCavity) {
    QTemporaryDir directory;
    const QString unstableFile = directory.filePath(QStringLiteral("unstable.oz"));
    // A cavity with L = 300 and R = 200 is saved beforehand, so that opening it replaces the
    // cavity by one that cannot be calculated and draws nothing over the old curves.
    ASSERT_TRUE(saveCavityDocument({makeSavedElement("Flat Mirror", 0.0, 0.0, 0.001),
                                    makeSavedElement("Distance", 300.0, 1.0, 0.001),
                                    makeSavedElement("Curved Mirror", 200.0, 0.0, 0.001)},
                                   unstableFile));
    // Types a length and clicks calculate, for the cases in which the calculation runs and fails.
    // Those with a change alone do not use it.
    const auto typeLength = [](MyApp& app, const char* length) {
        typeInto(app.elementRow(1)->entry1, QString::fromUtf8(length));
        QTest::mouseClick(app.button_calcCavity, Qt::LeftButton);
    };
    const StaleCase cases[] = {
        {"unstable", [&](MyApp& app) { typeLength(app, "300"); }},
        {"zero length", [&](MyApp& app) { typeLength(app, "0"); }},
        {"invalid entry", [&](MyApp& app) { typeLength(app, "1e400"); }},
        {"typed, not calculated", [](MyApp& app) { typeInto(app.elementRow(2)->entry1, "250"); }},
        {"wavelength",
         [](MyApp& app) {
             typeInto(app.wlBox, QStringLiteral("800"));
             // Signals the end of editing without Return. Return would calculate at once and make
             // the results current again, while this only changes the wavelength.
             emit app.wlBox->editingFinished();
         }},
        {"moved",
         [](MyApp& app) {
             QTest::mouseClick(app.elementRow(1)->label_name, Qt::LeftButton);
             QTest::mouseClick(app.button_moveUp, Qt::LeftButton);
         }},
        {"new", [](MyApp& app) { app.fileNew(); }},
        {"opened unstable", [&](MyApp& app) { app.openCavityFile(unstableFile); }},
    };
    calculateEverything();
    const QStringList current{QString(), QString(), QString(), QString(), QString()};
    const QStringList marked{outOfDateNote, outOfDateNote, outOfDateNote, outOfDateNote, outOfDateNote};
    ASSERT_EQ(notes(), current);
    const std::vector<double> curve = window->cavityPlot->summary().curves[0].y;
    for (const StaleCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(*window);
        EXPECT_EQ(notes(), marked);
        // The mark is a note on the plot and not a removal: the last good curve has to stay, value
        // for value.
        EXPECT_EQ(window->cavityPlot->summary().curves[0].y, curve);

        // Builds the first cavity again for the next case, including the wavelength that one of
        // the cases changes. Afterwards the sweeps and the matrices count as current too, although
        // none of them ran again. So a result is matched against the cavity's content and not
        // against the number of changes since.
        window->fileNew();
        type(window->wlBox, "1000");
        QTest::keyClick(window->wlBox, Qt::Key_Return);
        addFlatCurved(*window);
        click(&MyApp::button_calcCavity);
        EXPECT_EQ(notes(), current);
    }
}

// A new calculation makes the plots it draws current; the sweeps stay marked until they run again.
TEST_F(OutOfDateTest, ACalculationClearsTheMarksOfWhatItDraws) {
    calculateEverything();
    // A change that stays stable, since 120 is less than R = 200, so the new calculation succeeds
    // and draws.
    type(window->elementRow(1)->entry1, "120");
    click(&MyApp::button_calcCavity);
    ASSERT_EQ(message(), "Done");
    // The cavity plot and the cross-section were drawn anew and are current. The two sweeps and
    // the matrices window opened earlier still belong to a length of 100.
    EXPECT_EQ(notes(), (QStringList{QString(), outOfDateNote, outOfDateNote, QString(), outOfDateNote}));
    click(&MyApp::button_calcStability);
    EXPECT_EQ(window->stabilityPlot->summary().outOfDateNote, QString());
    // The old window is not updated. Triggering the action opens another one with the new
    // matrices, which carries no mark.
    window->actionABCD->trigger();
    EXPECT_TRUE(window->matricesWindows().back()->labelOutOfDate->isHidden());
}

// Return in the wavelength field calculates at once: the plot titles show the new wavelength.
TEST_F(MainWindowTest, ReturnInTheWavelengthFieldRecalculates) {
    addFlatCurved(*window);
    click(&MyApp::button_calcCavity);
    type(window->wlBox, "800");
    QTest::keyClick(window->wlBox, Qt::Key_Return);
    EXPECT_EQ(message(), "Done");
    EXPECT_EQ(window->wlLabel->text(), QStringLiteral("λ = 800.0 nm"));
    EXPECT_EQ(window->cavityPlot->summary().title, QStringLiteral("λ = 800.0 nm"));
    EXPECT_EQ(window->crossSectionPlot->summary().title, QStringLiteral("λ = 800.0 nm"));
    EXPECT_NEAR(window->cavityPlot->summary().curves[0].y[0], flatMirrorWaist_um(100, 200, 0.0008), 1e-9);

    // The cross-section keeps the wavelength of the solution it shows while the field changes.
    type(window->wlBox, "1064");
    // Changes the wavelength without calculating, so the field says 1064 while the solution is
    // still that for 800 nm. Moving the slider redraws the cross-section from this solution and
    // must title it accordingly.
    emit window->wlBox->editingFinished();
    window->crossSectionSlider->setValue(50);
    EXPECT_EQ(window->crossSectionPlot->summary().title, QStringLiteral("λ = 800.0 nm"));
}

// ---------------------------------------------------------------------------------------------
// Documents

class DocumentTest : public MainWindowTest {
protected:
    // Runs `command`, answering the unsaved-changes question with `button`; returns the box's
    // texts, empty when no box was shown.
    QStringList answering(QMessageBox::StandardButton button, const std::function<void()>& command) {
        QStringList texts;
        // The watcher is in place before the command runs, because the question is modal and the
        // command returns only after it has been answered. If no box appears, the list stays
        // empty, which tests use as proof that nothing was asked.
        DialogWatcher watcher([&texts, button](QWidget* shown) {
            auto* box = qobject_cast<QMessageBox*>(shown);
            if (!box)
                return true;
            texts << box->windowTitle() << box->text() << box->informativeText();
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            EXPECT_EQ(box->standardButtons(), QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Save));
            box->button(button)->click();
            return false;
        });
        command();
        return texts;
    }
    QString path(const QString& name) const { return directory.filePath(name); }
    // Removed with all its files when the fixture goes, so each test starts with an empty folder.
    QTemporaryDir directory;
};

TEST_F(DocumentTest, SavesAskingForAPathTheFirstTime) {
    addFlatCurved(*window);
    // The answer has no suffix. The window adds .oz itself, and the path with the suffix becomes
    // the document's file.
    saveAnswer = path(QStringLiteral("first"));
    window->actionSave->trigger();
    EXPECT_EQ(dialogTitles, QStringList{"Save cavity | Orlenz files (*.oz)"});
    EXPECT_EQ(window->saveFile, path(QStringLiteral("first.oz")));
    EXPECT_EQ(message(), "Save successful");
    QFile written(path(QStringLiteral("first.oz")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const std::optional<CavitySnapshot> snapshot = readCavityFile(written.readAll()).snapshot;
    ASSERT_TRUE(snapshot.has_value());
    // Compares what was written with what the window would save now, so the test does not depend
    // on the bytes of the format.
    EXPECT_EQ(*snapshot, constructSavingList(window->document).snapshot);

    // The second save finds the same content and writes nothing; the count of dialogs shows that
    // it did not ask for a path again either.
    window->actionSave->trigger();
    EXPECT_EQ(message(), "No changes to save.");
    EXPECT_EQ(dialogTitles.size(), 1);

    // The suffix is recognised only in lower case, so .OZ is taken as part of the name and .oz is
    // added behind it.
    saveAnswer = path(QStringLiteral("second.OZ"));
    window->actionSaveAs->trigger();
    EXPECT_EQ(window->saveFile, path(QStringLiteral("second.OZ.oz")));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("second.OZ.oz"))));

    saveAnswer.clear();
    window->actionSaveAs->trigger();
    EXPECT_EQ(window->saveFile, path(QStringLiteral("second.OZ.oz")));

    // A Save as that fails leaves the document its file and its unsaved changes.
    saveAnswer = path(QStringLiteral("missing/dir/cavity.oz"));
    type(window->elementRow(1)->entry1, "120");
    window->actionSaveAs->trigger();
    EXPECT_EQ(message(), "Error: could not save.");
    EXPECT_EQ(window->saveFile, path(QStringLiteral("second.OZ.oz")));
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("second.OZ.oz")));
    EXPECT_TRUE(window->isWindowModified());
    // The digest of the present cavity must not be among those known as saved, or closing the
    // window would drop the change without a question.
    EXPECT_FALSE(window->digests.checkHash(constructSavingList(window->document).digest));
}

// Save does not silently write over what another program put into the file, nor silently
// recreate a file that was deleted: it asks, and does what the answer says.
TEST_F(DocumentTest, AsksBeforeOverwritingAFileChangedOnDisk) {
    // Answers the question about the file on disk with the button of that text; returns the
    // question, empty when none was asked.
    const auto answering = [](const QString& answer, const std::function<void()>& command) {
        QString question;
        // Hides the fixture's method of the same name within this test. It finds the button by its
        // text, because this question has buttons such as Overwrite that are told apart by their
        // wording.
        DialogWatcher watcher([&question, &answer](QWidget* shown) {
            auto* box = qobject_cast<QMessageBox*>(shown);
            if (!box)
                return true;
            question = box->text();
            for (QAbstractButton* button : box->buttons())
                if (button->text() == answer)
                    button->click();
            return false;
        });
        command();
        return question;
    };
    const auto save = [this] { window->actionSave->trigger(); };
    const QString file = path(QStringLiteral("cavity.oz"));
    // What the other program writes: the same kind of cavity with other lengths, so its file can
    // be told from ours by its content.
    const CavitySnapshot theirs = {makeSavedElement("Flat Mirror", 0.0, 0.0, 0.001),
                                   makeSavedElement("Distance", 70.0, 1.0, 0.001),
                                   makeSavedElement("Curved Mirror", 100.0, 0.0, 0.001)};
    addFlatCurved(*window);
    saveAnswer = file;
    save();
    ASSERT_EQ(message(), "Save successful");

    // Written again with the same bytes, the file counts as unchanged.
    const QByteArray mine = fileContent(file);
    ASSERT_TRUE(writeFile(file, mine));
    EXPECT_EQ(answering(QStringLiteral("Cancel"), save), QString());
    EXPECT_EQ(message(), "No changes to save.");

    // Changed by another program: asked even with nothing to save, and Cancel writes nothing.
    ASSERT_TRUE(saveCavityDocument(theirs, file));
    const QByteArray changed = fileContent(file);
    EXPECT_EQ(
        answering(QStringLiteral("Cancel"), save),
        QStringLiteral("\u201ccavity.oz\u201d was changed by another program since Orlenz opened or last "
                       "saved it."));
    // Compared with the bytes of the other program after each cancelled save, so that even a
    // partial write would be noticed.
    EXPECT_EQ(fileContent(file), changed);
    type(window->elementRow(1)->entry1, "120");
    answering(QStringLiteral("Cancel"), save);
    EXPECT_EQ(fileContent(file), changed);
    EXPECT_TRUE(window->isWindowModified());

    // Save As… writes elsewhere and leaves their file alone.
    saveAnswer = path(QStringLiteral("mine.oz"));
    // The text of the button ends in the single ellipsis character and not in three points; with
    // points no button would match.
    answering(QStringLiteral("Save As\u2026"), save);
    EXPECT_EQ(window->saveFile, saveAnswer);
    EXPECT_EQ(fileContent(file), changed);
    EXPECT_FALSE(window->isWindowModified());

    // Overwrite writes over it; from then on the file is ours again and Save asks nothing.
    ASSERT_TRUE(saveCavityDocument(theirs, saveAnswer));
    // Gives the document an unsaved change of its own, so that Overwrite has something to write
    // that differs from both earlier versions.
    type(window->elementRow(1)->entry1, "130");
    answering(QStringLiteral("Overwrite"), save);
    EXPECT_EQ(message(), "Save successful");
    EXPECT_EQ(loadCavityDocumentFile(saveAnswer).snapshot, constructSavingList(window->document).snapshot);
    EXPECT_EQ(answering(QStringLiteral("Cancel"), save), QString());
    EXPECT_EQ(message(), "No changes to save.");

    // Deleted meanwhile: asked whether to save it there again.
    ASSERT_TRUE(QFile::remove(saveAnswer));
    EXPECT_EQ(
        answering(QStringLiteral("Save"), save),
        QStringLiteral("\u201cmine.oz\u201d no longer exists: it was moved or deleted since Orlenz opened "
                       "or last saved it."));
    EXPECT_EQ(loadCavityDocumentFile(saveAnswer).snapshot, constructSavingList(window->document).snapshot);

    // The close prompt's Save asks too, and Cancel keeps the window open.
    ASSERT_TRUE(saveCavityDocument(theirs, saveAnswer));
    type(window->elementRow(1)->entry1, "140");
    bool closed = true;
    QStringList asked;
    // Closing brings two boxes in turn. The first is answered with Save, which leads to the
    // question about the changed file, and that one with Cancel. The number of titles noted so far
    // tells which box it is.
    DialogWatcher prompts([&asked](QWidget* shown) {
        auto* box = qobject_cast<QMessageBox*>(shown);
        if (!box)
            return true;
        asked << box->windowTitle();
        box->button(asked.size() == 1 ? QMessageBox::Save : QMessageBox::Cancel)->click();
        return asked.size() < 2;
    });
    closed = window->close();
    EXPECT_EQ(asked, (QStringList{"Save cavity?", "File changed on disk"}));
    EXPECT_FALSE(closed);
    // The other program's cavity is still on disk: a cancelled save on closing must neither write
    // nor close.
    EXPECT_EQ(loadCavityDocumentFile(saveAnswer).snapshot, theirs);
}

// Exports start beside the document, named after it and what they hold; a document without a file
// exports to the home folder.
TEST_F(DocumentTest, ExportsStartBesideTheDocumentNamedAfterIt) {
    addFlatCurved(*window);
    EXPECT_EQ(window->cavityPlot_toolbar->suggestedPath(QStringLiteral("csv")),
              QDir::home().filePath(QStringLiteral("cavity-beam.csv")));
    // Only the last suffix is taken off the name, so "zfold.v2.oz" gives "zfold.v2" and the part
    // after the first point is kept.
    saveAnswer = path(QStringLiteral("zfold.v2.oz"));
    window->actionSave->trigger();
    ASSERT_EQ(message(), "Save successful");
    EXPECT_EQ(window->cavityPlot_toolbar->suggestedPath(QStringLiteral("csv")), path("zfold.v2-beam.csv"));
    EXPECT_EQ(window->stabilityPlot_toolbar->suggestedPath(QStringLiteral("png")),
              path("zfold.v2-stability.png"));
    // The export dialog is answered as cancelled. The test needs only the path at which it would
    // have started, which is noted before the answer is given.
    saveAnswer.clear();
    window->beamDataPage->handle_button_exportCsv();
    // value() returns an empty text when the list has no such item, so a dialog that never opened
    // gives a readable failure and not an access out of range.
    EXPECT_EQ(saveStartPaths.value(saveStartPaths.size() - 1), path("zfold.v2-beam-data.csv"));
    // Save as starts at the document's file.
    window->actionSaveAs->trigger();
    EXPECT_EQ(saveStartPaths.value(saveStartPaths.size() - 1), path("zfold.v2.oz"));
}

TEST_F(DocumentTest, SavingOntoAFullDiskKeepsTheOldFile) {
    FullFileSystem disk;
    // The small file system cannot be set up on every machine. The test is then skipped with the
    // reason and does not fail.
    if (!disk.problem().empty())
        GTEST_SKIP() << disk.problem();
    addFlatCurved(*window);
    saveAnswer = disk.filePath(QStringLiteral("cavity.oz"));
    window->actionSave->trigger();
    ASSERT_EQ(message(), "Save successful");
    // The bytes of the good save. After the failed one the file must still hold exactly these, so
    // the new content may not be written over the old before it is complete.
    const QByteArray saved = fileContent(saveAnswer);

    disk.fill();
    type(window->elementRow(1)->entry1, "120");
    window->actionSave->trigger();
    EXPECT_EQ(message(), "Error: could not save.");
    EXPECT_EQ(fileContent(saveAnswer), saved);
    // A failed save may leave no half-written file beside the document either.
    EXPECT_EQ(disk.files(), QStringList{"cavity.oz"});
    EXPECT_FALSE(window->digests.checkHash(constructSavingList(window->document).digest));

    // With room again the same command succeeds, which shows that the failed attempt did not count
    // as saved: otherwise there would be no changes to save.
    disk.empty();
    window->actionSave->trigger();
    EXPECT_EQ(message(), "Save successful");
    EXPECT_TRUE(window->digests.checkHash(constructSavingList(window->document).digest));
}

// A cavity opened from its JSON form is saved in that form, and the members of its records that
// the cavity does not use stay with their elements.
TEST_F(DocumentTest, SavesAJsonFileAsJsonKeepingWhatTheCavityDoesNotUse) {
    const QString file = path(QStringLiteral("cavity.json"));
    // The members "note", "vendor" and "tolerance" have no meaning for the cavity. They are of
    // different types and on different elements, so a mix-up or a loss can be told.
    ASSERT_TRUE(writeFile(
        file, "[{\"type\": \"Flat Mirror\", \"entry1_val\": 0.0, \"entry2_val\": 0.0, \"wavelength\": 0.001, "
              "\"note\": \"HR 1064\"},\n"
              "{\"type\": \"Distance\", \"vendor\": \"ACME\", \"entry1_val\": 100.0, \"entry2_val\": 1.0, "
              "\"wavelength\": 0.001, \"tolerance\": 0.5},\n"
              "{\"type\": \"Curved Mirror\", \"entry1_val\": 200.0, \"entry2_val\": 0.0, \"wavelength\": "
              "0.001}]\n"));
    openAnswer = file;
    window->actionOpen->trigger();
    ASSERT_EQ(window->saveFile, file);
    type(window->elementRow(1)->entry1, "120");
    pressRow(1);
    // Swaps the distance with the flat mirror. The additional members must travel with their
    // elements and not stay with the positions in the file.
    window->handle_button_moveUp();
    window->actionSave->trigger();
    EXPECT_EQ(message(), "Save successful");

    const QByteArray written = fileContent(file);
    // A JSON file begins with the bracket of its list, which tells it from the other form before
    // the content is parsed.
    EXPECT_TRUE(written.startsWith('[')) << written.toStdString();
    const CavityJsonResult back = readCavityJson(written);
    ASSERT_TRUE(back.snapshot.has_value()) << back.problem;
    // The expected record has the edited length of 120 and gets the two foreign members back; the
    // third element had none and is compared as it is.
    SavedElement distance = makeSavedElement("Distance", 120.0, 1.0, 0.001);
    distance.set("vendor", std::string("ACME"));
    distance.set("tolerance", 0.5);
    SavedElement flat = makeSavedElement("Flat Mirror", 0.0, 0.0, 0.001);
    flat.set("note", std::string("HR 1064"));
    EXPECT_EQ(*back.snapshot,
              (CavitySnapshot{distance, flat, makeSavedElement("Curved Mirror", 200.0, 0.0, 0.001)}));
}

TEST_F(DocumentTest, OpensTheWorkedExampleFile) {
    // Starts from other values than the file's, 50 and 80, so that what the rows show afterwards
    // can only come from the file. These elements are unsaved, hence the Discard.
    addFlatCurved(*window, "50", "80");
    openAnswer = fixtures + QStringLiteral("/cavity/workedExample.oz");
    answering(QMessageBox::Discard, [this] { window->actionOpen->trigger(); });
    EXPECT_EQ(
        dialogTitles,
        QStringList{"Load cavity | Cavities (*.oz *.json);;Orlenz files (*.oz);;JSON cavities (*.json);;All "
                    "files (*.*)"});
    EXPECT_EQ(types(), (std::vector<std::string>{"Flat Mirror", "Distance", "Curved Mirror"}));
    EXPECT_EQ(rowNumbers(), (QStringList{"0 Flat Mirror", "1 Distance", "2 Curved Mirror"}));
    EXPECT_EQ(window->elementRow(1)->entry1->text(), "150.0");
    EXPECT_EQ(window->elementRow(2)->entry1->text(), "300.0");
    EXPECT_EQ(window->wlBox->text(), "1064.0");
    EXPECT_EQ(window->cavity.wl_mm, 0.001064);
    EXPECT_EQ(window->wlLabel->text(), QStringLiteral("λ = 1064.0 nm"));
    EXPECT_EQ(window->saveFile, openAnswer);
    // The file has no refractive index for the distance (false): the row shows it empty, not a
    // made-up 1, and the calculation blames it. The cavity as loaded counts as saved.
    EXPECT_EQ(window->elementRow(1)->entry2->text(), "");
    EXPECT_EQ(message(),
              "Load successful. Error: the second entry of element 1 Distance holds no valid number.");
    EXPECT_EQ(window->elementRow(1)->entry2->styleSheet(),
              QStringLiteral("QLineEdit { background-color: %1 }").arg(invalidColour));
    // The missing index is part of what was loaded, so the cavity counts as saved although it
    // cannot be calculated.
    EXPECT_TRUE(window->digests.checkHash(constructSavingList(window->document).digest));
    // Filling in the index is all that was needed: the calculation then runs with the wavelength
    // of the file, 1064 nm.
    type(window->elementRow(1)->entry2, "1");
    click(&MyApp::button_calcCavity);
    EXPECT_EQ(message(), "Done");
    EXPECT_EQ(window->cavityPlot->summary().title, QStringLiteral("λ = 1064.0 nm"));
}

TEST_F(DocumentTest, RefusesUnreadableFilesAndKeepsTheCavity) {
    addFlatCurved(*window);
    // Each attempt starts with an unsaved cavity and may ask before it opens, so the answer is
    // built into the helper. Discard only allows the attempt; the cavity must survive when reading
    // fails.
    const auto open = [this] { answering(QMessageBox::Discard, [this] { window->actionOpen->trigger(); }); };
    openAnswer = fixtures + QStringLiteral("/cavity/truncated.oz");
    open();
    EXPECT_EQ(message(), QStringLiteral("Error: \"truncated.oz\" ends too early: the file is incomplete. "
                                        "Detail: the data ends before STOP (offset 150)."));
    EXPECT_EQ(bar()->styleSheet(), errorStyle);
    EXPECT_EQ(window->cavity.numberOfElements, 3);
    // A file that could not be read must not become the document's file, or the next save would
    // write over it.
    EXPECT_FALSE(window->saveFile.has_value());

    openAnswer = path(QStringLiteral("absent.oz"));
    open();
    EXPECT_TRUE(message().startsWith(QStringLiteral("Error: could not open \"absent.oz\"")));

    QFile huge(path(QStringLiteral("huge.oz")));
    // Resizing makes a file of one byte more than the limit without writing its content. It is
    // refused for its size, before anything is read as a cavity.
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(maxCavityFileSize + 1));
    huge.close();
    openAnswer = huge.fileName();
    open();
    EXPECT_EQ(message(),
              "Error: could not open \"huge.oz\": it is too large to be a cavity (more than 256 MiB).");
    EXPECT_EQ(window->cavity.numberOfElements, 3);

    openAnswer.clear();
    open();
    EXPECT_EQ(window->cavity.numberOfElements, 3);
}

TEST_F(DocumentTest, ASavedCavityOpensAsItWas) {
    addZFold(*window);
    type(window->wlBox, "632.8");
    QTest::keyClick(window->wlBox, Qt::Key_Return);
    const CavitySnapshot before = constructSavingList(window->document).snapshot;
    saveAnswer = path(QStringLiteral("zfold.oz"));
    // The save comes before New, so that New finds no unsaved changes and asks nothing. No watcher
    // is needed in this test.
    window->actionSave->trigger();
    click(&MyApp::button_calcCavity);
    const std::size_t curves = window->cavityPlot->summary().curves.size();

    window->actionNew->trigger();
    EXPECT_TRUE(window->cavity.elementList.empty());
    EXPECT_FALSE(window->saveFile.has_value());
    // New empties the cavity but keeps the wavelength, and the plots keep their last curves.
    EXPECT_EQ(window->cavity.wl_mm, 0.0006328);
    EXPECT_EQ(window->cavityPlot->summary().curves.size(), curves);
    // The old rows are deleted later, by an event. After it has been sent, no row may be left
    // anywhere under the list.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->element_list_scroll->findChildren<ElementWidget*>().size(), 0);

    // Another wavelength is set before opening, so that 632.8 can only have come back from the
    // file. On an empty cavity this change needs no saving, so opening asks nothing.
    type(window->wlBox, "1000");
    QTest::keyClick(window->wlBox, Qt::Key_Return);
    openAnswer = path(QStringLiteral("zfold.oz"));
    window->actionOpen->trigger();
    EXPECT_EQ(constructSavingList(window->document).snapshot, before);
    EXPECT_EQ(window->wlBox->text(), "632.8");
    EXPECT_TRUE(window->digests.checkHash(constructSavingList(window->document).digest));
}

// A file Orlenz did not write, whose records hold whole numbers, false for unused entries and the
// wavelength on the first record only, opens as saved: closing it untouched asks nothing.
TEST_F(DocumentTest, AFileFromElsewhereOpensUnmodified) {
    openAnswer = path(QStringLiteral("elsewhere.json"));
    QFile file(openAnswer);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The records leave out what Orlenz would write: the wavelength is on the first one alone,
    // numbers have no decimals and a type is in lower case. Filling in these differences while
    // loading must not count as a change.
    file.write(R"([{"type": "flat mirror", "entry1_val": false, "entry2_val": false, "wavelength": 0.001},
                   {"type": "Distance", "entry1_val": 100, "entry2_val": 1},
                   {"type": "Curved Mirror", "entry1_val": 200, "entry2_val": 0}])");
    file.close();
    window->actionOpen->trigger();
    ASSERT_EQ(window->cavity.numberOfElements, 3);
    EXPECT_EQ(message(), "Load successful");
    EXPECT_FALSE(window->isWindowModified());
    // If a question came, Cancel would keep the window open. The empty list and the hidden window
    // together show that none did.
    EXPECT_TRUE(answering(QMessageBox::Cancel, [this] { window->close(); }).isEmpty());
    EXPECT_FALSE(window->isVisible());
}

// A file's rows show what the file holds, in both forms: a distance's index of 0 shows 0 and
// false an empty entry (not the 1 a new row starts with); the calculation refuses each, naming
// the entry, and Save As writes back what the file held.
TEST_F(DocumentTest, RowsShowWhatTheFileHolds) {
    struct Case {
        const char* name;
        EntryValue index;
        QString text;
        QString message;
    };
    // An index of 0 and no index at all are different contents: the first is a number out of
    // range, the second no number. Each has its own text in the row and its own message.
    const Case cases[] = {
        {"zero", 0.0, "0",
         "Load successful. Error: element 1 Distance has a refractive index of 0.0; it must lie between 0.1 "
         "and "
         "100."},
        {"none", std::nullopt, "",
         "Load successful. Error: the second entry of element 1 Distance holds no valid number."},
    };
    // Both cases run in both file forms, so a form that turned a missing value into 0, or the
    // other way round, would be found.
    for (const Case& c : cases)
        for (const QString& suffix : {QStringLiteral(".oz"), QStringLiteral(".json")}) {
            SCOPED_TRACE(c.name + suffix.toStdString());
            const CavitySnapshot snapshot = {makeSavedElement("Flat Mirror", 0.0, 0.0, 0.001),
                                             makeSavedElement("Distance", 100.0, c.index, 0.001),
                                             makeSavedElement("Curved Mirror", 200.0, 0.0, 0.001)};
            openAnswer = path(QString::fromLatin1(c.name) + suffix);
            ASSERT_TRUE(saveCavityDocument(snapshot, openAnswer));
            answering(QMessageBox::Discard, [this] { window->actionOpen->trigger(); });
            EXPECT_EQ(window->elementRow(1)->entry2->text(), c.text);
            EXPECT_EQ(window->elementRow(2)->entry2->text(), "0");
            EXPECT_EQ(message(), c.message);
            EXPECT_EQ(window->elementRow(1)->entry2->styleSheet(),
                      QStringLiteral("QLineEdit { background-color: %1 }").arg(invalidColour));
            // The name already ends in .oz, so no suffix is added. The copy is saved in the binary
            // form even when the cavity was opened from JSON, and must hold the same values.
            saveAnswer = path(QString::fromLatin1(c.name) + suffix + QStringLiteral("-saved.oz"));
            window->actionSaveAs->trigger();
            const CavityDocumentResult saved = loadCavityDocumentFile(saveAnswer);
            ASSERT_TRUE(saved.snapshot.has_value()) << saved.message;
            // Saving happens after the failed calculation, so this also shows that the refusal did
            // not put a usable index in the place of the one loaded.
            EXPECT_EQ(*saved.snapshot, snapshot);
        }
}

// An opened cavity that cannot be calculated says so after the load message, in the colours of
// an error. Flat mirror, 300 mm, R = 200 mm: g1 g2 = -0.5, so (A + D)/2 = 2 g1 g2 - 1 = -2 in
// both planes; a distance of 0 mm is refused before any matrix is made.
TEST_F(DocumentTest, OpeningACavityThatCannotBeCalculatedShowsWhy) {
    const double wavelength = 0.001064;
    struct Case {
        const char* name;
        double length;
        QString message;
    };
    const Case cases[] = {
        {"unstable", 300.0,
         "Load successful. Error calculating the cavity: Not stable in either plane (tangential (A + D)/2 "
         "= -2.0, sagittal (A + D)/2 = -2.0; a stable cavity needs -1 < (A + D)/2 < 1)."},
        {"zero length", 0.0, "Load successful. Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openAnswer = path(QString::fromLatin1(c.name) + QStringLiteral(".oz"));
        ASSERT_TRUE(saveCavityDocument({makeSavedElement("Flat Mirror", 0.0, 0.0, wavelength),
                                        makeSavedElement("Distance", c.length, 1.0, wavelength),
                                        makeSavedElement("Curved Mirror", 200.0, 0.0, wavelength)},
                                       openAnswer));
        answering(QMessageBox::Discard, [this] { window->actionOpen->trigger(); });
        ASSERT_EQ(window->cavity.numberOfElements, 3);
        // For the length of 0 only the beginning of the message is fixed. The check of its size
        // below then makes sure that a reason follows the word.
        EXPECT_TRUE(message().startsWith(c.message)) << message().toStdString();
        EXPECT_GT(message().size(), QStringLiteral("Load successful. Error").size());
        EXPECT_EQ(bar()->styleSheet(), errorStyle);
    }
}

// The number-to-text rule writes very large and very small values with an exponent; such a file
// opens with those texts in its rows and calculates.
TEST_F(DocumentTest, OpensAndCalculatesValuesWrittenWithAnExponent) {
    const double wavelength = 0.001064;
    // The file is made from numbers, so the texts in the rows are the window's own: 1e+16 and
    // 5e-05 are where it changes to an exponent. The validator must accept them, or the
    // calculation after loading would refuse them.
    const CavitySnapshot snapshot = {makeSavedElement("Flat Mirror", 0.0, 0.0, wavelength),
                                     makeSavedElement("Distance", 100.0, 1.0, wavelength),
                                     makeSavedElement("Thin Lens", 1e+16, 0.0, wavelength),
                                     makeSavedElement("Distance", 5e-05, 1.0, wavelength),
                                     makeSavedElement("Curved Mirror", 200.0, 0.0, wavelength)};
    openAnswer = path(QStringLiteral("exponents.oz"));
    ASSERT_TRUE(saveCavityDocument(snapshot, openAnswer));
    window->actionOpen->trigger();
    EXPECT_EQ(window->elementRow(2)->entry1->text(), "1e+16");
    EXPECT_EQ(window->elementRow(3)->entry1->text(), "5e-05");
    ASSERT_TRUE(window->cavity.hasSolution());
    // A lens of 1e16 mm bends nothing: the waist of a flat-curved cavity of L = 100.00005 mm.
    const double w0 = window->cavity.beamTrace[Tangential].w.front().front() * 1000.0;
    EXPECT_NEAR(w0, flatMirrorWaist_um(100.00005, 200.0, wavelength), 1e-9 * w0);
    EXPECT_EQ(message(), "Load successful");
}

class ClosePromptTest : public DocumentTest {
protected:
    // Returns what the question said, empty when the window closed without one. Whether it did
    // close has to be read from its visibility.
    QStringList closeAnswering(QMessageBox::StandardButton button) {
        return answering(button, [this] { window->close(); });
    }
};

TEST_F(ClosePromptTest, ClosesAnUnchangedWindowWithoutAQuestion) {
    // An element is added and deleted again, which leaves the cavity as it was at the start. The
    // comparison is by content, so the edits in between do not count, and neither does the
    // wavelength of an empty cavity.
    add(&MyApp::button_flatMirror);
    pressRow(0);
    click(&MyApp::button_delete);
    type(window->wlBox, "800");
    QTest::keyClick(window->wlBox, Qt::Key_Return);
    window->actionQuit->trigger();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ClosePromptTest, AsksBeforeClosingAChangedWindow) {
    addFlatCurved(*window);
    EXPECT_EQ(closeAnswering(QMessageBox::Cancel),
              (QStringList{"Save cavity?", "The document has been modified.",
                           "Do you want to save your changes?"}));
    EXPECT_TRUE(window->isVisible());

    // Save for a cavity never saved asks for a path; cancelling it keeps the window open.
    closeAnswering(QMessageBox::Save);
    EXPECT_EQ(dialogTitles.size(), 1);
    EXPECT_TRUE(window->isVisible());

    saveAnswer = path(QStringLiteral("closing.oz"));
    closeAnswering(QMessageBox::Save);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(QFile::exists(saveAnswer));
}

TEST_F(ClosePromptTest, DiscardCloses) {
    addFlatCurved(*window);
    EXPECT_FALSE(closeAnswering(QMessageBox::Discard).isEmpty());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ClosePromptTest, AfterNewTheEmptyCavityCountsAsSaved) {
    addFlatCurved(*window);
    saveAnswer = path(QStringLiteral("saved.oz"));
    window->actionSave->trigger();
    window->actionNew->trigger();
    EXPECT_TRUE(closeAnswering(QMessageBox::Cancel).isEmpty());
    EXPECT_FALSE(window->isVisible());

    // Closing only hides the window while the fixture still owns it, so it can be shown again and
    // used further in the same test.
    window->show();
    add(&MyApp::button_flatMirror);
    EXPECT_FALSE(closeAnswering(QMessageBox::Cancel).isEmpty());
    EXPECT_TRUE(window->isVisible());
}

// New, Open and Open recent ask the closing question before unsaved changes would be lost.
enum class DocumentCommand { New, Open, OpenRecent };

// One way to lose the cavity, paired with one answer to the question that should come first.
struct UnsavedCase {
    DocumentCommand command;
    QMessageBox::StandardButton answer;
};

// Runs its test once per pair of command and answer. It builds on the close tests because the
// question is the same one, and on the parameter interface for the pairs.
class UnsavedChangesTest : public ClosePromptTest, public ::testing::WithParamInterface<UnsavedCase> {
protected:
    void run(DocumentCommand command) {
        switch (command) {
        case DocumentCommand::New:
            window->actionNew->trigger();
            break;
        case DocumentCommand::Open:
            window->actionOpen->trigger();
            break;
        case DocumentCommand::OpenRecent:
            // Called with the path directly, as there is no dialog in this command. The Open
            // command gets the same path as its dialog's answer, so both lead to the same file.
            window->openRecentFile(openAnswer);
            break;
        }
    }
};

TEST_P(UnsavedChangesTest, AskBeforeTheCavityIsReplaced) {
    const UnsavedCase& c = GetParam();
    addFlatCurved(*window);
    // The cavity as typed, taken before the command. After Cancel it must still be in the window,
    // and after Save it must be in the file.
    const CavitySnapshot typed = constructSavingList(window->document).snapshot;
    openAnswer = fixtures + QStringLiteral("/cavity/workedExample.oz");
    saveAnswer = path(QStringLiteral("kept.oz"));

    EXPECT_EQ(answering(c.answer, [&] { run(c.command); }),
              (QStringList{"Save cavity?", "The document has been modified.",
                           "Do you want to save your changes?"}));

    if (c.answer == QMessageBox::Cancel) {
        EXPECT_EQ(constructSavingList(window->document).snapshot, typed);
        // No file dialog may have opened: the question comes before the choice of a file, so a
        // cancelled command does not make the user choose one in vain.
        EXPECT_TRUE(dialogTitles.isEmpty());
        EXPECT_FALSE(window->saveFile.has_value());
        EXPECT_FALSE(QFile::exists(saveAnswer));
        return;
    }
    // The file exists exactly when the answer was Save. The Discard cases have a path prepared
    // too, so a save without being asked would show.
    EXPECT_EQ(QFile::exists(saveAnswer), c.answer == QMessageBox::Save);
    if (c.answer == QMessageBox::Save) {
        QFile written(saveAnswer);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // The file must hold the old cavity. Saving after the replacement would write the new one
        // under this name.
        EXPECT_EQ(readCavityFile(written.readAll()).snapshot, typed);
    }
    if (c.command == DocumentCommand::New) {
        EXPECT_TRUE(window->cavity.elementList.empty());
    } else {
        // After Save the document's file was kept.oz for a moment. In the end it has to be the
        // opened one, or the next save would go to the wrong file.
        EXPECT_EQ(window->saveFile, openAnswer);
        EXPECT_EQ(window->elementRow(1)->entry1->text(), "150.0");
    }
}

// Three commands times three answers, each pair written out. A new command needs its three lines
// here as well as a case in run().
INSTANTIATE_TEST_SUITE_P(EachCommandAndAnswer, UnsavedChangesTest,
                         ::testing::Values(UnsavedCase{DocumentCommand::New, QMessageBox::Save},
                                           UnsavedCase{DocumentCommand::New, QMessageBox::Discard},
                                           UnsavedCase{DocumentCommand::New, QMessageBox::Cancel},
                                           UnsavedCase{DocumentCommand::Open, QMessageBox::Save},
                                           UnsavedCase{DocumentCommand::Open, QMessageBox::Discard},
                                           UnsavedCase{DocumentCommand::Open, QMessageBox::Cancel},
                                           UnsavedCase{DocumentCommand::OpenRecent, QMessageBox::Save},
                                           UnsavedCase{DocumentCommand::OpenRecent, QMessageBox::Discard},
                                           UnsavedCase{DocumentCommand::OpenRecent, QMessageBox::Cancel}));

TEST_F(ClosePromptTest, AnUnchangedCavityIsReplacedWithoutAQuestion) {
    openAnswer = fixtures + QStringLiteral("/cavity/workedExample.oz");
    // Cancel is the answer that would stop the command. If a question came, the file would not be
    // opened and the count below would stay at 0.
    EXPECT_TRUE(answering(QMessageBox::Cancel, [this] { window->actionOpen->trigger(); }).isEmpty());
    EXPECT_EQ(window->cavity.numberOfElements, 3);
    // Opened and left untouched, the cavity needs no saving.
    EXPECT_TRUE(answering(QMessageBox::Cancel, [this] { window->actionNew->trigger(); }).isEmpty());
    EXPECT_TRUE(window->cavity.elementList.empty());
}

} // namespace
} // namespace orlenz
