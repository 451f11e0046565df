#pragma once
// The designer's row for one condition on the solutions: the kind of condition, the element it
// refers to and the range its values must lie in. A left press selects the row.

#include "optics/physics.h"

#include <QWidget>

#include <string>

class QComboBox;
class QLineEdit;

namespace orlenz {

class MyApp;

class ConditionWidget : public QWidget {
    Q_OBJECT
public:
    explicit ConditionWidget(MyApp& mainWindow);

    int conditionID() const { return id; }

    // Fills the condition list, sets the columns' widths and starts as the first condition.
    void assignDefaults();
    // Offers the elements a condition of kind `name` may refer to, and clears the range.
    void setConditionElements(const QString& name);
    // Reads "entry1" or "entry2" by the numeric-entry rule.
    EntryValue readEntry(const std::string& key);
    QLineEdit* entry(const std::string& key) const;

    void setSelected(bool selected);
    bool isSelected() const;

    // The row's columns, left to right.
    QComboBox* condition;
    QComboBox* onElement;
    QLineEdit* entry1; // range start
    QLineEdit* entry2; // range end

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    MyApp& mainWindow;
    const int id;
};

// The designer page's record of one condition row, in the order the rows were added.
struct ConditionRecord {
    int ID = 0;
    ConditionWidget* Widget = nullptr;
};

} // namespace orlenz
