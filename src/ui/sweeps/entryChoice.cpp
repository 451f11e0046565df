/*
 * Keeps two linked boxes and a unit label in step: a change in the element box refills the entry
 * box, and a change of entry updates the unit. Items are told apart by their text alone, a leading
 * letter meaning a parameter.
 */
#include "ui/sweeps/entryChoice.h"

#include "ui/common/comboItems.h"

#include <QLabel>

namespace orlenz {

namespace {

// The type follows the element's number and a blank in its entry text.
QString typeOf(const QString& elementText) {
    // Everything after the first blank is kept: "2 Curved Mirror" gives "Curved Mirror".
    return elementText.section(QLatin1Char(' '), 1);
}

} // namespace

bool hasEffectiveEntry(const QString& elementText) {
    return !effectiveEntries(typeOf(elementText).toStdString()).empty();
}

bool namesParameter(const QString& itemText) {
    return !itemText.isEmpty() && itemText.front().isLetter();
}

QString offerChoices(QComboBox& box, const QStringList& elementTexts, const QStringList& parameterNames) {
    // Read before the refill, which replaces the items and with them the current text.
    const QString chosen = box.currentText();
    setComboItems(box, elementTexts + parameterNames);
    if (const int kept = box.findText(chosen); kept >= 0) {
        box.setCurrentIndex(kept);
        return QString();
    }
    return namesParameter(chosen) ? chosen : QString();
}

EntryChoice::EntryChoice(QComboBox* elements, QLabel* unit, QWidget* parent)
    : QComboBox(parent), elements_(elements), unit_(unit) {
    setToolTip(QStringLiteral("The entry of the element that is varied"));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(elements, &QComboBox::currentTextChanged, this, &EntryChoice::offerEntriesOf);
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &EntryChoice::showUnit);
    offerEntriesOf(elements->currentText());
}

EntryField EntryChoice::field() const {
    return currentIndex() >= 0 ? static_cast<EntryField>(currentData().toInt()) : EntryField::entry1;
}

VariedQuantity EntryChoice::quantity() const {
    const QString chosen = elements_->currentText();
    if (namesParameter(chosen))
        return VariedQuantity::named(chosen.toStdString());
    // The box's index serves as the element's place because the elements are listed ahead of the
    // parameters.
    return VariedQuantity::entry(elements_->currentIndex(), field());
}

void EntryChoice::offerEntriesOf(const QString& elementText) {
    // A parameter has no entries: its "type" is empty.
    const QString type = namesParameter(elementText) ? QString() : typeOf(elementText);
    // Moving between two elements of the same type keeps the chosen entry. An empty box is always
    // filled afresh.
    if (type == type_ && count() > 0)
        return;
    // Set before the refill, since clearing and adding items can change the index and so call
    // showUnit, which reads it.
    type_ = type;
    clear();
    for (const EntryField field : effectiveEntries(type.toStdString()))
        addItem(QString::fromStdString(parameterMeaning(type.toStdString(), field)->name),
                static_cast<int>(field));
    setEnabled(count() > 1);
    // Needed where the box was empty and stays so, as no index change then updates the unit.
    showUnit();
}

void EntryChoice::showUnit() {
    const auto meaning = parameterMeaning(type_.toStdString(), field());
    if (namesParameter(elements_->currentText()))
        unit_->clear();
    else
        unit_->setText(meaning ? QString::fromStdString(meaning->unit) : QStringLiteral("mm"));
}

} // namespace orlenz
