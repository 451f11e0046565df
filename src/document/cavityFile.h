#pragma once
// The cavity file (.oz): a stream of one-byte opcodes with operands that builds the list of
// records (the pickle stream of protocol 3, restricted to a small set of opcodes). The writer gives
// the exact bytes of the program's own files; the reader accepts protocol versions up to 4.

#include "document/documentBudget.h"
#include "document/snapshot.h"

#include <QByteArray>

#include <cstddef>
#include <optional>
#include <string>

namespace orlenz {

// The file's bytes for `snapshot`. Records are written with their members in their own order;
// the first occurrence of a key is stored in the memo and later ones refer back to it, every
// text value is written in full. Doubles are BINFLOAT, false/true NEWFALSE/NEWTRUE, whole
// numbers BININT1, BININT2 or BININT. A table is a record of its own (EMPTY_DICT, stored), its
// names written as keys are, one entry set with SETITEM, more in batches of 1000 between MARK
// and SETITEMS, as Python's pickler writes a dict.
QByteArray cavityFileBytes(const CavitySnapshot& snapshot);

// What the reader made of the bytes: the snapshot, or why it refused them.
struct CavityFileResult {
    std::optional<CavitySnapshot> snapshot;
    std::string problem;      // when refused, e.g. "byte 0x41 at offset 17 is not an opcode"
    bool endsEarly = false;   // refused because the data stops where more was due
    bool tooLarge = false;    // refused because reading it would take more memory than allowed
    std::size_t elements = 0; // refused for holding more records than allowed: how many it holds
};

// An upper bound for what reading one file may allocate, counted as the reader's values
// (their size and their texts) before and after they are made into records.
constexpr std::size_t defaultReadAllocationLimit = maxReadAllocation;

// Reads a whole file. Refuses streams that do not start with PROTO (version <= 4), hold an
// unknown opcode, end early, hold a text that is not UTF-8, underflow the stack or a mark, name
// an empty memo slot, append non-records, set non-text keys or list values, set a record in a
// record (a table) that holds anything but numbers and texts, or end with something other than
// a list; a table's whole numbers are read as doubles; and streams that would allocate more than
// `allocationLimit` or append more than maxDocumentElements records to a list (`elements` is then the number
// of records the stream makes, counted without making them, and the problem tooManyElements of it). Whether
// the records hold the expected keys is left to validateCavityRecords.
CavityFileResult readCavityFile(const QByteArray& bytes,
                                std::size_t allocationLimit = defaultReadAllocationLimit);

} // namespace orlenz
