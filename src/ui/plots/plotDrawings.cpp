/*
 * Turns a traced beam into a cavity drawing and chooses the limits of a map's colour scale. The
 * trace overload of cavityPlotOf copies positions, converts radii to micrometres and pairs limits
 * with names; the model overload starts from its result and adds segment names and waist marks.
 * Separately, colorRangeOf fills in absent limits through automaticColorRange and rejects an
 * unusable pair. Each function works only on its arguments and returns a new value, so there is no
 * shared state.
 */
#include "ui/plots/plotDrawings.h"

#include "common/numberText.h"
#include "common/units.h"
#include "optics/physics.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace orlenz {

namespace {

PlotTrace plotTraceOf(const BeamTrace& trace) {
    PlotTrace plotted;
    plotted.z.reserve(trace.z.size());
    plotted.w.reserve(trace.w.size());
    for (const Segment& z : trace.z)
        plotted.z.emplace_back(z.begin(), z.end());
    for (const Segment& w : trace.w) {
        PlotPoints& radii = plotted.w.emplace_back(w.size());
        std::transform(w.begin(), w.end(), radii.begin(), toMicrometres);
    }
    return plotted;
}

// A mark for every waist that lies inside its element, in µm as plotted.
std::vector<PlotWaist> waistMarks(const CavityBeamData& data) {
    std::vector<PlotWaist> marks;
    for (const ElementBeam& element : data.elements) {
        if (!element.waist)
            continue;
        for (const Plane p : {Tangential, Sagittal}) {
            const ElementWaist& waist = (*element.waist)[p];
            if (waist.inside)
                marks.push_back({waist.z, toMicrometres(waist.w0), p == Tangential,
                                 QString::fromStdString(formatFixed(toMicrometres(waist.w0), 1)) +
                                     QStringLiteral(" µm")});
        }
    }
    return marks;
}

} // namespace

std::pair<double, double> automaticColorRange(const std::vector<double>& values) {
    std::vector<double> finite;
    std::copy_if(values.begin(), values.end(), std::back_inserter(finite),
                 [](double value) { return std::isfinite(value); });
    if (finite.empty())
        return {0.0, 1.0};
    // Each percentile lies between the values of two neighbouring ranks.
    const auto percentile = [&finite](double p) {
        // The rank is fractional: 11 finite values and p = 2 give 0.2, so the result lies a fifth
        // of the way from the smallest value to the next.
        const double rank = p / 100 * static_cast<double>(finite.size() - 1);
        const auto below = static_cast<std::ptrdiff_t>(std::floor(rank));
        // Everything behind the chosen position is now no smaller than it, so the next rank is the
        // minimum of that tail and no full sort is needed.
        std::nth_element(finite.begin(), finite.begin() + below, finite.end());
        const double low = finite[static_cast<std::size_t>(below)];
        const auto above = finite.begin() + below + 1;
        const double high = above == finite.end() ? low : *std::min_element(above, finite.end());
        return low + (rank - static_cast<double>(below)) * (high - low);
    };
    const double lower = percentile(lowerColorPercentile);
    const double upper = percentile(upperColorPercentile);
    if (lower < upper)
        return {lower, upper};
    // Percentiles can coincide though the values differ: a hundred values of 1 and one of 5 give 1
    // for both, and the range becomes 1 to 5.
    const auto [least, most] = std::minmax_element(finite.begin(), finite.end());
    if (*least < *most)
        return {*least, *most};
    return {*least - 0.5, *least + 0.5};
}

std::optional<std::pair<double, double>> colorRangeOf(const MapColors& colors,
                                                      const std::vector<double>& values) {
    const auto [automaticLower, automaticUpper] = automaticColorRange(values);
    const double lower = colors.lower.value_or(automaticLower);
    const double upper = colors.upper.value_or(automaticUpper);
    // Both comparisons are negated so that a limit that is not a number is refused too.
    if (!(lower < upper) || (colors.logarithmic && !(lower > 0)))
        return std::nullopt;
    return std::pair{lower, upper};
}

CavityPlot cavityPlotOf(const std::array<BeamTrace, 2>& beamTrace) {
    CavityPlot plot;
    plot.beam = {plotTraceOf(beamTrace[Tangential]), plotTraceOf(beamTrace[Sagittal])};
    const BeamTrace& markers = beamTrace[Tangential];
    // The shorter list decides, so that the index is valid in both.
    const std::size_t elements = std::min(markers.limits.size(), markers.names.size());
    plot.elements.reserve(elements);
    for (std::size_t i = 0; i < elements; ++i)
        plot.elements.push_back({markers.limits[i], QString::fromStdString(markers.names[i])});
    plot.axes.yMin = 0.0;
    return plot;
}

CavityPlot cavityPlotOf(const cavity& model) {
    CavityPlot plot = cavityPlotOf(model.beamTrace);
    // One segment per length-bearing element, in cavity order.
    for (const ElementRecord& record : model.elementList)
        if (record.isVector)
            plot.segmentNames << QString::fromStdString(entryText(record));
    // The beam data is dereferenced unchecked, so the model must already hold it.
    plot.waists = waistMarks(*model.beamData);
    return plot;
}

} // namespace orlenz
