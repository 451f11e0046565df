#pragma once
// The two parameter sweeps over a varied quantity (an entry of one element, or a parameter that
// moves every entry whose formula reads it; see variation.h): the stability of both planes, and
// the beam size at a watched element, at samplesPerSegment evenly spaced values.
// Units: the swept quantity in its own unit (mm, ° or none), beam radii in µm.

#include "optics/elementFeatures.h"
#include "optics/elementRecord.h"
#include "optics/variation.h"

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

} // namespace orlenz
