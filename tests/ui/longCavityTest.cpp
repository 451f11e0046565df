// The element list of a cavity much longer than the list's screen: only the rows on screen (and
// those something holds) have a widget, and every row behaves as a row on screen does.

#include "cavityBuilding.h"
#include "document/cavityDocument.h"
#include "ui/app/myApp.h"
#include "ui/common/numericEntry.h"
#include "ui/editor/cavityEditor.h"
#include "ui/editor/cavitySchematic.h"
#include "ui/editor/elementWidget.h"
#include "widgetTestHelpers.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace orlenz {
namespace {

constexpr int elements = 300;

// The first entry's value of the element at `order` in the long cavity: a flat mirror at each
// end, distances of `order` mm at odd places, lenses of 1000 + `order` mm at even places.
double firstValueAt(int order) {
    if (order == 0 || order == elements - 1)
        return 0.0;
    return order % 2 ? order : 1000.0 + order;
}

class LongCavityTest : public ShownWindowTest {
protected:
    // Opens the long cavity; the distance at `emptyAt`, if any, has no length.
    void openLongCavity(std::optional<int> emptyAt = std::nullopt) {
        CavitySnapshot snapshot;
        for (int order = 0; order < elements; ++order) {
            const char* type = order == 0 || order == elements - 1 ? "Flat Mirror"
                               : order % 2                         ? "Distance"
                                                                   : "Thin Lens";
            const EntryValue entry1 = order == emptyAt ? EntryValue() : firstValueAt(order);
            snapshot.push_back(makeSavedElement(type, entry1, order % 2 ? 1.0 : 0.0, 0.001));
        }
        const QString file = path(QStringLiteral("long.oz"));
        ASSERT_TRUE(saveCavityDocument(snapshot, file));
        window->openCavityFile(file);
        QApplication::processEvents();
        ASSERT_EQ(window->cavity.numberOfElements, elements);
    }

    // The row at `order`, as the list has it (none when it has no widget): not asked for, so not
    // held.
    ElementWidget* rowAt(int order) const {
        return window->cavityEditor->rowWidget(
            window->cavity.elementList[static_cast<std::size_t>(order)].ID);
    }
    QScrollBar* bar() const { return window->scrollArea_elements->verticalScrollBar(); }
    void scrollTo(int value) {
        bar()->setValue(value);
        QApplication::processEvents();
    }
    // Scrolls so that the row at `order` is at the top of the list's screen.
    void scrollToRow(int order) { scrollTo(order * window->cavityEditor->rowHeight()); }
    // Where the row at `order` stands in the list's screen: its top, and how many screens lie
    // between it and the screen.
    int topAt(int order) const { return order * window->cavityEditor->rowHeight() - bar()->value(); }
    bool onScreenAt(int order) const {
        const int height = window->scrollArea_elements->viewport()->height();
        return topAt(order) < height && topAt(order) + window->cavityEditor->rowHeight() > 0;
    }
    double screensAwayAt(int order) const {
        const int height = window->scrollArea_elements->viewport()->height();
        const int top = topAt(order);
        const int distance = top < 0 ? -(top + window->cavityEditor->rowHeight()) : top - height;
        return static_cast<double>(distance) / height;
    }
    // Whether any part of `row` is within the list's screen.
    bool onScreen(const QWidget* row) const {
        const QWidget* viewport = window->scrollArea_elements->viewport();
        return QRect(row->mapTo(viewport, QPoint(0, 0)), row->size()).intersects(viewport->rect());
    }
};

// Wherever the list is scrolled, each row on screen has its columns and shows its own element at
// its own place; rows screens away have none.
TEST_F(LongCavityTest, RowsOnScreenShowTheirOwnElements) {
    openLongCavity();
    for (const double fraction : {0.0, 0.37, 1.0}) {
        SCOPED_TRACE(fraction);
        scrollTo(static_cast<int>(bar()->maximum() * fraction));
        int shown = 0;
        for (int order = 0; order < elements; ++order) {
            const ElementWidget* row = rowAt(order);
            if (screensAwayAt(order) > 2.0) {
                EXPECT_EQ(row, nullptr) << "row " << order;
            }
            if (!onScreenAt(order))
                continue;
            ++shown;
            ASSERT_NE(row, nullptr) << "row " << order;
            EXPECT_TRUE(onScreen(row));
            EXPECT_TRUE(row->isVisible());
            EXPECT_EQ(row->geometry().top(), order * row->height());
            EXPECT_EQ(row->label_number->text(), QString::number(order));
            EXPECT_EQ(row->label_name->text(), QString::fromStdString(row->elementType()));
            EXPECT_EQ(row->entry1->text().toDouble(), firstValueAt(order)) << "row " << order;
            EXPECT_TRUE(row->entry1->isVisible());
        }
        EXPECT_GT(shown, 3);
    }
}

// A row far down the list keeps what was typed into it while it is off screen, moves where it
// is dragged, and comes back as it was with Undo, also while off screen.
TEST_F(LongCavityTest, FarRowEditedDraggedAndUndone) {
    openLongCavity();
    scrollToRow(199);
    ElementWidget* row = rowAt(201);
    ASSERT_NE(row, nullptr);
    const int id = row->elementID();
    typeInto(row->entry1, QStringLiteral("55"));
    EXPECT_EQ(window->undoStack->undoText(), "Edit 201 Distance");
    window->wlBox->setFocus();

    scrollTo(0);
    EXPECT_EQ(window->cavityEditor->rowWidget(id), nullptr);
    scrollToRow(199);
    ASSERT_NE(row = window->cavityEditor->rowWidget(id), nullptr);
    EXPECT_EQ(row->entry1->text(), "55");

    dragOnto(rowAt(201)->label_name, rowAt(203), 5);
    EXPECT_EQ(window->elementOrder()[203], id);
    EXPECT_EQ(row->label_number->text(), "203");
    EXPECT_EQ(rowAt(201)->label_number->text(), "201");
    EXPECT_EQ(rowAt(201)->entry1->text().toDouble(), firstValueAt(202));

    window->wlBox->setFocus();
    scrollTo(0);
    ASSERT_EQ(window->cavityEditor->rowWidget(id), nullptr);
    window->actionUndo->trigger();
    window->actionUndo->trigger();
    EXPECT_EQ(window->elementOrder()[201], id);
    EXPECT_EQ(window->cavity.findElement(id)->Order, 201);
    scrollToRow(199);
    ASSERT_NE(row = window->cavityEditor->rowWidget(id), nullptr);
    EXPECT_EQ(row->label_number->text(), "201");
    EXPECT_EQ(row->entry1->text().toDouble(), firstValueAt(201));
    EXPECT_EQ(rowAt(203)->entry1->text().toDouble(), firstValueAt(203));
}

// Return calculates and puts the focus on the first empty entry, also on a row below the list's
// screen: the list scrolls to it, and the entry shows the colour of its reading.
TEST_F(LongCavityTest, ReturnReachesAnEmptyEntryBelowTheScreen) {
    openLongCavity(251);
    scrollTo(0);
    ASSERT_EQ(rowAt(251), nullptr);
    QTest::keyClick(window->elementRow(1)->entry1, Qt::Key_Return);
    ElementWidget* empty = rowAt(251);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), empty->entry1);
    QApplication::processEvents();
    EXPECT_TRUE(onScreen(empty));
    EXPECT_EQ(empty->entry1->styleSheet(),
              QStringLiteral("QLineEdit { background-color: %1 }").arg(intermediateColour));
}

// Tab and Shift+Tab go through the enabled entries in cavity order, onto rows off screen and
// past the flat mirror's disabled entries out of the list; after a move, in the new order.
TEST_F(LongCavityTest, TabFollowsCavityOrder) {
    openLongCavity();
    // Its entries stand before those of the rows made later in the window's focus chain.
    QLineEdit* lastEntry = window->elementRow(elements - 2)->entry2;
    scrollTo(0);
    const auto focusedEntry = []() -> std::pair<int, std::string> {
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        auto* row = field ? qobject_cast<ElementWidget*>(field->parentWidget()) : nullptr;
        if (!row)
            return {-1, ""};
        return {row->label_number->text().toInt(), field == row->entry1 ? "entry1" : "entry2"};
    };
    const auto press = [](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key == Qt::Key_Backtab ? Qt::Key_Tab : key,
                        key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    };
    window->elementRow(150)->entry1->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedEntry(), std::make_pair(150, std::string("entry2")));
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedEntry(), std::make_pair(151, std::string("entry1")));
    QApplication::processEvents();
    EXPECT_TRUE(onScreen(rowAt(151)));
    press(Qt::Key_Backtab);
    press(Qt::Key_Backtab);
    EXPECT_EQ(focusedEntry(), std::make_pair(150, std::string("entry1")));

    window->moveElement(window->cavity.elementList[290].ID, 151);
    window->elementRow(150)->entry2->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedEntry(), std::make_pair(151, std::string("entry1")));
    EXPECT_EQ(rowAt(151)->entry1->text().toDouble(), firstValueAt(290));

    lastEntry->setFocus();
    press(Qt::Key_Tab);
    EXPECT_FALSE(window->element_list_scroll->isAncestorOf(QApplication::focusWidget()));
}

// The schematic of a cavity too long for its strip keeps icons told apart from each other, 8
// pixels wide at least, and scrolls; it follows the list, showing the icon of the row in the
// middle of the list's screen.
TEST_F(LongCavityTest, TheSchematicScrollsWithTheRows) {
    openLongCavity();
    QScrollArea* strip = window->scrollArea_cavityIcons;
    const CavitySchematic* schematic = window->cavitySchematic;
    // The strip's widget takes the schematic's width once the layouts have followed it.
    ASSERT_TRUE(waitFor([strip] { return strip->horizontalScrollBar()->maximum() > 0; }));
    for (int order = 0; order < elements; ++order)
        ASSERT_GE(schematic->imageRect(order).width(), 8.0) << order;
    const auto inStrip = [&](int order) {
        const QRect icon = schematic->imageRect(order).toAlignedRect();
        return QRect(schematic->mapTo(strip->viewport(), icon.topLeft()), icon.size());
    };
    const auto shown = [&](int order) { return strip->viewport()->rect().contains(inStrip(order)); };

    // The row in the middle of the list's screen, from the opened list on.
    const auto middleRow = [this] {
        return (bar()->value() + window->scrollArea_elements->viewport()->height() / 2) /
               window->cavityEditor->rowHeight();
    };
    EXPECT_TRUE(shown(middleRow()));
    scrollToRow(200);
    const int middle = middleRow();
    EXPECT_GT(middle, 200);
    EXPECT_TRUE(shown(middle));
    EXPECT_FALSE(shown(0));
    // Each icon in the strip's view is painted.
    const QImage painted = strip->viewport()->grab().toImage();
    const QColor background = painted.pixelColor(0, 0);
    int iconsSeen = 0;
    for (int order = 0; order < elements; ++order) {
        if (!shown(order))
            continue;
        ++iconsSeen;
        const QRect pixels = inStrip(order);
        int drawn = 0;
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            for (int y = pixels.top(); y <= pixels.bottom(); ++y)
                drawn += painted.pixelColor(x, y) != background;
        EXPECT_GT(drawn, 0) << order;
    }
    EXPECT_GT(iconsSeen, 10);

    scrollTo(0);
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(middle));
}

} // namespace
} // namespace orlenz
