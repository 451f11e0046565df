#pragma once
// The JSON form of a cavity, used by the command-line tool: the records as they stand in the
// file, one record per line, a table (the parameters) as an object within its record:
// [
// {"type": "Thin Lens", "entry1_val": 5.0, "entry2_val": 0.0, "wavelength": 0.001, "parameters": {"d": 2.0}},
// {"type": "Distance", "entry1_val": 150.0, "entry1_formula": "75*d", "entry2_val": 1.0, "wavelength": 0.001}
// ]
// Keys keep the record's order. A double is written by formatNumber, so it always holds a point
// or an exponent, and reads back exactly; a number written without point and exponent is a whole
// number (32-bit). JSON has no infinities or not-a-number: they are written as the tokens
// Infinity, -Infinity and NaN, as Python's json module does, and read back (a NaN's sign and
// payload are not kept). Texts are escaped to pure ASCII.

#include "document/documentBudget.h"
#include "document/snapshot.h"

#include <QByteArray>

#include <optional>
#include <string>

namespace orlenz {

QByteArray cavityJsonText(const CavitySnapshot& snapshot);

struct CavityJsonResult {
    std::optional<CavitySnapshot> snapshot;
    std::string problem;      // when refused, e.g. "line 3, column 7: expected ','"
    bool endsEarly = false;   // refused at the end of the text, where more was due
    bool tooLarge = false;    // refused because reading it would take more memory than allowed
    std::size_t elements = 0; // refused for holding more records than allowed: how many it holds
};

// Reads the JSON form: an array of objects whose values are texts, numbers, true, false or
// tables: objects whose values are texts and numbers (a whole number in a table is read as a
// double). Anything else (null, arrays, true, false or objects inside a table, bad syntax,
// invalid UTF-8, a whole number out of 32-bit range, text after the array) is refused. A later
// value for a key replaces the earlier one, in a record as in a table.
// So is a text of more than maxDocumentElements records (`elements` is then their number, counted
// without keeping them, and the problem tooManyElements of it), and one whose records would take
// more than `allocationLimit`, counted as the file reader counts (tooLarge).
CavityJsonResult readCavityJson(const QByteArray& text, std::size_t allocationLimit = maxReadAllocation);

} // namespace orlenz
