#include "ui/designer/designerWidget.h"

#include "common/numberText.h"
#include "optics/elementFeatures.h"
#include "ui/common/numericEntry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace orlenz {

namespace {

int nextItemID = 1;

// A field just wide enough to show `widest` whole, with the frame and margins of a line edit.
QLineEdit* makeEntry(const QString& text, const QString& placeholder, const QString& widest,
                     const QValidator* validator) {
    auto* entry = new QLineEdit(text);
    entry->setPlaceholderText(placeholder);
    entry->setFixedWidth(entry->fontMetrics().horizontalAdvance(widest) + 16);
    entry->setValidator(validator);
    return entry;
}

} // namespace

DesignerWidget::DesignerWidget(const QValidator* validatorFloat, const QValidator* validatorInt, int order,
                               const std::string& type, const EntryValue& entry1, const EntryValue& entry2,
                               int count)
    : elementType(type), itemID(nextItemID++) {
    label_number = new NumberLabel(QString::number(order));
    label_name = new QLabel(QString::fromStdString(type));
    label_name->setMinimumWidth(110);
    const QString mm = QStringLiteral("mm");
    const QString widestValue = QStringLiteral("-999.99");
    this->entry1 = makeEntry(QString(), mm, widestValue, validatorFloat);
    this->entry2 = makeEntry(QString(), mm, widestValue, validatorFloat);
    entry3 = makeEntry(QString::number(count), QString(), QStringLiteral("10000"), validatorInt);
    this->entry1->setToolTip(QStringLiteral("First value"));
    this->entry2->setToolTip(QStringLiteral("Last value"));
    entry3->setToolTip(QStringLiteral("Number of values"));
    assignDefaults(type, entry1, entry2);

    auto* layout = new QHBoxLayout(this);
    for (QWidget* column :
         std::initializer_list<QWidget*>{label_number, label_name, this->entry1, this->entry2, entry3})
        layout->addWidget(column);
}

void DesignerWidget::assignDefaults(const std::string& type, const EntryValue& value1,
                                    const EntryValue& value2) {
    const auto show = [this](double value) {
        const QString text = QString::fromStdString(formatNumber(value));
        entry1->setText(text);
        entry2->setText(text);
    };
    if (value1 && *value1 != 0.0)
        show(*value1);
    if (type == ElementType::FlatMirror) {
        entry1->setText(QStringLiteral("0"));
        entry2->setText(QStringLiteral("0"));
        for (QLineEdit* field : {entry1, entry2, entry3})
            field->setEnabled(false);
    } else if (type == ElementType::FlatInterface) {
        entry1->setPlaceholderText(QStringLiteral("n2"));
        entry2->setPlaceholderText(QStringLiteral("n2"));
        if (value2 && *value2 != 0.0)
            show(*value2);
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

EntryValue DesignerWidget::readEntry(const std::string& key) {
    QLineEdit* field = entry(key);
    if (!field)
        return std::nullopt;
    return readNumericEntry(*field);
}

} // namespace orlenz
