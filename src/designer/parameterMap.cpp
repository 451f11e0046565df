/*
 * Runs the designer's search over two axes and lays its kept rows out as a grid of stabilities,
 * radii or radius ratios. mapSettingsProblem has to pass first, because mapRequest indexes the
 * elements by the axis's number without a check. mapRequest copies what is needed out of the
 * cavity, and calcMap works from that copy. While the search runs, GridSink turns kept rows into
 * cell values. Once it has returned, calcMap marks the cells that were reached and, in a stability
 * map, puts 0 where a calculable point held no beam.
 */
#include "designer/parameterMap.h"

#include "common/numberText.h"
#include "designer/searchPlan.h"
#include "optics/elementFeatures.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orlenz {

namespace {
// Marks a cell without a value. It compares unequal even to itself, so it has to be tested with
// std::isnan.
constexpr double noValue = std::numeric_limits<double>::quiet_NaN();

bool namesElement(const cavity& model, int order) {
    return order >= 0 && order < static_cast<int>(model.elementList.size());
}

std::optional<std::string> axisProblem(const cavity& model, const MapAxis& axis, const char* name) {
    const std::string which = std::string(name) + ": ";
    if (const std::optional<std::string> problem = variationProblem(model, axis.quantity()))
        return which + *problem + ".";
    if (axis.count < 1 || axis.count > maxMapResolution)
        return which + "the number of values must be from 1 to " + std::to_string(maxMapResolution) + ".";
    // Tests the spaced values rather than the two limits, so anything not finite that the spacing
    // yields is refused as well. The count is checked first, which bounds how many values are made
    // here.
    const std::vector<double> values = linspace(axis.from, axis.to, axis.count);
    if (!std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); }))
        return which + "the values of this range are not all finite numbers.";
    return std::nullopt;
}

// The point's value from a kept row: the stability pair, then the radius pair where there is one.
double pointValue(const MapSettings& settings, const double* row) {
    const auto plane = [&](const double* pair) {
        switch (settings.plane) {
        case MapPlane::Tangential:
            return pair[Tangential];
        case MapPlane::Sagittal:
            return pair[Sagittal];
        case MapPlane::Both:
            break;
        }
        // std::min and std::max would hide a missing plane depending on its place: std::min(0.4,
        // NaN) gives 0.4, while std::min(NaN, 0.4) gives NaN. A point must have both planes to
        // count here.
        if (std::isnan(pair[Tangential]) || std::isnan(pair[Sagittal]))
            return noValue;
        return settings.quantity == MapQuantity::Stability ? std::min(pair[Tangential], pair[Sagittal])
                                                           : std::max(pair[Tangential], pair[Sagittal]);
    };
    // Turns a number that is no beam radius into not-a-number, so that the test in plane and the
    // division of a ratio carry the gap through to the cell.
    const auto radius = [](double w) { return isBeamRadius(w) ? w : noValue; };
    switch (settings.quantity) {
    case MapQuantity::Stability:
        return plane(row);
    case MapQuantity::BeamRadius: {
        const double radii[2] = {radius(row[2]), radius(row[3])};
        return plane(radii);
    }
    // The plane setting plays no part in a ratio; calcMap therefore asks for both planes whatever
    // the setting is.
    case MapQuantity::Ratio:
        return radius(row[2]) / radius(row[3]);
    }
    return noValue;
}

// Writes the kept points into the grid. Blocks hold disjoint points, so the threads that fill
// them write their own cells.
class GridSink : public RowSink {
public:
    GridSink(ParameterMap& map, bool xFastest) : map_(map), xFastest_(xFastest) {}
    void prepare(RowBlock& block) override {
        for (std::size_t row = 0; row < block.size(); ++row)
            map_.values[cell(block.combination(row))] = pointValue(map_.settings, block.rowValues(row));
    }
    bool take(RowBlock&) override { return true; }

    // The grid cell of a combination's number. With Y fastest the number is ix * ny + iy: for nx =
    // 3 and ny = 2, combination 3 is ix = 1, iy = 1 and goes to cell 1 * 3 + 1 = 4. With X fastest
    // the number is already the cell.
    std::size_t cell(std::uint64_t combination) const {
        const std::size_t nx = map_.x.size();
        const std::size_t ny = map_.y.size();
        if (xFastest_)
            return static_cast<std::size_t>(combination);
        return static_cast<std::size_t>(combination % ny) * nx + static_cast<std::size_t>(combination / ny);
    }

private:
    ParameterMap& map_;
    const bool xFastest_;
};
} // namespace

std::optional<std::string> mapSettingsProblem(const cavity& model, const MapSettings& settings) {
    if (auto problem = axisProblem(model, settings.x, "X"))
        return problem;
    if (auto problem = axisProblem(model, settings.y, "Y"))
        return problem;
    const VariedQuantity x = settings.x.quantity();
    const VariedQuantity y = settings.y.quantity();
    // Different entries of one element are refused too: a DesignerElement has a single swept
    // field, so in mapRequest the Y axis would overwrite the X axis.
    if (!x.isParameter() && !y.isParameter() && x.element == y.element)
        return std::string("X and Y must be entries of two different elements.");
    if (x == y)
        return std::string("X and Y must be two different quantities.");
    if (const std::optional<std::string> clash = Variation(model, {x, y}).clash())
        return "X and Y: " + *clash + ".";
    // Stability belongs to the cavity as a whole, so the element number is not looked at for it.
    if (settings.quantity != MapQuantity::Stability && !namesElement(model, settings.element))
        return "there is no element " + std::to_string(settings.element) + " to measure the beam at.";
    return std::nullopt;
}

MapRequest mapRequest(const cavity& model, const MapSettings& settings) {
    MapRequest request{settings, designerElements(model), {}, parameterValues(model), model.wl_mm, 0};
    // X goes before Y, so with two parameters Y is the last axis and changes fastest; calcMap's
    // choice for GridSink relies on this.
    for (const MapAxis* axis : {&settings.x, &settings.y}) {
        if (!axis->parameter.empty()) {
            request.parameters.push_back({axis->parameter, axis->from, axis->to, axis->count});
            continue;
        }
        DesignerElement& element = request.elements[static_cast<std::size_t>(axis->element)];
        element.swept = axis->field;
        element.start = axis->from;
        element.end = axis->to;
        element.count = axis->count;
    }
    return request;
}

ParameterMap calcMap(const MapRequest& request, SearchProgress* progress) {
    const MapSettings& settings = request.settings;
    ParameterMap map;
    map.settings = settings;
    map.x = linspace(settings.x.from, settings.x.to, settings.x.count);
    map.y = linspace(settings.y.from, settings.y.to, settings.y.count);
    // The search hands over kept points only, so a point without a beam, or one never reached,
    // stays not-a-number.
    map.values.assign(map.x.size() * map.y.size(), noValue);

    DesignRequest search;
    search.elements = request.elements;
    search.parameters = request.parameters;
    search.parameterValues = request.parameterValues;
    search.wl_mm = request.wl_mm;
    search.threads = request.threads;
    search.keep = KeepRule::EveryBeam;
    // Blocks small enough that both cores share even a small map evenly.
    search.combinationsPerBlock = std::max<std::uint64_t>(1024, map.values.size() / 64);
    search.beamPlanes = {settings.plane != MapPlane::Sagittal || settings.quantity == MapQuantity::Ratio,
                         settings.plane != MapPlane::Tangential || settings.quantity == MapQuantity::Ratio};
    if (settings.quantity != MapQuantity::Stability)
        search.radiusAt = settings.element;
    // The search's last axis changes fastest: the elements' come after the parameters', in
    // element order, and the parameters' in the request's (X first).
    const auto position = [](const MapAxis& axis) { return axis.parameter.empty() ? axis.element + 2 : 0; };
    // Element k gets position k + 2 and a parameter 0, so an element always changes faster than a
    // parameter. X on element 3 and Y on element 1 compare as 5 > 3: X is fastest. Two parameters
    // tie at 0, which leaves Y fastest.
    GridSink sink(map, position(settings.x) > position(settings.y));
    const DesignSolutions result = calcSolutions(search, sink, progress);
    map.status = result.status;
    const bool finished = result.combinationsExamined == map.values.size();
    map.calculated.assign(map.values.size(), finished ? 1 : 0);
    // A stopped search has examined the combinations from 0 up to its count, which are scattered
    // over the grid when Y is fastest; hence the way through cell.
    if (!finished)
        for (std::uint64_t c = 0; c < result.combinationsExamined; ++c)
            map.calculated[sink.cell(c)] = 1;
    if (settings.quantity != MapQuantity::Stability)
        return map;

    // Every examined point that can be calculated and was not kept holds no beam: stability 0.
    const PlanOutcome outcome = planSearch(search);
    if (!outcome.plan)
        return map;
    for (std::uint64_t c = 0; c < result.combinationsExamined; ++c) {
        const std::size_t cell = sink.cell(c);
        // Kept points already have their value and are passed over; a point that cannot be
        // calculated stays not-a-number, apart from the zeros.
        if (std::isnan(map.values[cell]) && outcome.plan->calculable(c))
            map.values[cell] = 0.0;
    }
    return map;
}

std::string mapQuantityLabel(const MapSettings& settings) {
    const std::string element = " at element " + std::to_string(settings.element);
    const bool stability = settings.quantity == MapQuantity::Stability;
    std::string plane;
    switch (settings.plane) {
    case MapPlane::Tangential:
        plane = ", tangential";
        break;
    case MapPlane::Sagittal:
        plane = ", sagittal";
        break;
    case MapPlane::Both:
        plane = stability ? ", worse of the two planes" : ", larger of the two planes";
        break;
    }
    switch (settings.quantity) {
    case MapQuantity::Stability:
        return "Stability (norm.)" + plane;
    case MapQuantity::BeamRadius:
        return "Beam radius" + element + plane + " (µm)";
    case MapQuantity::Ratio:
        // A ratio leaves the switch and gets its label below, without the plane text.
        break;
    }
    return "w_t / w_s" + element;
}

} // namespace orlenz
