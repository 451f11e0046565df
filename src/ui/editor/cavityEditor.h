#pragma once
// The cavity editor: the element list and the cavity schematic as views of the cavity document,
// and the user's actions on them (adding, inserting, selecting, dragging, moving, deleting and
// typing) turned into the edit commands of cavityCommands.h on the undo stack. The main window
// wires it to the rest of the window; it knows nothing of the window itself.

#include "document/cavityRows.h"
#include "ui/common/entryValues.h"

#include <QObject>
#include <QPointer>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QBoxLayout;
class QFrame;
class QPoint;
class QScrollArea;
class QUndoStack;
class QValidator;
class QWidget;

namespace orlenz {

class CavitySchematic;
class ElementWidget;

class CavityEditor : public QObject {
    Q_OBJECT
public:
    // The editor of `document`, its rows in `list` (the widget of the scroll area `scrollArea`),
    // its schematic in `schematicArea`; entries take `validator`; edits go on `undoStack`.
    CavityEditor(CavityRows& document, QUndoStack& undoStack, QScrollArea& scrollArea, QWidget& list,
                 QWidget& schematicArea, const QValidator& validator, QObject* parent = nullptr);
    ~CavityEditor() override;

    CavityRows& document() const { return document_; }
    const QValidator& validator() const { return validator_; }
    QBoxLayout* listLayout() const { return listLayout_; }
    CavitySchematic* schematic() const { return schematic_; }

    // The edits, each one command (none where it would change nothing).
    // A new element of `type` (a type name as the buttons give it) at `position`, unselected.
    void addElement(const std::string& type, int position, const EntryValue& value1 = std::nullopt,
                    const EntryValue& value2 = std::nullopt);
    void moveElement(int elementID, int position);
    // The Move up and Move down buttons: the selection, one place.
    void moveSelectionUp();
    void moveSelectionDown();
    void deleteSelection();
    // The user changed the text of an entry of the row `elementID` from `before` to `after`.
    void editEntry(int elementID, EntryField field, const QString& before, const QString& after);
    // Writes the values into their entries, each by the number-to-text rule, as one edit named
    // `text`; entries that show their value's text already are left out, and no edit is made
    // when all do.
    void writeEntryValues(const EntryValues& values, const QString& text);

    // A left press on the row `elementID` with the keyboard `modifiers`.
    void selectElement(int elementID, Qt::KeyboardModifiers modifiers);
    // While the row `elementID` is dragged: marks the place it would take if dropped at
    // `globalPoint`. Dropping it there moves it (moveElement).
    void showDropPlace(int elementID, const QPoint& globalPoint);
    void dropElement(int elementID, const QPoint& globalPoint);

    // The row widget of the element `elementID` (with or without its columns), or nullptr.
    ElementWidget* rowWidget(int elementID) const;
    // The row at `order` with its columns, which it then keeps; none past the end.
    ElementWidget* elementRow(int order);
    // After Return in an entry has calculated: puts the keyboard focus on the first entry, in
    // cavity order, that holds no value.
    void focusFirstEmptyEntry();
    // The next (or previous) enabled entry after the entry `field` of the row `elementID` in
    // cavity order takes the focus; false at the end of the list.
    bool focusNeighbour(int elementID, EntryField field, bool next);
    // Scrolls the list so that `row` shows.
    void scrollIntoView(QWidget& row);
    // Lays the rows out again in the document's order.
    void updateElementList();

    // Incremented whenever the keyboard focus moves: edits typed into one entry within one span
    // merge into one step.
    int focusSpan = 0;

signals:
    // Return in an entry: the calculate command runs, then focusFirstEmptyEntry.
    void calculateRequested();
    // Rows came, went or moved: the element lists that depend on them follow.
    void elementListChanged();

private:
    void rowsInserted(int first, int count);
    void rowRemoved(int position, int elementID);
    void rowsArranged();
    void selectionChanged();
    void cleared();
    // The number labels of the rows from `first` on show their positions.
    void renumberFrom(int first);
    // Gives the rows on screen, and those within a screen's height of it, their columns, and
    // takes them from the other rows that nothing holds.
    void showRowsInView();
    // The height of every element row: that of a row with its columns (`sample`), found once.
    int rowHeight(ElementWidget& sample);
    void pushMove(const std::vector<int>& moved, const QString& text);
    // The position a dragged row would take if dropped at `globalPoint`: after every other row
    // whose middle lies above the point.
    int dropPosition(int elementID, const QPoint& globalPoint) const;

    CavityRows& document_;
    QUndoStack& undoStack_;
    QScrollArea& scrollArea_;
    QWidget& list_;
    QWidget& schematicArea_;
    const QValidator& validator_;
    QBoxLayout* listLayout_ = nullptr;
    CavitySchematic* schematic_ = nullptr;
    // The line that marks where a dragged row would go.
    QFrame* dropMarker_ = nullptr;
    std::unordered_map<int, ElementWidget*> rows_;
    std::vector<int> highlighted_;
    std::optional<int> rowHeight_;
    // The row added last, scrolled into view once the list has grown around it.
    QPointer<QWidget> newestRow_;
};

} // namespace orlenz
