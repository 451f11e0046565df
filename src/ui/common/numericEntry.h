#pragma once
// The numeric-entry rule on the window's fields: the validator that lets the keys of a number
// through while the user types, and the reading of a field into a value, which colours it.

#include "optics/elementRow.h"

#include <QString>
#include <QValidator>

class QLineEdit;

namespace orlenz {

// Background colours of a field that was read without a value.
inline constexpr const char* intermediateColour = "#fff79a";
inline constexpr const char* invalidColour = "#f6989d";

// Lets through every text that is or may become a number by the numeric-entry rule. A number
// beyond the range of a double (1e400) is let through too, so its last key is never dropped;
// reading the field then marks it invalid.
class NumericEntryValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& text, int& position) const override;
};

// The validator of the element rows' entries, which may hold a formula: a text that starts with
// '=' is let through as it is typed (the document evaluates it; a lone "=" is the beginning of
// one), every other text follows the numeric-entry rule as NumericEntryValidator does.
class FormulaEntryValidator : public NumericEntryValidator {
public:
    using NumericEntryValidator::NumericEntryValidator;
    State validate(QString& text, int& position) const override;
};

// A text read by the numeric-entry rule: its value, and the background of a field that shows it
// (empty for the normal background, intermediateColour for the beginning of a number,
// invalidColour for anything else).
struct EntryReading {
    EntryValue value;
    QString background;
};
EntryReading readEntryText(const QString& text);

// Shows `colour` behind the field's text; empty gives the normal background.
void showBackground(QLineEdit& field, const QString& colour);

// Reads `field` by the numeric-entry rule, leaving its text as it is. The field's background
// shows the outcome until it is read again: normal for a number, "#fff79a" for the beginning
// of one (an empty field), "#f6989d" for anything else.
EntryValue readNumericEntry(QLineEdit& field);

// Colours `field` as a field read without a valid number.
void markInvalid(QLineEdit& field);

// The value readNumericEntry would give, without colouring the field.
EntryValue peekNumericEntry(const QLineEdit& field);

// The validator of fields that take only numbers greater than 0 (the wavelength): a number of 0
// is intermediate, as the user may be on the way to 0.5; a minus sign is refused.
class PositiveValidator : public NumericEntryValidator {
public:
    using NumericEntryValidator::NumericEntryValidator;
    State validate(QString& text, int& position) const override;
};

} // namespace orlenz
