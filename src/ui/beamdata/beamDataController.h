#pragma once
// BeamDataController: the beam data of the last calculation wherever it is shown: the page's
// summary and table and the readout of the cavity plot's cursor (the cavity plot marks the waists
// itself, as cavityPlotOf gives them).

#include "optics/physics.h"

#include <QObject>

namespace orlenz {

class BeamDataPage;
class PlotCanvas;

class BeamDataController : public QObject {
    Q_OBJECT
public:
    BeamDataController(BeamDataPage* page, PlotCanvas* cavityPlot, QObject* parent = nullptr);

    // Shows the beam data of the model's last calculation, which must hold a solution.
    void show(const cavity& model);

private:
    BeamDataPage* page;
    PlotCanvas* cavityPlot;
};

} // namespace orlenz
