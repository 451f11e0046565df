#pragma once
// The cavity snapshot: the cavity as the user typed it (every element's type and the two numbers
// in its row, with the wavelength in mm), and its change digest, the MD5 of a canonical JSON text.

#include "common/formulas.h"
#include "optics/elementRow.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace orlenz {

// One entry of a table: a number or a text.
using SavedTableValue = std::variant<double, std::string>;
// A table held by one member of a record (the cavity's parameters, say): names with their
// values, in the order they were made or read, each name once.
using SavedTable = std::vector<std::pair<std::string, SavedTableValue>>;

// One value of a snapshot record: false (an entry without a valid number), a double, a text (an
// entry's formula), a table (the parameters), and, in files of other writers, true or a whole
// number (32-bit, as the file format holds it). Texts are UTF-8.
using SavedValue = std::variant<bool, std::int32_t, double, std::string, SavedTable>;

namespace SavedKey {
inline const std::string type = "type";
inline const std::string entry1_val = "entry1_val";
inline const std::string entry2_val = "entry2_val";
inline const std::string wavelength = "wavelength";
// The formula an entry holds (its text without the leading '='), beside its value.
inline const std::string entry1_formula = "entry1_formula";
inline const std::string entry2_formula = "entry2_formula";
// On the first record: the parameter table (each name to a number or a formula text) and, when
// some parameter has one, the comments (each name to its comment).
inline const std::string parameters = "parameters";
inline const std::string parameter_comments = "parameter_comments";
} // namespace SavedKey

// One record of a snapshot: keys with their values, in the order they were made or read.
// The program's own records hold `type`, `entry1_val`, `entry2_val` and `wavelength`, in that
// order, with `entry1_formula` after `entry1_val` and `entry2_formula` after `entry2_val` for an
// entry that holds a formula, and the first record `parameters` and `parameter_comments` last.
struct SavedElement {
    std::vector<std::pair<std::string, SavedValue>> members;

    // The value under `key`, or nullptr.
    const SavedValue* find(const std::string& key) const;
    // Sets `key`; a key already present keeps its place and takes the new value.
    void set(const std::string& key, SavedValue value);

    bool operator==(const SavedElement& other) const { return members == other.members; }
    bool operator!=(const SavedElement& other) const { return !(*this == other); }
};

using CavitySnapshot = std::vector<SavedElement>;

// The formulas of an element's two entries, each without its leading '='; no value for an entry
// that holds a number.
using EntryFormulas = std::array<std::optional<std::string>, 2>;

// A record as the program makes it. No value is stored as false; an entry's formula is stored
// beside its value.
SavedElement makeSavedElement(const std::string& type, const EntryValue& entry1, const EntryValue& entry2,
                              double wavelength_mm, const EntryFormulas& formulas = {});

// The members of a record that the cavity does not use: every key other than `type`,
// `entry1_val`, `entry2_val`, `wavelength`, the formulas and the parameters with their comments
// (which only the first record's are read from, as its wavelength), in their order. Saving
// writes them back with the element they were opened with.
SavedElement unusedMembers(const SavedElement& record);

// The parameter table the first record holds: each parameter of `parameters` in its order, a
// number as the text storedEntryText gives it, a formula text as "=" and the formula (an empty
// one as an empty text), with its comment from `parameter_comments`. Members of another kind
// (which validateCavityRecords refuses) give nothing.
ParameterTable parametersOf(const CavitySnapshot& snapshot);

// Stores `table` on the first record, replacing what it held: `parameters` maps each name to
// the number of a text the numeric-entry rule accepts, or to the formula (formulaOf) of any
// other text; `parameter_comments` maps the names of the parameters that have a comment to it,
// and is left out when no comment is given. An empty table leaves both members out, and a
// snapshot without records holds no parameters.
void setParameters(CavitySnapshot& snapshot, const ParameterTable& table);

// The value an element row takes from a stored entry: a double (a whole number as a double), or
// no value for false. True and texts are no entry values at all: the outer optional is empty.
std::optional<EntryValue> entryValueOf(const SavedValue& value);

// The 16 bytes of an MD5 digest.
struct Digest {
    std::array<std::uint8_t, 16> bytes{};

    bool operator==(const Digest& other) const { return bytes == other.bytes; }
    bool operator!=(const Digest& other) const { return bytes != other.bytes; }
    // 32 lowercase hexadecimal digits.
    std::string hex() const;
};

// The MD5 of any bytes.
Digest md5Of(const std::string& bytes);

// The canonical JSON text of a snapshot: "[", records joined by ", ", "]"; each record "{...}"
// with its members sorted by key, written as "key": value and joined by ", "; texts escaped to
// pure ASCII; doubles by formatNumber (infinities and not-a-number as Infinity, -Infinity and NaN,
// as Python's json module writes them); false, true and whole numbers as JSON writes them; a
// table as a record is written, its names sorted.
std::string digestText(const CavitySnapshot& snapshot);

// Appends the text of one record to a digest text, as digestText writes it.
void appendRecordText(std::string& out, const SavedElement& record);

// A digest text of `count` records, whose texts `appendRecord(text, i)` appends one by one, in
// order: digestText's frame for records whose texts come from elsewhere (kept from an earlier
// digest, say).
template <typename AppendRecord> std::string digestTextOf(std::size_t count, AppendRecord appendRecord) {
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += ", ";
        appendRecord(text, i);
    }
    text += ']';
    return text;
}

// The change digest of a snapshot: the MD5 of its digest text.
Digest snapshotDigest(const CavitySnapshot& snapshot);

struct SavingList {
    CavitySnapshot snapshot;
    Digest digest;
};

} // namespace orlenz
