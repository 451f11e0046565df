#include "ui/numericEntry.h"

#include <QLineEdit>
#include <QValidator>

namespace orlenz {

namespace {

// What the numeric-entry rule makes of a text: its value, the background colour the field
// takes (empty for its normal background), and whether the field is emptied.
struct Reading {
    EntryValue value;
    QString colour;
    bool emptied = false;
};

Reading judge(const QString& text, const QValidator& validator) {
    QString judged = text;
    int position = 0;
    switch (validator.validate(judged, position)) {
    case QValidator::Acceptable: {
        const EntryValue value = parsePlainDecimal(text.toStdString());
        return {value, QString(), !value};
    }
    case QValidator::Intermediate:
        return {std::nullopt, QString::fromLatin1(intermediateColour)};
    case QValidator::Invalid:
        break;
    }
    return {std::nullopt, QString::fromLatin1(invalidColour)};
}

} // namespace

EntryValue readNumericEntry(QLineEdit& field, const QValidator& validator) {
    const Reading reading = judge(field.text(), validator);
    if (reading.emptied)
        field.clear();
    field.setStyleSheet(QStringLiteral("QLineEdit { background-color: %1 }").arg(reading.colour));
    return reading.value;
}

EntryValue peekNumericEntry(const QLineEdit& field, const QValidator& validator) {
    return judge(field.text(), validator).value;
}

} // namespace orlenz
