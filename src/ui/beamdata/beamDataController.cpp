#include "ui/beamdata/beamDataController.h"

#include "ui/beamdata/beamDataPage.h"
#include "ui/beamdata/beamText.h"
#include "ui/plots/plotCanvas.h"

namespace orlenz {

BeamDataController::BeamDataController(BeamDataPage* page, PlotCanvas* cavityPlot, QObject* parent)
    : QObject(parent), page(page), cavityPlot(cavityPlot) {}

// The cursor keeps its own copy of the data, as the plot keeps its curves.
void BeamDataController::show(const cavity& model) {
    const CavityBeamData& data = *model.beamData;
    std::vector<std::string> names;
    for (const ElementRecord& record : model.elementList)
        names.push_back(entryText(record));
    cavityPlot->setCursorReadout([data, names](double z) { return beamReadout(data, names, z); });
    page->showBeamData(data, names);
}

} // namespace orlenz
