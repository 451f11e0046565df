#pragma once
// Mode matching: an input beam sent once through a chain of elements (the same catalogue as the
// cavity's) and through the substrate of the end mirror it enters by, compared with the cavity's
// eigenmode there. Both beams are simple-astigmatic Gaussian beams: each plane on its own.
// Units: lengths, positions, waist radii and q in mm, the wavelength in mm; couplings from 0 to 1.

#include "optics/beamTrace.h"
#include "optics/elementRow.h"
#include "optics/physics.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace orlenz {

// The input beam in one plane.
struct InputPlane {
    double w0 = 0.0; // waist radius of the real beam (mm)
    double z = 0.0;  // the waist's position from the chain's start (mm); negative: before it
    double m2 = 1.0; // beam quality M² (1 for a Gaussian beam)
};

// Tangential plane first.
using InputBeam = std::array<InputPlane, 2>;

// A beam with M² > 1 is followed as its embedded Gaussian: the same Rayleigh range and waist
// position, a waist M times smaller. Its overlap with a Gaussian mode is then only an estimate.
bool isEstimate(const InputBeam& input);

// The beam parameter at the chain's start (in air) of the embedded Gaussian of one plane:
// q = -z + i zR with zR = pi w0² / (M² wl).
Complex inputBeamParameter(const InputPlane& plane, double wl);

// The power overlap of two one-dimensional Gaussian beams q1 and q2 at one plane in one medium:
// 2 sqrt(Im q1 Im q2) / |conj(q1) - q2|; 0 when either is no beam (Im q not positive, or not a
// number).
double planeOverlap(Complex q1, Complex q2);

// The coupling of a beam into a mode: the overlap in each plane and their product.
struct Coupling {
    std::array<double, 2> plane{}; // tangential, sagittal
    double total = 0.0;
    bool estimate = false; // an input beam with M² > 1: the embedded Gaussian's overlap
};
Coupling modeCoupling(const std::array<Complex, 2>& beam, const std::array<Complex, 2>& mode, bool estimate);

// The end mirror the input beam enters the cavity by.
enum class EntranceMirror { First, Last };

// The mirror's substrate, which the beam crosses from its flat back face to the coated face.
struct Substrate {
    double thickness = 0.0; // mm
    double index = 1.0;
};

// One element of the chain as the user gives it. A "Custom Element" needs its matrix.
struct ChainElement {
    std::string type;
    EntryValue entry1;
    EntryValue entry2;
    std::optional<Matrix2> customMatrix;
};

// The cavity's eigenmode where the beam enters it, just inside the entrance mirror, travelling
// into the cavity, and the mirror the substrate ends in.
struct MatchingTarget {
    std::array<Complex, 2> q;
    double n = 1.0;            // index of the cavity's medium at the mirror
    double mirrorRadius = 0.0; // the coated face's radius (mm); 0 for a flat mirror
};
// No value when the cavity has no calculated eigenmode.
std::optional<MatchingTarget> matchingTarget(const cavity& model, EntranceMirror end);

// The records of the chain followed by the mirror's substrate: a "Flat Interface" into the
// substrate, a "Distance" of its thickness, and the coated face into the cavity's medium (a
// "Curved Interface" for a curved mirror: for the transmitted beam a concave mirror's substrate
// is a diverging meniscus). Built as the cavity builds its records, each interface with the index
// in front of it, starting in air. `fault` names the first chain element that cannot be built, by
// its position; a fault of the substrate is at position chain.size().
struct ChainRecords {
    std::vector<ElementRecord> records;
    std::optional<std::size_t> fault;
    std::string message; // "Error: ..." when there is a fault
};
ChainRecords entranceRecords(const std::vector<ChainElement>& chain, const Substrate& substrate,
                             const MatchingTarget& target);

// The input beam traced once through the records, each plane from its own input beam parameter.
struct SinglePass {
    std::array<std::vector<ElementPassage>, 2> traces;
    std::array<Complex, 2> qEnd; // behind the last record
};
SinglePass singlePass(const std::vector<ElementRecord>& records, const std::array<Complex, 2>& qStart);

// The whole setup: input beam, the chain, the entrance and what the solver is asked.
struct LensSlot {
    std::vector<double> focalLengths; // mm
    double from = 0.0;                // the range of the lens's position from the chain's start (mm)
    double to = 0.0;
};
struct MatchingSetup {
    InputBeam input;
    std::vector<ChainElement> chain;
    EntranceMirror end = EntranceMirror::First;
    Substrate substrate;
    std::vector<LensSlot> lensSlots;
    double span = 0.0; // the distance from the chain's start to the entrance mirror, for the solver
};

// The input beam's fault ("Error: ..."), or no value: positive waists, finite positions, M² >= 1.
std::optional<std::string> inputBeamProblem(const InputBeam& input);

// The setup as it stands, on a calculated cavity.
struct MatchingOutcome {
    std::optional<Coupling> coupling; // no value with a message when it cannot be computed
    std::string message;
    std::optional<MatchingTarget> target;
    ChainRecords chain; // the chain and substrate records
    SinglePass pass;
};
MatchingOutcome evaluateMatching(const MatchingSetup& setup, const cavity& model);

// The beam drawn for a setup on one axis from the chain's start (mm): the input beam through the
// chain and the substrate, then the cavity's eigenmode as its continuation, from the entrance
// mirror to the other end mirror (the cavity turned round when the beam enters by the last one).
// Radii are in mm, as the cavity's plot shows them (the equivalent beam in Brewster elements).
// Each plane's trace has one row per path, and a limit and a name for every element of the chain,
// the substrate and the cavity.
struct MatchingProfile {
    std::array<BeamTrace, 2> beamTrace; // tangential, sagittal
    double entrance = 0.0;              // the entrance mirror's coated face
};
// `outcome` holds a coupling, computed for the eigenmode of `model` entered by `end`.
MatchingProfile matchingProfile(const MatchingOutcome& outcome, const cavity& model, EntranceMirror end);

} // namespace orlenz
