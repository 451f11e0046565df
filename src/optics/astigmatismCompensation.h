#pragma once
// Astigmatism compensation: the folding angle at which the curved mirrors that fold the beam
// around a Brewster plate or crystal cancel the element's astigmatism, by two criteria.
//
// A Brewster element of path length L and index n passes the tangential beam as a free path of
// L / n^3 and the sagittal one as L / n (the element's own matrices): the arm's astigmatism is
// the difference, N t = L (n^2 - 1) / n^3 (for a plate of thickness t, N = sqrt(n^2 + 1) (n^2 - 1)
// / n^4). A curved mirror of radius R at the angle of incidence theta focuses at R cos(theta) / 2
// in the tangential plane and at R / (2 cos(theta)) in the sagittal one.
//
// - Inner limits (Kogelnik, Ippen, Dienes and Shank, IEEE J. Quantum Electron. 8, 373, 1972): the
//   folding mirrors' focal lengths differ between the planes by as much as the arm's reduced
//   lengths, sum of R_i sin(theta) tan(theta) / 2 = N t, so that the stability limit at which the
//   arm's reduced length equals the sum of the focal lengths is the same in both planes.
// - Equal centres: the stable ranges of both planes over the arm's distance have the same centre
//   (the middle between the lowest and the highest edge of each plane's stable values).
//
// Units: lengths in mm, angles in degrees.

#include "optics/physics.h"

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orlenz {

// The arm of the cavity that holds its (first) Brewster element: the elements on either side of
// it up to the nearest element with power. Elements by Order.
struct CompensationArm {
    std::vector<int> mirrors;    // the folding mirrors (curved mirrors that are no end mirror), 1 or 2
    std::vector<int> brewster;   // the Brewster plates and crystals in the arm
    std::optional<int> distance; // the arm's first "Distance": the stable ranges are over its length
    int start = 0, end = 0;      // the elements that bound the arm: its elements lie strictly between
};

// The arm of the first Brewster element of `elements` (in Order), or why there is nothing to
// compensate (no Brewster element, no curved folding mirror beside it).
std::variant<CompensationArm, std::string> compensationArm(const std::vector<ElementRecord>& elements);

// The values of the arm's distance (mm) at which a plane is stable, from `from` to `to` (infinite
// where it stays stable however long the distance).
struct StableInterval {
    double from;
    double to;
};
using StableIntervals = std::vector<StableInterval>;

// The stable intervals of one plane over the length (above 0) of the "Distance" `distanceOrder`
// of `elements` (built records), by the cavity's stability rule.
StableIntervals stableIntervals(const cavity& model, const std::vector<ElementRecord>& elements,
                                int distanceOrder, Plane plane);

// The intervals as text, in mm to three decimals: "50.776 to 55.285 mm, 57.860 to 62.370 mm",
// "above 12.500 mm" for one without end, "nowhere" for none.
std::string stableIntervalsText(const StableIntervals& intervals);

// The outcome of one criterion.
struct CompensationAngle {
    std::optional<double> value;           // the unknown's value (the angle in degrees, or the parameter's)
    std::vector<double> angles;            // each folding mirror's angle at that value (degrees)
    std::string problem;                   // why there is no value
    std::array<StableIntervals, 2> ranges; // at that value, tangential first (none without a distance)
};

struct AstigmatismCompensation {
    CompensationArm arm;
    // The unknown the folding mirrors share: their angle of incidence (empty), or the parameter
    // that ties them, when every mirror's angle is a formula and all of them read that one
    // parameter holding a number and no other such parameter (their angles may differ by formula).
    std::string parameter;
    double astigmatism = 0; // N t: the arm's sagittal minus tangential reduced length (mm)
    std::array<StableIntervals, 2> currentRanges; // with the angles as they are
    CompensationAngle innerLimits;
    CompensationAngle equalCentres;
};

// Both criteria for `model`, whose set-up check has passed (its records are built). The unknown
// runs from 0 to 90 (the angle in degrees, or the parameter as the angles' formulas read it);
// setting the parameter re-evaluates every entry whose formula reads it. No value, with the
// reason, when there is nothing to compensate.
std::variant<AstigmatismCompensation, std::string> compensateAstigmatism(const cavity& model);

} // namespace orlenz
