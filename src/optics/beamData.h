#pragma once
// The beam data of a calculated cavity, computed from the beam parameter at every face (never
// from the sampled curves): the beam where each element stands, the waist, Rayleigh range,
// divergence and Gouy phase of every length-bearing element, and the cavity's round-trip Gouy
// phases, optical length, free spectral range, transverse mode spacings and mode frequencies.
// Units: lengths, positions and radii of curvature in mm, beam radii in mm, angles and phases in
// rad, frequencies in Hz.
//
// Inside "Brewster Plate" and "Brewster Crystal" elements the plots show the reduced tangential
// radius (the equivalent beam, continuous across the faces; see RadiusKind). Both that radius
// (w, w0) and the physical one (wPhysical, w0Physical) are given there; everywhere else the two
// are equal. Rayleigh ranges and divergences are those of the physical beam.

#include "optics/beamTrace.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace orlenz {

// Speed of light in vacuum, mm/s.
constexpr double speedOfLight = 299792458.0e3;
// Transverse modes TEMmn are listed up to this order m + n.
constexpr int highestModeOrder = 4;
// A round-trip Gouy phase psi is near-degenerate when psi / 2pi lies within this distance of a
// fraction whose denominator is at most degenerateDenominator.
constexpr double degenerateTolerance = 0.002;
constexpr int degenerateDenominator = 6;

// The beam in one plane at one place.
struct LocalBeam {
    double w = 0;         // beam radius as plotted (mm)
    double wPhysical = 0; // physical beam radius (mm)
    double R = 0;         // wavefront radius (mm), infinite for a flat wavefront
};

// The waist of the beam in one plane in one length-bearing element.
struct ElementWaist {
    double w0 = 0;            // as plotted (mm)
    double w0Physical = 0;    // mm
    double fromStart = 0;     // from the start of the element's path, along it (mm)
    double z = 0;             // along the cavity (mm)
    bool inside = false;      // on the element's path, not only on its virtual extension
    double rayleighRange = 0; // mm
    double divergence = 0;    // far-field half-angle (rad)
    double gouyPhase = 0;     // gained across the element (rad)
};

// The beam where one element stands: arriving at a thin element (at element 0 the beam coming
// back to it), at the end of the path inside a length-bearing element.
struct ElementBeam {
    std::size_t element = 0; // position in the list
    double z = 0;            // where the element ends along the cavity (mm)
    double n = 1;            // index of the medium in which w and R are taken
    bool equivalent = false; // a Brewster element: w and wPhysical differ in the tangential plane
    std::array<LocalBeam, 2> beam;
    std::optional<std::array<ElementWaist, 2>> waist; // length-bearing elements
};

struct TransverseMode {
    int m = 0;         // order in the tangential plane
    int n = 0;         // order in the sagittal plane
    double offset = 0; // frequency above TEM00 of the same longitudinal order, modulo the FSR (Hz)
};

// A fraction p / q.
struct Fraction {
    int p = 0;
    int q = 1;
    // "p/q", or p alone when q is 1.
    std::string text() const {
        return q == 1 ? std::to_string(p) : std::to_string(p) + "/" + std::to_string(q);
    }
};

struct CavityModes {
    std::array<double, 2> gouyPhase{};   // round trip (rad)
    double opticalLength = 0;            // round trip (mm)
    double fsr = 0;                      // free spectral range (Hz)
    std::array<double, 2> modeSpacing{}; // FSR psi / 2pi (Hz)
    std::vector<TransverseMode> modes;   // m + n = 0 .. highestModeOrder, by order, m falling
    // The fraction near which psi / 2pi lies, per plane, when the plane is near-degenerate.
    std::array<std::optional<Fraction>, 2> nearFraction;
    bool degenerate() const { return nearFraction[0].has_value() || nearFraction[1].has_value(); }
};

struct CavityBeamData {
    std::vector<ElementBeam> elements;
    CavityModes modes;
    // The traces the data were computed from (tangential, sagittal), for the beam anywhere.
    std::array<std::vector<ElementPassage>, 2> traces;
    double wl = 0; // mm
};

// The beam data of a stable cavity whose eigenmode q0 was traced into `traces`
// (tangential, sagittal), with round-trip matrices roundTrip, at wavelength wl (mm).
CavityBeamData cavityBeamData(std::array<std::vector<ElementPassage>, 2> traces, const MatrixPair& roundTrip,
                              const std::array<Complex, 2>& q0, double wl);

// The round-trip Gouy phase (rad) of one plane: -arg(A + B / q0) of the round trip M, taken on the
// branch (a multiple of 2pi added) nearest `gained`, the phase gained element by element.
double roundTripGouyPhase(const Matrix2& M, Complex q0, double gained);

// The fraction p / q (q <= degenerateDenominator) within degenerateTolerance of `cycles` modulo 1.
std::optional<Fraction> nearbyFraction(double cycles);

// The beam at position z along the cavity in both planes, computed from q at that exact place.
struct BeamAtPosition {
    std::size_t element = 0; // the length-bearing element whose path holds z
    double n = 1;
    bool equivalent = false; // a Brewster element: w and wPhysical differ in the tangential plane
    std::array<LocalBeam, 2> beam;
};
// No value where no path holds z. At the boundary of two paths the first one counts.
std::optional<BeamAtPosition> beamAt(const CavityBeamData& data, double z);

} // namespace orlenz
