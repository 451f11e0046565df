/*
 * Turns the judgement of readNumericText into a validator state while the user types and into a
 * background colour once a field is read. Validators and readers share that one function, so they
 * agree on what a number is. readNumericEntry hands the colour from readEntryText to
 * showBackground, while peekNumericEntry takes the value alone.
 */
#include "ui/common/numericEntry.h"

#include "common/formulas.h"
#include "common/numericEntry.h"

#include <QLineEdit>

namespace orlenz {

// The normal background is no style sheet of the field's own. A style sheet is costly to apply,
// and every calculation reads every entry: an unchanged one is left alone.
void showBackground(QLineEdit& field, const QString& colour) {
    const QString sheet =
        colour.isEmpty() ? QString() : QStringLiteral("QLineEdit { background-color: %1 }").arg(colour);
    if (field.styleSheet() != sheet)
        field.setStyleSheet(sheet);
}

QValidator::State NumericEntryValidator::validate(QString& text, int&) const {
    switch (readNumericText(text.toStdString()).judgement) {
    case EntryJudgement::acceptable:
        return Acceptable;
    case EntryJudgement::intermediate:
    case EntryJudgement::outOfRange:
        return Intermediate;
    case EntryJudgement::invalid:
        break;
    }
    return Invalid;
}

QValidator::State FormulaEntryValidator::validate(QString& text, int& position) const {
    const std::string typed = text.toStdString();
    if (!isFormulaText(typed))
        return NumericEntryValidator::validate(text, position);
    // Whether the formula can be evaluated is not tested here: any text that formulaOf finds
    // non-empty is Acceptable.
    return formulaOf(typed).empty() ? Intermediate : Acceptable;
}

EntryReading readEntryText(const QString& text) {
    const NumericReading reading = readNumericText(text.toStdString());
    switch (reading.judgement) {
    case EntryJudgement::acceptable:
        return {reading.value, QString()};
    case EntryJudgement::intermediate:
        return {reading.value, QString::fromLatin1(intermediateColour)};
    case EntryJudgement::outOfRange:
    case EntryJudgement::invalid:
        break;
    }
    return {reading.value, QString::fromLatin1(invalidColour)};
}

EntryValue readNumericEntry(QLineEdit& field) {
    const EntryReading reading = readEntryText(field.text());
    showBackground(field, reading.background);
    return reading.value;
}

// The colour lasts until the next showBackground call, so a later readNumericEntry replaces it.
void markInvalid(QLineEdit& field) {
    showBackground(field, QString::fromLatin1(invalidColour));
}

EntryValue peekNumericEntry(const QLineEdit& field) {
    return readNumericText(field.text().toStdString()).value;
}

QValidator::State PositiveValidator::validate(QString& text, int& position) const {
    // Without this test "-5" would come out as Intermediate in the last line, and the minus could
    // be typed.
    if (text.startsWith(QLatin1Char('-')))
        return Invalid;
    const State state = NumericEntryValidator::validate(text, position);
    if (state != Acceptable)
        return state;
    // The base class returns a state without the number, so the text is read again: "0" stays
    // Intermediate, "0.5" is Acceptable.
    const NumericReading reading = readNumericText(text.toStdString());
    return reading.value && *reading.value > 0.0 ? Acceptable : Intermediate;
}

} // namespace orlenz
