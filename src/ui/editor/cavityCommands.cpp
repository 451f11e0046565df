/*
 * Carries out the cavity's edits as steps that can be undone, and computes the row orders used for
 * moving elements. The stack calls redo() and undo() of the base class, which wrap a command's own
 * apply() and revert() and then deal with the selection. Each command captures what it needs for
 * the way back in its constructor, so it must be built while the document is still in the state
 * before the edit. The order functions at the end work on plain lists of identities and leave the
 * document alone.
 */
#include "ui/editor/cavityCommands.h"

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

CavityCommand::CavityCommand(CavityRows& document, const QString& text)
    : document(document), selectionBefore(document.selection()) {
    setText(text);
}

// The first run has no selection to restore, so it records the one apply() left; later runs put
// that one back.
void CavityCommand::redo() {
    apply();
    if (selectionAfter)
        document.setSelection(*selectionAfter);
    else
        selectionAfter = document.selection();
}

void CavityCommand::undo() {
    revert();
    // Comes after revert(), since the old selection may name rows that exist again only then.
    document.setSelection(selectionBefore);
}

// ---------------------------------------------------------------------------------------------

AddElementCommand::AddElementCommand(CavityRows& document, CavityRow row, int position)
    : CavityCommand(document, QStringLiteral("Add ") + elementName(position, row.Type)), row(std::move(row)),
      position(position) {}

void AddElementCommand::apply() {
    document.insertRow(position, row);
}

void AddElementCommand::revert() {
    // Taken out by identity, not by position. The row is kept as it was at that moment, so a redo
    // inserts its latest state.
    if (std::optional<CavityRow> taken = document.removeRow(row.ID))
        row = std::move(*taken);
}

// ---------------------------------------------------------------------------------------------

namespace {

QString deletionText(const CavityRows& document, const std::vector<int>& elementIDs) {
    if (elementIDs.size() == 1)
        if (const CavityRow* row = document.find(elementIDs.front()))
            return QStringLiteral("Delete ") + elementName(document.positionOf(row->ID), row->Type);
    return QStringLiteral("Delete %1 elements").arg(elementIDs.size());
}

} // namespace

DeleteElementsCommand::DeleteElementsCommand(CavityRows& document, const std::vector<int>& elementIDs)
    : CavityCommand(document, deletionText(document, elementIDs)) {
    // All positions are read before anything is removed, so they refer to the full list.
    // Identities the document does not know are skipped.
    for (const int id : elementIDs)
        if (const CavityRow* row = document.find(id))
            deleted.push_back({document.positionOf(id), *row});
    std::sort(deleted.begin(), deleted.end(),
              [](const Deleted& a, const Deleted& b) { return a.position < b.position; });
}

void DeleteElementsCommand::apply() {
    for (Deleted& element : deleted)
        if (std::optional<CavityRow> taken = document.removeRow(element.row.ID))
            element.row = std::move(*taken);
    document.setSelection({});
}

// Ascending order makes each stored position right when its turn comes. With B and D deleted from
// A B C D E, B goes in at 1 and then D at 3; D first would land behind E.
void DeleteElementsCommand::revert() {
    for (const Deleted& element : deleted)
        document.insertRow(element.position, element.row);
}

// ---------------------------------------------------------------------------------------------

MoveElementsCommand::MoveElementsCommand(CavityRows& document, std::vector<int> after, const QString& text)
    : CavityCommand(document, text), before(document.order()), after(std::move(after)) {}

void MoveElementsCommand::apply() {
    document.arrange(after);
}

void MoveElementsCommand::revert() {
    document.arrange(before);
}

// ---------------------------------------------------------------------------------------------

SetEntriesCommand::SetEntriesCommand(CavityRows& document, std::vector<EntryChange> changes,
                                     const QString& text, std::optional<int> focusSpan)
    : CavityCommand(document, text), changes(std::move(changes)), focusSpan(focusSpan) {
    // Reads the member, as the parameter of the same name has been moved from. An empty list of
    // changes counts as unchanged too.
    setObsolete(std::all_of(this->changes.begin(), this->changes.end(),
                            [](const EntryChange& change) { return change.after == change.before; }));
}

void SetEntriesCommand::apply() {
    for (const EntryChange& change : changes)
        document.setEntryText(change.elementID, change.field, change.after);
}

// Backwards, so that an entry listed twice, 1 to 2 and then 2 to 3, ends at 1.
void SetEntriesCommand::revert() {
    for (auto change = changes.rbegin(); change != changes.rend(); ++change)
        document.setEntryText(change->elementID, change->field, change->before);
}

// Qt tries no merge for an id of -1, so edits without a focus span stay separate steps.
int SetEntriesCommand::id() const {
    return focusSpan ? entryEditId : -1;
}

bool SetEntriesCommand::mergeWith(const QUndoCommand* other) {
    const auto* next = dynamic_cast<const SetEntriesCommand*>(other);
    if (!next || next->focusSpan != focusSpan || changes.size() != 1 || next->changes.size() != 1)
        return false;
    EntryChange& change = changes.front();
    const EntryChange& nextChange = next->changes.front();
    if (nextChange.elementID != change.elementID || nextChange.field != change.field)
        return false;
    // The old `before` stays: 5 to 50 followed by 50 to 500 becomes 5 to 500. Nothing is written
    // here, as the stack has already run the newer command.
    change.after = nextChange.after;
    setObsolete(change.after == change.before);
    return true;
}

// ---------------------------------------------------------------------------------------------

WavelengthCommand::WavelengthCommand(CavityRows& document, WavelengthSetting before, WavelengthSetting after)
    : CavityCommand(document, QStringLiteral("Change wavelength")), before(std::move(before)),
      after(std::move(after)) {}

void WavelengthCommand::apply() {
    document.setWavelength(after.fieldText, after.wl_mm);
}

void WavelengthCommand::revert() {
    document.setWavelength(before.fieldText, before.wl_mm);
}

// ---------------------------------------------------------------------------------------------

SetParametersCommand::SetParametersCommand(CavityRows& document, ParameterTable after, const QString& text)
    : CavityCommand(document, text), before(document.parameters()), after(std::move(after)) {
    setObsolete(this->after == before);
}

void SetParametersCommand::apply() {
    document.setParameters(after);
}

void SetParametersCommand::revert() {
    document.setParameters(before);
}

// ---------------------------------------------------------------------------------------------

namespace {

// An unknown element, or one already at the end it would move towards, leaves the order as it is.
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

// In reverse, so that neighbours do not undo each other's move. With 2 and 3 selected in 1 2 3 4,
// moving 3 and then 2 gives 1 4 2 3; moving 2 first would end at 1 2 3 4 again.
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
    // The position counts places in the list without the element: moving 7 to position 2 in 7 8 9
    // gives 8 9 7.
    position = std::clamp(position, 0, static_cast<int>(order.size()));
    order.insert(order.begin() + position, elementID);
    return order;
}

} // namespace orlenz
