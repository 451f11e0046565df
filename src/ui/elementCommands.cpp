// The main window's commands on the element list: adding, laying out, selecting, moving and
// deleting rows.

#include "ui/elementWidget.h"
#include "ui/iconWidget.h"
#include "ui/myApp.h"

#include <algorithm>

namespace orlenz {

namespace {

bool contains(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The cast gives null for a widget of another class. The loops here use the result unchecked, so
// each record in the list must carry an ElementWidget.
ElementWidget* rowOf(const ElementRecord& record) {
    return dynamic_cast<ElementWidget*>(record.Widget);
}
IconWidget* iconOf(const ElementRecord& record) {
    return dynamic_cast<IconWidget*>(record.Icon);
}

} // namespace

// Hides both lists for as long as the object lives; the destructor shows them again however the
// scope is left.
MyApp::ListsHidden::ListsHidden(MyApp& window) : window(window) {
    window.element_list_scroll->hide();
    window.scroll_cavityIconsArea->hide();
}

MyApp::ListsHidden::~ListsHidden() {
    window.element_list_scroll->show();
    window.scroll_cavityIconsArea->show();
}

void MyApp::handle_button_addElement(const std::string& typeName, const EntryValue& value1,
                                     const EntryValue& value2) {
    appendElement(typeName, value1, value2);
    elementListChanged();
}

// Adds the row, its icon and its record, but leaves the schematic, the combo boxes and the
// designer as they are. The caller runs elementListChanged afterwards, which lets it append
// several rows first.
ElementWidget* MyApp::appendElement(const std::string& typeName, const EntryValue& value1,
                                    const EntryValue& value2) {
    const std::string type = normaliseTypeName(typeName);
    // The count before the increment is the new row's position: with 3 rows present the new one
    // gets 3, and the count becomes 4.
    auto* row = new ElementWidget(*this, cavity.numberOfElements, type, value1, value2);
    elementListLayout->addWidget(row);
    auto* icon = new IconWidget(type);
    cavityIconsLayout->addWidget(icon);
    cavity.addElement(row, icon, isLengthBearing(type));
    newestRow = row;
    ++cavity.numberOfElements;
    return row;
}

void MyApp::elementListChanged() {
    fitSchematic();
    populateComboBoxes();
    toggleDesigner();
    cavityEdited();
}

void MyApp::insertElement(const std::string& typeName, int position) {
    handle_button_addElement(typeName);
    newestRow = nullptr; // it does not stay at the end
    // The new row was appended last, so it is found at the count less one: inserting at 2 into 4
    // rows appends it as number 4 and then moves it to 2.
    elementRow(cavity.numberOfElements - 1)->moveTo(position);
    populateComboBoxes();
}

void MyApp::moveElement(int elementID, int position) {
    if (const ElementRecord* record = cavity.findElement(elementID))
        rowOf(*record)->moveTo(position);
    populateComboBoxes();
}

// Counts the other rows whose centre lies above the pointer, which gives the place in the list
// without the dragged row. With centres at 20, 60, 100 and 140, dragging the first row to 110
// passes 60 and 100 and gives 2.
int MyApp::dropPosition(int elementID, const QPoint& globalPoint) {
    int position = 0;
    for (const ElementRecord& record : cavity.elementList) {
        const ElementWidget* row = rowOf(record);
        if (record.ID != elementID && row->mapToGlobal(row->rect().center()).y() < globalPoint.y())
            ++position;
    }
    return position;
}

void MyApp::showDropPlace(int elementID, const QPoint& globalPoint) {
    const int position = dropPosition(elementID, globalPoint);
    // The gap above the row that would follow the dropped one, or below the last row.
    int y = 0;
    // Counts the rows apart from the dragged one, to match dropPosition. For position 2 the line
    // goes to the bottom of the first, then of the second, then to the top of the third, where the
    // loop stops. If no row follows, it stays at the bottom of the last.
    int others = 0;
    for (const ElementRecord& record : cavity.elementList) {
        if (record.ID == elementID)
            continue;
        const QRect place = rowOf(record)->geometry();
        y = others < position ? place.bottom() : place.top();
        if (others++ == position)
            break;
    }
    // The marker is 3 pixels high and starts one above y, so that it straddles the gap; the limit
    // of 0 keeps it from starting above the top.
    dropMarker->setGeometry(0, std::max(0, y - 1), element_list_scroll->width(), 3);
    dropMarker->raise();
    dropMarker->show();
}

void MyApp::dropElement(int elementID, const QPoint& globalPoint) {
    dropMarker->hide();
    moveElement(elementID, dropPosition(elementID, globalPoint));
}

void MyApp::removeAllElements() {
    // With the lists hidden, hiding a row neither lays them out again nor posts an event.
    const ListsHidden hidden(*this);
    for (const ElementRecord& record : cavity.elementList) {
        // Gone from view at once; the widgets themselves are destroyed once control is back in
        // the event loop.
        for (QWidget* widget :
             {static_cast<QWidget*>(rowOf(record)), static_cast<QWidget*>(iconOf(record))}) {
            widget->hide();
            widget->deleteLater();
        }
    }
    // Deleting a layout item does not delete its widget, which is left to deleteLater. On an empty
    // layout takeAt gets -1 and returns null, which ends the loop.
    for (QLayout* layout :
         {static_cast<QLayout*>(elementListLayout), static_cast<QLayout*>(cavityIconsLayout)})
        while (QLayoutItem* item = layout->takeAt(layout->count() - 1))
            delete item;
    cavity.elementList.clear();
    cavity.numberOfElements = 0;
    elementFocus.clear();
    elementListChanged();
}

// Brings both layouts into the order of elementList, so the list must be reordered before the
// call. All widgets are taken out before the first goes back in, and none is destroyed.
void MyApp::updateElementList() {
    for (const ElementRecord& record : cavity.elementList) {
        elementListLayout->removeWidget(rowOf(record));
        cavityIconsLayout->removeWidget(iconOf(record));
    }
    for (const ElementRecord& record : cavity.elementList) {
        elementListLayout->addWidget(rowOf(record));
        cavityIconsLayout->addWidget(iconOf(record));
    }
    fitSchematic();
    toggleDesigner();
    cavityEdited();
}

ElementWidget* MyApp::elementRow(int order) {
    const ElementRecord* record = cavity.findElement_byNumber(order);
    return record ? rowOf(*record) : nullptr;
}

void MyApp::selectElement(int elementID, Qt::KeyboardModifiers modifiers) {
    std::vector<int> selection = elementFocus;
    // The modifiers are compared as a whole: Shift alone adds the row, Control alone takes it out,
    // and any other state, Shift and Control together included, selects just this row.
    if (modifiers == Qt::ShiftModifier)
        selection.push_back(elementID);
    else if (modifiers == Qt::ControlModifier)
        selection.erase(std::remove(selection.begin(), selection.end(), elementID), selection.end());
    else
        selection = {elementID};

    // Rebuilt in list order, without repeats or IDs that have left the list. Shift-clicking the
    // first row after the third gives first, third; moving and deleting depend on this order.
    elementFocus.clear();
    for (const ElementRecord& record : cavity.elementList)
        if (contains(selection, record.ID))
            elementFocus.push_back(record.ID);
    for (const ElementRecord& record : cavity.elementList)
        rowOf(record)->setSelected(contains(elementFocus, record.ID));
}

// Goes from the top down so that neighbours do not undo each other's move: with rows 2 and 3
// selected, 2 goes to 1 and then 3 to 2. From the bottom up the two would just swap places and
// swap back.
void MyApp::handle_button_moveUp() {
    for (const int id : elementFocus)
        if (const ElementRecord* record = cavity.findElement(id))
            rowOf(*record)->moveUp();
    populateComboBoxes();
}

void MyApp::handle_button_moveDown() {
    // From the bottom up, for the same reason as in the other direction: rows 1 and 2 become 2 and
    // 3 by moving 2 first.
    for (auto id = elementFocus.rbegin(); id != elementFocus.rend(); ++id)
        if (const ElementRecord* record = cavity.findElement(*id))
            rowOf(*record)->moveDown();
    populateComboBoxes();
}

void MyApp::handle_button_delete() {
    for (auto id = elementFocus.rbegin(); id != elementFocus.rend(); ++id) {
        const ElementRecord* record = cavity.findElement(*id);
        if (!record)
            continue;
        // Both pointers are taken before moveBottom reorders the list, after which the record may
        // no longer be this row's.
        ElementWidget* row = rowOf(*record);
        IconWidget* icon = iconOf(*record);
        // pop_back below drops the last record, so this row has to be the last one by then.
        row->moveBottom();
        // Gone from view at once; the widgets themselves are destroyed once control is back in
        // the event loop.
        for (QWidget* widget : {static_cast<QWidget*>(row), static_cast<QWidget*>(icon)}) {
            widget->hide();
            widget->deleteLater();
        }
        // updateElementList handles just the records still in the list, so this row and its icon
        // leave the layouts here.
        elementListLayout->removeWidget(row);
        cavityIconsLayout->removeWidget(icon);
        cavity.elementList.pop_back();
        --cavity.numberOfElements;
        updateElementList();
    }
    elementFocus.clear();
    populateComboBoxes();
}

} // namespace orlenz
