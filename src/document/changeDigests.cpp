#include "document/changeDigests.h"

namespace orlenz {

bool ChangeDigests::checkHash(const Digest& digest) const {
    return savedMD5 && *savedMD5 == digest;
}

bool ChangeDigests::cavityChanges(CavityRows& rows) {
    return cavityChanges(constructSavingList(rows).digest);
}

void ChangeDigests::forgetCalculation() {
    cavityMD5 = ChangeDigests().cavityMD5;
}

bool ChangeDigests::cavityChanges(const Digest& fresh) {
    if (fresh == cavityMD5)
        return false;
    cavityMD5 = fresh;
    return true;
}

} // namespace orlenz
