#include "optics/ABCD.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orlenz {

namespace {
MatrixPair both(const Matrix2& m) {
    return {m, m};
}
} // namespace

MatrixPair flat_mirror(double, double) {
    return both(Matrix2{});
}

MatrixPair tilted_curved_mirror(double R, double theta) {
    return {Matrix2{1, 0, -2 / (R * std::cos(theta)), 1}, Matrix2{1, 0, -2 / (R / std::cos(theta)), 1}};
}

MatrixPair thin_lens(double f, double theta) {
    return {Matrix2{1, 0, -1 / (f * std::cos(theta)), 1}, Matrix2{1, 0, -1 / (f / std::cos(theta)), 1}};
}

MatrixPair distance(double d, double) {
    return both(Matrix2{1, d, 0, 1});
}

MatrixPair block(double d, double n, double nFront) {
    return both(Matrix2{1, d * nFront / n, 0, 1});
}

namespace {
// A path of length L inside a Brewster element of relative index r = n / nFront: its faces
// magnify the tangential beam by r on the way in and shrink it back on the way out.
MatrixPair brewsterPath(double L, double r) {
    return {Matrix2{1, L / (r * r * r), 0, 1}, Matrix2{1, L / r, 0, 1}};
}
} // namespace

MatrixPair brewster_crystal(double d, double n, double nFront) {
    return brewsterPath(d, n / nFront);
}

double brewsterPathLength(double thickness, double nOutside, double n) {
    const double thetaI = std::atan(n / nOutside);
    const double thetaR = std::asin(nOutside * std::sin(thetaI) / n);
    return thickness / std::cos(thetaR);
}

MatrixPair brewster_plate(double d, double n, double nFront) {
    return brewsterPath(brewsterPathLength(d, nFront, n), n / nFront);
}

MatrixPair flat_interface(double n1, double n2) {
    return both(Matrix2{1, 0, 0, n1 / n2});
}

MatrixPair curved_interface(double R, double n1, double n2) {
    return both(Matrix2{1, 0, -(n1 - n2) / (n2 * R), n1 / n2});
}

MatrixPair flat_interface_br(double n1, double n2) {
    return {tilted_flat_interface(n1, n2, std::atan(n2 / n1)), Matrix2{1, 0, 0, n1 / n2}};
}

Matrix2 tilted_flat_interface(double n1, double n2, double thetaI) {
    const double thetaR = std::asin(n1 * std::sin(thetaI) / n2);
    return {std::cos(thetaR) / std::cos(thetaI), 0, 0, n1 * std::cos(thetaI) / (n2 * std::cos(thetaR))};
}

// The roots (-b + root) / 2C and (-b - root) / 2C, each part divided as std::complex divides by a
// real number, and only the parts of the root that is returned.
Complex q_resonator(const Matrix2& M) {
    const double b = M.D - M.A;
    const Complex root = principalRoot(resonatorDiscriminant(M));
    const double twoC = 2 * M.C;
    const double q2Imag = -root.imag() / twoC;
    if (q2Imag > 0)
        return {(-b - root.real()) / twoC, q2Imag};
    return {(root.real() + -b) / twoC, root.imag() / twoC};
}

Complex detail::libraryQuotient(Complex n, Complex d) {
    return n / d;
}

double beamRadius(Complex q, double wl, double n) {
    // Im(1/q) = -Im(q) / |q|^2. A real q (an unstable plane) has no beam radius.
    const double inverseImag = -q.imag() / std::norm(q);
    if (inverseImag == 0.0)
        return std::nan("");
    return std::sqrt(-wl / (M_PI * n * inverseImag));
}

double wavefrontRadius(Complex q) {
    // R = 1 / Re(1/q) = |q|^2 / Re q. A waist closer to the plane than 1e-12 |q| is where
    // rounding leaves a waist that sits on it (on a flat mirror): the wavefront is flat.
    if (std::fabs(q.real()) <= 1e-12 * std::abs(q))
        return std::numeric_limits<double>::infinity();
    return std::norm(q) / q.real();
}

bool isBeamRadius(double w) {
    return std::isfinite(w) && w > 0.0;
}

Eigenmode eigenmode(const Matrix2& roundTrip, double wl, double n) {
    switch (stabilityRange(roundTrip)) {
    case StabilityRange::Outside:
        return {Eigenmode::Unstable, {}};
    case StabilityRange::Edge:
        return {Eigenmode::EdgeOfStability, {}};
    case StabilityRange::Inside:
        break;
    }
    const Complex q0 = q_resonator(roundTrip);
    if (!(q0.imag() > 0.0) || !std::isfinite(q0.real()) || !isBeamRadius(beamRadius(q0, wl, n)))
        return {Eigenmode::EdgeOfStability, {}};
    return {Eigenmode::Confined, q0};
}

CurvatureAndRadius r_w(Complex q, double wl, double n) {
    return {wavefrontRadius(q), beamRadius(q, wl, n)};
}

BeamWaist waistOf(Complex q, double wl, double n) {
    const double zR = q.imag();
    const double w0 = std::sqrt(wl * zR / (M_PI * n));
    return {w0, 0.0 - q.real(), zR, wl / (M_PI * w0 * n)}; // 0 - x: never -0
}

double gouyPhase(const Matrix2& M, Complex q) {
    if (M.B == 0.0) // a thin element: nothing, or pi where it inverts the beam
        return M.A < 0.0 ? M_PI : 0.0;
    // -arg(A + B/q) = arg(q conj(A q + B)), whose parts are A |q|^2 + B Re q and B Im q.
    return std::atan2(M.B * q.imag(), M.A * std::norm(q) + M.B * q.real());
}

} // namespace orlenz
