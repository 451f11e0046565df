/*
 * Turns the tangential and sagittal traces of a stable cavity into per-element beams, waists and
 * round-trip mode figures. cavityBeamData pairs the two traces entry by entry, so both must list
 * the same elements in the same order. Gouy phases are summed along each trace, but that sum only
 * picks the branch; the precise value comes from the round-trip matrix. The traces are kept in the
 * result, and beamAt later evaluates q on their paths, so a position between elements needs no new
 * trace.
 */
#include "optics/beamData.h"

#include <algorithm>
#include <cmath>

namespace orlenz {

namespace {

constexpr double twoPi = 2.0 * M_PI;

// The divisor scales only the plotted radius; the physical radius and the wavefront radius come
// straight from q.
LocalBeam localBeam(Complex q, double wl, double n, double divisor) {
    const double w = beamRadius(q, wl, n);
    return {w / divisor, w, wavefrontRadius(q)};
}

// True when the offset s lies on a path of `length` from its start (either way for a negative
// length), allowing for the rounding of a waist that sits on a face.
bool onPath(double s, double length) {
    const double slack = 1e-9 * std::fabs(length);
    return s >= std::min(0.0, length) - slack && s <= std::max(0.0, length) + slack;
}

// The waist position is counted from the start of the path and may be negative or beyond its end,
// in which case the waist is virtual and z points outside the element.
ElementWaist waistAlong(const PathBeam& path, double gouy, double wl) {
    const BeamWaist waist = waistOf(path.qStart, wl, path.n);
    ElementWaist result;
    result.w0 = waist.radius / path.divisor;
    result.w0Physical = waist.radius;
    result.fromStart = waist.position;
    result.z = path.zStart + waist.position;
    result.inside = onPath(waist.position, path.length);
    result.rayleighRange = waist.rayleighRange;
    result.divergence = waist.divergence;
    result.gouyPhase = gouy;
    return result;
}

// A path is evaluated at its far end, still in the inner medium; a thin element uses the arriving
// beam, where plotted and physical radius agree.
LocalBeam beamWhereElementStands(const ElementPassage& passage, double wl) {
    if (const auto& path = passage.path)
        return localBeam(path->at(path->length), wl, path->n, path->divisor);
    return localBeam(passage.qFront, wl, passage.nFront, 1.0);
}

ElementBeam elementBeam(const ElementPassage& tangential, const ElementPassage& sagittal, double wl) {
    ElementBeam beam;
    beam.element = tangential.element;
    beam.z = tangential.zEnd;
    beam.n = tangential.path ? tangential.path->n : tangential.nFront;
    // Decided by the divisor, not the type: a Brewster element whose index equals the one outside
    // has divisor 1 and counts as not equivalent.
    beam.equivalent = tangential.path && tangential.path->divisor != 1.0;
    beam.beam = {beamWhereElementStands(tangential, wl), beamWhereElementStands(sagittal, wl)};
    if (tangential.path && sagittal.path)
        beam.waist = std::array<ElementWaist, 2>{waistAlong(*tangential.path, tangential.gouyPhase, wl),
                                                 waistAlong(*sagittal.path, sagittal.gouyPhase, wl)};
    return beam;
}

// The Gouy phase gained around the round trip: the end elements are met once, every other
// element twice, gaining the same phase both ways.
double gainedRoundTrip(const std::vector<ElementPassage>& trace) {
    // Three elements are weighted 1, 2, 1.
    double gained = 0.0;
    for (std::size_t k = 0; k < trace.size(); ++k)
        gained += (k == 0 || k + 1 == trace.size() ? 1.0 : 2.0) * trace[k].gouyPhase;
    return gained;
}

// Each length-bearing element's path times its index, there and back.
double opticalRoundTrip(const std::vector<ElementPassage>& trace) {
    // 100 mm at index 1 and 10 mm at index 1.5 give 2 * (100 + 15) = 230 mm. A negative length
    // subtracts.
    double length = 0.0;
    for (const ElementPassage& passage : trace)
        if (passage.path)
            length += passage.path->length * passage.path->n;
    return 2.0 * length;
}

CavityModes modesOf(const std::array<double, 2>& gouy, double opticalLength) {
    CavityModes modes;
    modes.gouyPhase = gouy;
    modes.opticalLength = opticalLength;
    modes.fsr = speedOfLight / opticalLength;
    for (int p = 0; p < 2; ++p) {
        modes.modeSpacing[p] = modes.fsr * gouy[p] / twoPi;
        modes.nearFraction[p] = nearbyFraction(gouy[p] / twoPi);
    }
    modes.modes.reserve((highestModeOrder + 1) * (highestModeOrder + 2) / 2);
    for (int order = 0; order <= highestModeOrder; ++order) {
        for (int m = order; m >= 0; --m) {
            const int n = order - m;
            // fmod keeps the sign of its first argument, so a negative sum is lifted by one FSR to
            // land in the range from 0 up to the FSR.
            double offset =
                std::fmod(m * modes.modeSpacing[Tangential] + n * modes.modeSpacing[Sagittal], modes.fsr);
            if (offset < 0.0)
                offset += modes.fsr;
            // Adding the FSR to a tiny negative offset can round to the FSR itself, which is
            // stored as 0 to keep the range half-open.
            modes.modes.push_back({m, n, offset < modes.fsr ? offset : 0.0});
        }
    }
    return modes;
}

} // namespace

// With a principal phase of -1.0 and 11.6 gained, the phase becomes 5.283, the rounded difference
// is one turn, and the result is 11.566.
double roundTripGouyPhase(const Matrix2& M, Complex q0, double gained) {
    double principal = gouyPhase(M, q0);
    if (principal < 0.0)
        principal += twoPi;
    return principal + twoPi * std::round((gained - principal) / twoPi);
}

// Denominators are tried in rising order, so a match is in lowest terms: 0.5 gives 1/2, not 2/4.
// For 1.334 the fraction 0.334 fails for 1 and 2 and matches 1/3. A fraction of 0.999 rounds to
// 1/1 and is returned as 0, a whole number of turns.
std::optional<Fraction> nearbyFraction(double cycles) {
    const double fraction = cycles - std::floor(cycles);
    for (int q = 1; q <= degenerateDenominator; ++q) {
        const int p = static_cast<int>(std::lround(fraction * q));
        if (std::fabs(fraction - static_cast<double>(p) / q) <= degenerateTolerance)
            return Fraction{p == q ? 0 : p, q};
    }
    return std::nullopt;
}

CavityBeamData cavityBeamData(std::array<std::vector<ElementPassage>, 2> traces, const MatrixPair& roundTrip,
                              const std::array<Complex, 2>& q0, double wl) {
    CavityBeamData data;
    data.wl = wl;
    const auto& tangential = traces[Tangential];
    const auto& sagittal = traces[Sagittal];
    data.elements.reserve(tangential.size());
    for (std::size_t k = 0; k < tangential.size() && k < sagittal.size(); ++k)
        data.elements.push_back(elementBeam(tangential[k], sagittal[k], wl));
    std::array<double, 2> gouy{};
    for (int p = 0; p < 2; ++p)
        gouy[p] = roundTripGouyPhase(roundTrip[p], q0[p], gainedRoundTrip(traces[p]));
    data.modes = modesOf(gouy, opticalRoundTrip(tangential));
    // Must stay last: tangential and sagittal refer into traces, which is emptied here.
    data.traces = std::move(traces);
    return data;
}

// Paths are searched in list order. A negative length reaches back over earlier paths, so after a
// 100 mm path a following one of -20 mm spans 80 to 100, and z = 90 is answered by the first.
std::optional<BeamAtPosition> beamAt(const CavityBeamData& data, double z) {
    const auto& tangential = data.traces[Tangential];
    const auto& sagittal = data.traces[Sagittal];
    for (std::size_t k = 0; k < tangential.size() && k < sagittal.size(); ++k) {
        const auto& path = tangential[k].path;
        if (!path || !sagittal[k].path)
            continue;
        const double s = z - path->zStart;
        // Written as a negated range test so that a NaN position fails it too.
        if (!(s >= std::min(0.0, path->length) && s <= std::max(0.0, path->length)))
            continue;
        const PathBeam& other = *sagittal[k].path;
        BeamAtPosition at;
        at.element = tangential[k].element;
        at.n = path->n;
        at.equivalent = path->divisor != 1.0;
        at.beam = {localBeam(path->at(s), data.wl, path->n, path->divisor),
                   localBeam(other.at(s), data.wl, other.n, other.divisor)};
        return at;
    }
    return std::nullopt;
}

} // namespace orlenz
