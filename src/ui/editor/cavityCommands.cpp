#include "ui/editor/cavityCommands.h"

#include "ui/app/myApp.h"

#include <algorithm>
#include <cstddef>

namespace orlenz {

namespace {

// The name of the element at `position` in texts: "3 Curved Mirror".
QString elementName(int position, const std::string& type) {
    return QStringLiteral("%1 %2").arg(position).arg(QString::fromStdString(type));
}

// Commands whose changes merge carry this id.
constexpr int entryEditId = 1;

} // namespace

CavityCommand::CavityCommand(MyApp& window, const QString& text)
    : window(window), selectionBefore(window.elementFocus) {
    setText(text);
}

void CavityCommand::redo() {
    apply();
    if (selectionAfter)
        window.setSelection(*selectionAfter);
    else
        selectionAfter = window.elementFocus;
}

void CavityCommand::undo() {
    revert();
    window.setSelection(selectionBefore);
}

// ---------------------------------------------------------------------------------------------

AddElementCommand::AddElementCommand(MyApp& window, RowState row, int position)
    : CavityCommand(window, QStringLiteral("Add ") + elementName(position, row.type)), row(std::move(row)),
      position(position) {}

void AddElementCommand::apply() {
    window.placeRow(row, position);
}

void AddElementCommand::revert() {
    row = window.rowState(row.elementID);
    window.takeRow(row.elementID);
}

// ---------------------------------------------------------------------------------------------

namespace {

QString deletionText(const MyApp& window, const std::vector<int>& elementIDs) {
    if (elementIDs.size() == 1)
        if (const ElementRecord* record = window.cavity.findElement(elementIDs.front()))
            return QStringLiteral("Delete ") + elementName(record->Order, record->Type);
    return QStringLiteral("Delete %1 elements").arg(elementIDs.size());
}

} // namespace

DeleteElementsCommand::DeleteElementsCommand(MyApp& window, const std::vector<int>& elementIDs)
    : CavityCommand(window, deletionText(window, elementIDs)) {
    for (const int id : elementIDs)
        if (const ElementRecord* record = window.cavity.findElement(id))
            deleted.push_back({record->Order, window.rowState(id)});
    std::sort(deleted.begin(), deleted.end(),
              [](const Deleted& a, const Deleted& b) { return a.position < b.position; });
}

void DeleteElementsCommand::apply() {
    for (const Deleted& element : deleted)
        window.takeRow(element.row.elementID);
    window.setSelection({});
}

void DeleteElementsCommand::revert() {
    for (const Deleted& element : deleted)
        window.placeRow(element.row, element.position);
}

// ---------------------------------------------------------------------------------------------

MoveElementsCommand::MoveElementsCommand(MyApp& window, std::vector<int> after, const QString& text)
    : CavityCommand(window, text), before(window.elementOrder()), after(std::move(after)) {}

void MoveElementsCommand::apply() {
    window.arrangeRows(after);
}

void MoveElementsCommand::revert() {
    window.arrangeRows(before);
}

// ---------------------------------------------------------------------------------------------

SetEntriesCommand::SetEntriesCommand(MyApp& window, std::vector<EntryChange> changes, const QString& text,
                                     std::optional<int> focusSpan)
    : CavityCommand(window, text), changes(std::move(changes)), focusSpan(focusSpan) {
    setObsolete(std::all_of(this->changes.begin(), this->changes.end(),
                            [](const EntryChange& change) { return change.after == change.before; }));
}

void SetEntriesCommand::apply() {
    for (const EntryChange& change : changes)
        window.setEntryText(change.elementID, change.key, change.after);
}

void SetEntriesCommand::revert() {
    for (auto change = changes.rbegin(); change != changes.rend(); ++change)
        window.setEntryText(change->elementID, change->key, change->before);
}

int SetEntriesCommand::id() const {
    return focusSpan ? entryEditId : -1;
}

bool SetEntriesCommand::mergeWith(const QUndoCommand* other) {
    const auto* next = dynamic_cast<const SetEntriesCommand*>(other);
    if (!next || next->focusSpan != focusSpan || changes.size() != 1 || next->changes.size() != 1)
        return false;
    EntryChange& change = changes.front();
    const EntryChange& nextChange = next->changes.front();
    if (nextChange.elementID != change.elementID || nextChange.key != change.key)
        return false;
    change.after = nextChange.after;
    setObsolete(change.after == change.before);
    return true;
}

// ---------------------------------------------------------------------------------------------

WavelengthCommand::WavelengthCommand(MyApp& window, WavelengthSetting before, WavelengthSetting after)
    : CavityCommand(window, QStringLiteral("Change wavelength")), before(std::move(before)),
      after(std::move(after)) {}

void WavelengthCommand::apply() {
    window.applyWavelength(after.fieldText, after.wl_mm);
}

void WavelengthCommand::revert() {
    window.applyWavelength(before.fieldText, before.wl_mm);
}

// ---------------------------------------------------------------------------------------------

namespace {

void swapWithNeighbour(std::vector<int>& order, int elementID, int step) {
    const auto found = std::find(order.begin(), order.end(), elementID);
    if (found == order.end())
        return;
    const std::ptrdiff_t neighbour = (found - order.begin()) + step;
    if (neighbour >= 0 && neighbour < static_cast<std::ptrdiff_t>(order.size()))
        std::iter_swap(found, order.begin() + neighbour);
}

} // namespace

std::vector<int> orderMovedUp(std::vector<int> order, const std::vector<int>& selection) {
    for (const int id : selection)
        swapWithNeighbour(order, id, -1);
    return order;
}

std::vector<int> orderMovedDown(std::vector<int> order, const std::vector<int>& selection) {
    for (auto id = selection.rbegin(); id != selection.rend(); ++id)
        swapWithNeighbour(order, *id, +1);
    return order;
}

std::vector<int> orderMovedTo(std::vector<int> order, int elementID, int position) {
    const auto found = std::find(order.begin(), order.end(), elementID);
    if (found == order.end())
        return order;
    order.erase(found);
    position = std::clamp(position, 0, static_cast<int>(order.size()));
    order.insert(order.begin() + position, elementID);
    return order;
}

} // namespace orlenz
