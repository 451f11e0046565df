// Widget tests of the designer page: entering and leaving it, the range and condition rows, the
// selection of conditions, and searches with their solutions table (headers, cells, styles,
// sorting, copying, CSV export, progress dialog and cancel), checked against closed-form optics.

#include "cavityBuilding.h"
#include "ui/app/myApp.h"
#include "ui/designer/conditionWidget.h"
#include "ui/designer/designerController.h"
#include "ui/designer/designerWidget.h"
#include "ui/designer/solutionsModel.h"
#include "ui/designer/solutionsView.h"
#include "ui/editor/cavityEditor.h"
#include "ui/editor/elementWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace orlenz {
namespace {

using Button = QPushButton* MyApp::*;
constexpr double wl = 0.001; // mm

// Flat mirror, distance L, curved mirror R at normal incidence, in closed form with g = 1 - L/R.
struct FlatCurved {
    double L, R;
    double g() const { return 1 - L / R; }
    // The round trip's half trace is 2g - 1.
    double stability() const { return 1 - std::pow(2 * g() - 1, 2); }
    // The beam radius on the curved mirror (µm).
    double wCurved() const { return 1000 * std::sqrt(wl * L / M_PI * std::sqrt(1 / (g() * (1 - g())))); }
};

// Answers every number dialog that shows up while the test waits.
class DialogAnswerer {
public:
    explicit DialogAnswerer(std::function<void(QInputDialog*)> answer) : answer(std::move(answer)) {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible() && !dialog->property("answered").toBool()) {
                dialog->setProperty("answered", true);
                this->answer(dialog);
            }
        });
        timer.start(5);
    }

private:
    std::function<void(QInputDialog*)> answer;
    QTimer timer;
};

// Captures what is written to standard output while it lives.
class CapturedOutput {
public:
    CapturedOutput() : saved(std::cout.rdbuf(text.rdbuf())) {}
    ~CapturedOutput() { std::cout.rdbuf(saved); }
    std::string str() const { return text.str(); }

private:
    std::ostringstream text;
    std::streambuf* saved;
};

double number(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    EXPECT_TRUE(ok) << text.toStdString();
    return value;
}

class DesignerTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<MyApp>();
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(waitForVersionCheck(*window));
        window->askSaveFileName = [this](const QString&, const QString&, const QString&) {
            return saveAnswer;
        };
    }

    void TearDown() override {
        window.reset();
        QApplication::processEvents();
    }

    static void type(QLineEdit* field, const QString& text) { typeInto(field, text); }

    ElementWidget* add(Button button, const char* entry1 = nullptr, const char* entry2 = nullptr) {
        return addElement(*window, button, entry1, entry2);
    }

    bool enterDesigner() {
        window->tabWidget_controls->setCurrentIndex(1);
        QApplication::processEvents();
        return window->tabWidget_controls->currentIndex() == 1;
    }

    void leaveDesigner() {
        window->tabWidget_controls->setCurrentIndex(0);
        // The rows are deleted by the event loop.
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    DesignerWidget* rangeRow(int order) const {
        return window->designer->designerElements[std::size_t(order)].Widget;
    }

    void setRange(int order, const char* start, const char* end, const char* count) {
        DesignerWidget* row = rangeRow(order);
        type(row->entry1, start);
        type(row->entry2, end);
        type(row->entry3, count);
    }

    ConditionWidget* conditionRow(int index) const {
        return window->designer->conditionList[std::size_t(index)].Widget;
    }

    // Adds a condition row with the button and fills it in.
    ConditionWidget* addCondition(const char* name, const char* element, const char* start, const char* end) {
        QTest::mouseClick(window->button_conditionAdd, Qt::LeftButton);
        ConditionWidget* row = conditionRow(int(window->designer->conditionList.size()) - 1);
        row->condition->setCurrentText(QString::fromUtf8(name));
        if (element)
            row->onElement->setCurrentText(QString::fromUtf8(element));
        type(row->entry1, start);
        type(row->entry2, end);
        return row;
    }

    void search() { QTest::mouseClick(window->button_calcSolutions, Qt::LeftButton); }

    SolutionsTab* table() const { return window->designer->solutionsBox; }
    SolutionsModel* model() const { return window->designer->solutionsBox->model(); }
    QString cell(int row, int column) const { return model()->index(row, column).data().toString(); }
    QVariant role(int row, int column, int role) const { return model()->index(row, column).data(role); }
    QString message() const { return window->Ui::MainWindow::statusBar->currentMessage(); }

    QStringList comboItems(QComboBox* box) const {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }

    static QStringList headerTexts(const std::vector<HeaderCell>& cells) {
        QStringList texts;
        for (const HeaderCell& cell : cells)
            texts << QString::fromStdString(cell.text) +
                         QStringLiteral("@%1+%2").arg(cell.column).arg(cell.span);
        return texts;
    }
    QStringList subtitleTexts() const { return headerTexts(model()->table().subtitles()); }

    std::unique_ptr<MyApp> window;
    QString saveAnswer;
};

// ---------------------------------------------------------------------------------------------
// Entering and leaving the page

TEST_F(DesignerTest, OpensOnlyForACavityThatWasCalculatedSuccessfully) {
    addFlatCurved(*window, "100", "200");
    ASSERT_TRUE(window->tabWidget_controls->isTabEnabled(1));
    ASSERT_TRUE(enterDesigner()); // calculated on entry
    EXPECT_EQ(window->designerListLayout->count(), 3);
    ASSERT_EQ(window->designer->conditionList.size(), 1u);
    leaveDesigner();
    EXPECT_EQ(window->designerListLayout->count(), 0);
    EXPECT_EQ(window->designerConditionsLayout->count(), 0);
    EXPECT_TRUE(window->designer->conditionList.empty());

    // L > R: unstable, refused with nothing built; the status bar tells why.
    type(window->elementRow(1)->entry1, "300");
    EXPECT_FALSE(enterDesigner());
    EXPECT_EQ(window->tabWidget_controls->currentIndex(), 0);
    EXPECT_EQ(window->designerListLayout->count(), 0);
    EXPECT_TRUE(message().startsWith(QStringLiteral("Error calculating the cavity: Not stable")));
    // Nothing changed since that attempt: still refused, although the model holds the beam of
    // the earlier stable cavity.
    EXPECT_TRUE(window->cavity.hasSolution());
    EXPECT_FALSE(enterDesigner());

    // An empty entry stops the calculation; the calculated digest then matches the cavity.
    type(window->elementRow(1)->entry1, "150");
    ASSERT_TRUE(enterDesigner());
    leaveDesigner();
    window->elementRow(2)->entry1->clear();
    QTest::mouseClick(window->button_calcCavity, Qt::LeftButton);
    EXPECT_FALSE(enterDesigner());

    type(window->elementRow(2)->entry1, "200");
    ASSERT_TRUE(enterDesigner());
    EXPECT_EQ(rangeRow(1)->entry1->text(), "150.0");
}

TEST_F(DesignerTest, RangeRowsOpenWithTheCalculatedParameters) {
    add(&MyApp::button_flatMirror);
    add(&MyApp::button_distance, "250");
    add(&MyApp::button_flatInterface, nullptr, "1.5");
    add(&MyApp::button_distance, "100", "1.5");
    add(&MyApp::button_curvedMirror, "1000", "0");
    ASSERT_TRUE(enterDesigner());
    ASSERT_EQ(window->designer->designerElements.size(), 5u);

    struct Expected {
        const char* number;
        const char* name;
        const char* start;
        const char* placeholder;
        bool enabled;
    };
    const Expected expected[] = {{"0", "Flat Mirror", "0", "mm", false},
                                 {"1", "Distance", "250.0", "mm", true},
                                 {"2", "Flat Interface", "1.5", "n2", true},
                                 {"3", "Distance", "100.0", "mm", true},
                                 {"4", "Curved Mirror", "1000.0", "mm", true}};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const DesignerWidget* row = rangeRow(k);
        EXPECT_EQ(window->designer->designerElements[std::size_t(k)].ID, row->itemID);
        EXPECT_EQ(row->label_number->text(), expected[k].number);
        EXPECT_EQ(row->label_name->text(), expected[k].name);
        EXPECT_EQ(row->entry1->text(), expected[k].start);
        EXPECT_EQ(row->entry2->text(), expected[k].start);
        EXPECT_EQ(row->entry3->text(), "1");
        EXPECT_EQ(row->entry1->placeholderText(), expected[k].placeholder);
        for (const QLineEdit* field : {row->entry1, row->entry2, row->entry3})
            EXPECT_EQ(field->isEnabled(), expected[k].enabled);
    }
    EXPECT_EQ(window->designer->designerElements[3].element.oldEntry2, 1.5);

    // The fields show a count of 10000 and a value of -999.99 whole, without scrolling.
    const auto showsWhole = [](const QLineEdit* field, const char* text) {
        return field->width() - 8 >= field->fontMetrics().horizontalAdvance(QString::fromUtf8(text));
    };
    EXPECT_TRUE(showsWhole(rangeRow(1)->entry3, "10000"));
    EXPECT_TRUE(showsWhole(rangeRow(1)->entry1, "-999.99"));

    // The first condition row: "Stability" from 0 to 1, disabled.
    const ConditionWidget* first = conditionRow(0);
    EXPECT_FALSE(first->isEnabled());
    EXPECT_EQ(first->condition->currentText(), "Stability");
    EXPECT_EQ(first->entry1->text(), "0");
    EXPECT_EQ(first->entry2->text(), "1");
    EXPECT_EQ(comboItems(first->condition),
              (QStringList{"Stability", "w(0)", "w(element)", "Waist", "Cav. length"}));
}

// New forgets the calculation with the rows it was made for: a cavity made again by hand, or
// opened again, exactly as it was last calculated is calculated afresh, and its range rows open
// with its parameters.
TEST_F(DesignerTest, RangeRowsOfACavityMadeAgainAfterNew) {
    const QTemporaryDir folder;
    saveAnswer = folder.filePath(QStringLiteral("again.oz"));
    const auto build = [this] {
        add(&MyApp::button_flatMirror);
        add(&MyApp::button_distance, "250");
        add(&MyApp::button_curvedMirror, "1000", "0");
    };
    build();
    ASSERT_TRUE(window->fileSave());
    ASSERT_TRUE(window->handle_button_calcCavity());

    struct Remake {
        const char* how;
        std::function<void()> remake;
    };
    const Remake remakes[] = {{"added again", build},
                              {"opened again", [this] { ASSERT_TRUE(window->fileOpen(saveAnswer)); }}};
    for (const Remake& remake : remakes) {
        SCOPED_TRACE(remake.how);
        window->fileNew();
        remake.remake();
        ASSERT_TRUE(enterDesigner());
        ASSERT_EQ(window->designer->designerElements.size(), 3u);
        EXPECT_EQ(rangeRow(1)->entry1->text(), "250.0");
        EXPECT_EQ(rangeRow(2)->entry1->text(), "1000.0");
        leaveDesigner();
    }
}

// Each row offers the entries of its element that change the cavity, by brief name, and starts on
// its type's swept parameter; choosing another fills the range with that entry's value (none where
// it is 0) and names its unit.
TEST_F(DesignerTest, RangeRowsChooseTheEntryTheyVary) {
    add(&MyApp::button_flatMirror);
    add(&MyApp::button_distance, "50");
    add(&MyApp::button_thinLens, "500");
    add(&MyApp::button_distance, "50");
    add(&MyApp::button_block, "10", "1.5");
    add(&MyApp::button_distance, "50");
    add(&MyApp::button_brewsterPlate, "5", "1.6");
    add(&MyApp::button_distance, "50");
    add(&MyApp::button_curvedMirror, "300", "5");
    ASSERT_TRUE(enterDesigner());

    struct Offer {
        int order;
        QStringList entries;
        const char* second; // the range the second entry pre-fills, and its placeholder
        const char* secondPlaceholder;
    };
    const Offer offers[] = {
        {1, {"length", "index"}, "1.0", "n"}, {2, {"focal length", "tilt"}, "", "°"},
        {4, {"length", "index"}, "1.5", "n"}, {6, {"thickness", "index"}, "1.6", "n"},
        {8, {"radius", "angle"}, "5.0", "°"},
    };
    for (const Offer& offer : offers) {
        SCOPED_TRACE(offer.order);
        DesignerWidget* row = rangeRow(offer.order);
        EXPECT_EQ(comboItems(row->entryChoice), offer.entries);
        EXPECT_TRUE(row->entryChoice->isEnabled());
        EXPECT_EQ(row->field(), EntryField::entry1);
        const QString first = row->entry1->text();
        row->entryChoice->setCurrentIndex(1);
        EXPECT_EQ(row->field(), EntryField::entry2);
        for (const QLineEdit* end : {row->entry1, row->entry2}) {
            EXPECT_EQ(end->text(), QString::fromUtf8(offer.second));
            EXPECT_EQ(end->placeholderText(), QString::fromUtf8(offer.secondPlaceholder));
        }
        row->entryChoice->setCurrentIndex(0);
        EXPECT_EQ(row->entry1->text(), first);
        EXPECT_EQ(row->entry1->placeholderText(), "mm");
    }
    // A flat mirror has nothing to choose; its column stays, so that the rows line up.
    EXPECT_EQ(rangeRow(0)->entryChoice->count(), 0);
    EXPECT_TRUE(rangeRow(0)->entryChoice->isHidden());
    EXPECT_EQ(rangeRow(0)->entryChoice->x(), rangeRow(1)->entryChoice->x());
}

// A search varies the entry each row chose, headed by it where it is not the type's first choice;
// its stabilities are those of the closed form with the effective lengths and radii: a mirror at
// angle theta focuses as R cos(theta) tangentially and R / cos(theta) sagittally, a block of
// index n is as long as L / n. Using a solution writes the entry the search varied.
TEST_F(DesignerTest, SearchesTheChosenEntries) {
    struct Case {
        const char* name;
        std::function<void()> build;
        int order;
        const char* brief;
        const char* header;
        double start, end;
        // The closed form's length and the tangential and sagittal radii at a value.
        std::function<std::array<FlatCurved, 2>(double)> planes;
    };
    const Case cases[] = {
        {"angle", [this] { addFlatCurved(*window, "100", "200"); }, 2, "angle",
         "2 Curved Mirror: angle of incidence (°)", 0, 40,
         [](double theta) {
             const double c = std::cos(theta * M_PI / 180);
             return std::array<FlatCurved, 2>{FlatCurved{100, 200 * c}, FlatCurved{100, 200 / c}};
         }},
        {"index",
         [this] {
             add(&MyApp::button_flatMirror);
             add(&MyApp::button_block, "150", "1.5");
             add(&MyApp::button_curvedMirror, "200");
         },
         1, "index", "1 Block: refractive index", 1.5, 3,
         [](double n) {
             return std::array<FlatCurved, 2>{FlatCurved{150 / n, 200}, FlatCurved{150 / n, 200}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->fileNew();
        c.build();
        ASSERT_TRUE(enterDesigner());
        rangeRow(c.order)->entryChoice->setCurrentText(QString::fromUtf8(c.brief));
        setRange(c.order, QByteArray::number(c.start).constData(), QByteArray::number(c.end).constData(),
                 "3");
        search();
        ASSERT_TRUE(model());
        EXPECT_EQ(subtitleTexts().first(), QString::fromUtf8(c.header) + "@0+1");
        ASSERT_EQ(model()->rowCount(), 3);
        const DesignSolutions& solutions = model()->table().solutions();
        for (std::size_t row = 0; row < 3; ++row) {
            const double value = c.start + (c.end - c.start) * double(row) / 2;
            EXPECT_NEAR(solutions.value(row, std::size_t(c.order)), value, 1e-12 * value);
            const std::array<FlatCurved, 2> planes = c.planes(value);
            const std::array<double, 2> stability = solutions.stability(row);
            for (const Plane plane : {Tangential, Sagittal})
                EXPECT_NEAR(stability[plane], planes[plane].stability(), 1e-12) << row << " " << plane;
        }

        const int steps = window->undoStack->count();
        const QString firstEntry = window->elementRow(c.order)->entry1->text();
        table()->view()->setCurrentIndex(model()->index(2, 0));
        table()->useCurrentSolution();
        EXPECT_EQ(window->elementRow(c.order)->peekEntry("entry2"), c.end);
        EXPECT_EQ(window->elementRow(c.order)->entry1->text(), firstEntry);
        EXPECT_EQ(window->undoStack->count(), steps + 1);
        EXPECT_EQ(window->cavity.elementList[std::size_t(c.order)].entry2, c.end);
    }
}

// The cavity's parameters get rows after the elements, their ranges pre-filled with their values.
// A search over a parameter that a distance reads finds the cavities of that distance, headed by
// the parameter's name; a parameter left at one value is not varied.
TEST_F(DesignerTest, SearchesTheCavitysParameters) {
    addFlatCurved(*window, "100", "200");
    window->document.setParameters({{"L", "100", ""}, {"spare", "2.5", ""}});
    window->document.setEntryText(window->cavity.elementList[1].ID, EntryField::entry1, QStringLiteral("=L"));
    ASSERT_TRUE(enterDesigner());
    ASSERT_EQ(window->designer->designerParameters.size(), 2u);
    DesignerWidget* row = window->designer->designerParameters[0].Widget;
    EXPECT_EQ(row->label_name->text(), "L");
    EXPECT_EQ(row->entry1->text(), "100.0");
    EXPECT_EQ(window->designer->designerParameters[1].Widget->entry2->text(), "2.5");
    EXPECT_TRUE(row->entryChoice->isHidden());
    EXPECT_EQ(window->designerListLayout->count(), 5);

    type(row->entry1, "40");
    type(row->entry2, "200");
    type(row->entry3, "5");
    search();
    ASSERT_TRUE(model());
    EXPECT_EQ(subtitleTexts().first(), "L@0+1");
    // 200 is on the edge of stability: dropped.
    ASSERT_EQ(model()->rowCount(), 4);
    const DesignSolutions& solutions = model()->table().solutions();
    for (std::size_t k = 0; k < 4; ++k) {
        const double L = 40.0 * double(k + 1);
        EXPECT_EQ(solutions.parameterValue(k, 0), L);
        EXPECT_NEAR(solutions.stability(k)[Tangential], (FlatCurved{L, 200}.stability()), 1e-12);
    }
}

// ---------------------------------------------------------------------------------------------
// Condition rows

TEST_F(DesignerTest, ConditionRowsOfferTheElementsOfTheirKind) {
    add(&MyApp::button_curvedMirror, "200");
    add(&MyApp::button_distance, "50");
    add(&MyApp::button_thinLens, "500");
    add(&MyApp::button_distance, "50");
    add(&MyApp::button_curvedMirror, "200");
    ASSERT_TRUE(enterDesigner());
    QTest::mouseClick(window->button_conditionAdd, Qt::LeftButton);
    ASSERT_EQ(window->designer->conditionList.size(), 2u);
    ConditionWidget* row = conditionRow(1);
    EXPECT_TRUE(row->isEnabled());
    EXPECT_EQ(row->condition->currentText(), "Stability");
    EXPECT_EQ(row->entry1->text(), "0");
    EXPECT_EQ(row->entry2->text(), "1");

    struct Case {
        const char* name;
        QStringList elements;
        bool enabled;
        const char* placeholder;
    };
    const Case cases[] = {
        {"w(element)", {"0 Curved Mirror", "2 Thin Lens", "4 Curved Mirror"}, true, "µm"},
        {"Waist", {"1 Distance", "3 Distance"}, true, "µm"},
        {"w(0)", {"0 Curved Mirror"}, false, "µm"},
        {"Cav. length", {}, false, "mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type(row->entry1, "5");
        row->condition->setCurrentText(QString::fromUtf8(c.name));
        EXPECT_EQ(comboItems(row->onElement), c.elements);
        EXPECT_EQ(row->onElement->isEnabled(), c.enabled);
        EXPECT_EQ(row->entry1->text(), "");
        EXPECT_EQ(row->entry2->placeholderText(), QString::fromUtf8(c.placeholder));
    }
    row->condition->setCurrentText(QStringLiteral("Stability"));
    EXPECT_EQ(row->entry1->text(), "0");
    EXPECT_EQ(row->entry2->text(), "1");
    EXPECT_EQ(row->onElement->count(), 0);
}

// A "Waist" along a Brewster element chooses the radius it measures there, the physical one
// unless told; elsewhere the two are the same and there is nothing to choose. The table's title
// says which radius its columns hold.
TEST_F(DesignerTest, ConditionRowsChooseThePhysicalOrReducedRadiusInsideABrewsterElement) {
    addZFold(*window);
    ASSERT_TRUE(enterDesigner());
    ConditionWidget* row = addCondition("Waist", "4 Brewster Crystal", "0", "100000");
    EXPECT_EQ(comboItems(row->radius), (QStringList{"physical", "reduced"}));
    EXPECT_FALSE(row->radius->isHidden());
    EXPECT_EQ(row->radius->currentText(), "physical");
    row->onElement->setCurrentText(QStringLiteral("3 Distance"));
    EXPECT_TRUE(row->radius->isHidden());
    row->condition->setCurrentText(QStringLiteral("w(element)"));
    EXPECT_TRUE(row->radius->isHidden());
    row->condition->setCurrentText(QStringLiteral("Waist"));
    row->onElement->setCurrentText(QStringLiteral("4 Brewster Crystal"));
    EXPECT_FALSE(row->radius->isHidden());
    type(row->entry1, "0");
    type(row->entry2, "100000");

    std::array<std::array<double, 2>, 2> waists{};
    for (const RadiusKind kind : {RadiusKind::Physical, RadiusKind::Reduced}) {
        const QString name = QString::fromStdString(radiusKindName(kind));
        row->radius->setCurrentText(name);
        search();
        ASSERT_TRUE(model());
        ASSERT_EQ(model()->rowCount(), 1);
        EXPECT_EQ(headerTexts(model()->table().titles()).last(),
                  QStringLiteral("Waist 4 Brewster Crystal (%1)@11+2").arg(name));
        waists[static_cast<std::size_t>(kind)] = model()->table().solutions().answer(0, 1)->values;
    }
    const auto& physical = waists[static_cast<std::size_t>(RadiusKind::Physical)];
    const auto& reduced = waists[static_cast<std::size_t>(RadiusKind::Reduced)];
    EXPECT_NEAR(physical[Tangential], 1.76 * reduced[Tangential], 1e-12 * physical[Tangential]);
    EXPECT_EQ(physical[Sagittal], reduced[Sagittal]);
}

TEST_F(DesignerTest, SelectsAndDeletesConditionRows) {
    addFlatCurved(*window);
    ASSERT_TRUE(enterDesigner());
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(window->button_conditionAdd, Qt::LeftButton);
    ConditionWidget* first = conditionRow(0);
    ConditionWidget* a = conditionRow(1);
    ConditionWidget* b = conditionRow(2);
    ConditionWidget* c = conditionRow(3);
    const auto press = [](ConditionWidget* row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // On the row's margin, outside its drop-downs and entries.
        QTest::mouseClick(row, Qt::LeftButton, modifiers, QPoint(1, 1));
    };
    using Ids = std::vector<int>;

    // Deleting without a selection does nothing.
    QTest::mouseClick(window->button_conditionDel, Qt::LeftButton);
    EXPECT_EQ(window->designer->conditionList.size(), 4u);

    press(a);
    EXPECT_EQ(window->designer->conditionFocus, Ids{a->conditionID()});
    EXPECT_TRUE(a->isSelected());
    press(b, Qt::ShiftModifier);
    press(b, Qt::ShiftModifier);
    EXPECT_EQ(window->designer->conditionFocus, (Ids{a->conditionID(), b->conditionID(), b->conditionID()}));
    press(b, Qt::ControlModifier);
    EXPECT_EQ(window->designer->conditionFocus, (Ids{a->conditionID(), b->conditionID()}));
    EXPECT_TRUE(b->isSelected());
    EXPECT_EQ(b->backgroundRole(), QPalette::AlternateBase);
    EXPECT_FALSE(c->isSelected());
    EXPECT_EQ(c->backgroundRole(), QPalette::Base);

    // The disabled first row cannot be selected; a click on a disabled drop-down selects its row.
    press(first);
    EXPECT_EQ(window->designer->conditionFocus, (Ids{a->conditionID(), b->conditionID()}));
    QTest::mouseClick(c->onElement, Qt::LeftButton);
    EXPECT_EQ(window->designer->conditionFocus, Ids{c->conditionID()});
    EXPECT_FALSE(a->isSelected());
    press(a, Qt::ShiftModifier);

    const QPointer<ConditionWidget> deletedA = a, deletedC = c, keptB = b;
    QTest::mouseClick(window->button_conditionDel, Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(window->designer->conditionList.size(), 2u);
    EXPECT_EQ(conditionRow(0), first);
    EXPECT_EQ(conditionRow(1), b);
    EXPECT_EQ(window->designer->conditionList[1].ID, b->conditionID());
    EXPECT_EQ(window->designerConditionsLayout->count(), 2);
    EXPECT_TRUE(deletedA.isNull());
    EXPECT_TRUE(deletedC.isNull());
    EXPECT_FALSE(keptB.isNull());
    // An identity the list does not hold deletes nothing.
    window->designer->delCondition(-1);
    EXPECT_EQ(window->designer->conditionList.size(), 2u);
    // The selection names rows that are gone: a second press deletes nothing more.
    QTest::mouseClick(window->button_conditionDel, Qt::LeftButton);
    EXPECT_EQ(window->designer->conditionList.size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// Searches and the solutions table

TEST_F(DesignerTest, ListsTheStableCombinationsWithTheirAnswers) {
    addFlatCurved(*window, "100", "200");
    ASSERT_TRUE(enterDesigner());
    // Lengths 40, 80, ..., 200; at 200 the cavity is on the edge of stability and is dropped, 40
    // is too short for the length condition.
    setRange(1, "40", "200", "5");
    addCondition("w(element)", "2 Curved Mirror", "0", "1000");
    addCondition("Cav. length", nullptr, "50", "250");
    bool dialogShown = false;
    ProgressWatcher watcher([&](QProgressDialog*) { dialogShown = true; });
    std::string console;
    {
        CapturedOutput output;
        search();
        console = output.str();
    }
    EXPECT_FALSE(dialogShown);
    EXPECT_NE(console.find("Calculating solutions\n"), std::string::npos);
    EXPECT_EQ(window->tabWidget_plots->currentWidget(), window->tab_solutions);
    EXPECT_EQ(message(), "Calculations finished");
    ASSERT_TRUE(table());
    EXPECT_EQ(window->designerSolutionsLayout->indexOf(table()), 0);
    EXPECT_TRUE(table()->view()->isVisible());

    // Each condition's title names its element; its columns are the two planes.
    EXPECT_EQ(headerTexts(model()->table().titles()),
              (QStringList{"Varying elements@0+1", "Stability@1+2", "w(element) 2 Curved Mirror@3+2",
                           "Cav. length@5+2"}));
    EXPECT_EQ(subtitleTexts(), (QStringList{"1 Distance@0+1", "Tangential@1+1", "Sagittal@2+1",
                                            "Tangential@3+1", "Sagittal@4+1", "Total@5+2"}));
    ASSERT_EQ(model()->columnCount(), 7);
    ASSERT_EQ(model()->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const double L = 40.0 * (row + 2);
        const FlatCurved cavity{L, 200};
        EXPECT_EQ(cell(row, 0), QString::number(L, 'f', 1));
        EXPECT_NEAR(number(cell(row, 1)), cavity.stability(), 0.005 + 1e-12);
        EXPECT_NEAR(number(cell(row, 2)), cavity.stability(), 0.005 + 1e-12);
        EXPECT_NEAR(number(cell(row, 3)), cavity.wCurved(), 0.005 + 1e-9);
        EXPECT_NEAR(number(cell(row, 4)), cavity.wCurved(), 0.005 + 1e-9);
        EXPECT_NEAR(number(role(row, 3, Qt::ToolTipRole).toString()), cavity.wCurved(),
                    1e-9 * cavity.wCurved());
        EXPECT_EQ(cell(row, 5), QString::number(L, 'f', 1));
        EXPECT_EQ(cell(row, 6), "");

        // Styles: alternate rows, the stability and answer groups, the total over two columns.
        EXPECT_EQ(role(row, 0, SolutionsModel::ImparRole).toBool(), row % 2 == 1);
        EXPECT_EQ(role(row, 0, SolutionsModel::GrupoRole).toString(), "");
        EXPECT_EQ(role(row, 1, SolutionsModel::GrupoRole).toString(), "stab");
        EXPECT_EQ(role(row, 4, SolutionsModel::GrupoRole).toString(), "solution");
        EXPECT_EQ(role(row, 5, SolutionsModel::SpanRole).toInt(), 2);
        EXPECT_EQ(role(row, 6, SolutionsModel::SpanRole).toInt(), 0);
    }
    EXPECT_EQ(cell(0, 1), "0.96");
    EXPECT_EQ(cell(2, 1), "0.64");
}

// The colours of the style sheet reach the painted cells and header.
TEST_F(DesignerTest, PaintsCellsAndHeaderInTheStyleSheetsColours) {
    addFlatCurved(*window, "100", "200");
    ASSERT_TRUE(enterDesigner());
    setRange(1, "60", "140", "3");
    search();
    ASSERT_EQ(model()->rowCount(), 3);
    const SolutionsLooks& looks = table()->looks();
    EXPECT_EQ(looks.title().background, QColor("#2b3a55"));
    EXPECT_TRUE(looks.title().font.bold());
    EXPECT_EQ(looks.subtitle().background, QColor("#dfe5ee"));
    EXPECT_EQ(looks.cell(false, "").background, QColor("#ffffff"));
    EXPECT_EQ(looks.cell(true, "").background, QColor("#f1f4f8"));
    EXPECT_EQ(looks.cell(false, "stab").background, QColor("#eef6ee"));
    EXPECT_EQ(looks.cell(true, "stab").background, QColor("#e2efe2"));

    QTableView* view = table()->view();
    const QImage image = view->viewport()->grab().toImage();
    const auto pixelLeftOf = [&](int row, int column) {
        const QRect rect = view->visualRect(model()->index(row, column));
        return QColor(image.pixel(rect.left() + 2, rect.center().y()));
    };
    EXPECT_EQ(pixelLeftOf(0, 0), QColor("#ffffff"));
    EXPECT_EQ(pixelLeftOf(1, 0), QColor("#f1f4f8"));
    EXPECT_EQ(pixelLeftOf(0, 1), QColor("#eef6ee"));
    EXPECT_EQ(pixelLeftOf(1, 2), QColor("#e2efe2"));
    const QImage header = table()->header()->viewport()->grab().toImage();
    EXPECT_EQ(QColor(header.pixel(2, 2)), QColor("#2b3a55"));
    EXPECT_EQ(QColor(header.pixel(2, looks.title().height + 3)), QColor("#dfe5ee"));
}

TEST_F(DesignerTest, SortsCopiesAndExportsTheTable) {
    addFlatCurved(*window, "100", "200");
    ASSERT_TRUE(enterDesigner());
    setRange(1, "20", "180", "9");
    addCondition("Cav. length", nullptr, "0", "1000");
    search();
    ASSERT_EQ(model()->rowCount(), 9);

    // Stability rises to 1 at L = 100 and falls again: sort by it with clicks on its header.
    QHeaderView* header = table()->header();
    const auto clickHeader = [&](int column, int y) {
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    };
    const auto clickColumn = [&](int column) { clickHeader(column, header->height() - 4); };
    const auto columnValues = [&](int column) {
        std::vector<double> values;
        for (int row = 0; row < model()->rowCount(); ++row)
            values.push_back(number(cell(row, column)));
        return values;
    };
    clickColumn(1);
    std::vector<double> stability = columnValues(1);
    EXPECT_TRUE(std::is_sorted(stability.begin(), stability.end()));
    EXPECT_EQ(cell(8, 0), "100.0");
    clickColumn(1);
    stability = columnValues(1);
    EXPECT_TRUE(std::is_sorted(stability.rbegin(), stability.rend()));
    EXPECT_EQ(cell(0, 0), "100.0");
    // Alternation follows the rows as shown.
    EXPECT_FALSE(role(0, 0, SolutionsModel::ImparRole).toBool());
    EXPECT_TRUE(role(1, 0, SolutionsModel::ImparRole).toBool());
    // A click on a title, which stands over several columns, sorts nothing.
    for (const int column : {0, 2, 3}) {
        clickHeader(column, 4);
        EXPECT_EQ(header->sortIndicatorSection(), 1);
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
        EXPECT_EQ(cell(0, 0), "100.0");
    }
    clickColumn(0);
    for (int row = 0; row < 9; ++row)
        EXPECT_EQ(number(cell(row, 0)), 20.0 * (row + 1));

    // Ctrl+C copies the selected rows as shown, after the column names.
    QTableView* view = table()->view();
    view->setFocus();
    view->selectRow(0);
    view->selectionModel()->select(model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              "1 Distance\tStability Tangential\tStability Sagittal\tCav. length\n"
              "20.0\t0.36\t0.36\t20.0\n"
              "60.0\t0.84\t0.84\t60.0\n");

    // The CSV export holds every row in full precision, in the order shown.
    QTemporaryDir dir;
    saveAnswer = dir.filePath(QStringLiteral("solutions"));
    QTest::mouseClick(table()->findChild<QPushButton*>(QStringLiteral("button_exportSolutions")),
                      Qt::LeftButton);
    QFile file(saveAnswer + QStringLiteral(".csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], "1 Distance,Stability Tangential,Stability Sagittal,Cav. length");
    for (int row = 0; row < 9; ++row) {
        const QStringList fields = lines[row + 1].split(',');
        ASSERT_EQ(fields.size(), 4);
        const double L = number(fields[0]);
        EXPECT_EQ(number(fields[0]), number(cell(row, 0)));
        EXPECT_NEAR(number(fields[1]), (FlatCurved{L, 200}.stability()), 1e-12);
        EXPECT_EQ(number(fields[3]), L);
    }
    EXPECT_TRUE(message().startsWith("Solutions written to "));

    // A file that cannot be written is reported.
    saveAnswer = dir.filePath(QStringLiteral("missing/solutions.csv"));
    QTest::mouseClick(table()->findChild<QPushButton*>(QStringLiteral("button_exportSolutions")),
                      Qt::LeftButton);
    EXPECT_TRUE(message().startsWith("Error: could not write "));
}

TEST_F(DesignerTest, ReportsSearchesWithoutCompleteRows) {
    addFlatCurved(*window, "100", "200");
    ASSERT_TRUE(enterDesigner());

    // All counts 1: the one current combination, headed by the bare type names.
    search();
    EXPECT_EQ(message(), "Calculations finished");
    ASSERT_EQ(model()->rowCount(), 1);
    EXPECT_EQ(subtitleTexts(), (QStringList{"Flat Mirror@0+1", "Distance@1+1", "Curved Mirror@2+1",
                                            "Tangential@3+1", "Sagittal@4+1"}));
    EXPECT_EQ(cell(0, 1), "100.0");
    EXPECT_EQ(cell(0, 2), "200.0");

    // Stable combinations, none meeting the condition: headers only and a warning that says what
    // removed them.
    setRange(1, "50", "150", "3");
    addCondition("w(element)", "2 Curved Mirror", "0", "1");
    search();
    EXPECT_EQ(message(), "Attention: No valid results. Of 3 combinations: 0 not stable, 0 removed by "
                         "\"Stability\", 3 removed by \"w(element) 2 Curved Mirror\".");
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_TRUE(table()->view()->isVisible());

    // No stable combination: an empty table without headers, no message.
    window->bottomBar->showMessage(QStringLiteral("sentinel"));
    setRange(1, "300", "400", "3");
    search();
    EXPECT_EQ(message(), "sentinel");
    EXPECT_EQ(model(), nullptr);
    EXPECT_FALSE(table()->view()->isVisible());

    // No values for an element, or a condition that cannot be met: nothing is searched, and the
    // status bar says why.
    setRange(1, "300", "400", "0");
    search();
    EXPECT_EQ(message(),
              "Nothing was searched: element 1 Distance has no values; give it a number of values of "
              "at least 1.");
    setRange(1, "50", "150", "3");
    addCondition("Cav. length", nullptr, "250", "50");
    search();
    EXPECT_EQ(message(), "Nothing was searched: the range of the condition Cav. length runs backwards, from "
                         "250.0 to 50.0; no combination can meet it.");
}

TEST_F(DesignerTest, StopsWhenTheTableIsFull) {
    addFlatCurved(*window, "100", "200");
    ASSERT_TRUE(enterDesigner());
    // Lengths 10, 20, ... 190: every one stable.
    setRange(1, "10", "190", "19");
    window->designer->solutionsRowLimit = 7;
    search();
    EXPECT_EQ(message(), "Search stopped at 7 solutions, the most the table holds: it shows those among the "
                         "first 7 of 19 combinations.");
    ASSERT_EQ(model()->rowCount(), 7);
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ(cell(row, 0), QString::number(10 * (row + 1)) + ".0");
    EXPECT_EQ(model()->table().solutions().status, SearchStatus::RowLimit);
}

TEST_F(DesignerTest, SearchesACustomElementWithItsLastMatrixWithoutAsking) {
    add(&MyApp::button_flatMirror);
    add(&MyApp::button_distance, "50");
    add(&MyApp::button_customElement);
    add(&MyApp::button_distance, "60");
    add(&MyApp::button_curvedMirror, "300");
    // The lens C = -0.005 entered in the four dialogs of the calculation on entry.
    const double lens[] = {1.0, 0.0, -0.005, 1.0};
    int dialogs = 0;
    {
        DialogAnswerer answerer([&](QInputDialog* dialog) {
            dialog->setDoubleValue(lens[dialogs++]);
            dialog->accept();
        });
        ASSERT_TRUE(enterDesigner());
    }
    ASSERT_EQ(dialogs, 4);
    // The custom element's first parameter has no effect and is 0: no range is pre-filled. Its
    // index can be chosen, but nothing is chosen at first.
    EXPECT_EQ(rangeRow(2)->entry1->text(), "");
    EXPECT_EQ(comboItems(rangeRow(2)->entryChoice), QStringList{"index"});
    EXPECT_EQ(rangeRow(2)->entryChoice->currentIndex(), -1);
    setRange(3, "20", "120", "6");
    int asked = 0;
    DialogAnswerer answerer([&](QInputDialog* dialog) {
        ++asked;
        dialog->reject();
    });
    search();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(message(), "Calculations finished");
    EXPECT_GT(model()->rowCount(), 0);
}

// A long search shows the progress dialog after a while and keeps the window responsive;
// Cancel stops it and the table shows the complete rows found so far, in the search's order.
TEST_F(DesignerTest, CancelsALongSearchAndShowsWhatWasKept) {
    addZFold(*window);
    ASSERT_TRUE(enterDesigner());
    setRange(1, "300", "900", "80");
    setRange(3, "200", "240", "80");
    setRange(5, "195", "235", "80");
    setRange(7, "500", "1100", "80");
    addCondition("Waist", "4 Brewster Crystal", "0", "1000");
    bool cancelled = false;
    ProgressWatcher watcher([&](QProgressDialog* dialog) {
        if (cancelled)
            return;
        EXPECT_TRUE(dialog->isModal());
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        cancelled = true;
        dialog->cancel();
    });
    search();
    EXPECT_TRUE(cancelled); // the event loop ran during the search: it showed the dialog, which was cancelled
    EXPECT_TRUE(message().startsWith("Search cancelled: the table shows the solutions among the first "))
        << message().toStdString();
    ASSERT_TRUE(model());
    const DesignSolutions& found = model()->table().solutions();
    EXPECT_EQ(found.status, SearchStatus::Cancelled);
    EXPECT_LT(found.combinationsExamined, found.combinationsTotal);
    EXPECT_EQ(found.combinationsTotal, 80u * 80u * 80u * 80u);
    ASSERT_GT(model()->rowCount(), 0);
    for (int row = 1; row < model()->rowCount(); ++row)
        EXPECT_LT(found.combinationIndex(std::size_t(row - 1)), found.combinationIndex(std::size_t(row)));
    EXPECT_LT(found.combinationIndex(std::size_t(model()->rowCount() - 1)), found.combinationsExamined);
}

// ---------------------------------------------------------------------------------------------
// Using a solution

// A double-click, Enter or "Use this solution" writes the row's values, to the last digit of
// the value behind the cell, into the varying elements' rows as one step, calculates, and shows
// the cavity page with its plot.
TEST_F(DesignerTest, UsesASolutionInTheCavityAsOneStep) {
    addFlatCurved(*window, "100", "200");
    ASSERT_TRUE(enterDesigner());
    // Lengths a sixth of a millimetre apart: their cells show them rounded to two decimals.
    setRange(1, "100", "101", "7");
    setRange(2, "200", "203", "4");
    search();
    ASSERT_EQ(model()->rowCount(), 28);
    // Sorted, so that the rows shown are not in the search's order.
    QHeaderView* header = table()->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() - 4));
    QTableView* view = table()->view();
    auto* useButton = table()->findChild<QPushButton*>(QStringLiteral("button_useSolution"));
    ASSERT_TRUE(useButton);
    const auto select = [&](int row) { view->setCurrentIndex(model()->index(row, 0)); };
    const struct {
        const char* how;
        int row;
        std::function<void(int)> choose;
    } choices[] = {
        {"double-click", 5,
         [&](int row) {
             const QPoint cell = view->visualRect(model()->index(row, 1)).center();
             QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
             QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
         }},
        {"Enter", 14,
         [&](int row) {
             select(row);
             QTest::keyClick(view, Qt::Key_Return);
         }},
        {"button", 22,
         [&](int row) {
             select(row);
             QTest::mouseClick(useButton, Qt::LeftButton);
         }},
    };
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.how);
        ASSERT_TRUE(enterDesigner());
        window->tabWidget_plots->setCurrentWidget(window->tab_solutions);
        const double L = *model()->table().cellValue(std::size_t(choice.row), 0);
        const double R = *model()->table().cellValue(std::size_t(choice.row), 1);
        // The values are those of the grid: 100 + k/6 and 200 + j.
        EXPECT_NEAR((L - 100) * 6, std::round((L - 100) * 6), 1e-9);
        EXPECT_EQ(R, std::round(R));
        const int steps = window->undoStack->count();

        choice.choose(choice.row);
        EXPECT_EQ(window->elementRow(1)->peekEntry("entry1"), L);
        EXPECT_EQ(window->elementRow(2)->peekEntry("entry1"), R);
        EXPECT_EQ(window->undoStack->count(), steps + 1);
        EXPECT_EQ(window->actionUndo->text(), "Undo Use solution");
        EXPECT_EQ(window->tabWidget_controls->currentIndex(), 0);
        EXPECT_EQ(window->tabWidget_plots->currentWidget(), window->tab_cavity);
        // Calculated with exactly these values: the beam on the flat mirror of the closed form
        // w0^2 = lambda / pi * sqrt(L (R - L)).
        EXPECT_EQ(message(), "Done");
        EXPECT_EQ(window->cavity.elementList[1].entry1, L);
        const double w0 = std::sqrt(wl / M_PI * std::sqrt(L * (R - L)));
        EXPECT_NEAR(window->cavity.beamTrace[Tangential].w.front().front(), w0, 1e-12 * w0);
    }
    // One Undo puts back the values the rows had before.
    const QString before = window->elementRow(1)->entry1->text();
    window->actionUndo->trigger();
    EXPECT_NE(window->elementRow(1)->entry1->text(), before);
    EXPECT_EQ(window->actionUndo->text(), "Undo Use solution");
}

// A solution of a search over a parameter and an entry sets the parameter, which the entries
// reading it follow, and the entry, as one step that one Undo takes back.
TEST_F(DesignerTest, UsesASolutionOverAParameterAsOneStep) {
    addFlatCurved(*window, "100", "200");
    window->document.setParameters({{"L", "100", ""}});
    window->document.setEntryText(window->cavity.elementList[1].ID, EntryField::entry1, QStringLiteral("=L"));
    ASSERT_TRUE(enterDesigner());
    DesignerWidget* parameterRow = window->designer->designerParameters[0].Widget;
    type(parameterRow->entry1, "40");
    type(parameterRow->entry2, "160");
    type(parameterRow->entry3, "4");
    setRange(2, "201", "203", "3");
    search();
    // L in 40, 80, 120, 160 and R in 201, 202, 203: every pair has L < R, so is stable.
    ASSERT_EQ(model()->rowCount(), 12);
    const SolutionsTable& found = model()->table();
    std::optional<double> L, R;
    for (int column = 0; column < found.columnCount(); ++column) {
        if (found.column(column).kind == TableColumn::Kind::Parameter)
            L = found.cellValue(7, column);
        else if (found.column(column).kind == TableColumn::Kind::Element)
            R = found.cellValue(7, column);
    }
    ASSERT_TRUE(L && R);
    const int steps = window->undoStack->count();
    table()->view()->setCurrentIndex(model()->index(7, 0));
    table()->useCurrentSolution();
    EXPECT_EQ(std::stod(window->document.parameters().front().text), *L);
    EXPECT_EQ(window->elementRow(1)->entry1->text(), "=L");
    EXPECT_EQ(window->elementRow(1)->peekEntry("entry1"), *L);
    EXPECT_EQ(window->elementRow(2)->peekEntry("entry1"), *R);
    EXPECT_EQ(window->cavity.elementList[1].entry1, *L);
    EXPECT_EQ(window->undoStack->count(), steps + 1);
    EXPECT_EQ(window->actionUndo->text(), "Undo Use solution");
    window->actionUndo->trigger();
    EXPECT_EQ(window->document.parameters().front().text, "100");
    EXPECT_EQ(window->elementRow(1)->peekEntry("entry1"), 100.0);
    EXPECT_EQ(window->elementRow(2)->entry1->text(), "200");
}

// A solution of a search made on a cavity whose elements have been added, removed, moved or
// retyped since is refused; undoing the change makes it usable again.
TEST_F(DesignerTest, RefusesASolutionOfACavityThatHasChanged) {
    addFlatCurved(*window, "100", "200");
    ASSERT_TRUE(enterDesigner());
    setRange(1, "60", "140", "3");
    search();
    ASSERT_EQ(model()->rowCount(), 3);
    leaveDesigner();
    const auto pressRow = [this](int order) {
        QTest::mouseClick(window->elementRow(order)->label_name, Qt::LeftButton);
    };
    const auto useFirstRow = [this] {
        table()->view()->setCurrentIndex(model()->index(0, 0));
        table()->useCurrentSolution();
    };
    const struct {
        const char* change;
        int steps;
        std::function<void()> make;
    } changes[] = {
        {"added", 2, [&] { add(&MyApp::button_thinLens, "50"); }}, // adding and typing
        {"removed", 1,
         [&] {
             pressRow(1);
             QTest::mouseClick(window->button_delete, Qt::LeftButton);
         }},
        {"moved", 1,
         [&] {
             pressRow(1);
             QTest::mouseClick(window->button_moveDown, Qt::LeftButton);
         }},
        {"retyped", 2,
         [&] {
             pressRow(2);
             QTest::mouseClick(window->button_delete, Qt::LeftButton);
             add(&MyApp::button_flatMirror);
         }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        change.make();
        const int steps = window->undoStack->count();
        std::vector<QString> texts;
        for (const ElementRecord& record : window->cavity.elementList)
            texts.push_back(window->cavityEditor->rowWidget(record.ID)->entry1->text());
        useFirstRow();
        EXPECT_TRUE(message().startsWith("Error: this solution was found for another cavity"))
            << message().toStdString();
        EXPECT_EQ(window->undoStack->count(), steps);
        for (std::size_t k = 0; k < texts.size(); ++k)
            EXPECT_EQ(window->cavityEditor->rowWidget(window->cavity.elementList[k].ID)->entry1->text(),
                      texts[k]);
        for (int step = 0; step < change.steps; ++step)
            window->actionUndo->trigger();
    }
    useFirstRow();
    EXPECT_EQ(window->elementRow(1)->entry1->text(), "60.0");
    EXPECT_EQ(message(), "Done");
}

// A search belongs to the cavity it was made for. Once an entry the solutions do not write (an
// angle) or the wavelength changed, the table is marked out of date and using a solution asks
// first, naming the changes; the answer decides. Entries the solutions write are theirs to
// change: using one solution after another asks nothing. Undoing back to the searched cavity
// clears the mark. A search reads the wavelength it starts with, even one set after the page
// was entered.
TEST_F(DesignerTest, AsksBeforeUsingASolutionOfAnEditedCavity) {
    addFlatCurved(*window, "100", "200");
    ASSERT_TRUE(enterDesigner());
    typeInto(window->wlBox, "900");
    QTest::keyClick(window->wlBox, Qt::Key_Return);
    setRange(1, "60", "140", "3");
    search();
    ASSERT_EQ(model()->rowCount(), 3);
    EXPECT_EQ(table()->outOfDateNote(), QString());
    const int searched = window->undoStack->index();
    leaveDesigner();
    QStringList asked;
    bool answer = false;
    window->askUseAnyway = [&](const QString& question) {
        asked << question;
        return answer;
    };
    const auto use = [this](int row) {
        table()->view()->setCurrentIndex(model()->index(row, 0));
        table()->useCurrentSolution();
    };
    const auto length = [this] { return window->elementRow(1)->peekEntry("entry1"); };

    use(0);
    use(2);
    EXPECT_EQ(asked, QStringList());
    EXPECT_EQ(length(), 140.0);

    typeInto(window->elementRow(2)->entry2, "12");
    typeInto(window->wlBox, "800");
    QTest::keyClick(window->wlBox, Qt::Key_Return);
    EXPECT_EQ(table()->outOfDateNote(), "Out of date: the cavity has changed since this search");
    const int steps = window->undoStack->count();
    use(1);
    EXPECT_EQ(asked, QStringList{"The cavity has changed since this search: element 2 angle of incidence, "
                                 "wavelength. Use the solution anyway?"});
    EXPECT_EQ(window->undoStack->count(), steps);
    EXPECT_EQ(length(), 140.0);
    answer = true;
    use(1);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(length(), 100.0);

    window->undoStack->setIndex(searched);
    EXPECT_EQ(table()->outOfDateNote(), QString());
    use(0);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(length(), 60.0);
}

} // namespace
} // namespace orlenz
