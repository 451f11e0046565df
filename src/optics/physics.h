#pragma once
// The cavity model: the ordered element records, the wavelength, and the calculations on them
// (set-up check, round trip, stability, eigenmode, beam propagation and the two parameter sweeps).
// The record of one element is in elementRecord.h, the faults of a calculation in
// cavityFaults.h, the sweeps' results in sweeps.h.
// Units: lengths in mm, the wavelength in mm, beam radii in mm (the sweeps return µm).

#include "optics/ABCD.h"
#include "optics/beamData.h"
#include "optics/cavityFaults.h"
#include "optics/elementFeatures.h"
#include "optics/elementRecord.h"
#include "optics/elementRow.h"
#include "optics/sweeps.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace orlenz {

// Points sampled along every length-bearing element, and values of every sweep.
constexpr int samplesPerSegment = 100;
using Segment = std::array<double, samplesPerSegment>;

// The beam of one plane along the cavity.
struct BeamTrace {
    std::vector<Segment> z;         // positions (mm), one row per length-bearing element
    std::vector<Segment> w;         // beam radii (mm)
    std::vector<double> limits;     // where each element ends (mm)
    std::vector<std::string> names; // each element's type, empty for a "Distance"
};

// The refractive index at the reference plane, where the beam leaves element 0 for element 1.
double referenceIndex(const std::vector<ElementRecord>& elements);

// The beam parameter in front of elementX, from q0 (tangential, sagittal) through the records'
// own matrices at positions 1 .. Order(elementX) - 1.
std::array<Complex, 2> q_element(const std::array<Complex, 2>& q0, const ElementRecord& elementX,
                                 const std::vector<ElementRecord>& elementList);

// Where sample i of a path of `length` lies from the path's start: samplesPerSegment evenly
// spaced points, the last exactly at the end.
inline double pathSampleOffset(int i, double length) {
    const double step = length / (samplesPerSegment - 1);
    return i == samplesPerSegment - 1 ? length : i * step;
}
// The beam radius (mm) at sample i of a path: the reduced one, as the plots show it, or the
// physical one (see RadiusKind).
inline double sampledRadius(const PathBeam& path, int i, double wl, RadiusKind kind = RadiusKind::Reduced) {
    return beamRadius(path.at(pathSampleOffset(i, path.length)), wl, path.n) / radiusDivisor(path, kind);
}
// Whether a traced beam is a beam all along: every sampled radius of every path is a beam radius
// (isBeamRadius). A beam confined at the reference plane stays one through elements whose
// determinant is positive (Im(1/q) keeps its sign); one of determinant 0 or below (a custom
// element) can turn it into no beam, and then the cavity is at the edge of stability.
bool holdsBeamAlong(const PathBeam& path, double wl);
bool holdsBeamAlong(const std::vector<ElementPassage>& passages, double wl);
// The same of a beam already sampled (sampledBeam), from its radii.
bool holdsBeamAlong(const BeamTrace& sampled);

// Traces the beam q0, leaving element 0 toward element 1, through every element in one plane.
BeamTrace propagation(const std::vector<ElementRecord>& E_list, Complex q0, double wl, Plane proy);
// The beam of the trace `passages` through E_list, sampled along every length-bearing element.
BeamTrace sampledBeam(const std::vector<ElementRecord>& E_list, const std::vector<ElementPassage>& passages,
                      double wl);

// The element (its Order) at which the round trip of E_list in one plane first holds a number
// that is not finite, in the order of calcCavityMatrix's product; no value when it holds none.
std::optional<int> unformableFactor(const std::vector<ElementRecord>& E_list, Plane proy);

class cavity {
public:
    std::vector<ElementRecord> elementList;
    int numberOfElements = 0;
    double wl_mm = 0.001;
    // Asks the user for a custom element's matrix entries; without one a custom element
    // cannot be built.
    CustomEntryPrompt customEntryPrompt;
    // Where calcElementData reads the elements' entries (the cavity document's rows).
    const ElementEntries* entries = nullptr;

    // Results of the last calculation that reached them.
    std::optional<MatrixPair> cavityMatrix;
    std::optional<std::array<Complex, 2>> q0;
    // The beam along the cavity in each plane, tangential first; empty until a calculation
    // traces one.
    std::array<BeamTrace, 2> beamTrace;
    // Exact beam data of the same calculation as the beam fields.
    std::optional<CavityBeamData> beamData;

    // List keeping.
    // Appends the record of the element `elementID` of `type` at `order`.
    void addElement(int elementID, const std::string& type, int order, bool vector);
    void updateValue(int elementID, int Order);
    void reorderList();
    ElementRecord* findElement(int elementID);
    const ElementRecord* findElement(int elementID) const;
    ElementRecord* findElement_byNumber(int elementOrder);
    const ElementRecord* findElement_byNumber(int elementOrder) const;
    struct EntryTexts {
        std::vector<std::string> all;
        std::vector<std::string> lengthBearing;
        std::vector<std::string> others;
    };
    EntryTexts optionMenuLists() const;
    bool minimumElements() const;
    bool closedCavity() const;

    // Set-up and round trip.
    bool calcElementData();
    bool elementLengths() const;
    bool basicSetup();
    // Why the last basicSetup failed; no value after one that passed.
    const std::optional<SetupFault>& lastSetupFault() const { return setupFault_; }
    static Matrix2 calcCavityMatrix(const std::vector<ElementRecord>& E_list, Plane proy);
    // Both planes inside the stable range, clear of its edge (stabilityRange).
    static bool stabilityBool(const MatrixPair& M_cav);
    // 1 - m^2 per plane inside the stable range (normalisedStability), 0 at its edge and beyond.
    static std::array<double, 2> stabilityValue(const MatrixPair& M_cav);

    // Eigenmode and beam. False when the set-up check fails or when a plane holds no beam
    // (lastBeamFault says which).
    bool calcCavity();
    // Why the last calcCavity after a passing set-up traced no beam; no value after one that did.
    const std::optional<BeamFault>& lastBeamFault() const { return beamFault_; }
    // True once a calculation has traced a beam.
    bool hasSolution() const { return q0.has_value(); }

    // Sets one entry of the element `elementID` in `myList` to Value and rebuilds what it changes:
    // the element, and the elements behind it built behind a medium it changes.
    std::vector<ElementRecord>& updateOtherList(int elementID, std::vector<ElementRecord>& myList,
                                                EntryField fieldToUpdate, double Value) const;
    // Sweeps over a varied quantity (sweeps.h, variation.h); no value for a range that is not all
    // finite, a set-up that fails, an unknown element or parameter.
    std::optional<StabilitySweep> calcStability(const VariedQuantity& quantity, double xstart, double xend);
    std::optional<BeamsizeSweep> calcBeamsize(int watchElementOrder, const VariedQuantity& quantity,
                                              double xstart, double xend);
    // The same over one entry of one element (the first unless told).
    std::optional<StabilitySweep> calcStability(int elementOrder, double xstart, double xend,
                                                EntryField field = EntryField::entry1);
    std::optional<BeamsizeSweep> calcBeamsize(int watchElementOrder, int varElementOrder, double xstart,
                                              double xend, EntryField field = EntryField::entry1);

private:
    bool fail(SetupFault::Kind kind, int order = -1, std::optional<EntryField> field = std::nullopt);
    // The first length-bearing element whose length is 0 or negative.
    const ElementRecord* firstLengthFault() const;
    bool calculableElements();
    // What a sweep of the quantity sets; no value for an unknown element or parameter.
    std::optional<Variation> sweptVariation(const VariedQuantity& quantity) const;

    // Traces both planes from q0 into the result fields; false with the fault when a traced
    // radius is no beam radius.
    bool traceBeam(const std::array<Complex, 2>& q0Pair);

    std::optional<SetupFault> setupFault_;
    std::optional<BeamFault> beamFault_;
};

} // namespace orlenz
