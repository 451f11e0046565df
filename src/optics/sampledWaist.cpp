#include "optics/sampledWaist.h"

#include <cmath>

namespace orlenz {

std::optional<int> smallestSample(const Segment& radii) {
    int smallest = 0;
    for (int i = 0; i < samplesPerSegment; ++i) {
        if (std::isnan(radii[i]))
            return std::nullopt;
        if (radii[i] < radii[smallest])
            smallest = i;
    }
    return smallest;
}

double smallestRadius(const Segment& radii) {
    const std::optional<int> smallest = smallestSample(radii);
    return smallest ? radii[*smallest] : std::nan("");
}

namespace {
constexpr int lastSample = samplesPerSegment - 1;

// Magnitudes for which no step of the radius formula overflows, underflows to zero or loses
// the order of the samples.
bool wellScaled(Complex q, double length, double n, double wl, double radiusDivisor) {
    const double large = 1e75;
    const double tiny = 1e-150;
    const bool finite = std::isfinite(q.real()) && std::isfinite(q.imag()) && std::isfinite(length);
    return finite && std::fabs(q.real()) + std::fabs(length) < large && std::fabs(q.imag()) > tiny &&
           std::fabs(q.imag()) < large && (length == 0.0 || std::fabs(length) > 1e-290) && n > 0.0 &&
           wl > 0.0 && radiusDivisor > 0.0;
}
} // namespace

Segment sampledRadii(Complex qStart, double length, double n, double wl, double radiusDivisor) {
    const PathBeam path{qStart, length, n, 0.0, radiusDivisor};
    Segment radii{};
    for (int i = 0; i < samplesPerSegment; ++i)
        radii[i] = sampledRadius(path, i, wl);
    return radii;
}

// Along a segment Im q stays fixed while x = Re q + s runs monotonically with the sample index.
// Each floating-point step of the radius formula (x*x, + y*y, -y / norm, the products, sqrt) is
// monotone in its one varying operand, so a computed radius never decreases as |x| grows (or is
// not-a-number for every sample). The smallest sampled radius therefore sits at one of the two
// samples around the sign change of x.
double sampledWaist(Complex qStart, double length, double n, double wl, double radiusDivisor) {
    if (!wellScaled(qStart, length, n, wl, radiusDivisor))
        return smallestRadius(sampledRadii(qStart, length, n, wl, radiusDivisor));

    const PathBeam path{qStart, length, n, 0.0, radiusDivisor};
    const double direction = length > 0.0 ? 1.0 : -1.0;
    // direction * x never decreases with the sample index; `reached` is false, then true.
    const auto reached = [&](int i) {
        return direction * (qStart.real() + pathSampleOffset(i, length)) >= 0.0;
    };

    // First guess from the waist's position s = -Re q (the sample at or before it), then settle
    // on the exact boundary, which the loops find from any start.
    const double guess = -qStart.real() / (length / lastSample);
    int boundary = guess > lastSample ? lastSample : guess > 0.0 ? static_cast<int>(guess) : 0;
    while (boundary > 0 && reached(boundary - 1))
        --boundary;
    while (boundary < samplesPerSegment && !reached(boundary))
        ++boundary;

    double smallest = std::nan("");
    for (const int i : {boundary - 1, boundary}) {
        if (i < 0 || i > lastSample)
            continue;
        const double w = sampledRadius(path, i, wl);
        if (std::isnan(w))
            return w;
        if (std::isnan(smallest) || w < smallest)
            smallest = w;
    }
    return smallest;
}

} // namespace orlenz
