#pragma once
// The designer's row for one element: which of its entries a search varies, the range of values
// that entry takes (start, end and number of values), and the record that ties the row to the
// search.

#include "designer/designSearch.h"
#include "optics/elementRow.h"
#include "ui/common/numberLabel.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QValidator;

namespace orlenz {

class DesignerWidget : public QWidget {
    Q_OBJECT
public:
    // A row for element `order` of type `type`; entry1 and entry2 are the element's values (the
    // chosen entry's pre-fills the range), `count` the number of values. The range fields take
    // `validatorFloat`, the count field `validatorInt`.
    DesignerWidget(const QValidator* validatorFloat, const QValidator* validatorInt, int order,
                   const std::string& type, const EntryValue& entry1 = {}, const EntryValue& entry2 = {},
                   int count = 1);

    // A row for the cavity's parameter `name`, its range pre-filled with `value`: no number and no
    // entry to choose.
    DesignerWidget(const QValidator* validatorFloat, const QValidator* validatorInt, const std::string& name,
                   const EntryValue& value);

    // The entry the row varies: the one chosen, at first the type's swept parameter
    // (sweptParameter).
    EntryField field() const;
    // Chooses the entry the row varies, among those with an effect, and pre-fills the range with its
    // value; the user's choice in entryChoice does the same.
    void chooseField(EntryField field);
    // Reads "entry1", "entry2" or "entry3" by the numeric-entry rule.
    EntryValue readEntry(const std::string& key);
    QLineEdit* entry(const std::string& key) const;

    const std::string elementType; // empty in a parameter's row
    const int itemID;

    // The row's columns, left to right.
    NumberLabel* label_number;
    QLabel* label_name;
    QComboBox* entryChoice; // the entries with an effect, by their brief names
    QLineEdit* entry1;      // range start
    QLineEdit* entry2;      // range end
    QLineEdit* entry3;      // number of values

private:
    // The columns, laid out.
    void layOut(const QValidator* validatorFloat, const QValidator* validatorInt, int count);
    // Fills both ends of the range with the chosen entry's value (no text where it is 0; a
    // "Flat Mirror" row is fixed at 0) and names its unit in the placeholders.
    void assignDefaults();

    const std::array<EntryValue, 2> values_;
};

// The designer's record of one parameter: its row, and what the search takes from it.
struct DesignerParameterRecord {
    QPointer<DesignerWidget> Widget;
    DesignerParameter parameter;
};

// The designer's record of one element: its row, and what the search takes from it. The
// element's type, number and parameters are those of the calculation the page opened with.
struct DesignerRecord {
    int ID = 0;
    QPointer<DesignerWidget> Widget;
    DesignerElement element;
    int elementID = 0; // the identity of the element's row
};

} // namespace orlenz
