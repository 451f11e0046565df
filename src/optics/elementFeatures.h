#pragma once
// The element catalogue: the ten element types and `assign`, which turns a type and its two
// parameters into the calculated fields of a record.

#include "optics/ABCD.h"

#include <functional>
#include <optional>
#include <string>

namespace orlenz {

namespace ElementType {
inline const std::string FlatMirror = "Flat Mirror";
inline const std::string CurvedMirror = "Curved Mirror";
inline const std::string ThinLens = "Thin Lens";
inline const std::string Distance = "Distance";
inline const std::string Block = "Block";
inline const std::string BrewsterPlate = "Brewster Plate";
inline const std::string BrewsterCrystal = "Brewster Crystal";
inline const std::string FlatInterface = "Flat Interface";
inline const std::string CurvedInterface = "Curved Interface";
inline const std::string CustomElement = "Custom Element";
} // namespace ElementType

// The ten type names, in the order of the element buttons.
const std::vector<std::string>& elementTypes();
bool isKnownType(const std::string& type);
// "Distance", "Block", "Brewster Plate" and "Brewster Crystal": the beam is traced along them.
bool isLengthBearing(const std::string& type);
// "Flat Interface" and "Curved Interface": their matrix depends on the index in front of them.
bool isInterface(const std::string& type);

// Asks the user for one entry of a custom element's matrix ('A', 'B', 'C' or 'D');
// no value when the user cancels.
using CustomEntryPrompt = std::function<std::optional<double>(char entry)>;

// The fields `assign` computes; merged into a cavity record.
struct ElementFragment {
    double entry1 = 0.0;
    double entry2 = 0.0;
    double refr_index = 1.0;
    std::optional<MatrixPair> matrix;
    std::optional<double> distance;
};

// Builds the fragment of an element of `elementType` with parameters entry1 and entry2 (lengths
// and radii in mm, angles in degrees). refr_index is the index of the medium in front of the
// element, used by the interfaces only. A "Custom Element" asks `prompt` for A, B, C and D; when
// any of them is cancelled (or there is no prompt) the fragment has no matrix. An unknown type
// gives no matrix and two console lines.
ElementFragment assign(const std::string& elementType, double entry1, double entry2, double refr_index = 1.0,
                       const CustomEntryPrompt& prompt = {});

} // namespace orlenz
