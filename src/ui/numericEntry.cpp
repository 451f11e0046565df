#include "ui/numericEntry.h"

#include <QLineEdit>
#include <QValidator>

namespace orlenz {

EntryValue readNumericEntry(QLineEdit& field, const QValidator& validator) {
    QString text = field.text();
    int position = 0;
    EntryValue value;
    QString colour;
    switch (validator.validate(text, position)) {
    case QValidator::Acceptable:
        value = parsePlainDecimal(field.text().toStdString());
        if (!value)
            field.clear();
        break;
    case QValidator::Intermediate:
        colour = intermediateColour;
        break;
    case QValidator::Invalid:
        colour = invalidColour;
        break;
    }
    field.setStyleSheet(QStringLiteral("QLineEdit { background-color: %1 }").arg(colour));
    return value;
}

} // namespace orlenz
