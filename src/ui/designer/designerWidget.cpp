/*
 * Builds a designer row, which offers a range of values for one entry of an element or for one
 * parameter. Both constructors lay out the same widgets, then fill the range from the stored
 * values; for an element, a change of the entry choice fills it again. The choice box stores the
 * entry with each item, so field() reads the current selection from it and assignDefaults()
 * follows. Callers read the range through readEntry() with a key, and take the entry it applies to
 * from field().
 */
#include "ui/designer/designerWidget.h"

#include "common/numberText.h"
#include "optics/elementFeatures.h"
#include "ui/common/numericEntry.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace orlenz {

namespace {

// Shared by both constructors and never reset, so rows keep distinct ids even after the page has
// been left and entered again.
int nextItemID = 1;

// A field just wide enough to show `widest` whole, with the frame and margins of a line edit.
QLineEdit* makeEntry(const QString& text, const QString& placeholder, const QString& widest,
                     const QValidator* validator) {
    auto* entry = new QLineEdit(text);
    entry->setPlaceholderText(placeholder);
    entry->setFixedWidth(entry->fontMetrics().horizontalAdvance(widest) + 16);
    // A line edit does not own its validator, so one validator can serve many rows but has to
    // outlive them.
    entry->setValidator(validator);
    return entry;
}

EntryField typeSweptEntry(const std::string& type) {
    return sweptParameter(type) == SweptParameter::entry1 ? EntryField::entry1 : EntryField::entry2;
}

// The hint of an empty range field: the entry's unit, else how the element's row names it ("n2").
QString placeholderOf(const std::string& type, EntryField field) {
    // Tried in order: the unit, then the placeholder of the type's initial entries, then a plain
    // "n". An entry without a meaning skips the first step.
    const std::optional<ParameterMeaning> meaning = parameterMeaning(type, field);
    if (meaning && !meaning->unit.empty())
        return QString::fromStdString(meaning->unit);
    const InitialEntries initial = initialEntries(type);
    const std::string& named = (field == EntryField::entry1 ? initial.entry1 : initial.entry2).placeholder;
    return named.empty() ? QStringLiteral("n") : QString::fromStdString(named);
}

// The choice of the entries of `type` with an effect, as wide as the widest brief name of any type.
QComboBox* makeEntryChoice(const std::string& type) {
    auto* choice = new QComboBox;
    int widest = 0;
    // The width is measured over all types, not just this row's, so that the boxes of different
    // rows come out equally wide. Each effective entry must have a meaning, since the result is
    // dereferenced untested.
    for (const std::string& anyType : elementTypes())
        for (const EntryField field : effectiveEntries(anyType))
            widest = std::max(widest, choice->fontMetrics().horizontalAdvance(
                                          QString::fromStdString(parameterMeaning(anyType, field)->brief)));
    for (const EntryField field : effectiveEntries(type)) {
        const ParameterMeaning meaning = *parameterMeaning(type, field);
        // The entry is stored as the item's data, so field() and chooseField() work by entry and
        // do not depend on the item's position or text.
        choice->addItem(QString::fromStdString(meaning.brief), static_cast<int>(field));
        choice->setItemData(choice->count() - 1, QString::fromStdString(parameterText(meaning)),
                            Qt::ToolTipRole);
    }
    QStyleOptionComboBox frame;
    frame.initFrom(choice);
    // The style adds its own frame and arrow to the text size, so the widest name fits whatever
    // style is in use.
    choice->setFixedWidth(choice->style()
                              ->sizeFromContents(QStyle::CT_ComboBox, &frame,
                                                 QSize(widest, choice->fontMetrics().height()), choice)
                              .width());
    // With a single entry the box still names it but cannot be opened; with none it is hidden
    // further down.
    choice->setEnabled(choice->count() > 1);
    choice->setToolTip(QStringLiteral("The entry of the element whose values are tried"));
    // A row without an entry to vary keeps the column, so that the rows line up.
    QSizePolicy policy = choice->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    choice->setSizePolicy(policy);
    if (choice->count() == 0)
        choice->hide();
    return choice;
}

} // namespace

// layOut has to run first, because chooseField works on the widgets it creates. The connection
// comes last and serves later changes by the user: these refill both ends, so a range typed for
// the previous entry is not carried over to the new one.
DesignerWidget::DesignerWidget(const QValidator* validatorFloat, const QValidator* validatorInt, int order,
                               const std::string& type, const EntryValue& entry1, const EntryValue& entry2,
                               int count)
    : elementType(type), itemID(nextItemID++), values_{entry1, entry2} {
    label_number = new NumberLabel(QString::number(order));
    label_name = new QLabel(QString::fromStdString(type));
    layOut(validatorFloat, validatorInt, count);
    chooseField(typeSweptEntry(type));
    connect(entryChoice, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { assignDefaults(); });
}

// elementType stays empty here. The value is stored twice so that assignDefaults finds it
// whichever entry field() falls back to.
DesignerWidget::DesignerWidget(const QValidator* validatorFloat, const QValidator* validatorInt,
                               const std::string& name, const EntryValue& value)
    : itemID(nextItemID++), values_{value, value} {
    label_number = new NumberLabel(QString());
    label_name = new QLabel(QString::fromStdString(name));
    label_name->setToolTip(QStringLiteral("A parameter of the cavity"));
    layOut(validatorFloat, validatorInt, 1);
    assignDefaults();
}

void DesignerWidget::layOut(const QValidator* validatorFloat, const QValidator* validatorInt, int count) {
    label_name->setMinimumWidth(110);
    entryChoice = makeEntryChoice(elementType);
    const QString widestValue = QStringLiteral("-999.99");
    entry1 = makeEntry(QString(), QString(), widestValue, validatorFloat);
    entry2 = makeEntry(QString(), QString(), widestValue, validatorFloat);
    entry3 = makeEntry(QString::number(count), QString(), QStringLiteral("10000"), validatorInt);
    entry1->setToolTip(QStringLiteral("First value"));
    entry2->setToolTip(QStringLiteral("Last value"));
    entry3->setToolTip(QStringLiteral("Number of values"));

    // The entry choice stands under the element's name, so that a row is as wide as before.
    auto* what = new QVBoxLayout;
    what->setSpacing(2);
    what->addWidget(label_name);
    what->addWidget(entryChoice);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(label_number);
    layout->addLayout(what);
    for (QWidget* column : {entry1, entry2, entry3})
        layout->addWidget(column);
}

// Without a selection the index is -1 and the type's swept entry is used, so callers get an entry
// even from a row with an empty choice.
EntryField DesignerWidget::field() const {
    const int chosen = entryChoice->currentIndex();
    return chosen >= 0 ? static_cast<EntryField>(entryChoice->itemData(chosen).toInt())
                       : typeSweptEntry(elementType);
}

void DesignerWidget::chooseField(EntryField field) {
    // A type whose swept parameter changes nothing (a "Custom Element") starts with no choice.
    const QSignalBlocker quiet(entryChoice);
    // findData gives -1 for an entry that is not offered, which clears the selection. The defaults
    // are then assigned explicitly, because no change would be signalled if the entry was already
    // the current one.
    entryChoice->setCurrentIndex(entryChoice->findData(static_cast<int>(field)));
    assignDefaults();
}

// Both ends start at the present value, so an untouched row with a count of 1 stands for that
// value alone. A missing value or 0 leaves the fields empty, with the placeholder showing.
void DesignerWidget::assignDefaults() {
    const EntryField chosen = field();
    const EntryValue& value = values_[chosen == EntryField::entry1 ? 0 : 1];
    const QString text = value && *value != 0.0 ? QString::fromStdString(formatNumber(*value)) : QString();
    for (QLineEdit* end : {entry1, entry2}) {
        end->setText(text);
        end->setPlaceholderText(elementType.empty() ? QString() : placeholderOf(elementType, chosen));
    }
    // Done after the loop above, which would otherwise overwrite the zeros. With all three fields
    // disabled, the user cannot set a range for this type.
    if (elementType == ElementType::FlatMirror) {
        entry1->setText(QStringLiteral("0"));
        entry2->setText(QStringLiteral("0"));
        for (QLineEdit* field : {entry1, entry2, entry3})
            field->setEnabled(false);
    }
}

QLineEdit* DesignerWidget::entry(const std::string& key) const {
    if (key == "entry1")
        return entry1;
    if (key == "entry2")
        return entry2;
    if (key == "entry3")
        return entry3;
    return nullptr;
}

// An unknown key gives no value, just as an optional entry without content would, so callers
// cannot tell a misspelt key from a missing value.
EntryValue DesignerWidget::readEntry(const std::string& key) {
    QLineEdit* field = entry(key);
    if (!field)
        return std::nullopt;
    return readNumericEntry(*field);
}

} // namespace orlenz
