#pragma once
// What the cavity model needs of the element rows (their entries' values, by element), and the
// rules every row follows for its entries: their initial texts and how they are named.

#include <array>
#include <optional>
#include <string>

namespace orlenz {

// The value of a numeric entry: a double, or no value when the entry holds no valid number.
using EntryValue = std::optional<double>;

// Where the cavity model reads the entries of its elements from: both values of the element
// `elementID` by the numeric-entry rule, read without changing anything. The cavity document
// provides it; no value for an entry without a valid number (and for an unknown element).
class ElementEntries {
public:
    virtual ~ElementEntries() = default;
    virtual std::array<EntryValue, 2> entryValues(int elementID) const = 0;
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
