#pragma once
// The cavity editor: the element list and the cavity schematic as views of the cavity document,
// and the user's actions on them (adding, inserting, selecting, dragging, moving, deleting and
// typing) turned into the edit commands of cavityCommands.h on the undo stack. The main window
// wires it to the rest of the window; it knows nothing of the window itself.

#include "document/cavityRows.h"
#include "ui/common/entryValues.h"

#include <QObject>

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
    // Writes `value` into the parameter `name`, by the number-to-text rule, as one edit named `text`.
    void writeParameterValue(const std::string& name, double value, const QString& text);
    // A result's values: the parameters' (by the number-to-text rule) and the entries', as one
    // edit named `text`.
    void writeResultValues(const ParameterValuesFor& parameters, const EntryValues& values,
                           const QString& text);

    // A left press on the row `elementID` with the keyboard `modifiers`.
    void selectElement(int elementID, Qt::KeyboardModifiers modifiers);
    // While the row `elementID` is dragged: marks the place it would take if dropped at
    // `globalPoint`. Dropping it there moves it (moveElement).
    void showDropPlace(int elementID, const QPoint& globalPoint);
    void dropElement(int elementID, const QPoint& globalPoint);

    // The row widget of the element `elementID`, or nullptr: only the rows on screen (within a
    // screen's height of it) and the rows something holds have one.
    ElementWidget* rowWidget(int elementID) const;
    // The row widget at `order`, made if need be and kept from then on; none past the end.
    ElementWidget* elementRow(int order);
    // Puts the keyboard focus on the entry `field` of the row `elementID`, making the row's widget
    // if need be, and scrolls the list to it.
    void focusEntry(int elementID, EntryField field, Qt::FocusReason reason);
    // After Return in an entry has calculated: puts the keyboard focus on the first entry, in
    // cavity order, that holds no value.
    void focusFirstEmptyEntry();
    // The next (or previous) enabled entry after the entry `field` of the row `elementID` in
    // cavity order takes the focus; false at the end of the list.
    bool focusNeighbour(int elementID, EntryField field, bool next);
    // The height of every element row, found from the first row made.
    int rowHeight() const { return rowHeight_.value_or(0); }
    // Gives the rows in view and the rows held a widget, takes them from the others, and lays
    // the list out in the document's order: rows without a widget stand as gaps of their height.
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
    void selectionChanged();
    // The widget of the row `elementID`, made if it has none.
    ElementWidget* makeRow(int elementID);
    void dropRow(int elementID);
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
    std::optional<int> rowHeight_;
    // A row being given the focus, kept while the list scrolls to it.
    std::optional<int> focusing_;
    // A row was added at the end: the list scrolls to its end once it has grown around it.
    bool followEnd_ = false;
};

} // namespace orlenz
