#pragma once
// The designer's conditions: the catalogue of the five condition kinds and the evaluation of one
// condition for one candidate cavity. Every function is free of side effects.
// Units: lengths in mm, the wavelength in mm, beam radii and waists in µm, "Cav. length" in mm.

#include "optics/physics.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace orlenz {

namespace ConditionName {
inline const std::string Stability = "Stability";
inline const std::string W0 = "w(0)";
inline const std::string WElement = "w(element)";
inline const std::string Waist = "Waist";
inline const std::string CavLength = "Cav. length";
} // namespace ConditionName

// The condition names in the order of every condition row's choices; the first is a new row's.
const std::vector<std::string>& allConditions();

// "w(element)" and "Waist" refer to an element; the others do not.
bool conditionNeedsElement(const std::string& conditionName);

// Whether a condition of `conditionName` on an element of `elementType` measures the beam inside
// a Brewster element, where its physical and reduced radii differ: a "Waist" along a Brewster
// plate or crystal.
bool radiusKindMatters(const std::string& conditionName, const std::string& elementType);
// "physical" and "reduced": a RadiusKind's name in condition titles, rows and the command line.
const std::string& radiusKindName(RadiusKind kind);
// The RadiusKind of that name; no value for another text.
std::optional<RadiusKind> radiusKindNamed(const std::string& name);

// What a condition answered: a pair (tangential, sagittal), or one total for "Cav. length".
struct ConditionAnswer {
    std::array<double, 2> values{};
    bool isTotal = false;
    bool operator==(const ConditionAnswer& other) const;
};

// value >= start and value <= end; not-a-number is never in range.
inline bool inRange(double value, double start, double end) {
    return value >= start && value <= end;
}
// The pair when both values are in range (tangential tested first), else no answer.
inline std::optional<ConditionAnswer> pairInRange(const std::array<double, 2>& values, double start,
                                                  double end) {
    if (!inRange(values[Tangential], start, end) || !inRange(values[Sagittal], start, end))
        return std::nullopt;
    return ConditionAnswer{values, false};
}
// The total when it is in range, else no answer.
std::optional<ConditionAnswer> totalInRange(double total, double start, double end);

// Beam radius in µm of q in a medium of index n.
double radiusMicrometres(Complex q, double wl, double n);

// The five evaluations. cavityMatrix is the round trip of each plane (reference plane at element
// 0); elementList the candidate's records in element order; condStart and condEnd the range.
std::optional<ConditionAnswer> cond_stability(const MatrixPair& cavityMatrix, double condStart,
                                              double condEnd);
std::optional<ConditionAnswer> cond_w0_size(const MatrixPair& cavityMatrix, double condStart, double condEnd,
                                            double wavelength);
// conditionAt: the number of the element whose incoming beam is measured, in the medium just in
// front of that element (see indexInFrontOf).
std::optional<ConditionAnswer> cond_w_element(const MatrixPair& cavityMatrix,
                                              const std::vector<ElementRecord>& elementList, int conditionAt,
                                              double condStart, double condEnd, double wavelength);
// conditionAtNumber: the position of the element among the length-bearing elements; radius: the
// radius measured inside a Brewster element (see RadiusKind).
std::optional<ConditionAnswer> cond_waist(const MatrixPair& cavityMatrix,
                                          const std::vector<ElementRecord>& elementList,
                                          int conditionAtNumber, double condStart, double condEnd,
                                          double wavelength, RadiusKind radius = RadiusKind::Reduced);
std::optional<ConditionAnswer> cond_cavDistance(const std::vector<ElementRecord>& elementList,
                                                double condStart, double condEnd);

// Dispatches on conditionName; an unknown name, or a missing element for a condition that
// needs one, gives no answer. `radius` is the "Waist"'s (the beam "w(element)" measures arrives at
// a thin element, outside every Brewster element, where both radii are the same).
std::optional<ConditionAnswer>
evalConditions(const MatrixPair& cavityMatrix, const std::vector<ElementRecord>& elementList,
               const std::string& conditionName, std::optional<int> conditionAt,
               std::optional<int> conditionAtNumber, double condStart, double condEnd, double wavelength,
               RadiusKind radius = RadiusKind::Reduced);

} // namespace orlenz
