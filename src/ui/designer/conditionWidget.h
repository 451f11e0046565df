#pragma once
// The designer's row for one condition on the solutions: the kind of condition, the element it
// refers to, the radius it measures inside a Brewster element (physical, the default, or reduced;
// offered only where the two differ) and the range its values must lie in. A left press asks for
// the row's selection.

#include "optics/physics.h"

#include <QWidget>

#include <string>

class QComboBox;
class QLineEdit;
class QValidator;

namespace orlenz {

class ConditionWidget : public QWidget {
    Q_OBJECT
public:
    // A row on the elements of `model`, which it offers as they are when a condition is chosen;
    // the range fields take `validator`.
    ConditionWidget(const cavity& model, const QValidator* validator);

    int conditionID() const { return id; }

    // Fills the condition list, sets the columns' widths and starts as the first condition.
    void assignDefaults();
    // Offers the elements a condition of kind `name` may refer to, and clears the range.
    void setConditionElements(const QString& name);
    // Reads "entry1" or "entry2" by the numeric-entry rule.
    EntryValue readEntry(const std::string& key);
    // The radius chosen for a measurement inside a Brewster element.
    RadiusKind radiusKind() const;
    QLineEdit* entry(const std::string& key) const;

    void setSelected(bool selected);
    bool isSelected() const;

    // The row's columns, left to right.
    QComboBox* condition;
    QComboBox* onElement;
    QComboBox* radius; // "physical" or "reduced"; enabled where the two differ
    QLineEdit* entry1; // range start
    QLineEdit* entry2; // range end

signals:
    // A left press on the enabled row, with the keyboard modifiers held.
    void pressed(int conditionID, Qt::KeyboardModifiers modifiers);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private slots:
    // Enables the radius choice where the condition and its element make it matter.
    void offerRadiusChoice();

private:
    const cavity& model;
    const int id;
};

// The designer page's record of one condition row, in the order the rows were added.
struct ConditionRecord {
    int ID = 0;
    ConditionWidget* Widget = nullptr;
};

} // namespace orlenz
