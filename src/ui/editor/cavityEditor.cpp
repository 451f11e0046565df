#include "ui/editor/cavityEditor.h"

#include "common/numberText.h"
#include "ui/editor/cavityCommands.h"
#include "ui/editor/cavitySchematic.h"
#include "ui/editor/elementWidget.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLineEdit>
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

    schematic_ = new CavitySchematic(document_);
    boxLayout(schematicArea_, QBoxLayout::LeftToRight)->addWidget(schematic_);

    // A new element at the end of the list: once the scroll area has grown, it scrolls to its end
    // to show it.
    // The rows in view follow the list's scrolling and the viewport's height (which changes the
    // range where the rows do not all fit).
    QScrollBar* bar = scrollArea_.verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (followEnd_)
            bar->setValue(maximum);
        followEnd_ = false;
        updateElementList();
    });
    connect(bar, &QScrollBar::valueChanged, this, &CavityEditor::updateElementList);

    connect(&document_, &CavityRows::rowsInserted, this, &CavityEditor::rowsInserted);
    for (const auto changed : {&CavityRows::rowsArranged, &CavityRows::cleared})
        connect(&document_, changed, this, [this] {
            updateElementList();
            emit elementListChanged();
        });
    connect(&document_, &CavityRows::rowRemoved, this, [this](int, int elementID) {
        dropRow(elementID);
        updateElementList();
        emit elementListChanged();
    });
    connect(&document_, &CavityRows::selectionChanged, this, &CavityEditor::selectionChanged);
    connect(&document_, &CavityRows::entryTextChanged, this, [this](int elementID, EntryField field) {
        if (ElementWidget* row = rowWidget(elementID)) {
            row->showEntryText(field);
            row->showEntryValues();
        }
    });
    connect(&document_, &CavityRows::rowStateChanged, this, [this](int elementID) {
        if (ElementWidget* row = rowWidget(elementID)) {
            row->showEntryColours();
            row->showEntryValues();
        }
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
    for (const auto& [elementID, field, value] : values) {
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

void CavityEditor::writeParameterValue(const std::string& name, double value, const QString& text) {
    writeResultValues({{name, value}}, {}, text);
}

void CavityEditor::writeResultValues(const ParameterValuesFor& parameters, const EntryValues& values,
                                     const QString& text) {
    if (parameters.empty()) {
        writeEntryValues(values, text);
        return;
    }
    ParameterTable after = document_.parameters();
    for (const ParameterValueFor& parameter : parameters)
        for (ParameterDefinition& definition : after)
            if (definition.name == parameter.name)
                definition.text = formatNumber(parameter.value);
    undoStack_.beginMacro(text);
    undoStack_.push(new SetParametersCommand(document_, std::move(after), text));
    writeEntryValues(values, text);
    undoStack_.endMacro();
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
    for (const auto& [id, row] : rows_)
        row->showSelected(document_.isSelected(id));
}

// Every row stands at its position times the row height; a row's middle is half a row below its
// top.
int CavityEditor::dropPosition(int elementID, const QPoint& globalPoint) const {
    const int y = list_.mapFromGlobal(globalPoint).y();
    const int dragged = document_.positionOf(elementID);
    int position = 0;
    for (int k = 0; k < document_.count(); ++k)
        if (k != dragged && k * rowHeight() + rowHeight() / 2 < y)
            ++position;
    return position;
}

void CavityEditor::showDropPlace(int elementID, const QPoint& globalPoint) {
    const int position = dropPosition(elementID, globalPoint);
    const int dragged = document_.positionOf(elementID);
    // The gap above the row that would follow the dropped one, or below the last row.
    int y = 0;
    int others = 0;
    for (int k = 0; k < document_.count(); ++k) {
        if (k == dragged)
            continue;
        const QRect place(0, k * rowHeight(), list_.width(), rowHeight());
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
    ElementWidget* row = makeRow(document_.at(order).ID);
    row->hold();
    updateElementList();
    return row;
}

ElementWidget* CavityEditor::makeRow(int elementID) {
    if (ElementWidget* row = rowWidget(elementID))
        return row;
    auto* row = new ElementWidget(*this, elementID);
    rows_[elementID] = row;
    row->setParent(&list_);
    if (!rowHeight_) {
        // A row among the others, for the style sheet of the list.
        row->ensurePolished();
        rowHeight_ = row->sizeHint().height();
    }
    row->setFixedHeight(*rowHeight_);
    row->showSelected(document_.isSelected(elementID));
    return row;
}

void CavityEditor::dropRow(int elementID) {
    const auto found = rows_.find(elementID);
    if (found == rows_.end())
        return;
    ElementWidget* row = found->second;
    rows_.erase(found);
    // Gone from view at once; the row itself is destroyed once control is back in the event loop,
    // as one of its entries may be sending a signal.
    listLayout_->removeWidget(row);
    row->hide();
    row->deleteLater();
}

void CavityEditor::rowsInserted(int first, int count) {
    if (first + count == document_.count())
        followEnd_ = true;
    // A single new row shows at once, wherever it is.
    if (count == 1)
        makeRow(document_.at(first).ID);
    updateElementList();
    emit elementListChanged();
}

void CavityEditor::updateElementList() {
    if (rows_.empty() && document_.count() > 0)
        makeRow(document_.at(0).ID); // for the row height
    // The rows within a screen's height of the list's screen. Rows that fit twice into the window
    // all have a widget: the list may be laid out yet, and it scrolls (and so tells of a new
    // height of its screen) only where its rows do not fit.
    const int pitch = std::max(rowHeight(), 1);
    const int screen = scrollArea_.viewport()->height();
    const int top = scrollArea_.verticalScrollBar()->value();
    const bool fit = document_.count() * pitch <= 2 * scrollArea_.window()->height();
    const int first = fit ? 0 : std::max((top - screen) / pitch, 0);
    const int last =
        fit ? document_.count() - 1 : std::min((top + 2 * screen) / pitch, document_.count() - 1);

    std::vector<int> shown; // positions with a widget, ascending
    for (int k = first; k <= last; ++k)
        shown.push_back(k);
    std::vector<int> away;
    for (const auto& [id, row] : rows_) {
        const int k = document_.positionOf(id);
        if (k >= first && k <= last)
            continue;
        if (k >= 0 && (row->isHeld() || focusing_ == id))
            shown.push_back(k);
        else
            away.push_back(id);
    }
    for (const int id : away)
        dropRow(id);
    std::sort(shown.begin(), shown.end());

    // The widgets stay; only their layout items and the gaps go.
    while (QLayoutItem* item = listLayout_->takeAt(0))
        delete item;
    int next = 0; // the first position not laid out yet
    for (const int k : shown) {
        if (k > next)
            listLayout_->addSpacing((k - next) * pitch);
        ElementWidget* row = makeRow(document_.at(k).ID);
        row->showNumber(k);
        listLayout_->addWidget(row);
        row->show();
        next = k + 1;
    }
    if (document_.count() > next)
        listLayout_->addSpacing((document_.count() - next) * pitch);
}

// ---------------------------------------------------------------------------------------------
// Focus

void CavityEditor::focusEntry(int elementID, EntryField field, Qt::FocusReason reason) {
    const int position = document_.positionOf(elementID);
    if (position < 0)
        return;
    // Kept while it takes the focus and the list scrolls to it.
    focusing_ = elementID;
    ElementWidget* row = makeRow(elementID);
    updateElementList();
    (field == EntryField::entry1 ? row->entry1 : row->entry2)->setFocus(reason);
    scrollArea_.ensureVisible(0, position * rowHeight() + rowHeight() / 2, 0, rowHeight() / 2);
    focusing_.reset();
}

void CavityEditor::focusFirstEmptyEntry() {
    for (int k = 0; k < document_.count(); ++k) {
        const CavityRow& row = document_.at(k);
        for (const EntryField field : {EntryField::entry1, EntryField::entry2}) {
            if (!row.value(field)) {
                focusEntry(row.ID, field, Qt::OtherFocusReason);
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
            focusEntry(row.ID, slot % 2 == 0 ? EntryField::entry1 : EntryField::entry2,
                       next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

} // namespace orlenz
