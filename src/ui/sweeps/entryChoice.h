#pragma once
// The choice of which entry of an element a sweep or map varies: beside a box of element entry
// texts ("2 Curved Mirror"), it offers the entries of the chosen element that change a
// calculation, and shows the chosen entry's unit in a label.

#include "optics/elementFeatures.h"

#include <QComboBox>

class QLabel;

namespace orlenz {

// Whether the element an entry text names ("2 Curved Mirror") has an entry with an effect.
bool hasEffectiveEntry(const QString& elementText);

class EntryChoice : public QComboBox {
    Q_OBJECT
public:
    // Follows the element chosen in `elements`; `unit` shows the unit of the chosen entry.
    EntryChoice(QComboBox* elements, QLabel* unit, QWidget* parent = nullptr);

    // The chosen entry; entry1 where the element has no entry with an effect (a flat mirror).
    EntryField field() const;

private:
    void offerEntriesOf(const QString& elementText);
    void showUnit();

    QLabel* unit_;
    QString type_;
};

} // namespace orlenz
