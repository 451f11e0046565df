#pragma once
// The numeric-entry rule by which every numeric field of the program is read.

#include "optics/elementRow.h"

class QLineEdit;
class QValidator;

namespace orlenz {

// Background colours of a field that was read without a value.
inline constexpr const char* intermediateColour = "#fff79a";
inline constexpr const char* invalidColour = "#f6989d";

// Reads `field` by the numeric-entry rule: the text is judged by `validator` (without being
// changed); an acceptable text is parsed as a plain decimal (commas taken as points) and emptied
// when that fails; an intermediate or invalid text gives no value. The field's background shows
// the outcome until it is read again.
EntryValue readNumericEntry(QLineEdit& field, const QValidator& validator);

// The value readNumericEntry would give, without colouring or emptying the field.
EntryValue peekNumericEntry(const QLineEdit& field, const QValidator& validator);

} // namespace orlenz
