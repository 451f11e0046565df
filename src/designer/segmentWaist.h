#pragma once
// The beam radii sampled along one length-bearing element, as the beam trace samples them, and
// their smallest value found without computing every sample.
// Units: lengths and q in mm, the wavelength in mm, radii in mm.

#include "optics/physics.h"

namespace orlenz {

// The radii at the samplesPerSegment evenly spaced points of a segment of `length` that the beam
// enters with parameter qStart, in a medium of index n; each radius is divided by radiusDivisor.
Segment sampledRadii(Complex qStart, double length, double n, double wl, double radiusDivisor);

// The smallest of sampledRadii(...), bit for bit (not-a-number when the samples are), computed
// from the one or two samples next to the beam's waist.
double sampledWaist(Complex qStart, double length, double n, double wl, double radiusDivisor);

} // namespace orlenz
