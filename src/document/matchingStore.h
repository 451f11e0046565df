#pragma once
// The mode-matching setup kept with a cavity. A cavity file or its JSON form is a list of element
// records whose values are texts, numbers or false; the setup travels as one more member of the
// first record, under the key `mode_matching`, whose value is a JSON text:
//   {"format": 1,
//    "input": {"tangential": {"w0": 0.5, "z": -20.0, "m2": 1.0}, "sagittal": {...}},
//    "end": "first" | "last", "substrate": {"thickness": 6.35, "index": 1.45},
//    "chain": [{"type": "Thin Lens", "entry1_val": 100.0, "entry2_val": 0.0}, ...],
//    "lenses": [{"f": [50.0, 75.0], "from": 0.0, "to": 200.0}, ...], "span": 300.0}
// A chain element's empty entry is false; a "Custom Element" adds "matrix": [A, B, C, D].
// Readers that do not know the key keep it with the element it came with, so a setup survives
// a save by an older Orlenz; it may then stand in another record, and is looked for in every one.
// A cavity without a setup is written exactly as before. Units as in optics/modeMatching.h.

#include "document/snapshot.h"
#include "optics/modeMatching.h"

#include <optional>
#include <string>

namespace orlenz {

inline const std::string matchingKey = "mode_matching";

// The setup's text. Written over `original`, the text it was read from, it keeps what this
// program does not know: the members `original` holds beyond the ones written (in nested objects
// too, and in the items of lists whose length is unchanged), and a newer "format".
std::string matchingSetupText(const MatchingSetup& setup, const std::string& original = {});

struct MatchingSetupResult {
    std::optional<MatchingSetup> setup;
    std::string problem; // why a text was refused
    std::string text;    // the text read, when matchingSetupOf found one
};
// Reads a setup's text. Members it does not know are ignored; a missing member keeps its default.
// An "end" other than "first" or "last" (letter case counts) is refused, and so is a setup beyond
// the document budget (documentBudget.h), before anything is made of it.
MatchingSetupResult readMatchingSetup(const std::string& text);

// The setup a snapshot holds: the first record with the key and a text under it. No setup and
// no problem when no record has the key.
MatchingSetupResult matchingSetupOf(const CavitySnapshot& snapshot);

// The snapshot with `setup` in place of the one it holds: the record matchingSetupOf reads loses
// the key, and the setup, if any, written over `original` (matchingSetupText), goes into the first
// record. Setups that other records hold stay as they are. A snapshot without records cannot hold
// a setup.
CavitySnapshot withMatchingSetup(CavitySnapshot snapshot, const std::optional<MatchingSetup>& setup,
                                 const std::string& original = {});

} // namespace orlenz
