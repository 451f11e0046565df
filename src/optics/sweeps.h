#pragma once
// The two parameter sweeps over one entry of one element: the stability of both planes, and
// the beam size at a watched element, at samplesPerSegment evenly spaced values.
// Units: the swept entry in its own unit (mm, ° or none), beam radii in µm.

#include "optics/elementFeatures.h"
#include "optics/elementRecord.h"

#include <optional>
#include <string>
#include <vector>

namespace orlenz {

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

// Why `field` of `record` cannot be varied: "the first entry of element 0 Flat Mirror changes
// nothing" (see parameterMeaning); no value when it changes the calculation. Sweeps and maps, in
// the window and on the command line, refuse such an entry by this one rule.
std::optional<std::string> variationProblem(const ElementRecord& record, EntryField field);

// The axis label of a swept entry: "Variation of element 3 (mm)" for a first entry,
// "Variation of element 2: angle of incidence (°)" for a second.
std::string variationLabel(const ElementRecord& record, EntryField field);

} // namespace orlenz
