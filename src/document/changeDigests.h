#pragma once
// The two change digests the main window keeps: the calculated digest (the snapshot last
// calculated, or last attempted) and the saved digest (the snapshot last saved or opened).

#include "document/cavityRows.h"

#include <optional>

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

} // namespace orlenz
