/*
 * Builds a row of three lists and two range fields and keeps them consistent through signals. A
 * new kind of condition runs setConditionElements, which refills the element list, clears the
 * range and sets the unit; a new element runs offerRadiusChoice, which shows or hides the radius
 * list. A left press takes the focus and emits the row's id, but leaves the selection as it is:
 * the look changes through setSelected.
 */
#include "ui/designer/conditionWidget.h"

#include "designer/conditions.h"
#include "ui/common/numericEntry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>
#include <iostream>

namespace orlenz {

namespace {

// Shared by the rows and never decreased, so an id is not used again after its row is gone.
int nextConditionID = 1;

// The background of a selected row, as in the element list.
const QColor selectedRowColour(0xcf, 0xe0, 0xfc);

// Adds the texts; the list that drops down is as wide as its longest text, even where the box
// itself is narrower.
void fill(QComboBox* box, const std::vector<std::string>& texts) {
    // The texts are appended, so a list that is to be replaced has to be cleared first.
    for (const std::string& text : texts)
        box->addItem(QString::fromStdString(text));
    box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + 8);
}

} // namespace

ConditionWidget::ConditionWidget(const cavity& model, const QValidator* validator)
    : model(model), id(nextConditionID++) {
    setMinimumHeight(40);
    condition = new QComboBox;
    onElement = new QComboBox;
    radius = new QComboBox;
    entry1 = new QLineEdit;
    entry2 = new QLineEdit;
    condition->setToolTip(QStringLiteral("Condition"));
    onElement->setToolTip(QStringLiteral("Element the condition refers to"));
    radius->setToolTip(QStringLiteral(
        "Radius measured inside a Brewster element: the physical one, or the reduced one the cavity "
        "plot draws (the tangential radius divided by n / n outside; the sagittal one is the same)"));
    entry1->setToolTip(QStringLiteral("Smallest value"));
    entry2->setToolTip(QStringLiteral("Largest value"));
    for (QLineEdit* field : {entry1, entry2})
        field->setPlaceholderText(QStringLiteral("µm"));
    assignDefaults();
    for (QLineEdit* field : {entry1, entry2})
        field->setValidator(validator);

    QPalette rowPalette = palette();
    // setSelected fills a selected row with the AlternateBase role, so the colour is put there
    // once.
    rowPalette.setColor(QPalette::AlternateBase, selectedRowColour);
    setPalette(rowPalette);
    setFocusPolicy(Qt::ClickFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 3, 8, 3);
    // The element names take the room the entries do not need.
    for (QLineEdit* field : {entry1, entry2})
        field->setMaximumWidth(60);
    // The fields were made without a parent; adding them to the layout makes them children of the
    // row, which then deletes them.
    layout->addWidget(condition);
    layout->addWidget(onElement, 1);
    layout->addWidget(radius);
    layout->addWidget(entry1);
    layout->addWidget(entry2);
}

void ConditionWidget::assignDefaults() {
    // Filled before the signal is connected, so that adding the items does not run
    // setConditionElements; the call at the end runs it once, with the other lists ready.
    fill(condition, allConditions());
    connect(condition, &QComboBox::currentTextChanged, this, &ConditionWidget::setConditionElements);
    fill(radius, {radiusKindName(RadiusKind::Physical), radiusKindName(RadiusKind::Reduced)});
    connect(onElement, &QComboBox::currentTextChanged, this, &ConditionWidget::offerRadiusChoice);
    condition->setMinimumWidth(85);
    onElement->setMinimumWidth(60);
    entry1->setMinimumWidth(40);
    entry2->setMinimumWidth(40);
    // The list itself stands at the first of allConditions, so Stability has to come first there
    // for the row to start consistent.
    setConditionElements(QString::fromStdString(ConditionName::Stability));
}

void ConditionWidget::setConditionElements(const QString& name) {
    using namespace ConditionName;
    const orlenz::cavity::EntryTexts lists = model.optionMenuLists();
    onElement->clear();
    entry1->clear();
    entry2->clear();
    const std::string kind = name.toStdString();
    QString unit = QStringLiteral("µm");
    if (kind == W0 && !lists.all.empty())
        fill(onElement, {lists.all.front()});
    else if (kind == WElement)
        fill(onElement, lists.others);
    else if (kind == Waist)
        fill(onElement, lists.lengthBearing);
    else if (kind == CavLength)
        unit = QStringLiteral("mm");
    // W0 offers at most one element and the remaining kinds offer none, so there is nothing to
    // choose for them.
    onElement->setEnabled(kind == WElement || kind == Waist);
    // When the element list is empty before and after, as from Stability to CavLength, onElement
    // sends no signal, so the radius choice is updated directly.
    offerRadiusChoice();
    if (kind == Stability) {
        entry1->setText(QStringLiteral("0"));
        entry2->setText(QStringLiteral("1"));
        return;
    }
    entry1->setPlaceholderText(unit);
    entry2->setPlaceholderText(unit);
}

void ConditionWidget::offerRadiusChoice() {
    // An empty order is unequal to each record's Order, so the search then finds no element and
    // the radius list is hidden.
    const std::optional<int> order = elementNumberOf(onElement->currentText().toStdString());
    const auto element =
        std::find_if(model.elementList.begin(), model.elementList.end(),
                     [&order](const ElementRecord& record) { return record.Order == order; });
    // Shown only where the two radii differ, so that the other rows keep their room.
    radius->setVisible(element != model.elementList.end() &&
                       radiusKindMatters(condition->currentText().toStdString(), element->Type));
}

RadiusKind ConditionWidget::radiusKind() const {
    // Hiding the list keeps its choice, so a row that does not show it still returns the last one.
    return radiusKindNamed(radius->currentText().toStdString()).value_or(RadiusKind::Physical);
}

QLineEdit* ConditionWidget::entry(const std::string& key) const {
    if (key == "entry1")
        return entry1;
    if (key == "entry2")
        return entry2;
    return nullptr;
}

// No value means an unknown key or a field without a number; in the second case the field is
// coloured as well.
EntryValue ConditionWidget::readEntry(const std::string& key) {
    QLineEdit* field = entry(key);
    if (!field)
        return std::nullopt;
    return readNumericEntry(*field);
}

void ConditionWidget::setSelected(bool selected) {
    // The fill flag doubles as the selection state that isSelected returns, so setting it
    // elsewhere would change the selection.
    setAutoFillBackground(selected);
    setBackgroundRole(selected ? QPalette::AlternateBase : QPalette::Base);
}

bool ConditionWidget::isSelected() const {
    return autoFillBackground();
}

void ConditionWidget::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled()) {
        std::cout << "Widget disabled" << std::endl;
        event->ignore();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        setFocus();
        emit pressed(id, QApplication::keyboardModifiers());
    }
    // Presses of the other buttons are accepted too, so they do not go on to the parent widget.
    event->accept();
}

} // namespace orlenz
