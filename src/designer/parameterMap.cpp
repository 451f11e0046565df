#include "designer/parameterMap.h"

#include "common/numberText.h"
#include "optics/elementFeatures.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orlenz {

namespace {
constexpr double noValue = std::numeric_limits<double>::quiet_NaN();

bool namesElement(const cavity& model, int order) {
    return order >= 0 && order < static_cast<int>(model.elementList.size());
}

std::optional<std::string> axisProblem(const cavity& model, const MapAxis& axis, const char* name) {
    const std::string which = std::string(name) + ": ";
    if (!namesElement(model, axis.element))
        return which + "there is no element " + std::to_string(axis.element) + ".";
    const ElementRecord& record = model.elementList[static_cast<std::size_t>(axis.element)];
    if (!parameterMeaning(record.Type, axis.field))
        return which + "the " + (axis.field == EntryField::entry1 ? "first" : "second") +
               " entry of element " + entryText(record) + " changes nothing.";
    if (axis.count < 1 || axis.count > maxMapResolution)
        return which + "the number of values must be from 1 to " + std::to_string(maxMapResolution) + ".";
    const std::vector<double> values = linspace(axis.from, axis.to, axis.count);
    if (!std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); }))
        return which + "the values of this range are not all finite numbers.";
    return std::nullopt;
}

// The point's value from a kept row: the stability pair, then the radius pair where there is one.
double pointValue(const MapSpec& spec, const double* row) {
    const auto plane = [&](const double* pair) {
        switch (spec.plane) {
        case MapPlane::Tangential:
            return pair[Tangential];
        case MapPlane::Sagittal:
            return pair[Sagittal];
        case MapPlane::Both:
            break;
        }
        if (std::isnan(pair[Tangential]) || std::isnan(pair[Sagittal]))
            return noValue;
        return spec.quantity == MapQuantity::Stability ? std::min(pair[Tangential], pair[Sagittal])
                                                       : std::max(pair[Tangential], pair[Sagittal]);
    };
    const auto radius = [](double w) { return isBeamRadius(w) ? w : noValue; };
    switch (spec.quantity) {
    case MapQuantity::Stability:
        return plane(row);
    case MapQuantity::BeamRadius: {
        const double radii[2] = {radius(row[2]), radius(row[3])};
        return plane(radii);
    }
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
            map_.values[cell(block.combination(row))] = pointValue(map_.spec, block.rowValues(row));
    }
    bool take(RowBlock&) override { return true; }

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

// Whether the element of an axis can be calculated at each of the axis's values.
std::vector<bool> calculableValues(const DesignerElement& element, EntryField field,
                                   const std::vector<double>& values) {
    std::vector<bool> calculable;
    for (const double value : values)
        calculable.push_back(calculableEntries(element.Type,
                                               field == EntryField::entry1 ? value : element.oldEntry1,
                                               field == EntryField::entry2 ? value : element.oldEntry2));
    return calculable;
}
} // namespace

std::optional<std::string> mapSpecProblem(const cavity& model, const MapSpec& spec) {
    if (auto problem = axisProblem(model, spec.x, "X"))
        return problem;
    if (auto problem = axisProblem(model, spec.y, "Y"))
        return problem;
    if (spec.x.element == spec.y.element)
        return std::string("X and Y must be entries of two different elements.");
    if (spec.quantity != MapQuantity::Stability && !namesElement(model, spec.element))
        return "there is no element " + std::to_string(spec.element) + " to measure the beam at.";
    return std::nullopt;
}

MapRequest mapRequest(const cavity& model, const MapSpec& spec) {
    MapRequest request{spec, designerElements(model), model.wl_mm, 0};
    for (const MapAxis* axis : {&spec.x, &spec.y}) {
        DesignerElement& element = request.elements[static_cast<std::size_t>(axis->element)];
        element.swept = axis->field;
        element.start = axis->from;
        element.end = axis->to;
        element.count = axis->count;
    }
    return request;
}

ParameterMap calcMap(const MapRequest& request, SearchProgress* progress) {
    const MapSpec& spec = request.spec;
    ParameterMap map;
    map.spec = spec;
    map.x = linspace(spec.x.from, spec.x.to, spec.x.count);
    map.y = linspace(spec.y.from, spec.y.to, spec.y.count);
    map.values.assign(map.x.size() * map.y.size(), noValue);

    DesignRequest search;
    search.elements = request.elements;
    search.wl_mm = request.wl_mm;
    search.threads = request.threads;
    search.keep = KeepRule::EveryBeam;
    // Blocks small enough that both cores share even a small map evenly.
    search.combinationsPerBlock = std::max<std::uint64_t>(1024, map.values.size() / 64);
    search.beamPlanes = {spec.plane != MapPlane::Sagittal || spec.quantity == MapQuantity::Ratio,
                         spec.plane != MapPlane::Tangential || spec.quantity == MapQuantity::Ratio};
    if (spec.quantity != MapQuantity::Stability)
        search.radiusAt = spec.element;
    // The search's last varying element changes fastest.
    GridSink sink(map, spec.x.element > spec.y.element);
    const DesignSolutions result = calcSolutions(search, sink, progress);
    map.status = result.status;
    const bool finished = result.combinationsExamined == map.values.size();
    map.calculated.assign(map.values.size(), finished ? 1 : 0);
    if (!finished)
        for (std::uint64_t c = 0; c < result.combinationsExamined; ++c)
            map.calculated[sink.cell(c)] = 1;
    if (spec.quantity != MapQuantity::Stability)
        return map;

    // Every examined point that can be calculated and was not kept holds no beam: stability 0.
    const std::vector<bool> xCalculable =
        calculableValues(request.elements[static_cast<std::size_t>(spec.x.element)], spec.x.field, map.x);
    const std::vector<bool> yCalculable =
        calculableValues(request.elements[static_cast<std::size_t>(spec.y.element)], spec.y.field, map.y);
    for (std::uint64_t c = 0; c < result.combinationsExamined; ++c) {
        const std::size_t cell = sink.cell(c);
        if (std::isnan(map.values[cell]) && xCalculable[cell % map.x.size()] &&
            yCalculable[cell / map.x.size()])
            map.values[cell] = 0.0;
    }
    return map;
}

std::string mapQuantityLabel(const MapSpec& spec) {
    const std::string element = " at element " + std::to_string(spec.element);
    const bool stability = spec.quantity == MapQuantity::Stability;
    std::string plane;
    switch (spec.plane) {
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
    switch (spec.quantity) {
    case MapQuantity::Stability:
        return "Stability (norm.)" + plane;
    case MapQuantity::BeamRadius:
        return "Beam radius" + element + plane + " (µm)";
    case MapQuantity::Ratio:
        break;
    }
    return "w_t / w_s" + element;
}

} // namespace orlenz
