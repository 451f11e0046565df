#pragma once
// The label that shows an element's number at the start of a row: as wide as the number needs,
// and as wide as two digits at least, so that the rows of short numbers line up.

#include <QLabel>

namespace orlenz {

class NumberLabel : public QLabel {
public:
    explicit NumberLabel(const QString& number);
    void setNumber(const QString& number);
};

} // namespace orlenz
