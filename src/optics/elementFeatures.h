#pragma once
// The element catalogue: the ten element types and `assign`, which turns a type and its two
// parameters into the calculated fields of a record.

#include "optics/ABCD.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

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
// "Flat Interface" and "Curved Interface".
bool isInterface(const std::string& type);
// The types whose matrix depends on the index of the medium in front of them: the interfaces, and
// "Block", "Brewster Plate" and "Brewster Crystal", whose faces refract from that medium.
bool usesIndexInFront(const std::string& type);
// The types that leave the beam in the medium it came from: mirrors and thin lenses, which have no
// index of their own, and "Block", "Brewster Plate" and "Brewster Crystal", whose exit face lets
// the beam out into it. Every other type leaves the beam in its own index (a distance's, the one
// behind an interface or a custom element).
bool keepsMediumBehind(const std::string& type);

// One of an element's two entries.
enum class EntryField { entry1, entry2 };

// What an entry stands for where it changes a calculation: its name, its unit ("mm", "°", or
// empty for a refractive index), and a brief name for a narrow column ("radius", "angle",
// "index").
struct ParameterMeaning {
    std::string name;
    std::string unit;
    std::string brief;
};

// The meaning of an entry of a type; no value where the entry changes nothing (a flat mirror's
// entries, a flat interface's first entry, a custom element's first entry, any entry of an
// unknown type). A custom element's second entry is the index behind it: its matrix is the
// user's and does not follow its entries.
std::optional<ParameterMeaning> parameterMeaning(const std::string& type, EntryField field);
// The entries of a type that change a calculation, entry1 first.
std::vector<EntryField> effectiveEntries(const std::string& type);
// The meaning as a label: "radius of curvature (mm)", "refractive index".
std::string parameterText(const ParameterMeaning& meaning);

// Whether an element with these entries can be part of a calculated cavity: no entry fault of
// entryLimits.h (a length above 0, radii and focal lengths other than 0, angles within ±90°,
// indices in their physical range). Values that fail make a point of a sweep or map hold no beam.
bool calculableEntries(const std::string& type, double entry1, double entry2);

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
// element (indexInFrontOf), used by the types of usesIndexInFront only. A "Custom Element" asks `prompt` for
// A, B, C and D; when any of them is cancelled (or there is no prompt) the fragment has no matrix. An unknown
// type gives no matrix (the set-up check then refuses the cavity, naming the element).
ElementFragment assign(const std::string& elementType, double entry1, double entry2, double refr_index = 1.0,
                       const CustomEntryPrompt& prompt = {});

} // namespace orlenz
