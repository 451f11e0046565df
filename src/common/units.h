#pragma once
// The units the engine keeps and those it shows: lengths and beam radii are kept in mm and beam
// radii shown in µm; angles of divergence are kept in rad and shown in mrad.

namespace orlenz {

constexpr double micrometresPerMillimetre = 1000.0;
constexpr double milliradiansPerRadian = 1000.0;

// A length (a beam radius, a waist) in mm, in µm.
constexpr double toMicrometres(double millimetres) {
    return millimetres * micrometresPerMillimetre;
}
// An angle in rad, in mrad.
constexpr double toMilliradians(double radians) {
    return radians * milliradiansPerRadian;
}

} // namespace orlenz
