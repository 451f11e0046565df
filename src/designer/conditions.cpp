/*
 * Turns one candidate cavity into the answer to one named condition. evalConditions picks the
 * evaluation by name. The four beam conditions start from the round-trip matrices, compute one
 * value for the tangential and one for the sagittal plane, and pass both through pairInRange, so
 * one plane out of range costs the whole answer. The cavity length needs no beam: it sums element
 * distances and goes through totalInRange. The only lasting state is a few constant strings, built
 * on first use.
 */
#include "designer/conditions.h"

#include "common/units.h"
#include "optics/beamTrace.h"
#include "optics/sampledWaist.h"

#include <algorithm>
#include <cmath>

namespace orlenz {

// Callers may keep the reference, since the list lives until the program ends. A new kind needs an
// entry here and a branch in evalConditions, which otherwise gives it no answer.
const std::vector<std::string>& allConditions() {
    using namespace ConditionName;
    static const std::vector<std::string> names = {Stability, W0, WElement, Waist, CavLength};
    return names;
}

bool conditionNeedsElement(const std::string& conditionName) {
    return conditionName == ConditionName::WElement || conditionName == ConditionName::Waist;
}

bool radiusKindMatters(const std::string& conditionName, const std::string& elementType) {
    return conditionName == ConditionName::Waist && hasReducedBeam(elementType);
}

// Both strings are static because the function returns a reference, which must outlive the call.
const std::string& radiusKindName(RadiusKind kind) {
    static const std::string physical = "physical";
    static const std::string reduced = "reduced";
    return kind == RadiusKind::Physical ? physical : reduced;
}

// Compares against radiusKindName, so both directions share one spelling. The match is exact:
// "Physical" with a capital gives no value.
std::optional<RadiusKind> radiusKindNamed(const std::string& name) {
    for (const RadiusKind kind : {RadiusKind::Physical, RadiusKind::Reduced})
        if (name == radiusKindName(kind))
            return kind;
    return std::nullopt;
}

// Compares the doubles exactly, so answers that differ by rounding are unequal. isTotal keeps a
// total of 120 apart from a pair (120, 0).
bool ConditionAnswer::operator==(const ConditionAnswer& other) const {
    return values == other.values && isTotal == other.isTotal;
}

std::optional<ConditionAnswer> totalInRange(double total, double start, double end) {
    if (!inRange(total, start, end))
        return std::nullopt;
    // The second value is only padding: a total of 500 in the range 400 to 600 becomes {500, 0}
    // with isTotal set.
    return ConditionAnswer{{total, 0.0}, true};
}

double radiusMicrometres(Complex q, double wl, double n) {
    return toMicrometres(beamRadius(q, wl, n));
}

namespace {
// The order has to match the Tangential and Sagittal indices, by which callers read the result.
std::array<Complex, 2> eigenBeams(const MatrixPair& cavityMatrix) {
    return {q_resonator(cavityMatrix[Tangential]), q_resonator(cavityMatrix[Sagittal])};
}
} // namespace

std::optional<ConditionAnswer> cond_stability(const MatrixPair& cavityMatrix, double condStart,
                                              double condEnd) {
    return pairInRange(
        {normalisedStability(cavityMatrix[Tangential]), normalisedStability(cavityMatrix[Sagittal])},
        condStart, condEnd);
}

std::optional<ConditionAnswer> cond_w0_size(const MatrixPair& cavityMatrix, double condStart, double condEnd,
                                            double wavelength) {
    const std::array<Complex, 2> q0 = eigenBeams(cavityMatrix);
    // The radii are taken at the reference plane with a refractive index of 1.
    return pairInRange({radiusMicrometres(q0[Tangential], wavelength, 1.0),
                        radiusMicrometres(q0[Sagittal], wavelength, 1.0)},
                       condStart, condEnd);
}

std::optional<ConditionAnswer> cond_w_element(const MatrixPair& cavityMatrix,
                                              const std::vector<ElementRecord>& elementList, int conditionAt,
                                              double condStart, double condEnd, double wavelength) {
    // Must come before the cast below, which would turn a negative number into a huge index.
    if (conditionAt < 0 || conditionAt >= static_cast<int>(elementList.size()))
        return std::nullopt;
    const ElementRecord& element = elementList[static_cast<std::size_t>(conditionAt)];
    // The index has to belong to the medium in which q is taken, as the radius depends on both.
    const double n = indexInFrontOf(conditionAt, elementList);
    const std::array<Complex, 2> q = q_element(eigenBeams(cavityMatrix), element, elementList);
    return pairInRange(
        {radiusMicrometres(q[Tangential], wavelength, n), radiusMicrometres(q[Sagittal], wavelength, n)},
        condStart, condEnd);
}

std::optional<ConditionAnswer> cond_waist(const MatrixPair& cavityMatrix,
                                          const std::vector<ElementRecord>& elementList,
                                          int conditionAtNumber, double condStart, double condEnd,
                                          double wavelength, RadiusKind radius) {
    const std::array<Complex, 2> q0 = eigenBeams(cavityMatrix);
    std::array<double, 2> waists{};
    for (int p = 0; p < 2; ++p) {
        // Each plane is traced on its own, from its own eigenbeam. passage points into this
        // vector, so the vector must live until the radius is computed.
        const std::vector<ElementPassage> passages = traceElements(elementList, q0[p], static_cast<Plane>(p));
        const ElementPassage* passage = lengthBearingPassage(passages, conditionAtNumber);
        if (!passage)
            return std::nullopt;
        const PathBeam& path = *passage->path;
        // The search for the minimum stays within the element's path, so a focus outside it is not
        // what gets reported.
        waists[p] = toMicrometres(smallestRadius(
            sampledRadii(path.qStart, path.length, path.n, wavelength, radiusDivisor(path, radius))));
    }
    return pairInRange(waists, condStart, condEnd);
}

std::optional<ConditionAnswer> cond_cavDistance(const std::vector<ElementRecord>& elementList,
                                                double condStart, double condEnd) {
    double total = 0.0;
    for (const ElementRecord& record : elementList)
        if (isLengthBearing(record.Type))
            total += record.distance.value_or(0.0);
    return totalInRange(total, condStart, condEnd);
}

// Only "w(element)" reads conditionAt, and only "Waist" reads conditionAtNumber and radius. The
// two numbers count differently, so they can't be swapped.
std::optional<ConditionAnswer> evalConditions(const MatrixPair& cavityMatrix,
                                              const std::vector<ElementRecord>& elementList,
                                              const std::string& conditionName,
                                              std::optional<int> conditionAt,
                                              std::optional<int> conditionAtNumber, double condStart,
                                              double condEnd, double wavelength, RadiusKind radius) {
    using namespace ConditionName;
    if (conditionName == W0)
        return cond_w0_size(cavityMatrix, condStart, condEnd, wavelength);
    if (conditionName == WElement)
        return conditionAt
                   ? cond_w_element(cavityMatrix, elementList, *conditionAt, condStart, condEnd, wavelength)
                   : std::nullopt;
    if (conditionName == Waist)
        return conditionAtNumber ? cond_waist(cavityMatrix, elementList, *conditionAtNumber, condStart,
                                              condEnd, wavelength, radius)
                                 : std::nullopt;
    if (conditionName == CavLength)
        return cond_cavDistance(elementList, condStart, condEnd);
    if (conditionName == Stability)
        return cond_stability(cavityMatrix, condStart, condEnd);
    return std::nullopt;
}

} // namespace orlenz
