#include "ui/editor/cavityEditor.h"

#include "common/numberText.h"
#include "ui/editor/cavityCommands.h"
#include "ui/editor/cavitySchematic.h"
#include "ui/editor/elementWidget.h"
#include "ui/editor/viewChangeFilter.h"

#include <QBoxLayout>
#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QUndoStack>

#include <algorithm>

namespace orlenz {

namespace {

// A box layout without margins or spacing on `container`, for rows and icons.
QBoxLayout* boxLayout(QWidget& container, QBoxLayout::Direction direction) {
    auto* layout = new QBoxLayout(direction, &container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The name of the element at `position` in texts: "3 Curved Mirror".
QString elementName(int position, const std::string& type) {
    return QStringLiteral("%1 %2").arg(position).arg(QString::fromStdString(type));
}

// Hides the element rows and the cavity icons while it lives. A row added to (or hidden in) a
// list on screen is shown (or hidden) later on its own, the whole list laid out again each time;
// in hidden lists they are laid out once, when the lists are shown again.
class ListsHidden {
public:
    ListsHidden(QWidget& list, QWidget& schematic) : list(list), schematic(schematic) {
        list.hide();
        schematic.hide();
    }
    ~ListsHidden() {
        list.show();
        schematic.show();
    }
    ListsHidden(const ListsHidden&) = delete;
    ListsHidden& operator=(const ListsHidden&) = delete;

private:
    QWidget& list;
    QWidget& schematic;
};

} // namespace

CavityEditor::CavityEditor(CavityRows& document, QUndoStack& undoStack, QScrollArea& scrollArea,
                           QWidget& list, QWidget& schematicArea, const QValidator& validator,
                           QObject* parent)
    : QObject(parent), document_(document), undoStack_(undoStack), scrollArea_(scrollArea), list_(list),
      schematicArea_(schematicArea), validator_(validator) {
    listLayout_ = boxLayout(list_, QBoxLayout::TopToBottom);
    listLayout_->setAlignment(Qt::AlignTop);
    dropMarker_ = new QFrame(&list_);
    dropMarker_->setStyleSheet(QStringLiteral("background-color: #1a5fd0;"));
    dropMarker_->hide();
    new ViewChangeFilter(scrollArea_, [this] { showRowsInView(); });

    schematic_ = new CavitySchematic(document_);
    boxLayout(schematicArea_, QBoxLayout::LeftToRight)->addWidget(schematic_);

    // A new element at the end of the list: once the scroll area has grown, it scrolls to its end
    // to show it. The schematic never scrolls: its icons shrink to fit.
    QScrollBar* bar = scrollArea_.verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (newestRow_)
            bar->setValue(maximum);
        newestRow_ = nullptr;
    });

    connect(&document_, &CavityRows::rowsInserted, this, &CavityEditor::rowsInserted);
    connect(&document_, &CavityRows::rowRemoved, this, &CavityEditor::rowRemoved);
    connect(&document_, &CavityRows::rowsArranged, this, &CavityEditor::rowsArranged);
    connect(&document_, &CavityRows::cleared, this, &CavityEditor::cleared);
    connect(&document_, &CavityRows::selectionChanged, this, &CavityEditor::selectionChanged);
    connect(&document_, &CavityRows::entryTextChanged, this, [this](int elementID, EntryField field) {
        if (ElementWidget* row = rowWidget(elementID))
            row->showEntryText(field);
    });
    connect(&document_, &CavityRows::rowStateChanged, this, [this](int elementID) {
        if (ElementWidget* row = rowWidget(elementID))
            row->showEntryColours();
    });
}

CavityEditor::~CavityEditor() = default;

// ---------------------------------------------------------------------------------------------
// Edits

void CavityEditor::addElement(const std::string& type, int position, const EntryValue& value1,
                              const EntryValue& value2) {
    undoStack_.push(new AddElementCommand(document_, newCavityRow(normaliseTypeName(type), value1, value2),
                                          std::clamp(position, 0, document_.count())));
}

void CavityEditor::moveElement(int elementID, int position) {
    const CavityRow* row = document_.find(elementID);
    const std::vector<int> order = document_.order();
    const std::vector<int> moved = orderMovedTo(order, elementID, position);
    if (row && moved != order)
        pushMove(moved, QStringLiteral("Move ") + elementName(document_.positionOf(elementID), row->Type));
    else
        emit elementListChanged();
}

namespace {

// "Move 3 Curved Mirror up", or "Move 2 elements up" for several.
QString moveText(const CavityRows& document, const QString& direction) {
    const std::vector<int>& selection = document.selection();
    const CavityRow* row = selection.size() == 1 ? document.find(selection.front()) : nullptr;
    if (!row)
        return QStringLiteral("Move %1 elements %2").arg(selection.size()).arg(direction);
    return QStringLiteral("Move %1 %2").arg(elementName(document.positionOf(row->ID), row->Type), direction);
}

} // namespace

void CavityEditor::moveSelectionUp() {
    pushMove(orderMovedUp(document_.order(), document_.selection()),
             moveText(document_, QStringLiteral("up")));
}

void CavityEditor::moveSelectionDown() {
    pushMove(orderMovedDown(document_.order(), document_.selection()),
             moveText(document_, QStringLiteral("down")));
}

void CavityEditor::pushMove(const std::vector<int>& moved, const QString& text) {
    if (moved != document_.order())
        undoStack_.push(new MoveElementsCommand(document_, moved, text));
    else
        emit elementListChanged();
}

void CavityEditor::deleteSelection() {
    if (!document_.selection().empty())
        undoStack_.push(new DeleteElementsCommand(document_, document_.selection()));
    else
        emit elementListChanged();
}

void CavityEditor::editEntry(int elementID, EntryField field, const QString& before, const QString& after) {
    const CavityRow* row = document_.find(elementID);
    if (!row)
        return;
    const QString text = QStringLiteral("Edit ") + elementName(document_.positionOf(elementID), row->Type);
    undoStack_.push(new SetEntriesCommand(document_, {{elementID, field, before, after}}, text, focusSpan));
}

void CavityEditor::writeEntryValues(const EntryValues& values, const QString& text) {
    std::vector<EntryChange> changes;
    for (const auto& [elementID, key, value] : values) {
        const EntryField field = key == "entry1" ? EntryField::entry1 : EntryField::entry2;
        const CavityRow* row = document_.find(elementID);
        if (!row)
            continue;
        const QString before = row->text(field);
        const QString after = QString::fromStdString(formatNumber(value));
        if (after != before)
            changes.push_back({elementID, field, before, after});
    }
    if (!changes.empty())
        undoStack_.push(new SetEntriesCommand(document_, std::move(changes), text));
}

// ---------------------------------------------------------------------------------------------
// Selection and dragging

void CavityEditor::selectElement(int elementID, Qt::KeyboardModifiers modifiers) {
    std::vector<int> selection = document_.selection();
    if (modifiers == Qt::ShiftModifier)
        selection.push_back(elementID);
    else if (modifiers == Qt::ControlModifier)
        selection.erase(std::remove(selection.begin(), selection.end(), elementID), selection.end());
    else
        selection = {elementID};
    // A press leaves the selection in list order.
    std::vector<int> inListOrder;
    for (const int id : document_.order())
        if (std::find(selection.begin(), selection.end(), id) != selection.end())
            inListOrder.push_back(id);
    document_.setSelection(inListOrder);
}

void CavityEditor::selectionChanged() {
    for (const int id : highlighted_)
        if (ElementWidget* row = rowWidget(id))
            row->showSelected(false);
    highlighted_ = document_.selection();
    for (const int id : highlighted_)
        if (ElementWidget* row = rowWidget(id))
            row->showSelected(true);
}

int CavityEditor::dropPosition(int elementID, const QPoint& globalPoint) const {
    int position = 0;
    for (const int id : document_.order()) {
        const ElementWidget* row = rowWidget(id);
        if (id != elementID && row->mapToGlobal(row->rect().center()).y() < globalPoint.y())
            ++position;
    }
    return position;
}

void CavityEditor::showDropPlace(int elementID, const QPoint& globalPoint) {
    const int position = dropPosition(elementID, globalPoint);
    // The gap above the row that would follow the dropped one, or below the last row.
    int y = 0;
    int others = 0;
    for (const int id : document_.order()) {
        if (id == elementID)
            continue;
        const QRect place = rowWidget(id)->geometry();
        y = others < position ? place.bottom() : place.top();
        if (others++ == position)
            break;
    }
    dropMarker_->setGeometry(0, std::max(0, y - 1), list_.width(), 3);
    dropMarker_->raise();
    dropMarker_->show();
}

void CavityEditor::dropElement(int elementID, const QPoint& globalPoint) {
    dropMarker_->hide();
    moveElement(elementID, dropPosition(elementID, globalPoint));
}

// ---------------------------------------------------------------------------------------------
// The rows as views of the document

ElementWidget* CavityEditor::rowWidget(int elementID) const {
    const auto found = rows_.find(elementID);
    return found == rows_.end() ? nullptr : found->second;
}

ElementWidget* CavityEditor::elementRow(int order) {
    if (order < 0 || order >= document_.count())
        return nullptr;
    ElementWidget* row = rowWidget(document_.at(order).ID);
    row->hold();
    row->buildColumns();
    return row;
}

int CavityEditor::rowHeight(ElementWidget& sample) {
    if (!rowHeight_) {
        // A row among the others, for the style sheet of the list.
        sample.buildColumns();
        sample.ensurePolished();
        rowHeight_ = sample.sizeHint().height();
        sample.releaseColumns();
    }
    return *rowHeight_;
}

void CavityEditor::rowsInserted(int first, int count) {
    std::optional<ListsHidden> hidden;
    if (count > 1)
        hidden.emplace(list_, schematicArea_);
    for (int k = first; k < first + count; ++k) {
        const int id = document_.at(k).ID;
        auto* row = new ElementWidget(*this, id);
        rows_[id] = row;
        listLayout_->insertWidget(k, row);
        row->setFixedHeight(rowHeight(*row));
        if (document_.isSelected(id)) {
            row->showSelected(true);
            highlighted_.push_back(id);
        }
    }
    renumberFrom(first + count);
    if (first + count == document_.count())
        newestRow_ = rowWidget(document_.at(document_.count() - 1).ID);
    if (count == 1)
        rowWidget(document_.at(first).ID)->buildColumns();
    emit elementListChanged();
}

void CavityEditor::rowRemoved(int position, int elementID) {
    ElementWidget* row = rowWidget(elementID);
    rows_.erase(elementID);
    highlighted_.erase(std::remove(highlighted_.begin(), highlighted_.end(), elementID), highlighted_.end());
    // Gone from view at once; the row itself is destroyed once control is back in the event loop.
    row->hide();
    row->deleteLater();
    listLayout_->removeWidget(row);
    renumberFrom(position);
    emit elementListChanged();
}

void CavityEditor::rowsArranged() {
    updateElementList();
    renumberFrom(0);
    emit elementListChanged();
}

void CavityEditor::cleared() {
    // With the lists hidden, hiding a row neither lays them out again nor posts an event.
    const ListsHidden hidden(list_, schematicArea_);
    for (const auto& [id, row] : rows_) {
        // Gone from view at once; the row itself is destroyed once control is back in the event
        // loop.
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    highlighted_.clear();
    while (QLayoutItem* item = listLayout_->takeAt(listLayout_->count() - 1))
        delete item;
    emit elementListChanged();
}

void CavityEditor::renumberFrom(int first) {
    for (int k = first; k < document_.count(); ++k)
        rowWidget(document_.at(k).ID)->showNumber(k);
}

void CavityEditor::updateElementList() {
    for (const auto& [id, row] : rows_)
        listLayout_->removeWidget(row);
    for (const int id : document_.order())
        listLayout_->addWidget(rowWidget(id));
}

// The rows' places follow from their order: the list's layout may not have placed them yet (it
// squeezes them into the list's old height until the scroll area has made room for them).
void CavityEditor::showRowsInView() {
    if (!list_.isVisible() || !rowHeight_)
        return;
    const int pitch = *rowHeight_ + std::max(listLayout_->spacing(), 0);
    const int screen = scrollArea_.viewport()->height();
    const int top = -list_.y() - listLayout_->contentsMargins().top();
    const int first = (top - screen) / pitch;
    const int last = (top + 2 * screen) / pitch;
    for (int k = 0; k < document_.count(); ++k) {
        ElementWidget* row = rowWidget(document_.at(k).ID);
        if (k >= first && k <= last)
            row->buildColumns();
        else
            row->releaseColumns();
    }
}

void CavityEditor::scrollIntoView(QWidget& row) {
    scrollArea_.ensureWidgetVisible(&row);
}

// ---------------------------------------------------------------------------------------------
// Focus

void CavityEditor::focusFirstEmptyEntry() {
    for (int k = 0; k < document_.count(); ++k) {
        const CavityRow& row = document_.at(k);
        for (const EntryField field : {EntryField::entry1, EntryField::entry2}) {
            if (!row.value(field)) {
                rowWidget(row.ID)->focusEntry(field, Qt::OtherFocusReason);
                return;
            }
        }
    }
}

bool CavityEditor::focusNeighbour(int elementID, EntryField field, bool next) {
    const int position = document_.positionOf(elementID);
    if (position < 0)
        return false;
    const int step = next ? 1 : -1;
    const int places = 2 * document_.count();
    const int start = 2 * position + (field == EntryField::entry1 ? 0 : 1) + step;
    for (int slot = start; slot >= 0 && slot < places; slot += step) {
        const CavityRow& row = document_.at(slot / 2);
        const InitialEntries initial = initialEntries(row.Type);
        if ((slot % 2 == 0 ? initial.entry1 : initial.entry2).enabled) {
            rowWidget(row.ID)->focusEntry(slot % 2 == 0 ? EntryField::entry1 : EntryField::entry2,
                                          next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

} // namespace orlenz
