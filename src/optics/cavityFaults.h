#pragma once
// Why a calculation of the cavity failed, and the user's message for it: a set-up the check
// refused, or a round trip that holds no beam. And the warnings about a set-up that calculates but
// is probably not what the user meant.

#include "optics/ABCD.h"
#include "optics/elementFeatures.h"
#include "optics/elementRecord.h"
#include "optics/entryLimits.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace orlenz {

// Why the set-up check refused the cavity, which element (by Order) is at fault, and which of
// its entries where one is to blame.
struct SetupFault {
    enum Kind {
        TooFewElements,
        InvalidEntry,         // an entry holds no valid number
        CustomCancelled,      // a custom element's matrix input was cancelled
        UnknownType,          // an element type the catalogue does not know
        UnusableEntry,        // an entry a calculation cannot take (`entry` says which and why)
        OpenCavity,           // an end element is not a mirror (`order`: the first such end)
        WavelengthOutOfRange, // no element to blame
    };
    Kind kind;
    int order = -1;
    std::optional<EntryField> field;
    std::optional<EntryFault> entry; // UnusableEntry
    double wavelength_mm = 0.0;      // WavelengthOutOfRange
};

// The user's message for a refused set-up: what is wrong, naming the element at fault where one
// is to blame (an empty cavity, a missing end mirror and at which end, an entry and why it
// cannot be used).
std::string setupFaultMessage(const SetupFault& fault, const std::vector<ElementRecord>& elements);

// The user's message for a round trip that is not stable: the plane or planes at fault and their
// (A + D) / 2, which a stable cavity keeps between -1 and 1.
std::string instabilityMessage(const MatrixPair& roundTrip);

// Why the last calcCavity traced no beam although the set-up check passed.
struct BeamFault {
    enum Kind {
        NotStable,       // a plane beyond the edge of stability
        EdgeOfStability, // no plane beyond it, but a plane holds no beam (see eigenmode)
        NoRoundTrip,     // the round trip's matrix holds a number that is not finite
    };
    BeamFault() = default;
    BeamFault(Kind kind, std::array<bool, 2> planes) : kind(kind), planes(planes) {}

    Kind kind = NotStable;
    std::array<bool, 2> planes{}; // EdgeOfStability, NoRoundTrip: which planes, tangential first
    // NoRoundTrip: the element whose factor spoilt the product (its entry text), and whether its
    // matrix is singular (its determinant 0, so that it cannot be passed backwards).
    std::string element;
    bool singular = false;
};

// The user's message for a calculation that found no beam: instabilityMessage of the round trip,
// the edge of stability naming its planes, or why the round trip cannot be formed.
std::string beamFaultMessage(const BeamFault& fault, const MatrixPair& roundTrip);

// A "Distance" whose index differs from that of the medium the beam reaches it in (indexInFrontOf),
// with no interface between: the beam parameter passes unchanged while the index that its radius
// is taken in changes, so the radius jumps where the distance starts.
struct MediumWithoutInterface {
    int order = -1;          // the distance
    double indexInFront = 1; // the medium in front of it
    double index = 1;        // its own
};

// Every such distance of a set-up that passed the check, in element order.
std::vector<MediumWithoutInterface> mediaWithoutInterface(const std::vector<ElementRecord>& elements);
// The warning for the row of the distance (its tooltip), and the one for the status bar, which
// names the first distance and counts the others.
std::string mediumWarningText(const MediumWithoutInterface& warning);
std::string mediumWarningMessage(const std::vector<MediumWithoutInterface>& warnings,
                                 const std::vector<ElementRecord>& elements);

} // namespace orlenz
