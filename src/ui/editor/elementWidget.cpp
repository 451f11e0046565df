/*
 * Builds a list row from the document's element and turns typing, Tab and mouse gestures into
 * calls on the cavity editor. The row stores no entry text or check result: row() looks the
 * element up by its ID each time, so the element has to be in the document whenever these methods
 * run. A typed text goes through textChanged and entryChanged() to the editor, and the show
 * methods copy the document's state back into the widgets. A left press, the moves after it and
 * the release share pressedAt and dragging, which decide whether the press becomes a drag.
 */
#include "ui/editor/elementWidget.h"

#include "common/formulas.h"
#include "common/numberText.h"
#include "optics/elementFeatures.h"
#include "ui/common/formulaLineEdit.h"
#include "ui/common/numericEntry.h"
#include "ui/editor/cavityEditor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStringList>

namespace orlenz {

namespace {

// The background of a selected row.
const QColor selectedRowColour(0xcf, 0xe0, 0xfc);

// Every key but "entry1" gives the second entry, so a caller has to rule out other keys first, as
// peekEntry() does.
EntryField fieldOf(const std::string& key) {
    return key == "entry1" ? EntryField::entry1 : EntryField::entry2;
}

// The background of an entry that shows `check`.
QString backgroundOf(EntryCheck check) {
    switch (check) {
    case EntryCheck::number:
        break;
    case EntryCheck::intermediate:
        return QString::fromLatin1(intermediateColour);
    case EntryCheck::invalid:
        return QString::fromLatin1(invalidColour);
    }
    return QString();
}

} // namespace

// An empty meaning adds no part to the tip in showEntryValues(). A flat mirror gives two empty
// strings, so its tips can hold only a formula's result and a warning. A type not compared here
// gets the last pair.
std::pair<QString, QString> entryMeanings(const std::string& type) {
    using namespace ElementType;
    if (type == FlatMirror)
        return {QString(), QString()};
    if (type == CurvedMirror)
        return {"Radius of curvature (mm)", "Angle of incidence (degrees)"};
    if (type == ThinLens)
        return {"Focal length (mm)", "Angle of incidence (degrees)"};
    if (type == Distance || type == Block || type == BrewsterCrystal)
        return {"Length (mm)", "Refractive index"};
    if (type == BrewsterPlate)
        return {"Thickness (mm)", "Refractive index"};
    if (type == FlatInterface)
        return {QString(), "Refractive index behind the interface"};
    if (type == CurvedInterface)
        return {"Radius of curvature (mm)", "Refractive index behind the interface"};
    return {"Not used by the calculation", "Refractive index behind the element"};
}

// The result of find() is dereferenced unchecked: the element must be in the document before its
// row is made. The type is copied once and stays fixed, while the number changes through
// showNumber().
ElementWidget::ElementWidget(CavityEditor& editor, int elementID)
    : editor(editor), id(elementID), type(editor.document().find(elementID)->Type),
      number(editor.document().positionOf(elementID)) {
    QPalette rowPalette = palette();
    rowPalette.setColor(QPalette::AlternateBase, selectedRowColour);
    setPalette(rowPalette);
    // The menu opens from the right press in mousePressEvent(). With this policy Qt answers a
    // context menu request with a signal on the row and does not pass the event on to the parents.
    setContextMenuPolicy(Qt::CustomContextMenu);
    setFocusPolicy(Qt::ClickFocus);
    showSelected(false);

    label_number = new NumberLabel(QString::number(number));
    label_name = new QLabel(QString::fromStdString(type));
    label_name->setMinimumWidth(110);
    entry1 = makeEntry(EntryField::entry1);
    entry2 = makeEntry(EntryField::entry2);
    // The layout is filled before the row takes it: a layout of the row's own would ask the row to
    // lay out again with every column added, each request posted to the event queue and compared
    // with every event waiting there.
    auto* layout = new QHBoxLayout;
    layout->addWidget(label_number);
    layout->addWidget(label_name);
    layout->addWidget(entry1);
    layout->addWidget(entry2);
    setLayout(layout);
    // Comes last because it writes to both entries, which have to exist by then.
    showEntryValues();
}

const CavityRow& ElementWidget::row() const {
    return *editor.document().find(id);
}

// The text goes in through the constructor, before textChanged is connected, so filling a new row
// never reaches entryChanged() and makes no edit.
FormulaLineEdit* ElementWidget::makeEntry(EntryField field) {
    const InitialEntries initial = initialEntries(type);
    const bool first = field == EntryField::entry1;
    const InitialEntry& start = first ? initial.entry1 : initial.entry2;
    const auto [meaning1, meaning2] = entryMeanings(type);
    auto* entry = new FormulaLineEdit(row().text(field));
    entry->setPlaceholderText(QString::fromStdString(start.placeholder));
    entry->setValidator(&editor.validator());
    entry->setEnabled(start.enabled);
    showBackground(*entry, backgroundOf(row().shownCheck(field)));

    // Slots run in the order they were connected, so the calculation is requested before the focus
    // moves. QLineEdit emits returnPressed only when the validator finds the text acceptable.
    connect(entry, &QLineEdit::returnPressed, &editor, &CavityEditor::calculateRequested);
    connect(entry, &QLineEdit::returnPressed, &editor, &CavityEditor::focusFirstEmptyEntry);
    // Unlike textEdited, textChanged also fires when the program sets the text; entryChanged()
    // filters out those echoes.
    connect(entry, &QLineEdit::textChanged, this,
            [this, field](const QString& text) { entryChanged(field, text); });
    return entry;
}

void ElementWidget::hold() {
    held = true;
}

bool ElementWidget::isHeld() const {
    // The window's focus widget, which keeps the focus while another window is active.
    return held || pressedAt || isAncestorOf(window()->focusWidget());
}

QLineEdit* ElementWidget::entry(const std::string& key) const {
    if (key == "entry1")
        return entry1;
    if (key == "entry2")
        return entry2;
    return nullptr;
}

EntryValue ElementWidget::peekEntry(const std::string& key) const {
    if (key != "entry1" && key != "entry2")
        return std::nullopt;
    return row().value(fieldOf(key));
}

void ElementWidget::showNumber(int position) {
    number = position;
    if (label_number)
        label_number->setNumber(QString::number(position));
}

// By the time this runs the document already holds the text. setText() below fires textChanged,
// and entryChanged() then finds both texts equal and makes no edit. After an undo from "500" to
// "50", for example, the entry changes to "50" and no new command follows.
void ElementWidget::showEntryText(EntryField field) {
    QLineEdit* entry = field == EntryField::entry1 ? entry1 : entry2;
    const QString& text = row().text(field);
    // Setting the text it already shows would move the cursor of the user typing in it.
    if (entry->text() == text)
        return;
    entry->setText(text);
    // A long number shows its first digits, unless the user is typing in the entry.
    if (!entry->hasFocus())
        entry->setCursorPosition(0);
}

void ElementWidget::showEntryColours() {
    showBackground(*entry1, backgroundOf(row().shownCheck(EntryField::entry1)));
    showBackground(*entry2, backgroundOf(row().shownCheck(EntryField::entry2)));
}

QString ElementWidget::formulaTip(EntryField field) const {
    const CavityRows& document = editor.document();
    const std::string text = row().text(field).toStdString();
    if (!isFormulaText(text))
        return QString();
    const QString formula = QString::fromStdString(formulaOf(text));
    // Both texts go into one arg() call, which replaces the markers in a single pass; a "%2"
    // inside the formula would stay as it is.
    if (const EntryValue value = document.entryValue(id, field))
        return QStringLiteral("%1 = %2").arg(formula, QString::fromStdString(formatNumber(*value)));
    return QStringLiteral("%1 gives no value: %2").arg(formula, document.entryProblem(id, field));
}

void ElementWidget::showEntryValues() {
    const QString warning = QString::fromStdString(row().warning);
    setToolTip(warning);
    // The entries' own tips say what they stand for; what a formula gives and a warning follow.
    const auto [meaning1, meaning2] = entryMeanings(type);
    const auto show = [this, &warning](EntryField field, const QString& meaning) {
        const EntryValue value = editor.document().entryValue(id, field);
        const bool formula = isFormulaText(row().text(field).toStdString());
        FormulaLineEdit* entry = field == EntryField::entry1 ? entry1 : entry2;
        // Only a formula that has a value shows a result beside its text. A plain number or a
        // failing formula passes an empty string, which also replaces the result shown before.
        entry->showValue(formula && value ? shownValueText(*value) : QString());
        QStringList tip;
        for (const QString& part : {meaning, formulaTip(field), warning})
            if (!part.isEmpty())
                tip.push_back(part);
        entry->setToolTip(tip.join(QStringLiteral("\n\n")));
    };
    show(EntryField::entry1, meaning1);
    show(EntryField::entry2, meaning2);
}

// The fill flag is also the record of the selection that isSelected() reads back, so nothing else
// may switch the row's automatic background.
void ElementWidget::showSelected(bool selected) {
    setAutoFillBackground(selected);
    setBackgroundRole(selected ? QPalette::AlternateBase : QPalette::Base);
}

bool ElementWidget::isSelected() const {
    return autoFillBackground();
}

// Compares with the document, not with the entry's previous text: equal texts mean that the
// document is already up to date and no edit is due.
void ElementWidget::entryChanged(EntryField field, const QString& text) {
    const QString& before = row().text(field);
    if (text != before)
        editor.editEntry(id, field, before, text);
}

void ElementWidget::moveUp() {
    const int position = editor.document().positionOf(id);
    if (position > 0)
        editor.moveElement(id, position - 1);
}

void ElementWidget::moveDown() {
    const int position = editor.document().positionOf(id);
    // Positions count from 0. With five elements the last is at 4, and 4 < 4 fails, so it stays. A
    // negative position is ruled out too.
    if (position >= 0 && position < editor.document().count() - 1)
        editor.moveElement(id, position + 1);
}

// QWidget passes a child's Tab request up to its parent, which brings a Tab pressed in an entry
// here. leaveList() runs only when the editor finds no neighbouring entry to focus.
bool ElementWidget::focusNextPrevChild(bool next) {
    const QWidget* focused = QApplication::focusWidget();
    if (!focused || (focused != entry1 && focused != entry2))
        return QWidget::focusNextPrevChild(next);
    const EntryField field = focused == entry1 ? EntryField::entry1 : EntryField::entry2;
    return editor.focusNeighbour(id, field, next) || leaveList(next);
}

// The rows' entries stand in the window's focus chain in the order their columns were made: the
// focus leaves the list for the nearest widget outside it in that chain that takes Tab focus.
bool ElementWidget::leaveList(bool next) {
    QWidget* focused = QApplication::focusWidget();
    const QWidget* list = parentWidget();
    // The focus chain is a ring, so the walk ends at the latest when it is back at the focused
    // widget; false then says that nothing outside the list could take the focus.
    for (QWidget* candidate = focused;;) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (candidate == focused)
            return false;
        if (!list->isAncestorOf(candidate) && candidate->isVisible() && candidate->isEnabled() &&
            (candidate->focusPolicy() & Qt::TabFocus)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

void ElementWidget::openMenu(const QPoint& position) {
    QMenu menu(this);
    QAction* up = menu.addAction(QStringLiteral("Move up"));
    QAction* down = menu.addAction(QStringLiteral("Move down"));
    menu.addSeparator();
    QMenu* insert = menu.addMenu(QStringLiteral("Insert below"));
    for (const std::string& typeName : elementTypes())
        insert->addAction(QString::fromStdString(typeName));
    // exec() runs its own event loop until the menu closes and returns null when nothing was
    // chosen. The element's position is therefore looked up afterwards, not before.
    QAction* chosen = menu.exec(mapToGlobal(position));
    if (!chosen)
        return;
    if (chosen == up || chosen == down)
        chosen == up ? moveUp() : moveDown();
    else
        editor.addElement(chosen->text().toStdString(), editor.document().positionOf(id) + 1);
}

void ElementWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        setFocus();
        editor.selectElement(id, QApplication::keyboardModifiers());
        pressedAt = event->pos();
    } else if (event->button() == Qt::RightButton) {
        openMenu(event->pos());
    }
    event->accept();
}

// A left press that moves far enough becomes a drag; the list shows where the row would go.
void ElementWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAt)
        return;
    // The distance is the sum of both offsets: with a start distance of 10, a move of 6 across and
    // 4 down begins the drag. Once begun, it goes on even if the pointer returns to where it was
    // pressed.
    if (!dragging && (event->pos() - *pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        dragging = true;
        setCursor(Qt::ClosedHandCursor);
    }
    if (dragging)
        editor.showDropPlace(id, mapToGlobal(event->pos()));
    event->accept();
}

void ElementWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging) {
        unsetCursor();
        // pressedAt is cleared only after the drop, so isHeld() stays true while the editor moves
        // the element. The row has to outlive this call, as its members are written below.
        editor.dropElement(id, mapToGlobal(event->pos()));
    }
    pressedAt.reset();
    dragging = false;
    event->accept();
}

} // namespace orlenz
