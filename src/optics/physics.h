#pragma once
// The cavity model: the ordered element records, the wavelength, and the calculations on them
// (set-up check, round trip, stability, eigenmode, beam propagation and the two parameter sweeps).
// Units: lengths in mm, the wavelength in mm, beam radii in mm (the sweeps return µm).

#include "optics/ABCD.h"
#include "optics/beamData.h"
#include "optics/elementFeatures.h"
#include "optics/elementRow.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace orlenz {

// Points sampled along every length-bearing element, and values of every sweep.
constexpr int samplesPerSegment = 100;
using Segment = std::array<double, samplesPerSegment>;

// One element of the cavity. The fields after `isVector` appear with the first calculation
// of the element and are refreshed only when its entries change.
struct ElementRecord {
    int ID = 0;
    std::string Type;
    int Order = 0;
    ElementRow* Widget = nullptr;
    ElementIcon* Icon = nullptr;
    bool isVector = false;

    std::optional<double> entry1;
    std::optional<double> entry2;
    std::optional<double> refr_index;
    std::optional<MatrixPair> matrix;
    std::optional<double> distance;
    // The index of the medium in front that an interface was last built behind.
    std::optional<double> incomingIndex;

    void merge(const ElementFragment& fragment);
    // Takes the fields of `earlier`'s calculation (those after `isVector`), as they were.
    void restoreCalculation(const ElementRecord& earlier);
};

// Why the set-up check refused the cavity, which element (by Order) is at fault, and which of
// its entries where one is to blame.
struct SetupFault {
    enum Kind {
        TooFewElements,
        InvalidEntry,    // an entry holds no valid number
        CustomCancelled, // a custom element's matrix input was cancelled
        UnknownType,     // an element type the catalogue does not know
        ZeroLength,
        NegativeLength,
        OpenCavity,            // an end element is not a mirror
        IndexNotPositive,      // an element's refractive index is 0 or below
        ZeroRadius,            // a curved interface of radius 0
        WavelengthNotPositive, // no element to blame
    };
    Kind kind;
    int order = -1;
    std::optional<EntryField> field;
};

// The user's message for a refused set-up: the specific fault where one element is to blame,
// "Error: construct a proper cavity first..." otherwise.
std::string setupFaultMessage(const SetupFault& fault, const std::vector<ElementRecord>& elements);

// The user's message for a round trip that is not stable: the plane or planes at fault and their
// (A + D) / 2, which a stable cavity keeps between -1 and 1.
std::string instabilityMessage(const MatrixPair& roundTrip);

// Why the last calcCavity traced no beam although the set-up check passed.
struct BeamFault {
    enum Kind {
        NotStable,       // a plane beyond the edge of stability
        EdgeOfStability, // no plane beyond it, but a plane holds no beam (see eigenmode)
    };
    Kind kind = NotStable;
    std::array<bool, 2> planes{}; // EdgeOfStability: which planes, tangential first
};

// The user's message for a calculation that found no beam: instabilityMessage of the round trip,
// or the edge of stability naming its planes.
std::string beamFaultMessage(const BeamFault& fault, const MatrixPair& roundTrip);

// The beam of one plane along the cavity.
struct BeamTrace {
    std::vector<Segment> z;         // positions (mm), one row per length-bearing element
    std::vector<Segment> w;         // beam radii (mm)
    std::vector<double> limits;     // where each element ends (mm)
    std::vector<std::string> names; // each element's type, empty for a "Distance"
};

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
// The beam radius (mm) at sample i of a path, as the plots show it (divided by the path's divisor).
inline double sampledRadius(const PathBeam& path, int i, double wl) {
    return beamRadius(path.at(pathSampleOffset(i, path.length)), wl, path.n) / path.divisor;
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

struct StabilitySweep {
    std::vector<double> x;
    std::vector<double> tangential;
    std::vector<double> sagittal;
    std::string xLabel;
};

// A sample at which a plane holds no beam has no radius in that plane.
using SweptRadius = std::optional<double>;

struct BeamsizeSweep {
    std::vector<double> x;
    std::vector<SweptRadius> tangential; // µm
    std::vector<SweptRadius> sagittal;   // µm
    std::string xLabel;
    std::string yLabel;
};

// Whether the sweep's evenly spaced values from xstart to xend are all finite; limits such as
// 1e308 and -1e308 overflow the step. The sweeps refuse other ranges.
bool isSweepRange(double xstart, double xend);

class cavity {
public:
    std::vector<ElementRecord> elementList;
    int numberOfElements = 0;
    double wl_mm = 0.001;
    // Asks the user for a custom element's matrix entries; without one a custom element
    // cannot be built.
    CustomEntryPrompt customEntryPrompt;

    // Results of the last calculation that reached them.
    std::optional<MatrixPair> cavityMatrix;
    std::optional<std::array<Complex, 2>> q0;
    std::vector<Segment> z_tan, wz_tan, z_sag, wz_sag;
    std::vector<double> z_limits_tan, z_limits_sag;
    std::vector<std::string> z_names_tan, z_names_sag;
    // Exact beam data of the same calculation as the beam fields.
    std::optional<CavityBeamData> beamData;

    // List keeping.
    void addElement(ElementRow* widget, ElementIcon* icon, bool vector);
    void updateValue(int elementID, int Order);
    void reorderList();
    ElementRecord* findElement(int elementID);
    const ElementRecord* findElement(int elementID) const;
    ElementRecord* findElement_byNumber(int elementOrder);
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

    // Sweeps over one entry of one element (the first unless told).
    std::vector<ElementRecord>& updateOtherList(int elementID, std::vector<ElementRecord>& myList,
                                                EntryField fieldToUpdate, double Value) const;
    std::optional<StabilitySweep> calcStability(int elementOrder, double xstart, double xend,
                                                EntryField field = EntryField::entry1);
    std::optional<BeamsizeSweep> calcBeamsize(int watchElementOrder, int varElementOrder, double xstart,
                                              double xend, EntryField field = EntryField::entry1);

private:
    bool fail(SetupFault::Kind kind, int order = -1, std::optional<EntryField> field = std::nullopt);
    // The first length-bearing element whose length is 0 or negative.
    const ElementRecord* firstLengthFault() const;
    bool refractiveIndices();

    // Traces both planes from q0 into the result fields; false with the fault when a traced
    // radius is no beam radius.
    bool traceBeam(const std::array<Complex, 2>& q0Pair);

    std::optional<SetupFault> setupFault_;
    std::optional<BeamFault> beamFault_;
};

// The axis label of a swept entry: "Variation of element 3 (mm)" for a first entry,
// "Variation of element 2: angle of incidence (°)" for a second.
std::string variationLabel(const ElementRecord& record, EntryField field);

// The entry text of an element: its Order, a blank and its Type ("2 Curved Mirror").
std::string entryText(const ElementRecord& record);
// The element number at the start of an entry text (the whole run of leading digits).
std::optional<int> elementNumberOf(const std::string& entryText);

} // namespace orlenz
