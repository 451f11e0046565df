/*
 * Sets the text and the minimum width together, so the minimum follows the number down as well as
 * up.
 */
#include "ui/common/numberLabel.h"

#include <algorithm>

namespace orlenz {

namespace {
constexpr int twoDigitsWidth = 15;
}

NumberLabel::NumberLabel(const QString& number) {
    setNumber(number);
}

void NumberLabel::setNumber(const QString& number) {
    setText(number);
    setMinimumWidth(std::max(twoDigitsWidth, fontMetrics().horizontalAdvance(number) + 2 * margin()));
}

} // namespace orlenz
