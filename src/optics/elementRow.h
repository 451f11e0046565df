#pragma once
// What the cavity model needs of the element rows (their entries' values, by element), and the
// rules every row follows for its entries: their initial texts and how they are named.

#include "common/formulas.h"

#include <array>
#include <optional>
#include <string>

namespace orlenz {

// The value of a numeric entry: a double, or no value when the entry holds no valid number.
using EntryValue = std::optional<double>;

// Where the cavity model reads the entries of its elements from, without changing anything.
// The cavity document provides it.
class ElementEntries {
public:
    virtual ~ElementEntries() = default;
    // Both values of the element `elementID`: a number by the numeric-entry rule, a formula
    // evaluated against the parameters; no value for an entry that gives none (and for an unknown
    // element).
    virtual std::array<EntryValue, 2> entryValues(int elementID) const = 0;
    // The formula each entry holds (formulaOf its text), empty for an entry that holds none.
    virtual std::array<std::string, 2> entryFormulas(int /*elementID*/) const { return {}; }
    // The cavity's parameters, evaluated: an empty table unless the provider has one.
    virtual const ParameterValues& parameterValues() const;
};

// How a new row of a type starts: the entries' texts (empty shows the placeholder), their
// placeholders, and whether they can be edited.
struct InitialEntry {
    std::string text;
    std::string placeholder;
    bool enabled = true;
};
struct InitialEntries {
    InitialEntry entry1;
    InitialEntry entry2;
};
// Unknown types start like a "Custom Element".
InitialEntries initialEntries(const std::string& type);

// The text a new row (from the element buttons) shows for an entry given `value`: a non-zero
// value by the number-to-text rule, otherwise (zero or no value) the type's initial text.
std::string entryText(const std::string& initialText, const EntryValue& value);
// The text a row shows for an entry's stored value (a file's, a mode-matching setup's): what is
// stored (by the number-to-text rule, 0 as "0"), and no value (false) as an empty entry, so that
// the calculation refuses what
// it cannot take. An entry that cannot be edited (a flat mirror's) shows entryText's text.
std::string storedEntryText(const InitialEntry& initial, const EntryValue& value);

// A type name from a file: split at runs of blanks, each word capitalised, joined by one blank
// ("brewster  PLATE" gives "Brewster Plate").
std::string normaliseTypeName(const std::string& name);

} // namespace orlenz
