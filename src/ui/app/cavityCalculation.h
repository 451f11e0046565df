#pragma once
// CavityCalculation: the calculate command, the main road from the rows to the plots. A cavity
// whose snapshot differs from the one last calculated is checked, solved and traced; its beam is
// drawn on the cavity plot, its beam data and cross-section shown. The matrices window shows the
// round trip of the last calculation that got that far.

#include "document/changeDigests.h"
#include "optics/physics.h"

#include <QObject>

namespace orlenz {

class BeamDataController;
class CalculationResults;
class CrossSectionController;
class PlotCanvas;
class StatusBar;

class CavityCalculation : public QObject {
    Q_OBJECT
public:
    // What the command reads and what shows its outcome.
    struct Parts {
        cavity& model;
        CavityRows& document;
        ChangeDigests& digests;
        StatusBar& status;
        CalculationResults& results;
        PlotCanvas* cavityPlot;
        PlotCanvas* crossSectionPlot;
        BeamDataController& beamData;
        CrossSectionController& crossSection;
    };
    explicit CavityCalculation(const Parts& parts, QObject* parent = nullptr);

    // Calculates and shows the cavity unless it is the one calculated last; false when the
    // set-up checks or the calculation fail.
    bool calculate();
    // Opens a matrices window on the last round trip; false (with a message) when there is none.
    bool showMatrices();

signals:
    // What the results on show were made for has changed.
    void resultsChanged();
    // A new solution is drawn: the cavity plot should be the page on show.
    void solutionShown();

private:
    void plotCavity();

    Parts parts;
};

} // namespace orlenz
