#pragma once
// The cavity document: the cavity as the user wrote it. The ordered element rows (identity,
// type, the texts of the two entries and how they read at the last check, the entry a refused
// calculation blames, the members of the file record kept for saving), the parameter table that
// entries holding formulas read, the wavelength, the selection and the cavity's other settings
// (the mode-matching setup).
//
// It is the one truth about what the user wrote: the undo commands are its only writers (New and
// Open reset it and start a fresh history), the window's widgets show it and turn the user's
// actions into edits, and the engine's cavity model follows it: every edit of the rows keeps the
// model's element records (identity, type, order) in step, and the model reads the entries'
// values from it (ElementEntries). Every change is told by a named signal, emitted once the
// document and the model are consistent again.

#include "common/formulas.h"
#include "document/snapshot.h"
#include "optics/elementFeatures.h"
#include "optics/elementRow.h"
#include "optics/modeMatching.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orlenz {

class cavity;

// How an entry's text read when the entries were last checked: a number, the beginning of one
// (an empty entry), or anything else. Shown as the entry's background. An entry holding a
// formula (a text starting with '=') is a number when the formula gives a value, invalid
// otherwise.
enum class EntryCheck { number, intermediate, invalid };

// The check of a text by the numeric-entry rule.
EntryCheck checkOf(const QString& text);

// One element row.
struct CavityRow {
    int ID = 0;
    std::string Type;
    std::array<QString, 2> texts; // entry1, entry2
    std::array<EntryCheck, 2> checks{EntryCheck::number, EntryCheck::number};
    // What the formula of each entry holding one gave against the document's parameters. The
    // document keeps it current (on every edit of the entry, every change of the parameters and
    // whenever the row is put in); meaningless for an entry holding a number.
    std::array<FormulaResult, 2> formulaResults;
    // The entry that the last refused calculation blamed, shown as one without a valid number
    // until the entries are checked again.
    std::optional<EntryField> blamed;
    // What the last calculation warned about the row (a medium that changes in front of it without
    // an interface), shown in its tooltip; empty where it warned of nothing.
    std::string warning;
    // The members of the file record the element was opened from that the cavity does not use;
    // saving writes them back with the element.
    SavedElement keptMembers;
    // The row's record in the digest text, kept for the wavelength it was written with (the
    // rows' digest is worked out from these, each written again only when its row changed).
    mutable std::optional<std::pair<double, std::string>> recordText;

    const QString& text(EntryField field) const { return texts[index(field)]; }
    // Whether the entry holds a formula (isFormulaText).
    bool holdsFormula(EntryField field) const;
    // The entry's value: by the numeric-entry rule, or what its formula gave.
    EntryValue value(EntryField field) const;
    // How the entry reads now (what the next check gives it).
    EntryCheck currentCheck(EntryField field) const;
    // How the entry shows: its check, or invalid while it is blamed.
    EntryCheck shownCheck(EntryField field) const;
    static std::size_t index(EntryField field) { return field == EntryField::entry1 ? 0 : 1; }
};

// A row for a new element of `type`, with a fresh identity; a non-zero value replaces the type's
// initial text of its entry.
CavityRow newCavityRow(const std::string& type, const EntryValue& value1 = std::nullopt,
                       const EntryValue& value2 = std::nullopt);

// A row for an element of a file record (its `type`, `entry1_val` and `entry2_val`, which the
// reader has checked), with a fresh identity: its entries show what the record holds, the
// formula of an entry that has one ("=" and `entry1_formula` or `entry2_formula`), the value
// otherwise (storedEntryText), and its other members are kept for saving.
CavityRow storedCavityRow(const SavedElement& record);

// The record of a row as the snapshot holds it at wavelength `wl_mm`: its type, its entries'
// values (a formula's value, false for none) with the formula of each entry holding one, and
// the wavelength.
SavedElement savedRecordOf(const CavityRow& row, double wl_mm);

class CavityRows : public QObject, public ElementEntries {
    Q_OBJECT
public:
    // The document of `model`, which from now on follows it and reads its entries from it.
    explicit CavityRows(cavity& model, QObject* parent = nullptr);
    ~CavityRows() override;

    int count() const { return static_cast<int>(rows_.size()); }
    const CavityRow& at(int position) const { return rows_[static_cast<std::size_t>(position)]; }
    // The row `elementID`, or nullptr.
    const CavityRow* find(int elementID) const;
    // The position of the row `elementID`, -1 when there is none.
    int positionOf(int elementID) const;
    // The identities of the rows in cavity order.
    std::vector<int> order() const;

    // Edits of the rows. An identity that names no row changes nothing.
    // Puts `row` in at `position` (0 to count()).
    void insertRow(int position, CavityRow row);
    // Puts `rows` in at `position`, in their order.
    void insertRows(int position, std::vector<CavityRow> rows);
    // Takes the row out (and out of the selection), and returns it.
    std::optional<CavityRow> removeRow(int elementID);
    // Puts the rows into the order of `elementIDs`, which holds each row once.
    void arrange(const std::vector<int>& elementIDs);
    void setEntryText(int elementID, EntryField field, const QString& text);
    // Checks every entry (the outcome shows until the next check) and clears every blame.
    void checkEntries();
    // The value of an entry (a formula's as evaluated now), and why an entry holding a formula
    // gives none (empty for an entry holding a number, and for a formula that gives a value).
    EntryValue entryValue(int elementID, EntryField field) const;
    QString entryProblem(int elementID, EntryField field) const;
    // Blames an entry for a refused calculation.
    void blame(int elementID, EntryField field);
    // Gives the rows named (by identity) the warnings of the last calculation, every other row none.
    void showWarnings(const std::vector<std::pair<int, std::string>>& warnings);
    // Removes every row and empties the selection; the wavelength, the parameters and the setup
    // stay.
    void clear();

    // The selection: identities of rows, in the order given, each once.
    const std::vector<int>& selection() const { return selection_; }
    void setSelection(const std::vector<int>& elementIDs);
    bool isSelected(int elementID) const;

    // The wavelength: the field's text (nm) that gave it, and its value in mm.
    const QString& wavelengthText() const { return wavelengthText_; }
    double wavelength_mm() const;
    void setWavelength(const QString& fieldText, double wl_mm);

    // The parameter table, as written and evaluated. Setting it evaluates every formula entry
    // again and re-checks it: the rows whose value or check changed are told (rowStateChanged).
    const ParameterTable& parameters() const { return parameterValues_.table(); }
    void setParameters(ParameterTable table);
    const ParameterValues& parameterValues() const override { return parameterValues_; }

    // The mode-matching setup; none until the page is first edited or a file brings one.
    const std::optional<MatchingSetup>& matchingSetup() const { return matchingSetup_; }
    void setMatchingSetup(const std::optional<MatchingSetup>& setup);
    // The setup's text as the document's file held it, written back with the setup so that what
    // this program does not know of it stays (matchingSetupText); empty for a setup made here.
    const std::string& matchingSetupOriginal() const { return matchingSetupOriginal_; }
    void setMatchingSetupOriginal(std::string text) { matchingSetupOriginal_ = std::move(text); }

    // The snapshot of the rows as they read now (savedRecordOf each), with the parameter table on
    // the first record; nothing is checked.
    CavitySnapshot snapshot() const;
    // Its change digest, worked out once for each state of the rows.
    Digest rowsDigest() const;

    std::array<EntryValue, 2> entryValues(int elementID) const override;
    std::array<std::string, 2> entryFormulas(int elementID) const override;

signals:
    // The rows at `first` to first + count - 1 are new.
    void rowsInserted(int first, int count);
    void rowRemoved(int position, int elementID);
    // The rows were put into a new order (arrange).
    void rowsArranged();
    void entryTextChanged(int elementID, EntryField field);
    // The checks or the blame of the row's entries changed, or its warning.
    void rowStateChanged(int elementID);
    void selectionChanged();
    void wavelengthChanged();
    void matchingSetupChanged();
    // The parameter table changed (setParameters); the rows it changed were told first.
    void parametersChanged();
    // Every row went at once (clear).
    void cleared();

private:
    CavityRow* findRow(int elementID);
    // Gives the rows from `first` on their positions in the index and the model.
    void renumberFrom(int first);
    // What `formula` gives against the parameters. A formula that reads a name the table
    // defines twice gives no value: which of the two it means is not clear.
    FormulaResult evaluate(const std::string& formula) const;
    // Evaluates the row's formula entries against the parameters; true when a value or a
    // problem changed.
    bool evaluateFormulas(CavityRow& row) const;
    // Brings the row's formula entries up to date with the parameters (a table changed, or the
    // row comes in from outside, where it missed the changes): evaluates them, forgets the
    // record text where a value changed, and checks them again at once. True when a value, a
    // problem or a check changed.
    bool refreshFormulas(CavityRow& row) const;

    cavity& model_;
    std::vector<CavityRow> rows_;
    std::unordered_map<int, int> positions_;
    std::vector<int> selection_;
    QString wavelengthText_ = QStringLiteral("1000");
    ParameterValues parameterValues_;
    // The names the table defines more than once.
    std::vector<std::string> namesDefinedTwice_;
    std::optional<MatchingSetup> matchingSetup_;
    std::string matchingSetupOriginal_;
    // Counts the changes of the rows and the parameters; the digest is kept for one count and
    // wavelength (which the model may also be given directly).
    std::uint64_t revision_ = 0;
    struct KeptDigest {
        std::uint64_t revision;
        double wl_mm;
        Digest digest;
    };
    mutable std::optional<KeptDigest> digest_;
    // The calculated fields of the records of rows taken out, which come back with them: a row
    // put back needs no calculation until its entries change, and a custom element's matrix is
    // not asked for again.
    std::unordered_map<int, ElementRecord> removedRecords_;
};

// The snapshot of the rows with their digest, after checking every entry: what the calculate
// command, Save and the close prompt take.
SavingList constructSavingList(CavityRows& rows);

} // namespace orlenz
