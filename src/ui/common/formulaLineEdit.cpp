/*
 * Draws a second, smaller text inside a line edit, to the right of what is typed. showValue stores
 * the text and reserves room through the right text margin; paintEvent lets QLineEdit paint first
 * and then draws into that room. Both use valueFont, so the reserved width matches the drawn one.
 */
#include "ui/common/formulaLineEdit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace orlenz {

namespace {

// The room between the text and the value, and after the value.
constexpr int valueGap = 4;

QFont valueFont(const QFont& entryFont) {
    QFont font = entryFont;
    font.setPointSizeF(entryFont.pointSizeF() * 0.85);
    return font;
}

} // namespace

QString shownValueText(double value) {
    return QString::number(value, 'g', 6);
}

void FormulaLineEdit::showValue(const QString& valueText) {
    if (valueText == shownValue_)
        return;
    shownValue_ = valueText;
    // A value 40 pixels wide reserves 48; an empty one gives the room back.
    const int width =
        valueText.isEmpty() ? 0 : QFontMetrics(valueFont(font())).horizontalAdvance(valueText) + 2 * valueGap;
    setTextMargins(0, 0, width, 0);
    update();
}

void FormulaLineEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (shownValue_.isEmpty())
        return;
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The text margins do not shrink this rectangle, so it still includes the reserved room.
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    QPainter painter(this);
    painter.setFont(valueFont(font()));
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::PlaceholderText));
    painter.drawText(contents.adjusted(0, 0, -valueGap, 0), Qt::AlignRight | Qt::AlignVCenter, shownValue_);
}

} // namespace orlenz
