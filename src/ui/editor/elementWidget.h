#pragma once
// The row of the element list that shows one element: its number, its type and its two
// entries. A left press selects the row, a right press opens its menu (move it, or insert an
// element below it), and dragging it moves the element to the place where it is dropped.

#include "document/cavityRows.h"
#include "ui/common/formulaLineEdit.h"
#include "ui/common/numberLabel.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <utility>

class QLabel;
class QLineEdit;

namespace orlenz {

class CavityEditor;

// What the two entries of a type mean, shown as their tooltips.
std::pair<QString, QString> entryMeanings(const std::string& type);

// The row of one element: a view of the element's row in the cavity document (its number, its
// type, its entries' texts and colours, its selection). The cavity editor makes rows only for
// the elements on screen and for those something holds (see isHeld).
class ElementWidget : public QWidget {
    Q_OBJECT
public:
    // The row of the document's element `elementID`.
    ElementWidget(CavityEditor& editor, int elementID);

    int elementID() const { return id; }
    std::string elementType() const { return type; }
    // The value of the entry "entry1" or "entry2" by the numeric-entry rule.
    EntryValue peekEntry(const std::string& key) const;

    // The entry under "entry1" or "entry2".
    QLineEdit* entry(const std::string& key) const;
    bool isSelected() const;

    // Shows what the document holds: the number, an entry's text, the entries' colours, the
    // selection.
    void showNumber(int position);
    void showEntryText(EntryField field);
    void showEntryColours();
    // What the entries' formulas give, beside their texts and in their tips (the value, or why
    // there is none), and the row's warning from the last calculation as its tooltip and after
    // its entries' tips.
    void showEntryValues();
    void showSelected(bool selected);

    // Keeps the row until its element goes (a command or a test asked for it).
    void hold();
    // Whether the row stays although it may be off screen: asked for, holding the keyboard
    // focus, or pressed for a drag.
    bool isHeld() const;

    // Moves the element one place up or down, as one edit. Up from the first place and down from
    // the last do nothing.
    void moveUp();
    void moveDown();

    // The popup menu of a right press: "Move up", "Move down" and "Insert below" with the
    // element types.
    void openMenu(const QPoint& position);

    // The row's columns, left to right.
    NumberLabel* label_number = nullptr;
    QLabel* label_name = nullptr;
    FormulaLineEdit* entry1 = nullptr;
    FormulaLineEdit* entry2 = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Tab and Shift+Tab go through the entries in cavity order, onto rows off screen too.
    bool focusNextPrevChild(bool next) override;

private:
    const CavityRow& row() const;
    // The tip of an entry that holds a formula: what it gives ("theta = 10.75") or why it gives
    // nothing; empty for an entry without a formula.
    QString formulaTip(EntryField field) const;
    // A key typed, a paste or a cut in an entry, or a text set: handed to the editor as an edit.
    void entryChanged(EntryField field, const QString& text);
    FormulaLineEdit* makeEntry(EntryField field);
    // Past either end of the list: puts the focus on the next (or previous) widget outside it.
    bool leaveList(bool next);

    // Where a left press started a possible drag, and whether the row is being dragged.
    std::optional<QPoint> pressedAt;
    bool dragging = false;
    bool held = false;

    CavityEditor& editor;
    const int id;
    const std::string type;
    int number = 0;
};

} // namespace orlenz
