/*
 * Makes the row of one element, with its number, type and two entries, and turns what the user
 * does with it into calls on the main window. Typing goes to editEntry, a click to selectElement,
 * and the menu and dragging to the calls that insert and move rows. The row is known to the window
 * by its ID, and its current place is looked up from that ID when needed. Press, move and release
 * share pressedAt and dragging, which tell a click from a drag.
 */
#include "ui/elementWidget.h"

#include "optics/elementFeatures.h"
#include "ui/myApp.h"
#include "ui/numericEntry.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

namespace orlenz {

namespace {

// Counts up and is not set back when rows are deleted, so newRowState gives each number once.
int nextElementID = 1;

// The background of a selected row.
const QColor selectedRowColour(0xcf, 0xe0, 0xfc);

// The entry gets its parent later, from the row's layout. The validator is shared: setValidator
// does not take ownership, so it must outlive the entry.
QLineEdit* makeEntry(const QString& text, const InitialEntry& initial, const QString& meaning,
                     const QValidator* validator) {
    auto* entry = new QLineEdit(text);
    entry->setPlaceholderText(QString::fromStdString(initial.placeholder));
    entry->setValidator(validator);
    entry->setEnabled(initial.enabled);
    entry->setToolTip(meaning);
    return entry;
}

} // namespace

// The texts become the tool tips of the two entries; an empty one means no tip. A type not named
// here gets the last pair.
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

RowState newRowState(const std::string& type, const EntryValue& value1, const EntryValue& value2) {
    const InitialEntries initial = initialEntries(type);
    return {nextElementID++,
            type,
            QString::fromStdString(entryText(initial.entry1.text, value1)),
            QString::fromStdString(entryText(initial.entry2.text, value2)),
            {},
            std::nullopt};
}

// Takes the ID from the state instead of drawing a new one, so a row built again from what state()
// returned keeps its ID.
ElementWidget::ElementWidget(MyApp& mainWindow, int position, const RowState& state)
    : keptMembers(state.keptMembers), mainWindow(mainWindow), recordedTexts{state.entry1, state.entry2},
      id(state.elementID), type(state.type), order(position) {
    const InitialEntries initial = initialEntries(type);
    const auto [meaning1, meaning2] = entryMeanings(type);

    label_number = new NumberLabel(QString::number(position));
    label_name = new QLabel(QString::fromStdString(type));
    label_name->setMinimumWidth(110);
    // The texts are in place before the signals are connected, so filling a new row does not count
    // as an edit.
    entry1 = makeEntry(state.entry1, initial.entry1, meaning1, mainWindow.validatorFloat);
    entry2 = makeEntry(state.entry2, initial.entry2, meaning2, mainWindow.validatorFloat);

    for (const std::string key : {"entry1", "entry2"}) {
        QLineEdit* field = entry(key);
        // Slots run in the order they were connected: Return first starts the calculation, then
        // entry_onReturn moves the focus.
        connect(field, &QLineEdit::returnPressed, mainWindow.button_calcCavity, &QPushButton::click);
        connect(field, &QLineEdit::returnPressed, this, &ElementWidget::entry_onReturn);
        connect(field, &QLineEdit::textChanged, &mainWindow, &MyApp::cavityEdited);
        // textEdited comes from the user's typing alone, while textChanged also follows setText.
        // Text put in by setEntryText therefore reaches cavityEdited but not entryEdited.
        connect(field, &QLineEdit::textEdited, this,
                [this, key](const QString& text) { entryEdited(key, text); });
    }

    QPalette rowPalette = palette();
    rowPalette.setColor(QPalette::AlternateBase, selectedRowColour);
    setPalette(rowPalette);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setFocusPolicy(Qt::ClickFocus);
    // The layout is filled before the row takes it: a layout of the row's own would ask the row
    // to lay out again with every column added, each request posted to the event queue and
    // compared with every event waiting there.
    auto* layout = new QHBoxLayout;
    layout->addWidget(label_number);
    layout->addWidget(label_name);
    layout->addWidget(entry1);
    layout->addWidget(entry2);
    setLayout(layout);
    setSelected(false);
}

// Gives null for any other key. readEntry and peekEntry turn that into no value; setEntryText does
// not check, so it needs one of the two keys.
QLineEdit* ElementWidget::entry(const std::string& key) const {
    if (key == "entry1")
        return entry1;
    if (key == "entry2")
        return entry2;
    return nullptr;
}

EntryValue ElementWidget::readEntry(const std::string& key) {
    QLineEdit* field = entry(key);
    if (!field)
        return std::nullopt;
    return readNumericEntry(*field);
}

EntryValue ElementWidget::peekEntry(const std::string& key) const {
    const QLineEdit* field = entry(key);
    if (!field)
        return std::nullopt;
    return peekNumericEntry(*field);
}

void ElementWidget::setNumberLabel(const std::string& text) {
    label_number->setNumber(QString::fromStdString(text));
}

// The auto-fill flag is also the record of the selection, which isSelected reads back, so nothing
// else should change it.
void ElementWidget::setSelected(bool selected) {
    setAutoFillBackground(selected);
    setBackgroundRole(selected ? QPalette::AlternateBase : QPalette::Base);
}

bool ElementWidget::isSelected() const {
    return autoFillBackground();
}

// Takes the texts as they stand in the entries, not their numbers, so input that does not read as
// a number is kept too.
RowState ElementWidget::state() const {
    return {id, type, entry1->text(), entry2->text(), keptMembers, std::nullopt};
}

const QString& ElementWidget::recordedText(const std::string& key) const {
    return recordedTexts[key == "entry1" ? 0 : 1];
}

void ElementWidget::setEntryText(const std::string& key, const QString& text) {
    // Recorded even when the entry already shows the text. If the user types 100 over a recorded
    // 10 and 100 is then set here, the next edit has to start from 100.
    recordedTexts[key == "entry1" ? 0 : 1] = text;
    QLineEdit* field = entry(key);
    // Setting the text it already shows would move the cursor of the user typing in it.
    if (field->text() == text)
        return;
    field->setText(text);
    // A long number shows its first digits, unless the user is typing in the entry.
    if (!field->hasFocus())
        field->setCursorPosition(0);
}

// Hands over the recorded text as the old one beside the new one. It does not update the record;
// setEntryText does that.
void ElementWidget::entryEdited(const std::string& key, const QString& text) {
    mainWindow.editEntry(id, key, recordedText(key), text);
}

void ElementWidget::moveUp() {
    const ElementRecord* record = mainWindow.cavity.findElement(id);
    if (record && record->Order != 0)
        mainWindow.moveElement(id, record->Order - 1);
}

void ElementWidget::moveDown() {
    const ElementRecord* record = mainWindow.cavity.findElement(id);
    // The last place is the count less one: with 4 rows, the row at 3 stays where it is.
    if (record && record->Order < mainWindow.cavity.numberOfElements - 1)
        mainWindow.moveElement(id, record->Order + 1);
}

// Goes through the rows in list order, first entry before second, and puts the focus on the first
// that gives no value. The test is for a missing value, so an entry of 0 counts as filled. If none
// is missing, the focus stays.
void ElementWidget::entry_onReturn() {
    for (const ElementRecord& record : mainWindow.cavity.elementList) {
        auto* row = dynamic_cast<ElementWidget*>(record.Widget);
        if (!row)
            continue;
        for (const std::string key : {"entry1", "entry2"}) {
            if (!row->readEntry(key)) {
                row->entry(key)->setFocus();
                return;
            }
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
    QAction* chosen = menu.exec(mapToGlobal(position));
    // exec returns null when the menu is closed without a choice.
    if (!chosen)
        return;
    // Any action other than these two comes from the submenu, where its text is the type name. The
    // record is looked up only now, because the list may have changed while the menu was open.
    if (chosen == up || chosen == down)
        chosen == up ? moveUp() : moveDown();
    else if (const ElementRecord* record = mainWindow.cavity.findElement(id)) {
        mainWindow.insertElement(chosen->text().toStdString(), record->Order + 1);
    }
}

void ElementWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        setFocus();
        mainWindow.selectElement(id, QApplication::keyboardModifiers());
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
    // The sum of the horizontal and vertical distance counts: with a limit of 10, going from (20,
    // 10) to (25, 16) makes 11 and starts the drag. Once started, it goes on even if the pointer
    // comes back.
    if (!dragging && (event->pos() - *pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        dragging = true;
        setCursor(Qt::ClosedHandCursor);
    }
    if (dragging)
        mainWindow.showDropPlace(id, mapToGlobal(event->pos()));
    event->accept();
}

void ElementWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging) {
        unsetCursor();
        mainWindow.dropElement(id, mapToGlobal(event->pos()));
    }
    // Cleared after a plain click too, so that later moves are ignored until the next left press.
    pressedAt.reset();
    dragging = false;
    event->accept();
}

} // namespace orlenz
