#pragma once
// The undoable edits of the cavity. Every change the user makes to the element rows (adding,
// deleting, moving, typing into an entry, writing values from a search), to the wavelength or to
// the parameter table is one of these commands on the main window's undo stack; the Edit menu
// names it after "Undo" and "Redo" by its text.
//
// How the layer works: the cavity editor (or a page) builds a command and pushes it on the undo
// stack; the stack runs its redo() at once. A command's apply() and revert() edit the cavity
// document (CavityRows) and nothing else: the document tells what changed, and the window's
// views follow it (rows, schematic, element lists, title, out-of-date marks). Commands name
// elements by their identity (`ID`), which a row keeps when an undo puts it back, so a command
// stays valid whatever was undone and redone before it.
//
// Adding an edit: for new values in some entries (a map point, a mode-matching arrangement) push
// a SetEntriesCommand with its own text; nothing else is needed. For a new kind of change, derive
// from CavityCommand, take in the constructor what revert() needs to restore, and make apply()
// and revert() with the document's edits; the first apply() runs when the handler pushes it. The
// base class brings the selection back with every undo and redo.

#include "document/cavityRows.h"

#include <QString>
#include <QUndoCommand>

#include <optional>
#include <string>
#include <vector>

namespace orlenz {

// The selection goes back and forth with each command: undo restores the one before it, redo
// the one it left.
class CavityCommand : public QUndoCommand {
public:
    void redo() final;
    void undo() final;

protected:
    CavityCommand(CavityRows& document, const QString& text);
    // The change itself, and its reversal.
    virtual void apply() = 0;
    virtual void revert() = 0;
    CavityRows& document;

private:
    const std::vector<int> selectionBefore;
    std::optional<std::vector<int>> selectionAfter;
};

// A new element at `position` (0 to the number of elements), unselected.
class AddElementCommand : public CavityCommand {
public:
    AddElementCommand(CavityRows& document, CavityRow row, int position);
    void apply() override;
    void revert() override;

private:
    CavityRow row; // as it was when last taken out, for redo
    const int position;
};

// Deletes the elements `elementIDs` (in any order) and empties the selection; undo brings them
// back at their places.
class DeleteElementsCommand : public CavityCommand {
public:
    DeleteElementsCommand(CavityRows& document, const std::vector<int>& elementIDs);
    void apply() override;
    void revert() override;

private:
    struct Deleted {
        int position;
        CavityRow row;
    };
    std::vector<Deleted> deleted; // by ascending position
};

// Puts the elements into the order `after` (their identities); undo restores the order they had.
class MoveElementsCommand : public CavityCommand {
public:
    MoveElementsCommand(CavityRows& document, std::vector<int> after, const QString& text);
    void apply() override;
    void revert() override;

private:
    const std::vector<int> before;
    const std::vector<int> after;
};

// New texts for entries of element rows.
struct EntryChange {
    int elementID = 0;
    EntryField field = EntryField::entry1;
    QString before;
    QString after;
};

// Writes entries. A change typed into one entry carries the focus span it was typed in: the
// changes of one entry within one span merge into one step, and a step that ends where it began
// leaves the history.
class SetEntriesCommand : public CavityCommand {
public:
    SetEntriesCommand(CavityRows& document, std::vector<EntryChange> changes, const QString& text,
                      std::optional<int> focusSpan = std::nullopt);
    void apply() override;
    void revert() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

private:
    std::vector<EntryChange> changes;
    const std::optional<int> focusSpan;
};

// A new wavelength: the wavelength field's text and the value it gave (mm).
struct WavelengthSetting {
    QString fieldText;
    double wl_mm = 0.0;
};

class WavelengthCommand : public CavityCommand {
public:
    WavelengthCommand(CavityRows& document, WavelengthSetting before, WavelengthSetting after);
    void apply() override;
    void revert() override;

private:
    const WavelengthSetting before;
    const WavelengthSetting after;
};

// A new parameter table (an added, removed, renamed or changed parameter): the table before and
// after it, and the edit's name ("Rename parameter theta"). A table equal to the one before
// makes no step.
class SetParametersCommand : public CavityCommand {
public:
    SetParametersCommand(CavityRows& document, ParameterTable after, const QString& text);
    void apply() override;
    void revert() override;

private:
    const ParameterTable before;
    const ParameterTable after;
};

// The orders that the move buttons give: each selected element, taken in the order of
// `selection`, moves one place up (or, taken in reverse order, one place down); one that cannot
// move is skipped, and the next may pass it.
std::vector<int> orderMovedUp(std::vector<int> order, const std::vector<int>& selection);
std::vector<int> orderMovedDown(std::vector<int> order, const std::vector<int>& selection);
// The order with `elementID` taken out and put in at `position`.
std::vector<int> orderMovedTo(std::vector<int> order, int elementID, int position);

} // namespace orlenz
