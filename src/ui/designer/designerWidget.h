#pragma once
// The designer's row for one element: the range of values its swept parameter takes in a search
// (start, end and number of values), and the record that ties the row to the search.

#include "designer/designSearch.h"
#include "optics/elementRow.h"
#include "ui/common/numberLabel.h"

#include <QPointer>
#include <QWidget>

#include <string>

class QLabel;
class QLineEdit;
class QValidator;

namespace orlenz {

class DesignerWidget : public QWidget {
    Q_OBJECT
public:
    // A row for element `order` of type `type`; entry1 and entry2 are the element's parameters
    // (they pre-fill the range), `count` the number of values. The range fields take
    // `validatorFloat`, the count field `validatorInt`.
    DesignerWidget(const QValidator* validatorFloat, const QValidator* validatorInt, int order,
                   const std::string& type, const EntryValue& entry1 = {}, const EntryValue& entry2 = {},
                   int count = 1);

    // Fills the range from the element's parameters: both ends get the first parameter, the
    // refractive index behind a "Flat Interface"; a "Flat Mirror" row is fixed at 0.
    void assignDefaults(const std::string& type, const EntryValue& entry1, const EntryValue& entry2);
    // Reads "entry1", "entry2" or "entry3" by the numeric-entry rule.
    EntryValue readEntry(const std::string& key);
    QLineEdit* entry(const std::string& key) const;

    const std::string elementType;
    const int itemID;

    // The row's columns, left to right.
    NumberLabel* label_number;
    QLabel* label_name;
    QLineEdit* entry1; // range start
    QLineEdit* entry2; // range end
    QLineEdit* entry3; // number of values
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
