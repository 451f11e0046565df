#pragma once
// The trace of a cavity's eigenmode in one plane: the beam parameter q at every face, from the
// reference plane at element 0 through every element to the last one. The sampled beam of the
// plots and the exact beam data are both read from it.
// Units: lengths, positions and q in mm.

#include "optics/ABCD.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace orlenz {

struct ElementRecord;

// The beam along the path inside one length-bearing element.
struct PathBeam {
    Complex qStart;     // just inside the entry face, in the element's medium
    double length = 0;  // the path length inside (mm): a Brewster plate's oblique path
    double n = 1;       // refractive index inside
    double zStart = 0;  // where the path starts along the cavity (mm)
    double divisor = 1; // the plots show the physical radius divided by this: n for the
                        // tangential plane of Brewster elements (the equivalent beam), else 1
    Complex at(double s) const { return qStart + s; }
};

// The beam at one element, on the way from element 0 to the last element.
struct ElementPassage {
    std::size_t element = 0;      // position in the list
    Complex qFront;               // arriving at the element; at element 0 the beam coming back to it
    double nFront = 1;            // index of the medium in front of the element
    Complex qBehind;              // leaving it toward the next element
    double zEnd = 0;              // where the element ends along the cavity (mm)
    double gouyPhase = 0;         // gained through the element (rad); none at element 0
    std::optional<PathBeam> path; // length-bearing elements
};

// Where the beam q0 of a trace stands.
enum class TraceStart {
    LeavingFirst, // a cavity's reference plane: q0 has already left element 0 toward element 1
    BeforeFirst,  // a single pass: q0 arrives at element 0, which acts on it like every other
};

// Traces q0 through every element of E_list in plane proy: records' own matrices for thin
// elements, the face matrices and the path inside for "Block", "Brewster Plate" and "Brewster
// Crystal". An element of unknown type is skipped (the set-up check refuses a cavity with one
// before any trace).
std::vector<ElementPassage> traceElements(const std::vector<ElementRecord>& E_list, Complex q0, Plane proy,
                                          TraceStart start = TraceStart::LeavingFirst);

} // namespace orlenz
