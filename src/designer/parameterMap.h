#pragma once
// Maps of one quantity over a grid of two varied quantities of the cavity (an entry of one
// element against an entry of another, or a parameter against an entry or another parameter;
// see optics/variation.h): the designer's search with two axes and no conditions, keeping every
// point that holds a beam. Every point equals the cavity calculated at that point on its own.
// Units: parameter values in their entries' units (mm, degrees, none); beam radii in µm.

#include "designer/designSearch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orlenz {

enum class MapQuantity {
    Stability,  // normalised stability 1 - m^2, 0 where the plane holds no beam
    BeamRadius, // radius of the beam arriving at the map's element
    Ratio,      // tangential over sagittal radius there (1: a round beam)
};

// The plane a map shows; Both: the smaller stability or the larger radius of the two.
enum class MapPlane { Tangential, Sagittal, Both };

// A map resolution lies between 1 and this many values per axis.
inline constexpr int maxMapResolution = 2000;
inline constexpr int defaultMapResolution = 200;

// An axis: an entry of an element, or a parameter where `parameter` names one.
struct MapAxis {
    MapAxis() = default;
    MapAxis(int element, EntryField field, double from, double to, int count = defaultMapResolution)
        : element(element), field(field), from(from), to(to), count(count) {}
    MapAxis(std::string parameter, double from, double to, int count = defaultMapResolution)
        : from(from), to(to), count(count), parameter(std::move(parameter)) {}

    int element = 0; // Order
    EntryField field = EntryField::entry1;
    double from = 0.0;
    double to = 0.0;
    int count = defaultMapResolution;
    std::string parameter;

    VariedQuantity quantity() const { return {element, field, parameter}; }
};

struct MapSettings {
    MapAxis x, y;
    MapQuantity quantity = MapQuantity::Stability;
    MapPlane plane = MapPlane::Both;
    int element = 0; // the element of a beam radius or ratio
};

// The problem with a map of this cavity, for the user; no value when it can be computed. Each
// axis must be a quantity that can be varied (variationProblem), with finite limits and 1 to
// maxMapResolution values; two entries must be of two different elements, and a parameter may
// not move the entry the other axis varies; a radius or ratio needs an element of the cavity.
std::optional<std::string> mapSettingsProblem(const cavity& model, const MapSettings& settings);

// What a map computes from: plain data, read from the cavity's last set-up on the thread that
// owns it, so that the map can run on any other.
struct MapRequest {
    MapSettings settings;
    std::vector<DesignerElement> elements;
    std::vector<DesignerParameter> parameters; // the axes that are parameters, X first
    ParameterValues parameterValues;
    double wl_mm = 0.001;
    int threads = 0; // 0: one per processor core
};
// The request of a cavity whose records are up to date (basicSetup passed).
MapRequest mapRequest(const cavity& model, const MapSettings& settings);

struct ParameterMap {
    MapSettings settings;
    std::vector<double> x; // the X values, evenly spaced from x.from to x.to
    std::vector<double> y;
    // values[iy * x.size() + ix]. Not a number where a point cannot be calculated (a length or
    // index of 0 or below at that point), and for a radius or ratio where the plane holds no beam.
    std::vector<double> values;
    SearchStatus status = SearchStatus::Finished; // Cancelled: only some points were computed
    // calculated[iy * x.size() + ix] is 1 where the point was computed (every point of a finished
    // map), 0 where a cancelled map stopped before it.
    std::vector<std::uint8_t> calculated;

    double at(std::size_t ix, std::size_t iy) const { return values[iy * x.size() + ix]; }
};

// Computes the map on the request's threads; progress as calcSolutions reports it (one
// combination per point). A cancelled map holds not-a-number where it did not come, and says so
// in `calculated`.
ParameterMap calcMap(const MapRequest& request, SearchProgress* progress = nullptr);

// The quantity as a colour bar names it: "Stability (norm.)", "Beam radius at element 4 (µm)",
// "w_t / w_s at element 4", with the plane where it has one ("tangential", "sagittal", "worse of
// the two", "larger of the two").
std::string mapQuantityLabel(const MapSettings& settings);

} // namespace orlenz
