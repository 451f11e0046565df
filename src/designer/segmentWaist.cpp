#include "designer/segmentWaist.h"

#include "designer/conditions.h"

#include <cmath>

namespace orlenz {

namespace {
constexpr int lastSample = samplesPerSegment - 1;

double sampleOffset(int i, double length, double step) {
    return i == lastSample ? length : i * step;
}

double radiusAt(Complex qStart, double offset, double n, double wl, double radiusDivisor) {
    return beamRadius(qStart + offset, wl, n) / radiusDivisor;
}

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
    Segment radii{};
    const double step = length / lastSample;
    for (int i = 0; i < samplesPerSegment; ++i)
        radii[i] = radiusAt(qStart, sampleOffset(i, length, step), n, wl, radiusDivisor);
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

    const double step = length / lastSample;
    const double direction = length > 0.0 ? 1.0 : -1.0;
    // direction * x never decreases with the sample index; `reached` is false, then true.
    const auto reached = [&](int i) {
        return direction * (qStart.real() + sampleOffset(i, length, step)) >= 0.0;
    };

    // First guess from the waist's position s = -Re q, then settle on the exact boundary.
    const double guess = std::ceil(-qStart.real() / step);
    int boundary = guess > lastSample ? lastSample : guess > 0.0 ? static_cast<int>(guess) : 0;
    while (boundary > 0 && reached(boundary - 1))
        --boundary;
    while (boundary < samplesPerSegment && !reached(boundary))
        ++boundary;

    double smallest = std::nan("");
    for (const int i : {boundary - 1, boundary}) {
        if (i < 0 || i > lastSample)
            continue;
        const double w = radiusAt(qStart, sampleOffset(i, length, step), n, wl, radiusDivisor);
        if (std::isnan(w))
            return w;
        if (std::isnan(smallest) || w < smallest)
            smallest = w;
    }
    return smallest;
}

} // namespace orlenz
