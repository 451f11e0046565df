#pragma once
// Ray-transfer (ABCD) matrices of the optical elements and the Gaussian-beam relations.
// Units: lengths and radii of curvature in mm, angles in radians, refractive indices unitless,
// the wavelength in mm. A beam parameter q is in mm.

#include <algorithm>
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
// The faced elements, a length d of index n entered from (and left into) a medium of index nFront:
// exit face, path and entry face in one matrix, the path's length reduced by nFront / n (by
// (nFront / n)^3 in the tangential plane of the Brewster elements, whose faces magnify the beam
// by n / nFront).
MatrixPair block(double d, double n, double nFront);
MatrixPair brewster_crystal(double d, double n, double nFront);
MatrixPair brewster_plate(double d, double n, double nFront);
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

// The rules below that judge a round trip from its entries are written once for entries of any
// type T: double for one round trip, or a GCC vector type of doubles holding several round trips
// side by side, one per lane, where a comparison gives a mask (-1 in the lanes where it holds, 0
// elsewhere). Every lane gets exactly the arithmetic of the double case, so a search that judges
// several round trips at once gets the same numbers and the same answers. They are always built
// in line, into code built for a processor of its own (a search's AVX path) too, and take their
// operands by reference: a vector of four doubles passes by value differently between functions
// built with and without AVX.

// |x|, for one value or lane by lane.
inline double magnitude(double x) {
    return std::fabs(x);
}
template <class V> [[gnu::always_inline]] inline V magnitude(const V& x) {
    using Bits = decltype(x < x);   // integers of the lanes' width
    const Bits sign = (Bits)(-V{}); // -0 in every lane: the sign bit alone
    return (V)((Bits)x & ~sign);
}
// The larger of x and y, x where they are equal or unordered, as std::max chooses.
inline double larger(double x, double y) {
    return std::max(x, y);
}
template <class V> [[gnu::always_inline]] inline V larger(const V& x, const V& y) {
    return x < y ? y : x;
}

// (D - A)^2 + 4 B C as q_resonator forms it: the discriminant of the eigen beam's equation,
// 4 (m^2 - det M). A stable round trip (|m| < 1, det M = 1) has a negative one.
template <class T>
[[gnu::always_inline]] inline T resonatorDiscriminant(const T& A, const T& B, const T& C, const T& D) {
    const T b = D - A;
    return b * b + 4.0 * B * C;
}
inline double resonatorDiscriminant(const Matrix2& M) {
    return resonatorDiscriminant(M.A, M.B, M.C, M.D);
}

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
template <class T> [[gnu::always_inline]] inline T halfTrace(const T& A, const T& D) {
    return (A + D) / 2.0;
}
inline double halfTrace(const Matrix2& roundTrip) {
    return halfTrace(roundTrip.A, roundTrip.D);
}

// The normalised stability 1 - m^2 of a plane inside the stable range.
template <class T> [[gnu::always_inline]] inline T normalisedStability(const T& A, const T& D) {
    const T m = halfTrace(A, D);
    return 1.0 - m * m;
}
inline double normalisedStability(const Matrix2& roundTrip) {
    return normalisedStability(roundTrip.A, roundTrip.D);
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
inline StabilityRange stabilityRange(const Matrix2& roundTrip);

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

// Whether eigenmode(roundTrip, wl, n) is Confined: the same answer for every input, found without
// solving for q0 wherever the round trip's entries, wl and n lie in a range where that cannot
// fail, at a fraction of eigenmode's cost for a search.
inline bool isConfined(const Matrix2& roundTrip, double wl, double n);

namespace detail {
// The half-width of the edge band around |m| = 1, relative to the round trip's largest diagonal
// entry (and at least to 1). A chain of a few thousand elements rounds m by well under this, and
// a beam radius, which goes with (1 - m^2)^(-1/4), keeps its leading digits outside the band.
constexpr double edgeBand = 1e-10;

// Magnitudes from 2^-100 to 2^100: a few products and quotients of them stay far from overflow
// and from the subnormal numbers.
template <class T> [[gnu::always_inline]] inline auto ordinaryPositive(const T& x) {
    return (x >= 0x1p-100) & (x <= 0x1p100);
}

// How far |m| lies below 1, and the half-width of the edge band around that.
template <class T> [[gnu::always_inline]] inline T stabilityMargin(const T& A, const T& D) {
    return 1.0 - magnitude(halfTrace(A, D));
}
template <class T> [[gnu::always_inline]] inline T edgeHalfWidth(const T& A, const T& D) {
    return edgeBand * larger(larger(T{} + 1.0, magnitude(A)), magnitude(D));
}
} // namespace detail

inline StabilityRange stabilityRange(const Matrix2& M) {
    const double margin = detail::stabilityMargin(M.A, M.D);
    const double band = detail::edgeHalfWidth(M.A, M.D);
    if (margin > band)
        return StabilityRange::Inside;
    if (margin >= -band)
        return StabilityRange::Edge;
    return StabilityRange::Outside; // also when m is not a number
}

// Whether stabilityRange is Inside.
template <class T> [[gnu::always_inline]] inline auto insideStableRange(const T& A, const T& D) {
    return detail::stabilityMargin(A, D) > detail::edgeHalfWidth(A, D);
}

// Inside the stable range, let s = -resonatorDiscriminant(M) (as q_resonator forms it) and
// b = D - A. Where s, |C|, wl and n lie in [2^-100, 2^100] and |b| <= 2^100, eigenmode finds a
// beam whatever the rounding, because every quantity it forms stays a positive or finite normal
// number:
// - s > 0, so q_resonator's root is i sqrt(s) with sqrt(s) in [2^-50, 2^50]; with 2C in
//   [2^-99, 2^101] in magnitude the root it returns has the imaginary part sqrt(s) / |2C| in
//   [2^-151, 2^149] (positive: for C < 0 it is -i sqrt(s) / 2C, for C > 0 i sqrt(s) / 2C) and
//   the real part -b / 2C, at most 2^199 in magnitude: finite;
// - |q0|^2 (however std::norm forms it) is at most 2^400 and at least Im(q0)^2 >= 2^-302;
// - Im(1/q0) = -Im(q0) / |q0|^2 is negative, with a magnitude in [2^-551, 2^152];
// - pi n |Im(1/q0)| lies in [2^-650, 2^254], so wl over it lies in [2^-354, 2^750]: the radius
//   is the root of a positive normal number, finite and greater than 0.
// Outside that range (and for NaN, whose comparisons all fail) eigenmode itself decides.
// The test on the round trip's entries: s, |C| and |b| in that range.
template <class T>
[[gnu::always_inline]] inline auto surelyHoldsBeam(const T& A, const T& B, const T& C, const T& D) {
    using detail::ordinaryPositive;
    return ordinaryPositive(-resonatorDiscriminant(A, B, C, D)) & ordinaryPositive(magnitude(C)) &
           (magnitude(D - A) <= 0x1p100);
}
// The test on the medium: wl and n in that range.
inline bool ordinaryMedium(double wl, double n) {
    return detail::ordinaryPositive(wl) && detail::ordinaryPositive(n);
}
inline bool isConfined(const Matrix2& M, double wl, double n) {
    if (stabilityRange(M) != StabilityRange::Inside)
        return false;
    if (surelyHoldsBeam(M.A, M.B, M.C, M.D) && ordinaryMedium(wl, n))
        return true;
    return eigenmode(M, wl, n).kind == Eigenmode::Confined;
}

} // namespace orlenz
