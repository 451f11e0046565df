#pragma once
// Cavities that several optics tests start from.

#include "textCavity.h"

#include <array>
#include <cmath>
#include <vector>

namespace orlenz::testing_cavities {

// Flat Mirror, Distance 100 mm (n = 1), Curved Mirror of radius R at angle theta (degrees).
inline TextCavity flatDistanceCurved(double R = 200.0, double theta = 0.0) {
    TextCavity c;
    c.add("Flat Mirror");
    c.add("Distance", 100.0, 1.0);
    c.add("Curved Mirror", R, theta);
    return c;
}

// Elements given as typed texts (type, entry1, entry2), optionally in reverse order.
using ElementTexts = std::vector<std::array<const char*, 3>>;
inline TextCavity fromTexts(const ElementTexts& elements, bool reversed = false) {
    TextCavity c;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const auto& e = elements[reversed ? elements.size() - 1 - i : i];
        c.addTyped(e[0], e[1], e[2]);
    }
    return c;
}

// Closed-form two-mirror resonator (Kogelnik and Li 1966) with mirror radii R1, R2 (infinite for
// flat) and length L, at the wavelength wl (mm).
struct TwoMirror {
    double R1, R2, L;
    double wl = 0.001;
    double g1() const { return 1 - L / R1; }
    double g2() const { return 1 - L / R2; }
    double w1() const { return std::sqrt(wl * L / M_PI * std::sqrt(g2() / (g1() * (1 - g1() * g2())))); }
    double w2() const { return std::sqrt(wl * L / M_PI * std::sqrt(g1() / (g2() * (1 - g1() * g2())))); }
    double w0() const {
        const double g = g1() * g2();
        return std::sqrt(wl * L / M_PI * std::sqrt(g * (1 - g) / std::pow(g1() + g2() - 2 * g, 2)));
    }
    // Distance of the waist from mirror 1.
    double z0() const { return L * g2() * (1 - g1()) / (g1() + g2() - 2 * g1() * g2()); }
    double zR() const { return M_PI * w0() * w0() / wl; }
    double w(double z) const { return w0() * std::sqrt(1 + std::pow((z - z0()) / zR(), 2)); }
    // Round-trip Gouy phase (Siegman ch. 19): 2 arccos(+-sqrt(g1 g2)), the sign of g1 and g2.
    double roundTripGouy() const { return 2 * std::acos((g1() < 0 ? -1 : 1) * std::sqrt(g1() * g2())); }
};

// Mirror R1 (flat when infinite), Distance L, mirror R2, at the wavelength t.wl.
inline TextCavity twoMirrorCavity(const TwoMirror& t) {
    TextCavity c;
    c.model.wl_mm = t.wl;
    const auto addMirror = [&c](double R) {
        if (std::isinf(R))
            c.add("Flat Mirror");
        else
            c.add("Curved Mirror", R, 0.0);
    };
    addMirror(t.R1);
    c.add("Distance", t.L, 1.0);
    addMirror(t.R2);
    return c;
}

} // namespace orlenz::testing_cavities
