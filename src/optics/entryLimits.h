#pragma once
// The values a calculation can take: the range of each element entry, of refractive indices and
// of the wavelength, and why a value outside it is refused. The set-up check of the cavity, its
// sweeps, the designer's searches and maps, and the mode-matching chain all ask here, so each
// refuses the same values with the same words.
// Units: lengths and radii in mm, angles in degrees, the wavelength in mm.

#include "optics/elementFeatures.h"

#include <optional>
#include <string>

namespace orlenz {

// Refractive indices from 0.1 to 100: the phase index of real media lies within, from a plasma
// near its cut-off (below 1, as for X-rays) to ceramics at the millimetre waves the wavelength
// range reaches (rutile about 10, titanates above 30); optical media lie between 1 and about 5.7
// (lead telluride). Outside, no medium exists and a value comes from a slip.
inline constexpr double minimumIndex = 0.1;
inline constexpr double maximumIndex = 100.0;
// Angles of incidence and of tilt strictly between -90° and 90°: at 90° the beam grazes the
// surface, and angles beyond are no angles of incidence.
inline constexpr double angleLimit = 90.0;
// Wavelengths from 1 nm (soft X-rays) to 10 mm (millimetre-wave open resonators).
inline constexpr double minimumWavelength_mm = 1e-6;
inline constexpr double maximumWavelength_mm = 10.0;

bool isPhysicalIndex(double n);
bool isPhysicalWavelength(double wl_mm);
// "between 1 and 10", for messages about indices.
std::string indexRangeText();

// An entry that a calculation cannot take, and its value.
struct EntryFault {
    enum Kind {
        ZeroLength,      // a length-bearing element of length 0
        NegativeLength,  // a length below 0
        ZeroRadius,      // a curved mirror or interface of radius 0
        ZeroFocalLength, // a thin lens of focal length 0
        AngleOutOfRange, // an angle of incidence or tilt at or beyond ±90°
        IndexOutOfRange, // a refractive index outside [minimumIndex, maximumIndex]
    };
    Kind kind;
    EntryField field;
    double value;
};

// The first entry of an element of `type` with entries `entry1` and `entry2` that a calculation
// cannot take, entry1 first; no value when it can take both (and for an unknown type). Entries
// that change nothing (a flat mirror's) are never at fault.
std::optional<EntryFault> entryFault(const std::string& type, double entry1, double entry2);

// What is wrong and why, as the rest of a sentence that names the element: "has a focal length
// of 0, which would be a lens of infinite power".
std::string entryFaultText(const std::string& type, const EntryFault& fault);

// The message for a wavelength outside the range: "Error: the wavelength, ... nm, ...".
std::string wavelengthFaultMessage(double wl_mm);

} // namespace orlenz
