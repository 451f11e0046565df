#pragma once
// The entry of an element row: a line edit that shows its text as typed and, where the text is a
// formula ("=theta"), the value the formula gives in grey at its right end, so that a row shows
// both without growing.

#include <QLineEdit>
#include <QString>

namespace orlenz {

// The short text of a value shown beside a formula: six significant digits ("10.7478").
QString shownValueText(double value);

class FormulaLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    // Shows `valueText` at the right end, the text keeping clear of it; an empty text shows none.
    void showValue(const QString& valueText);
    const QString& shownValue() const { return shownValue_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString shownValue_;
};

} // namespace orlenz
