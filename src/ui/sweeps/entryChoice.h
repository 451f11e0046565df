#pragma once
// The choice of what a sweep or map varies: a box of element entry texts ("2 Curved Mirror")
// followed by the cavity's parameters by name ("theta"), and beside it the entries of the chosen
// element that change a calculation (none for a parameter), with the chosen entry's unit in a
// label.

#include "optics/elementFeatures.h"
#include "optics/variation.h"

#include <QStringList>

#include <QComboBox>

class QLabel;

namespace orlenz {

// Whether the element an entry text names ("2 Curved Mirror") has an entry with an effect.
bool hasEffectiveEntry(const QString& elementText);
// Whether an item of the box names a parameter: a parameter's name starts with a letter, an
// element's entry text with its number.
bool namesParameter(const QString& itemText);
// Offers the elements' entry texts, then the parameters' names, in `box`, keeping the item chosen
// where it is still offered (else the first). Returns the name of a parameter that was chosen and
// is offered no more, else an empty text.
QString offerChoices(QComboBox& box, const QStringList& elementTexts, const QStringList& parameterNames);

class EntryChoice : public QComboBox {
    Q_OBJECT
public:
    // Follows the element chosen in `elements`; `unit` shows the unit of the chosen entry.
    EntryChoice(QComboBox* elements, QLabel* unit, QWidget* parent = nullptr);

    // The chosen entry; entry1 where the element has no entry with an effect (a flat mirror).
    EntryField field() const;
    // What is varied: the parameter chosen in `elements`, else the chosen entry of the element at
    // its place there.
    VariedQuantity quantity() const;

private:
    void offerEntriesOf(const QString& elementText);
    void showUnit();

    QComboBox* elements_;
    QLabel* unit_;
    QString type_;
};

} // namespace orlenz
