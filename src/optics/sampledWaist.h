#pragma once
// The sampled waist of one length-bearing element: the smallest of the beam radii sampled along
// it, as the beam trace samples them, and where it lies; and the same radius found without
// computing every sample, for the designer's search. The command line's segments and the
// designer's "Waist" condition both go by these.
// Units: lengths and q in mm, the wavelength in mm, radii in mm.

#include "optics/physics.h"

#include <optional>

namespace orlenz {

// The sample of the smallest radius of a segment (the first of equal ones); no value when any
// sample is not a number.
std::optional<int> smallestSample(const Segment& radii);
// The smallest of the sampled radii of one segment; not-a-number when any sample is.
double smallestRadius(const Segment& radii);

// The radii at the samplesPerSegment evenly spaced points of a segment of `length` that the beam
// enters with parameter qStart, in a medium of index n; each radius is divided by radiusDivisor.
Segment sampledRadii(Complex qStart, double length, double n, double wl, double radiusDivisor);

// The smallest of sampledRadii(...), bit for bit (not-a-number when the samples are), computed
// from the one or two samples next to the beam's waist.
double sampledWaist(Complex qStart, double length, double n, double wl, double radiusDivisor);

} // namespace orlenz
