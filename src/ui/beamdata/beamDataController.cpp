#include "ui/beamdata/beamDataController.h"

#include "common/numberText.h"
#include "common/units.h"
#include "ui/beamdata/beamDataPage.h"
#include "ui/beamdata/beamText.h"
#include "ui/plots/plotCanvas.h"

namespace orlenz {

namespace {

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

BeamDataController::BeamDataController(BeamDataPage* page, PlotCanvas* cavityPlot, QObject* parent)
    : QObject(parent), page(page), cavityPlot(cavityPlot) {}

// The cursor keeps its own copy of the data, as the plot keeps its curves.
void BeamDataController::show(const cavity& model) {
    const CavityBeamData& data = *model.beamData;
    std::vector<std::string> names;
    for (const ElementRecord& record : model.elementList)
        names.push_back(entryText(record));
    cavityPlot->plotWaists(waistMarks(data));
    cavityPlot->setCursorReadout([data, names](double z) { return beamReadout(data, names, z); });
    page->showBeamData(data, names);
}

} // namespace orlenz
