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

int nextElementID = 1;

// The background of a selected row.
const QColor selectedRowColour(0xcf, 0xe0, 0xfc);

// What the two entries of a type mean, shown as their tooltips.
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

QLineEdit* makeEntry(const InitialEntry& initial, const EntryValue& value, const QString& meaning,
                     const QValidator* validator) {
    auto* entry = new QLineEdit(QString::fromStdString(entryText(initial.text, value)));
    entry->setPlaceholderText(QString::fromStdString(initial.placeholder));
    entry->setValidator(validator);
    entry->setEnabled(initial.enabled);
    entry->setToolTip(meaning);
    return entry;
}

} // namespace

ElementWidget::ElementWidget(MyApp& mainWindow, int position, const std::string& type,
                             const EntryValue& value1, const EntryValue& value2)
    : mainWindow(mainWindow), id(nextElementID++), type(type), order(position) {
    const InitialEntries initial = initialEntries(type);
    const auto [meaning1, meaning2] = entryMeanings(type);

    label_number = new NumberLabel(QString::number(position));
    label_name = new QLabel(QString::fromStdString(type));
    label_name->setMinimumWidth(110);
    entry1 = makeEntry(initial.entry1, value1, meaning1, mainWindow.validatorFloat);
    entry2 = makeEntry(initial.entry2, value2, meaning2, mainWindow.validatorFloat);

    for (QLineEdit* field : {entry1, entry2}) {
        connect(field, &QLineEdit::returnPressed, mainWindow.button_calcCavity, &QPushButton::click);
        connect(field, &QLineEdit::returnPressed, this, &ElementWidget::entry_onReturn);
        connect(field, &QLineEdit::textChanged, &mainWindow, &MyApp::cavityEdited);
    }

    QPalette rowPalette = palette();
    rowPalette.setColor(QPalette::AlternateBase, selectedRowColour);
    setPalette(rowPalette);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setFocusPolicy(Qt::ClickFocus);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(label_number);
    layout->addWidget(label_name);
    layout->addWidget(entry1);
    layout->addWidget(entry2);
    setSelected(false);
}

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

void ElementWidget::setSelected(bool selected) {
    setAutoFillBackground(selected);
    setBackgroundRole(selected ? QPalette::AlternateBase : QPalette::Base);
}

bool ElementWidget::isSelected() const {
    return autoFillBackground();
}

void ElementWidget::moveUp() {
    const ElementRecord* record = mainWindow.cavity.findElement(id);
    if (record && record->Order != 0)
        moveTo(record->Order - 1);
}

void ElementWidget::moveDown() {
    const ElementRecord* record = mainWindow.cavity.findElement(id);
    if (record && record->Order < mainWindow.cavity.numberOfElements - 1)
        moveTo(record->Order + 1);
}

void ElementWidget::moveBottom() {
    moveTo(mainWindow.cavity.numberOfElements - 1);
}

// The elements between the old and the new position close the gap, so the positions stay 0 to
// n - 1.
void ElementWidget::moveTo(int target) {
    orlenz::cavity& model = mainWindow.cavity;
    const ElementRecord* record = model.findElement(id);
    if (!record)
        return;
    const int from = record->Order;
    for (const ElementRecord& other : model.elementList) {
        if (target < from && other.Order >= target && other.Order < from)
            model.updateValue(other.ID, other.Order + 1);
        else if (target > from && other.Order > from && other.Order <= target)
            model.updateValue(other.ID, other.Order - 1);
    }
    model.updateValue(id, target);
    model.reorderList();
    mainWindow.updateElementList();
}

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
    if (!chosen)
        return;
    if (chosen == up || chosen == down) {
        chosen == up ? moveUp() : moveDown();
        mainWindow.populateComboBoxes();
    } else if (const ElementRecord* record = mainWindow.cavity.findElement(id)) {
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
