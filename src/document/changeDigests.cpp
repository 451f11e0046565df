/*
 * Compares digests and stored states to tell whether the cavity or the mode-matching setup has
 * moved on since a result was made. ChangeDigests keeps two independent digests, and testing a
 * fresh one against the calculated digest also replaces it, so the test consumes the change it
 * reports. The free functions hold no state: isOutOfDate gives a yes or no from digest and setup,
 * and changesSince turns the same two comparisons into names for the user. The setup half is
 * shared, so both agree on which setup parts count.
 */
#include "document/changeDigests.h"

#include <algorithm>
#include <utility>

namespace orlenz {

bool ChangeDigests::checkHash(const Digest& digest) const {
    // Without a saved digest the test fails for any input, so a forgotten file is never reported
    // as matching.
    return savedMD5 && *savedMD5 == digest;
}

bool ChangeDigests::cavityChanges(CavityRows& rows) {
    return cavityChanges(constructSavingList(rows).digest);
}

void ChangeDigests::forgetCalculation() {
    // Takes the start value from a fresh object, so it follows the initializer in the class. The
    // saved digest is left as it is.
    cavityMD5 = ChangeDigests().cavityMD5;
}

bool ChangeDigests::cavityChanges(const Digest& fresh) {
    if (fresh == cavityMD5)
        return false;
    // Stored on detection, not on success: a second call with the same digest returns false even
    // if the calculation that followed the first one failed.
    cavityMD5 = fresh;
    return true;
}

namespace {

bool sameInput(const InputBeam& a, const InputBeam& b) {
    for (std::size_t plane = 0; plane < a.size(); ++plane)
        if (a[plane].w0 != b[plane].w0 || a[plane].z != b[plane].z || a[plane].m2 != b[plane].m2)
            return false;
    return true;
}

bool sameSlots(const std::vector<LensSlot>& a, const std::vector<LensSlot>& b) {
    // The form of std::equal with both end iterators also returns false when the lengths differ,
    // so an added or removed slot counts as a change.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const LensSlot& x, const LensSlot& y) {
        return x.focalLengths == y.focalLengths && x.from == y.from && x.to == y.to;
    });
}

// The parts of a setup that a lens search reads, named, with the names of those that differ.
std::vector<std::string> setupChanges(const MatchingSetup& then, const MatchingSetup& now) {
    std::vector<std::string> changes;
    const auto note = [&changes](bool same, const char* name) {
        if (!same)
            changes.emplace_back(name);
    };
    note(sameInput(then.input, now.input), "input beam");
    note(then.end == now.end, "entrance mirror");
    note(then.substrate.thickness == now.substrate.thickness && then.substrate.index == now.substrate.index,
         "substrate");
    note(then.span == now.span, "distance to the mirror");
    note(sameSlots(then.lensSlots, now.lensSlots), "lens slots");
    return changes;
}

bool sameMember(const SavedElement& a, const SavedElement& b, const std::string& key) {
    const SavedValue* x = a.find(key);
    const SavedValue* y = b.find(key);
    // With both members present their values are compared. Otherwise the pointers are: two nulls
    // are equal, a null against a member is not, so a member that appears or disappears is a
    // change.
    return x && y ? *x == *y : x == y;
}

std::string entryName(std::size_t position, const std::string& type, EntryField field) {
    const std::optional<ParameterMeaning> meaning = parameterMeaning(type, field);
    const std::string name =
        meaning ? meaning->name : std::string(field == EntryField::entry1 ? "first entry" : "second entry");
    return "element " + std::to_string(position) + " " + name;
}

std::string typeOf(const SavedElement& record) {
    const SavedValue* type = record.find(SavedKey::type);
    // A missing type member, or one that does not hold a string, gives an empty type name instead
    // of an exception.
    const std::string* text = type ? std::get_if<std::string>(type) : nullptr;
    return text ? *text : std::string();
}

// The named changes of the rows; "the elements" alone when they are no longer the same elements.
std::vector<std::string> cavityChanges(const CavitySnapshot& then, const CavitySnapshot& now,
                                       const std::vector<SnapshotEntry>& rewritten) {
    // Equal sizes are needed before the loops below may index both snapshots with the same i.
    if (then.size() != now.size())
        return {"the elements"};
    for (std::size_t i = 0; i < then.size(); ++i)
        if (!sameMember(then[i], now[i], SavedKey::type))
            return {"the elements"};
    const auto isRewritten = [&rewritten](std::size_t position, EntryField field) {
        return std::any_of(rewritten.begin(), rewritten.end(), [&](const SnapshotEntry& entry) {
            return entry.position == position && entry.field == field;
        });
    };
    std::vector<std::string> changes;
    // Going by element and then by entry gives the names in cavity order. If both entries of
    // element 2 differ and its entry1 is in `rewritten`, only the entry2 name is added.
    for (std::size_t i = 0; i < then.size(); ++i)
        for (const auto& [field, key] : {std::pair{EntryField::entry1, &SavedKey::entry1_val},
                                         std::pair{EntryField::entry2, &SavedKey::entry2_val}})
            if (!sameMember(then[i], now[i], *key) && !isRewritten(i, field))
                changes.push_back(entryName(i, typeOf(now[i]), field));
    // The wavelength is read from the first record alone, and front() needs a record to exist.
    if (!then.empty() && !sameMember(then.front(), now.front(), SavedKey::wavelength))
        changes.emplace_back("wavelength");
    return changes;
}

} // namespace

bool isOutOfDate(const ComputedFrom& madeFor, const Digest& shown, const MatchingSetup& shownSetup) {
    // This test knows nothing of rewritten entries. A result can therefore be out of date while
    // changesSince, given those entries, returns an empty list.
    return madeFor.digest != shown || (madeFor.setup && !setupChanges(*madeFor.setup, shownSetup).empty());
}

std::vector<std::string> changesSince(const ComputedFrom& madeFor, const CavitySnapshot& now,
                                      const MatchingSetup& nowSetup,
                                      const std::vector<SnapshotEntry>& rewritten) {
    std::vector<std::string> changes = cavityChanges(madeFor.cavity, now, rewritten);
    if (madeFor.setup)
        for (std::string& change : setupChanges(*madeFor.setup, nowSetup))
            changes.push_back(std::move(change));
    return changes;
}

} // namespace orlenz
