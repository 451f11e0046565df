#pragma once
// The JSON form of a cavity, used by the command-line tool: the records as they stand in the
// file, one record per line:
//   [
//   {"type": "Flat Mirror", "entry1_val": 0.0, "entry2_val": false, "wavelength": 0.001064},
//   {"type": "Distance", "entry1_val": 150.0, "entry2_val": false, "wavelength": 0.001064}
//   ]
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

// Reads the JSON form: an array of objects whose values are texts, numbers, true or false.
// Anything else (null, nested arrays or objects, bad syntax, invalid UTF-8, a whole number out of
// 32-bit range, text after the array) is refused. A later value for a key replaces the earlier one.
// So is a text of more than maxDocumentElements records (`elements` is then their number, counted
// without keeping them, and the problem tooManyElements of it), and one whose records would take
// more than `allocationLimit`, counted as the file reader counts (tooLarge).
CavityJsonResult readCavityJson(const QByteArray& text, std::size_t allocationLimit = maxReadAllocation);

} // namespace orlenz
