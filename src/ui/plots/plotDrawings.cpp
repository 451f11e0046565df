#include "ui/plots/plotDrawings.h"

#include "common/numberText.h"
#include "common/units.h"
#include "optics/physics.h"

#include <algorithm>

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

CavityPlot cavityPlotOf(const std::array<BeamTrace, 2>& beamTrace) {
    CavityPlot plot;
    plot.beam = {plotTraceOf(beamTrace[Tangential]), plotTraceOf(beamTrace[Sagittal])};
    const BeamTrace& markers = beamTrace[Tangential];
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
    plot.waists = waistMarks(*model.beamData);
    return plot;
}

} // namespace orlenz
