// The main window's commands on the element list: adding, laying out, selecting, moving and
// deleting rows.

#include "common/numberText.h"
#include "optics/elementFeatures.h"
#include "ui/app/myApp.h"
#include "ui/editor/cavityCommands.h"
#include "ui/editor/cavitySchematic.h"
#include "ui/editor/elementWidget.h"

#include <QUndoStack>

#include <algorithm>

namespace orlenz {

namespace {

bool contains(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Gives nullptr for a record whose Widget is not an ElementWidget. The callers use the result
// without a test, so each record in the list must carry a row widget.
ElementWidget* rowOf(const ElementRecord& record) {
    return dynamic_cast<ElementWidget*>(record.Widget);
}

} // namespace

// Keeps both lists hidden for as long as the object lives. The destructor shows them again however
// the scope is left, whatever their state was before.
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
    // Positions count from 0, so numberOfElements is the place after the last row. Pushing the
    // command also carries it out.
    undoStack->push(new AddElementCommand(*this, newRowState(normaliseTypeName(typeName), value1, value2),
                                          cavity.numberOfElements));
}

// Makes the three parts of a new last element: the row widget, its icon and its record. The old
// count is the new row's order, which is why numberOfElements rises only at the end. The columns
// are left to the caller; the fixed height gives the row its full room before it has them.
ElementWidget* MyApp::appendElement(const RowState& state) {
    auto* row = new ElementWidget(*this, cavity.numberOfElements, state);
    row->setFixedHeight(elementRowHeight());
    elementListLayout->addWidget(row);
    cavity.addElement(row, cavitySchematic->addIcon(state.type), isLengthBearing(state.type));
    // A state taken by rowState carries a copy of its record, from which the new last record gets
    // its calculation back.
    if (state.calculated)
        cavity.elementList.back().restoreCalculation(*state.calculated);
    newestRow = row;
    ++cavity.numberOfElements;
    return row;
}

// Measured once from a temporary row with its columns built, then kept in rowHeight; the sample is
// destroyed at the end of the block.
int MyApp::elementRowHeight() {
    if (!rowHeight) {
        // A row among the others, for the style sheet of the list.
        ElementWidget sample(*this, 0, {0, ElementType::Distance, {}, {}, {}, std::nullopt});
        sample.setParent(element_list_scroll);
        sample.buildColumns();
        // The style sheet reaches the sample through its parent and is applied here; without this
        // the size hint could be that of an unstyled row.
        sample.ensurePolished();
        rowHeight = sample.sizeHint().height();
    }
    return *rowHeight;
}

// The rows' places follow from their order: the list's layout may not have placed them yet (it
// squeezes them into the list's old height until the scroll area has made room for them).
void MyApp::showRowsInView() {
    if (!element_list_scroll->isVisible() || !rowHeight)
        return;
    // A negative spacing, which Qt uses for a spacing that is not set, counts as none.
    const int pitch = *rowHeight + std::max(elementListLayout->spacing(), 0);
    const int screen = scrollArea_elements->viewport()->height();
    // The list widget moves up as it scrolls, so its negated y is the scroll offset. The range
    // runs from one screen above the view to one below it: with a pitch of 40, a screen of 400 and
    // an offset of 1000 without margin, rows 15 to 45 get columns. Near the top, first goes
    // negative, which does no harm since orders start at 0.
    const int top = -element_list_scroll->y() - elementListLayout->contentsMargins().top();
    const int first = (top - screen) / pitch;
    const int last = (top + 2 * screen) / pitch;
    for (const ElementRecord& record : cavity.elementList) {
        ElementWidget* row = rowOf(record);
        if (record.Order >= first && record.Order <= last)
            row->buildColumns();
        else
            row->releaseColumns();
    }
}

void MyApp::elementListChanged() {
    populateComboBoxes();
    toggleDesigner();
    cavityEdited();
}

void MyApp::insertElement(const std::string& typeName, int position) {
    undoStack->push(new AddElementCommand(
        *this, newRowState(normaliseTypeName(typeName), std::nullopt, std::nullopt), position));
}

void MyApp::moveElement(int elementID, int position) {
    const ElementRecord* record = cavity.findElement(elementID);
    const std::vector<int> order = elementOrder();
    const std::vector<int> moved = orderMovedTo(order, elementID, position);
    // A row dropped back in its own place, or an unknown ID, pushes nothing, so the undo stack
    // gets no step without effect.
    if (record && moved != order)
        undoStack->push(new MoveElementsCommand(
            *this, moved, QStringLiteral("Move ") + QString::fromStdString(entryText(*record))));
    else
        populateComboBoxes();
}

void MyApp::editEntry(int elementID, const std::string& key, const QString& before, const QString& after) {
    const ElementRecord* record = cavity.findElement(elementID);
    if (!record)
        return;
    const QString text = QStringLiteral("Edit ") + QString::fromStdString(entryText(*record));
    undoStack->push(new SetEntriesCommand(*this, {{elementID, key, before, after}}, text, focusSpan));
}

void MyApp::writeEntryValues(const std::vector<EntryValueFor>& values, const QString& text) {
    std::vector<EntryChange> changes;
    // Each elementID must belong to a row of the cavity. Texts are compared, not numbers, so an
    // entry that spells the same number differently is rewritten.
    for (const auto& [elementID, key, value] : values) {
        const QString before = rowOf(*cavity.findElement(elementID))->text(key);
        const QString after = QString::fromStdString(formatNumber(value));
        if (after != before)
            changes.push_back({elementID, key, before, after});
    }
    if (!changes.empty())
        undoStack->push(new SetEntriesCommand(*this, std::move(changes), text));
}

// The dragged row is not counted, so the result is its place among the others. With rows A, B, C,
// D and B dropped between C and D, A and C lie above the point: position 2, giving A, C, B, D.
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
    int others = 0;
    for (const ElementRecord& record : cavity.elementList) {
        if (record.ID == elementID)
            continue;
        const QRect place = rowOf(record)->geometry();
        // With position 2 and three other rows, y takes the bottom of the first, then of the
        // second, then the top of the third, where the loop stops. If the position is past the
        // last row, the bottom of that row remains.
        y = others < position ? place.bottom() : place.top();
        if (others++ == position)
            break;
    }
    // The marker is 3 pixels high and centred on y, but not above the list's top edge; raised, it
    // is not covered by the rows.
    dropMarker->setGeometry(0, std::max(0, y - 1), element_list_scroll->width(), 3);
    dropMarker->raise();
    dropMarker->show();
}

void MyApp::dropElement(int elementID, const QPoint& globalPoint) {
    dropMarker->hide();
    // The place comes from the same dropPosition as the marker's, so the row lands where the
    // marker showed it for that point.
    moveElement(elementID, dropPosition(elementID, globalPoint));
}

void MyApp::removeAllElements() {
    // With the lists hidden, hiding a row neither lays them out again nor posts an event.
    const ListsHidden hidden(*this);
    for (const ElementRecord& record : cavity.elementList) {
        // Gone from view at once; the row itself is destroyed once control is back in the event
        // loop.
        rowOf(record)->hide();
        rowOf(record)->deleteLater();
    }
    // On an empty layout the index is -1, for which takeAt returns nullptr, and that ends the
    // loop. Deleting an item leaves its widget alone; the rows go by deleteLater.
    while (QLayoutItem* item = elementListLayout->takeAt(elementListLayout->count() - 1))
        delete item;
    cavitySchematic->removeAllIcons();
    cavity.elementList.clear();
    cavity.numberOfElements = 0;
    // The calculation went with the records: the rows made next are calculated afresh, even
    // where they are the same as before.
    digests.forgetCalculation();
    elementFocus.clear();
    elementListChanged();
}

// ---------------------------------------------------------------------------------------------
// Row operations

void MyApp::placeRow(const RowState& state, int position) {
    appendElement(state)->buildColumns();
    // The new row is counted already, so numberOfElements - 1 is its present place. Inserting at 1
    // among three rows appends at 3 and then moves it. arrangeRows does the follow-up itself,
    // hence the return before elementListChanged.
    if (position < cavity.numberOfElements - 1) {
        newestRow = nullptr; // it does not stay at the end
        arrangeRows(orderMovedTo(elementOrder(), state.elementID, position));
        return;
    }
    elementListChanged();
}

void MyApp::takeRow(int elementID) {
    const ElementRecord* record = cavity.findElement(elementID);
    if (!record)
        return;
    // The order and the row are read before the erase below, after which record no longer points
    // to this element.
    const int position = record->Order;
    ElementWidget* row = rowOf(*record);
    // Gone from view at once; the row itself is destroyed once control is back in the event loop.
    row->hide();
    row->deleteLater();
    elementListLayout->removeWidget(row);
    cavitySchematic->removeIcon(record->Icon);
    // The order serves as the index here, so elementList must be sorted by Order.
    cavity.elementList.erase(cavity.elementList.begin() + position);
    --cavity.numberOfElements;
    // Closes the gap in the numbering: with order 1 taken out of 0 to 3, orders 2 and 3 become 1
    // and 2.
    for (const ElementRecord& later : cavity.elementList)
        if (later.Order > position)
            cavity.updateValue(later.ID, later.Order - 1);
    elementFocus.erase(std::remove(elementFocus.begin(), elementFocus.end(), elementID), elementFocus.end());
    updateElementList();
    populateComboBoxes();
}

// The index of each ID becomes its order. Two records may share an order while the loop runs,
// which does not matter because they are found by ID. The list is put in order only once all are
// written, and updateElementList must follow, since it lays the rows out as the list has them.
void MyApp::arrangeRows(const std::vector<int>& elementIDs) {
    for (std::size_t k = 0; k < elementIDs.size(); ++k)
        if (const ElementRecord* record = cavity.findElement(elementIDs[k]);
            record && record->Order != static_cast<int>(k))
            cavity.updateValue(elementIDs[k], static_cast<int>(k));
    cavity.reorderList();
    updateElementList();
    populateComboBoxes();
}

void MyApp::setEntryText(int elementID, const std::string& key, const QString& text) {
    if (const ElementRecord* record = cavity.findElement(elementID))
        rowOf(*record)->setEntryText(key, text);
}

// Unknown and repeated IDs drop out, and the rest keep the order given. The argument must not be
// elementFocus itself, which is emptied first. All rows are told their state, so those selected
// before lose their mark.
void MyApp::setSelection(const std::vector<int>& elementIDs) {
    elementFocus.clear();
    for (const int id : elementIDs)
        if (cavity.findElement(id) && !contains(elementFocus, id))
            elementFocus.push_back(id);
    for (const ElementRecord& record : cavity.elementList)
        rowOf(record)->setSelected(contains(elementFocus, record.ID));
}

std::vector<int> MyApp::elementOrder() const {
    std::vector<int> ids;
    ids.reserve(cavity.elementList.size());
    for (const ElementRecord& record : cavity.elementList)
        ids.push_back(record.ID);
    return ids;
}

RowState MyApp::rowState(int elementID) const {
    const ElementRecord* record = cavity.findElement(elementID);
    if (!record)
        return {};
    RowState state = rowOf(*record)->state();
    // The copy of the record lets appendElement restore the calculation when the row is made
    // again; an unknown ID gives a default state instead.
    state.calculated = *record;
    return state;
}

void MyApp::updateElementList() {
    // Taking the rows out of the layout neither hides nor destroys them; adding them back one by
    // one gives the layout the sequence of the list.
    for (const ElementRecord& record : cavity.elementList)
        elementListLayout->removeWidget(rowOf(record));
    std::vector<const ElementIcon*> icons;
    for (const ElementRecord& record : cavity.elementList) {
        elementListLayout->addWidget(rowOf(record));
        icons.push_back(record.Icon);
    }
    cavitySchematic->arrange(icons);
    toggleDesigner();
    cavityEdited();
}

ElementWidget* MyApp::elementRow(int order) {
    const ElementRecord* record = cavity.findElement_byNumber(order);
    if (!record)
        return nullptr;
    ElementWidget* row = rowOf(*record);
    row->hold();
    // showRowsInView may have released the columns of a row out of view, so they are built before
    // the row is handed out.
    row->buildColumns();
    return row;
}

void MyApp::selectElement(int elementID, Qt::KeyboardModifiers modifiers) {
    std::vector<int> selection = elementFocus;
    // The modifiers are compared as a whole, so Shift and Control together act like a plain press
    // and select this row alone.
    if (modifiers == Qt::ShiftModifier)
        selection.push_back(elementID);
    else if (modifiers == Qt::ControlModifier)
        selection.erase(std::remove(selection.begin(), selection.end(), elementID), selection.end());
    else
        selection = {elementID};
    // A press leaves the selection in list order.
    std::vector<int> inListOrder;
    // With row 4 selected, a Shift press on row 2 gives 4, 2 and leaves here as 2, 4. Walking the
    // list also drops the duplicate from a Shift press on a row already selected.
    for (const ElementRecord& record : cavity.elementList)
        if (contains(selection, record.ID))
            inListOrder.push_back(record.ID);
    setSelection(inListOrder);
}

namespace {

// "Move 3 Curved Mirror up", or "Move 2 elements up" for several.
QString moveText(const orlenz::cavity& model, const std::vector<int>& selection, const QString& direction) {
    // An ID that is no longer in the model falls back to the wording with the count.
    const ElementRecord* record = selection.size() == 1 ? model.findElement(selection.front()) : nullptr;
    if (!record)
        return QStringLiteral("Move %1 elements %2").arg(selection.size()).arg(direction);
    return QStringLiteral("Move %1 %2 %3")
        .arg(record->Order)
        .arg(QString::fromStdString(record->Type), direction);
}

} // namespace

void MyApp::handle_button_moveUp() {
    pushMove(orderMovedUp(elementOrder(), elementFocus), QStringLiteral("up"));
}

void MyApp::handle_button_moveDown() {
    pushMove(orderMovedDown(elementOrder(), elementFocus), QStringLiteral("down"));
}

void MyApp::pushMove(const std::vector<int>& moved, const QString& direction) {
    // Only an order that differs from the present one becomes a command; the name is built from
    // the selection before the move, so it shows the element's old number.
    if (moved != elementOrder())
        undoStack->push(new MoveElementsCommand(*this, moved, moveText(cavity, elementFocus, direction)));
    else
        populateComboBoxes();
}

void MyApp::handle_button_delete() {
    if (!elementFocus.empty())
        undoStack->push(new DeleteElementsCommand(*this, elementFocus));
    else
        populateComboBoxes();
}

} // namespace orlenz
