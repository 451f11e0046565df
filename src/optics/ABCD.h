#pragma once
// Ray-transfer (ABCD) matrices of the optical elements and the Gaussian-beam relations.
// Units: lengths and radii of curvature in mm, angles in radians, refractive indices unitless,
// the wavelength in mm. A beam parameter q is in mm.

#include <array>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace orlenz {

using Complex = std::complex<double>;

// The transverse planes: tangential (parallel to the table) and sagittal (perpendicular to it).
enum Plane { Tangential = 0, Sagittal = 1 };

// A 2x2 ray-transfer matrix [[A, B], [C, D]].
struct Matrix2 {
    double A = 1.0, B = 0.0, C = 0.0, D = 1.0;
    double determinant() const { return A * D - B * C; }
    // The same element passed in the opposite direction: [[D, B], [C, A]] / det.
    Matrix2 reversed() const {
        const double det = determinant();
        if (A == D && det == 1.0)
            return *this; // mirrors, lenses and free paths look the same from both sides
        const double inverse = 1.0 / det;
        return {D * inverse, B * inverse, C * inverse, A * inverse};
    }
    bool operator==(const Matrix2& o) const { return A == o.A && B == o.B && C == o.C && D == o.D; }
};

inline Matrix2 operator*(const Matrix2& l, const Matrix2& r) {
    return {l.A * r.A + l.B * r.C, l.A * r.B + l.B * r.D, l.C * r.A + l.D * r.C, l.C * r.B + l.D * r.D};
}

// Tangential matrix first, then sagittal.
using MatrixPair = std::array<Matrix2, 2>;

MatrixPair flat_mirror(double entry1, double entry2);
MatrixPair tilted_curved_mirror(double R, double theta);
MatrixPair thin_lens(double f, double theta);
MatrixPair distance(double d, double n);
MatrixPair block(double d, double n);
MatrixPair brewster_crystal(double d, double n);
MatrixPair brewster_plate(double d, double n);
MatrixPair flat_interface(double n1, double n2);
MatrixPair curved_interface(double R, double n1, double n2);
MatrixPair flat_interface_br(double n1, double n2);
Matrix2 tilted_flat_interface(double n1, double n2, double thetaIncidence);

// Path length inside a plate entered at Brewster's angle from a medium of index nOutside.
double brewsterPathLength(double thickness, double nOutside, double n);

// n / d as std::complex division gives it, bit for bit. Where every part is zero or of ordinary
// magnitude (no overflow, underflow or subnormal number can arise) that is Smith's quotient,
// computed here in line; anything else goes to the library's general routine.
Complex complexQuotient(Complex n, Complex d);

// The principal square root of a real number, as std::sqrt of that number as a complex one gives it.
Complex principalRoot(double x);

// The eigen beam parameter of a round trip M: the root of C q^2 + (D - A) q - B = 0 with
// positive imaginary part (the beam at the reference plane). When no root has a positive
// imaginary part (an unstable round trip) a real root comes back; C == 0 gives inf or NaN.
Complex q_resonator(const Matrix2& M);

// (A q + B) / (C q + D).
inline Complex q_propagation(const Matrix2& M, Complex q);

// Radius of curvature and beam radius (mm) of a beam parameter in a medium of index n.
struct CurvatureAndRadius {
    double R;
    double w;
};
CurvatureAndRadius r_w(Complex q, double wl, double n);

namespace detail {
inline bool ordinaryMagnitude(double x) {
    const double m = std::fabs(x);
    return m == 0.0 || (m >= 0x1p-300 && m <= 0x1p300);
}
Complex libraryQuotient(Complex n, Complex d);
} // namespace detail

inline Complex complexQuotient(Complex n, Complex d) {
    const double a = n.real(), b = n.imag(), c = d.real(), e = d.imag();
    const bool ordinary = detail::ordinaryMagnitude(a) && detail::ordinaryMagnitude(b) &&
                          detail::ordinaryMagnitude(c) && detail::ordinaryMagnitude(e);
    if (!ordinary || (c == 0.0 && e == 0.0))
        return detail::libraryQuotient(n, d);
    if (std::fabs(c) < std::fabs(e)) {
        const double ratio = c / e;
        const double denominator = c * ratio + e;
        return {(a * ratio + b) / denominator, (b * ratio - a) / denominator};
    }
    const double ratio = e / c;
    const double denominator = e * ratio + c;
    return {(b * ratio + a) / denominator, (b - a * ratio) / denominator};
}

inline Complex principalRoot(double x) {
    if (!std::isfinite(x))
        return std::sqrt(Complex(x, 0.0));
    return x < 0.0 ? Complex(0.0, std::sqrt(-x)) : Complex(std::fabs(std::sqrt(x)), 0.0);
}

inline Complex q_propagation(const Matrix2& M, Complex q) {
    return complexQuotient(M.A * q + M.B, M.C * q + M.D);
}

// Beam radius alone (the w of r_w).
double beamRadius(Complex q, double wl, double n);

// Radius of curvature of the wavefront of q (mm): positive for a beam that widens as it travels
// on, negative for one that narrows, infinite for a flat wavefront (a waist within 1e-12 |q| of
// the plane, closer than rounding can place it).
double wavefrontRadius(Complex q);

// The beam parameter of the same beam travelling the other way through the same plane.
inline Complex reversedBeam(Complex q) {
    return -std::conj(q);
}

// The waist of the beam q in a medium of index n, at wavelength wl (mm).
struct BeamWaist {
    double radius;        // w0 (mm)
    double position;      // from the plane of q along the direction of travel (mm); negative behind
    double rayleighRange; // zR = pi w0^2 n / wl (mm)
    double divergence;    // far-field half-angle wl / (pi w0 n) (rad)
};
BeamWaist waistOf(Complex q, double wl, double n);

// The Gouy phase (rad) the beam q gains through M: -arg(A + B / q). For a path of length d
// ([[1, d], [0, 1]]) it is atan((z + d) / zR) - atan(z / zR) with q = z + i zR; thin elements
// (B = 0) add none.
double gouyPhase(const Matrix2& M, Complex q);

// A radius (mm) a real beam can have: finite and greater than 0.
bool isBeamRadius(double w);

// The half trace m = (A + D) / 2 of one plane's round trip.
inline double halfTrace(const Matrix2& roundTrip) {
    return (roundTrip.A + roundTrip.D) / 2.0;
}

// Where the half trace m of one plane's round trip lies. Rounding in the
// products that make a round trip leaves m uncertain by a small multiple of the machine
// epsilon times the size of its entries, so within a narrow band around |m| = 1 the computed
// matrix cannot tell a stable plane from an unstable one: that band is the edge.
enum class StabilityRange {
    Inside,  // |m| < 1, clear of the edge
    Edge,    // |m| = 1 within rounding (hemispherical, concentric, planar cavities...)
    Outside, // |m| > 1 beyond the edge, or m is not a number
};
StabilityRange stabilityRange(const Matrix2& roundTrip);

// What a round trip does with a Gaussian beam in one plane. Every calculation that presents a
// beam or a stability (the cavity, the sweeps, the designer) decides with this one rule.
struct Eigenmode {
    enum Kind {
        Confined,        // q0 holds the beam that reproduces itself after a round trip
        EdgeOfStability, // at the edge of the stable range, or q0 is no beam (no positive
                         // imaginary part, or a radius that is not finite and positive)
        Unstable,        // no beam reproduces itself
    };
    Kind kind = Unstable;
    Complex q0; // Confined only
};

// The eigenmode of `roundTrip` at the reference plane, for the wavelength wl (mm) in a medium of
// index n. Allocates nothing: cheap enough to call for every combination of a search.
Eigenmode eigenmode(const Matrix2& roundTrip, double wl, double n);

} // namespace orlenz
