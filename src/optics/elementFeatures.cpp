/*
 * Holds the rules for each element type and builds an element's calculated fields from them. The
 * small predicates sort types by name, and parameterMeaning says which entries matter;
 * effectiveEntries is derived from it. assign picks the matrix function for the type and records
 * the index and length that belong to the element. These rules overlap, so a new type has to be
 * entered consistently in the list, the predicates, parameterMeaning and assign.
 */
#include "optics/elementFeatures.h"

#include "optics/entryLimits.h"

#include <algorithm>
#include <cmath>

namespace orlenz {

namespace {
double radians(double degrees) {
    return degrees * M_PI / 180.0;
}

// The prompt runs in the order A, B, C, D, and cancelling at one letter discards the values
// already given, so a partly filled matrix never results. The same matrix serves both planes.
std::optional<MatrixPair> askCustomMatrix(const CustomEntryPrompt& prompt) {
    // Calling an empty std::function would throw, so a missing prompt counts as cancelled.
    if (!prompt)
        return std::nullopt;
    double values[4];
    const char letters[4] = {'A', 'B', 'C', 'D'};
    for (int i = 0; i < 4; ++i) {
        const std::optional<double> value = prompt(letters[i]);
        if (!value)
            return std::nullopt;
        values[i] = *value;
    }
    const Matrix2 m{values[0], values[1], values[2], values[3]};
    return MatrixPair{m, m};
}
} // namespace

const std::vector<std::string>& elementTypes() {
    using namespace ElementType;
    static const std::vector<std::string> types = {
        FlatMirror,      CurvedMirror,  Distance,        Block,    BrewsterPlate,
        BrewsterCrystal, FlatInterface, CurvedInterface, ThinLens, CustomElement};
    return types;
}

// The match is exact, including case and spaces.
bool isKnownType(const std::string& type) {
    const auto& types = elementTypes();
    return std::find(types.begin(), types.end(), type) != types.end();
}

bool isLengthBearing(const std::string& type) {
    using namespace ElementType;
    return type == Distance || type == Block || type == BrewsterPlate || type == BrewsterCrystal;
}

bool isInterface(const std::string& type) {
    return type == ElementType::FlatInterface || type == ElementType::CurvedInterface;
}

// Has to agree with assign: these are the types whose matrix functions receive its refr_index
// parameter.
bool usesIndexInFront(const std::string& type) {
    using namespace ElementType;
    return isInterface(type) || type == Block || type == BrewsterPlate || type == BrewsterCrystal;
}

bool keepsMediumBehind(const std::string& type) {
    using namespace ElementType;
    return type == FlatMirror || type == CurvedMirror || type == ThinLens || type == Block ||
           type == BrewsterPlate || type == BrewsterCrystal;
}

// An entry that falls through to the end has no effect on a calculation, and effectiveEntries
// leaves it out: a flat mirror yields an empty list, a flat interface only entry2.
std::optional<ParameterMeaning> parameterMeaning(const std::string& type, EntryField field) {
    using namespace ElementType;
    const bool first = field == EntryField::entry1;
    const ParameterMeaning index{"refractive index", "", "index"};
    const ParameterMeaning radius{"radius of curvature", "mm", "radius"};
    if (type == CurvedMirror)
        return first ? radius : ParameterMeaning{"angle of incidence", "°", "angle"};
    if (type == ThinLens)
        return first ? ParameterMeaning{"focal length", "mm", "focal length"}
                     : ParameterMeaning{"tilt angle", "°", "tilt"};
    if (isLengthBearing(type)) {
        const std::string length = type == BrewsterPlate ? "thickness" : "length";
        return first ? ParameterMeaning{length, "mm", length} : index;
    }
    if (type == CurvedInterface)
        return first ? radius : index;
    if ((type == FlatInterface || type == CustomElement) && !first)
        return index;
    return std::nullopt;
}

std::vector<EntryField> effectiveEntries(const std::string& type) {
    std::vector<EntryField> entries;
    for (const EntryField field : {EntryField::entry1, EntryField::entry2})
        if (parameterMeaning(type, field))
            entries.push_back(field);
    return entries;
}

std::string parameterText(const ParameterMeaning& meaning) {
    return meaning.unit.empty() ? meaning.name : meaning.name + " (" + meaning.unit + ")";
}

bool calculableEntries(const std::string& type, double entry1, double entry2) {
    return !entryFault(type, entry1, entry2);
}

ElementFragment assign(const std::string& elementType, double entry1, double entry2, double refr_index,
                       const CustomEntryPrompt& prompt) {
    using namespace ElementType;
    ElementFragment fragment;
    fragment.entry1 = entry1;
    fragment.entry2 = entry2;

    if (elementType == FlatMirror) {
        fragment.matrix = flat_mirror(entry1, entry2);
    } else if (elementType == CurvedMirror) {
        // Entries hold degrees and are stored that way; only the matrix functions get radians, so
        // 90 becomes about 1.571.
        fragment.matrix = tilted_curved_mirror(entry1, radians(entry2));
    } else if (elementType == ThinLens) {
        fragment.matrix = thin_lens(entry1, radians(entry2));
    } else if (isLengthBearing(elementType)) {
        // The final else stands for the Brewster crystal, so a type added to isLengthBearing needs
        // a branch of its own here.
        if (elementType == Distance)
            fragment.matrix = distance(entry1, entry2);
        else if (elementType == Block)
            fragment.matrix = block(entry1, entry2, refr_index);
        else if (elementType == BrewsterPlate)
            fragment.matrix = brewster_plate(entry1, entry2, refr_index);
        else
            fragment.matrix = brewster_crystal(entry1, entry2, refr_index);
        fragment.distance = entry1;
        fragment.refr_index = entry2;
    } else if (elementType == CustomElement) {
        // May come back empty after a cancelled prompt; the index is recorded all the same.
        fragment.matrix = askCustomMatrix(prompt);
        fragment.refr_index = entry2;
    } else if (elementType == FlatInterface) {
        fragment.matrix = flat_interface(refr_index, entry2);
        fragment.refr_index = entry2;
    } else if (elementType == CurvedInterface) {
        fragment.matrix = curved_interface(entry1, refr_index, entry2);
        fragment.refr_index = entry2;
    }
    return fragment;
}

} // namespace orlenz
