#pragma once
// The trace of a beam through a chain of elements: how the beam passes one element, the medium
// it is in between elements, and the trace of a cavity's eigenmode in one plane (the beam
// parameter q at every face, from the reference plane at element 0 through every element to the
// last one). The sampled beam of the plots, the exact beam data, the beam-size sweep, the
// designer's conditions and its search all go by these rules.
// Units: lengths, positions and q in mm.

#include "optics/ABCD.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace orlenz {

struct ElementRecord;

// How the beam passes an element.
enum class PassageKind {
    Thin,    // its matrix acts on q
    Segment, // a "Distance": q runs along its length
    Faced,   // "Block", "Brewster Plate", "Brewster Crystal": entry face, path inside, exit face
};
PassageKind passageKind(const std::string& type);

// Which radius a measurement of the tangential beam inside a "Brewster Plate" or "Brewster
// Crystal" gives. Its faces, tilted at Brewster's angle, widen the tangential beam by n / nOutside
// on the way in and narrow it back on the way out (Kogelnik et al., astigmatically compensated
// cavities): inside, the physical radius is that many times the reduced one, the radius of the
// equivalent beam that runs on continuously from the beam outside and that the cavity plot draws.
// Everywhere else, and in the sagittal plane, the two are the same.
enum class RadiusKind { Physical, Reduced };

// Whether the reduced beam inside an element of `type` differs from the physical one: the
// Brewster elements.
bool hasReducedBeam(const std::string& type);
// The physical radius over the reduced one in plane p inside an element of `type` and index n,
// entered from a medium of index `outside`: n / outside in the tangential plane of a Brewster
// element, else 1.
double physicalOverReduced(const std::string& type, Plane p, double n, double outside);

// What the beam meets at one element, in both planes, built for the medium in front of it.
struct ElementOptics {
    PassageKind kind = PassageKind::Thin;
    MatrixPair matrix;        // the element's own matrix; the one a thin element acts with
    double refr_index = 1.0;  // the element's index: inside a length-bearing element, else behind it
    bool keepsMedium = false; // keepsMediumBehind: the beam leaves it into the medium it came from
    MatrixPair entryFace;     // faced elements only
    MatrixPair exitFace;
    double pathLength = 0.0; // length-bearing elements: the path inside (a Brewster plate's is oblique)
    std::array<double, 2> radiusDivisor{1.0, 1.0}; // the physical radius over the reduced one
                                                   // (physicalOverReduced), per plane
};

// What the physical radius inside the element is divided by in plane p to give a radius of `kind`.
inline double radiusDivisor(const ElementOptics& optics, Plane p, RadiusKind kind) {
    return kind == RadiusKind::Reduced ? optics.radiusDivisor[p] : 1.0;
}

// The optics of an element of `type` with its matrix, index and length (0 for thin elements),
// behind a medium of index `outside`.
ElementOptics elementOptics(const std::string& type, const MatrixPair& matrix, double refr_index,
                            double distance, double outside);

// The beam q arriving at a length-bearing element, in plane p, at the start of its path inside.
inline Complex pathStartOf(const ElementOptics& optics, Plane p, Complex q) {
    return optics.kind == PassageKind::Faced ? q_propagation(optics.entryFace[p], q) : q;
}

// The beam q arriving at the element, in plane p, taken through it: the beam leaving it. For a
// length-bearing element *pathStart becomes the beam at the start of its path inside.
inline Complex passElement(const ElementOptics& optics, Plane p, Complex q, Complex* pathStart) {
    if (optics.kind == PassageKind::Thin)
        return q_propagation(optics.matrix[p], q);
    q = pathStartOf(optics, p, q);
    *pathStart = q;
    q = q + optics.pathLength;
    if (optics.kind == PassageKind::Faced)
        q = q_propagation(optics.exitFace[p], q);
    return q;
}

// The refractive index of the medium behind an element for a beam that was in `outside` in front
// of it: `outside` again where the element keeps the medium (keepsMediumBehind), else its index.
inline double indexBehind(const ElementOptics& optics, double outside) {
    return optics.keepsMedium ? outside : optics.refr_index;
}

// The refractive index of the medium the beam is in just before it reaches element `element`:
// the index behind each element before it in turn (indexBehindElement(k, outside)), starting
// from 1. Elements 0 and 1 are both reached by the beam leaving element 0.
template <class IndexBehindElement>
double indexInFrontOf(int element, const IndexBehindElement& indexBehindElement) {
    double n = 1.0;
    for (int k = 0; k < std::max(element, 1); ++k)
        n = indexBehindElement(k, n);
    return n;
}
// indexBehind for a record; one of no known type, without an index, leaves the beam where it was.
double outsideIndexBehind(const ElementRecord& record, double outside);
// indexInFrontOf for a list of records in element order.
double indexInFrontOf(int order, const std::vector<ElementRecord>& elementList);

// The beam along the path inside one length-bearing element.
struct PathBeam {
    Complex qStart;     // just inside the entry face, in the element's medium
    double length = 0;  // the path length inside (mm): a Brewster plate's oblique path
    double n = 1;       // refractive index inside
    double zStart = 0;  // where the path starts along the cavity (mm)
    double divisor = 1; // the physical radius over the reduced one, which the plots show
    Complex at(double s) const { return qStart + s; }
};

// What the physical radius along the path is divided by to give a radius of `kind`.
inline double radiusDivisor(const PathBeam& path, RadiusKind kind) {
    return kind == RadiusKind::Reduced ? path.divisor : 1.0;
}
// The physical radius along the path of a reduced one.
inline double physicalFromReduced(double reduced, const PathBeam& path) {
    return reduced * path.divisor;
}

// The beam along the path of a length-bearing element in plane p, from qStart just inside its
// entry face (passElement's path start), the path starting at zStart along the cavity.
inline PathBeam pathOf(const ElementOptics& optics, Plane p, Complex qStart, double zStart) {
    return PathBeam{qStart, optics.pathLength, optics.refr_index, zStart, optics.radiusDivisor[p]};
}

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

// The passage of the length-bearing element at `position` among the length-bearing elements of a
// trace (the segment of that number in its sampled beam); none past the last.
const ElementPassage* lengthBearingPassage(const std::vector<ElementPassage>& passages, int position);

} // namespace orlenz
