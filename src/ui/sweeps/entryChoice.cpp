#include "ui/sweeps/entryChoice.h"

#include <QLabel>

namespace orlenz {

namespace {

// The type follows the element's number and a blank in its entry text.
QString typeOf(const QString& elementText) {
    return elementText.section(QLatin1Char(' '), 1);
}

} // namespace

bool hasEffectiveEntry(const QString& elementText) {
    return !effectiveEntries(typeOf(elementText).toStdString()).empty();
}

EntryChoice::EntryChoice(QComboBox* elements, QLabel* unit, QWidget* parent)
    : QComboBox(parent), unit_(unit) {
    setToolTip(QStringLiteral("The entry of the element that is varied"));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(elements, &QComboBox::currentTextChanged, this, &EntryChoice::offerEntriesOf);
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &EntryChoice::showUnit);
    offerEntriesOf(elements->currentText());
}

EntryField EntryChoice::field() const {
    return currentIndex() >= 0 ? static_cast<EntryField>(currentData().toInt()) : EntryField::entry1;
}

void EntryChoice::offerEntriesOf(const QString& elementText) {
    const QString type = typeOf(elementText);
    if (type == type_ && count() > 0)
        return;
    type_ = type;
    clear();
    for (const EntryField field : effectiveEntries(type.toStdString()))
        addItem(QString::fromStdString(parameterMeaning(type.toStdString(), field)->name),
                static_cast<int>(field));
    setEnabled(count() > 1);
    showUnit();
}

void EntryChoice::showUnit() {
    const auto meaning = parameterMeaning(type_.toStdString(), field());
    unit_->setText(meaning ? QString::fromStdString(meaning->unit) : QStringLiteral("mm"));
}

} // namespace orlenz
