#pragma once
// The two change digests the main window keeps: the calculated digest (the snapshot last
// calculated, or last attempted) and the saved digest (the snapshot last saved or opened).
// And what a result was computed from, with the rule that says whether, and how, the cavity and
// the mode-matching setup on show differ from it.

#include "document/cavityRows.h"
#include "optics/modeMatching.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace orlenz {

class ChangeDigests {
public:
    // The MD5 of "0": no digest text equals "0", so the first test always finds a change.
    Digest cavityMD5 = md5Of("0");
    // The digest of the empty cavity at start; absent after New forgot a known file.
    std::optional<Digest> savedMD5 = snapshotDigest({});

    // True when `digest` equals the saved digest; false when it differs or there is none.
    bool checkHash(const Digest& digest) const;

    // Takes a fresh snapshot of `rows` (constructSavingList, which checks every entry). False
    // when its digest equals cavityMD5; otherwise stores the new digest in cavityMD5 (before the
    // caller calculates) and returns true.
    bool cavityChanges(CavityRows& rows);
    // The same test for a digest the caller already has.
    bool cavityChanges(const Digest& fresh);
    // Sets the calculated digest back to its start value, so that the next test finds a change:
    // the records calculated are gone, even if new ones give the same snapshot.
    void forgetCalculation();
};

// What a result was computed from: the cavity as its rows read (the snapshot, wavelength
// included, and its digest) and, for a lens search, the setup it read, whose chain is never
// compared: an arrangement found replaces it. The plots keep the digest alone.
struct ComputedFrom {
    Digest digest;
    CavitySnapshot cavity;
    std::optional<MatchingSetup> setup;
};

// The one rule by which a result is out of date: the rows show another cavity than the one it
// was computed for (`shown` is their digest), or, for a result of a setup, the setup on show
// (`shownSetup`, its chain ignored) differs from that one.
bool isOutOfDate(const ComputedFrom& madeFor, const Digest& shown, const MatchingSetup& shownSetup);

// An entry by the position of its row (from 0) in a snapshot.
struct SnapshotEntry {
    std::size_t position;
    EntryField field;
};

// What differs between the state a result was computed from and the state `now` with the setup
// `nowSetup` on show, named for the user in cavity order: "element 3 angle of incidence",
// "wavelength", then "input beam", "entrance mirror", "substrate", "distance to the mirror",
// "lens slots". Entries of `rewritten` are left out: using the result writes them anyway.
// Added, removed, moved or retyped elements are named "the elements" at once.
std::vector<std::string> changesSince(const ComputedFrom& madeFor, const CavitySnapshot& now,
                                      const MatchingSetup& nowSetup,
                                      const std::vector<SnapshotEntry>& rewritten);

} // namespace orlenz
