#include "ui/editor/elementWidget.h"

#include "optics/elementFeatures.h"
#include "ui/app/myApp.h"
#include "ui/common/numericEntry.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

namespace orlenz {

namespace {

int nextElementID = 1;

// The background of a selected row.
const QColor selectedRowColour(0xcf, 0xe0, 0xfc);

// The index of "entry1" (0) or "entry2" (1) in the row's arrays.
int indexOf(const std::string& key) {
    return key == "entry1" ? 0 : 1;
}

const char* keyOf(int index) {
    return index == 0 ? "entry1" : "entry2";
}

} // namespace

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

ElementWidget::ElementWidget(MyApp& mainWindow, int position, const RowState& state)
    : keptMembers(state.keptMembers), mainWindow(mainWindow), id(state.elementID), type(state.type),
      order(position),
      numberText(QString::number(position)), texts{state.entry1, state.entry2}, recordedTexts{state.entry1,
                                                                                              state.entry2} {
    QPalette rowPalette = palette();
    rowPalette.setColor(QPalette::AlternateBase, selectedRowColour);
    setPalette(rowPalette);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setFocusPolicy(Qt::ClickFocus);
    // Without its columns the row is hidden, and keeps its place in the list.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    hide();
    setSelected(false);
}

QLineEdit* ElementWidget::makeEntry(int index) {
    const InitialEntries initial = initialEntries(type);
    const InitialEntry& start = index == 0 ? initial.entry1 : initial.entry2;
    const auto [meaning1, meaning2] = entryMeanings(type);
    auto* field = new QLineEdit(texts[index]);
    field->setPlaceholderText(QString::fromStdString(start.placeholder));
    field->setValidator(mainWindow.validatorFloat);
    field->setEnabled(start.enabled);
    field->setToolTip(index == 0 ? meaning1 : meaning2);
    showBackground(*field, backgrounds[index]);

    const std::string key = keyOf(index);
    connect(field, &QLineEdit::returnPressed, mainWindow.button_calcCavity, &QPushButton::click);
    connect(field, &QLineEdit::returnPressed, this, &ElementWidget::entry_onReturn);
    connect(field, &QLineEdit::textChanged, this,
            [this, index](const QString& text) { texts[index] = text; });
    connect(field, &QLineEdit::textChanged, &mainWindow, &MyApp::cavityEdited);
    connect(field, &QLineEdit::textEdited, this,
            [this, key](const QString& text) { entryEdited(key, text); });
    return field;
}

void ElementWidget::buildColumns() {
    if (!hasColumns()) {
        label_number = new NumberLabel(numberText);
        label_name = new QLabel(QString::fromStdString(type));
        label_name->setMinimumWidth(110);
        entry1 = makeEntry(0);
        entry2 = makeEntry(1);
        // The layout is filled before the row takes it: a layout of the row's own would ask the
        // row to lay out again with every column added, each request posted to the event queue
        // and compared with every event waiting there.
        auto* layout = new QHBoxLayout;
        layout->addWidget(label_number);
        layout->addWidget(label_name);
        layout->addWidget(entry1);
        layout->addWidget(entry2);
        setLayout(layout);
    }
    show();
}

void ElementWidget::releaseColumns() {
    if (!hasColumns() || isHeld())
        return;
    hide();
    delete layout();
    // Destroyed once control is back in the event loop, as one of them may be sending a signal.
    for (QWidget* column : std::initializer_list<QWidget*>{label_number, label_name, entry1, entry2}) {
        // Hidden, or they would show again, out of place, if the row were shown before they go.
        column->hide();
        column->deleteLater();
    }
    label_number = nullptr;
    label_name = nullptr;
    entry1 = nullptr;
    entry2 = nullptr;
}

void ElementWidget::hold() {
    held = true;
}

bool ElementWidget::isHeld() const {
    // The window's focus widget, which keeps the focus while another window is active.
    return held || pressedAt || isAncestorOf(window()->focusWidget());
}

void ElementWidget::focusEntry(const std::string& key, Qt::FocusReason reason) {
    buildColumns();
    // Focused first, so that the row keeps its columns while the list scrolls to it.
    entry(key)->setFocus(reason);
    mainWindow.scrollArea_elements->ensureWidgetVisible(this);
}

QLineEdit* ElementWidget::entry(const std::string& key) const {
    if (key == "entry1")
        return entry1;
    if (key == "entry2")
        return entry2;
    return nullptr;
}

const QString& ElementWidget::text(const std::string& key) const {
    return texts[indexOf(key)];
}

EntryValue ElementWidget::readEntry(const std::string& key) {
    if (key != "entry1" && key != "entry2")
        return std::nullopt;
    const int index = indexOf(key);
    const EntryReading reading = readEntryText(texts[index]);
    backgrounds[index] = reading.background;
    if (QLineEdit* field = entry(key))
        showBackground(*field, reading.background);
    return reading.value;
}

EntryValue ElementWidget::peekEntry(const std::string& key) const {
    if (key != "entry1" && key != "entry2")
        return std::nullopt;
    return readEntryText(text(key)).value;
}

void ElementWidget::markInvalid(const std::string& key) {
    const int index = indexOf(key);
    backgrounds[index] = QString::fromLatin1(invalidColour);
    if (QLineEdit* field = entry(key))
        showBackground(*field, backgrounds[index]);
}

void ElementWidget::setNumberLabel(const std::string& text) {
    numberText = QString::fromStdString(text);
    if (label_number)
        label_number->setNumber(numberText);
}

void ElementWidget::setSelected(bool selected) {
    setAutoFillBackground(selected);
    setBackgroundRole(selected ? QPalette::AlternateBase : QPalette::Base);
}

bool ElementWidget::isSelected() const {
    return autoFillBackground();
}

RowState ElementWidget::state() const {
    return {id, type, texts[0], texts[1], keptMembers, std::nullopt};
}

const QString& ElementWidget::recordedText(const std::string& key) const {
    return recordedTexts[indexOf(key)];
}

void ElementWidget::setEntryText(const std::string& key, const QString& text) {
    const int index = indexOf(key);
    recordedTexts[index] = text;
    QLineEdit* field = entry(key);
    if (!field) {
        if (texts[index] != text) {
            texts[index] = text;
            mainWindow.cavityEdited();
        }
        return;
    }
    // Setting the text it already shows would move the cursor of the user typing in it.
    if (field->text() == text)
        return;
    field->setText(text);
    // A long number shows its first digits, unless the user is typing in the entry.
    if (!field->hasFocus())
        field->setCursorPosition(0);
}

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
    if (record && record->Order < mainWindow.cavity.numberOfElements - 1)
        mainWindow.moveElement(id, record->Order + 1);
}

void ElementWidget::entry_onReturn() {
    for (const ElementRecord& record : mainWindow.cavity.elementList) {
        auto* row = dynamic_cast<ElementWidget*>(record.Widget);
        if (!row)
            continue;
        for (const std::string key : {"entry1", "entry2"}) {
            if (!row->readEntry(key)) {
                row->focusEntry(key, Qt::OtherFocusReason);
                return;
            }
        }
    }
}

bool ElementWidget::focusNextPrevChild(bool next) {
    const QWidget* focused = QApplication::focusWidget();
    const int index = focused && focused == entry1 ? 0 : focused && focused == entry2 ? 1 : -1;
    if (index < 0)
        return QWidget::focusNextPrevChild(next);
    return focusNeighbour(index, next) || leaveList(next);
}

// The rows' entries stand in the window's focus chain in the order their columns were made: the
// focus leaves the list for the nearest widget outside it in that chain that takes Tab focus.
bool ElementWidget::leaveList(bool next) {
    QWidget* focused = QApplication::focusWidget();
    const QWidget* list = parentWidget();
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

bool ElementWidget::focusNeighbour(int index, bool next) {
    const std::vector<ElementRecord>& list = mainWindow.cavity.elementList;
    const ElementRecord* record = mainWindow.cavity.findElement(id);
    if (!record)
        return false;
    const int step = next ? 1 : -1;
    const int places = 2 * static_cast<int>(list.size());
    for (int slot = 2 * record->Order + index + step; slot >= 0 && slot < places; slot += step) {
        auto* row = dynamic_cast<ElementWidget*>(list[static_cast<std::size_t>(slot / 2)].Widget);
        const InitialEntries initial = initialEntries(row->type);
        if ((slot % 2 == 0 ? initial.entry1 : initial.entry2).enabled) {
            row->focusEntry(keyOf(slot % 2), next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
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
    if (!chosen)
        return;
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
    pressedAt.reset();
    dragging = false;
    event->accept();
}

} // namespace orlenz
