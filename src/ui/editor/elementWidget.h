#pragma once
// The row of the element list that shows one element: its number, its type and its two
// entries. A left press selects the row, a right press opens its menu (move it, or insert an
// element below it), and dragging it moves the element to the place where it is dropped.

#include "document/snapshot.h"
#include "optics/elementRow.h"
#include "optics/physics.h"

#include "ui/common/numberLabel.h"

#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <string>
#include <utility>

class QLabel;
class QLineEdit;

namespace orlenz {

class MyApp;

// What the two entries of a type mean, shown as their tooltips.
std::pair<QString, QString> entryMeanings(const std::string& type);

// Everything a row holds, enough to make it again exactly as it was: its identity, its type, the
// texts of its two entries (also texts without a valid number), the members of its file record
// and its element's record, whose calculated fields come back with it (none for a new element):
// a row made again needs no calculation until its entries change, and a custom element's matrix
// is not asked for again.
struct RowState {
    int elementID = 0;
    std::string type;
    QString entry1;
    QString entry2;
    SavedElement keptMembers;
    std::optional<ElementRecord> calculated;
};

// A row for a new element of `type`, with a fresh identity; a non-zero value replaces the type's
// initial text of its entry.
RowState newRowState(const std::string& type, const EntryValue& value1, const EntryValue& value2);

// The row of one element. The row always holds what it shows (texts, colours, number,
// selection); its columns, the widgets that show them, exist only while the row is on screen or
// something holds it (see isHeld). A row without columns keeps its place in the list, hidden.
class ElementWidget : public QWidget, public ElementRow {
    Q_OBJECT
public:
    // The row `state` for the element at `position`, without its columns.
    ElementWidget(MyApp& mainWindow, int position, const RowState& state);

    int elementID() const override { return id; }
    std::string elementType() const override { return type; }
    int originalOrder() const override { return order; }
    // Reads "entry1" or "entry2" by the numeric-entry rule, which colours the entry.
    EntryValue readEntry(const std::string& key) override;
    // The value readEntry would give, leaving the entry as it is.
    EntryValue peekEntry(const std::string& key) const;
    // Colours the entry as one without a valid number.
    void markInvalid(const std::string& key);
    void setNumberLabel(const std::string& text) override;

    // The entry under "entry1" or "entry2"; none while the row has no columns.
    QLineEdit* entry(const std::string& key) const;
    // The text of the entry under "entry1" or "entry2", with or without columns.
    const QString& text(const std::string& key) const;
    void setSelected(bool selected);
    bool isSelected() const;

    RowState state() const;
    // The text of an entry as the undo history last recorded it; a typed edit changes the entry
    // from this text.
    const QString& recordedText(const std::string& key) const;
    // Shows `text` in the entry and records it.
    void setEntryText(const std::string& key, const QString& text);

    // Makes the columns (unless the row has them) and shows the row.
    void buildColumns();
    // Deletes the columns and hides the row, unless it is held.
    void releaseColumns();
    bool hasColumns() const { return entry1 != nullptr; }
    // Keeps the columns until the row is deleted (a command or a test asked for them).
    void hold();
    // Whether the columns stay although the row may be off screen: asked for, holding the
    // keyboard focus, or pressed for a drag.
    bool isHeld() const;
    // Makes the columns, scrolls the row into view and puts the keyboard focus on the entry.
    void focusEntry(const std::string& key, Qt::FocusReason reason);

    // Moves the element one place up or down, as one edit. Up from the first place and down from
    // the last do nothing.
    void moveUp();
    void moveDown();

    // After a click of the calculate button by Return: puts the keyboard focus on the first
    // entry, in cavity order, that holds no value.
    void entry_onReturn();

    // The popup menu of a right press: "Move up", "Move down" and "Insert below" with the
    // element types.
    void openMenu(const QPoint& position);

    // The members of the file record the element was opened from that the cavity does not use;
    // saving writes them back with the element.
    SavedElement keptMembers;

    // The row's columns, left to right; none while the row has no columns.
    NumberLabel* label_number = nullptr;
    QLabel* label_name = nullptr;
    QLineEdit* entry1 = nullptr;
    QLineEdit* entry2 = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Tab and Shift+Tab go through the entries in cavity order, onto rows off screen too.
    bool focusNextPrevChild(bool next) override;

private:
    // A key typed, a paste or a cut in an entry: handed to the window as an edit.
    void entryEdited(const std::string& key, const QString& text);
    QLineEdit* makeEntry(int index);
    // The next (or previous) enabled entry after this row's entry `index` in cavity order;
    // false at the end of the list.
    bool focusNeighbour(int index, bool next);
    // Past either end of the list: puts the focus on the next (or previous) widget outside it.
    bool leaveList(bool next);

    // Where a left press started a possible drag, and whether the row is being dragged.
    std::optional<QPoint> pressedAt;
    bool dragging = false;
    bool held = false;

    MyApp& mainWindow;
    const int id;
    const std::string type;
    const int order;
    // What the columns show, kept while there are none.
    QString numberText;
    std::array<QString, 2> texts;
    std::array<QString, 2> recordedTexts;
    std::array<QString, 2> backgrounds;
};

} // namespace orlenz
