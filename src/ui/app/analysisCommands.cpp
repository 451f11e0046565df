// The main window's analysis commands: the controllers of the cavity plot, the two sweeps, the
// cross-section, the beam data and the map, how the window follows what they show, and the
// handlers that forward to them.

#include "ui/app/cavityCalculation.h"
#include "ui/app/myApp.h"
#include "ui/beamdata/beamDataController.h"
#include "ui/beamdata/beamDataPage.h"
#include "ui/crosssection/crossSectionController.h"
#include "ui/map/mapController.h"
#include "ui/map/mapPage.h"
#include "ui/plots/plotCanvas.h"
#include "ui/sweeps/sweepsController.h"

namespace orlenz {

namespace {

template <typename View> CalculationResults::Mark outOfDateMark(View* view) {
    return [view](bool outOfDate, const QString& note) { view->setOutOfDate(outOfDate, note); };
}

} // namespace

void MyApp::analysis_setup() {
    crossSection = new CrossSectionController(
        cavity, *bottomBar, {crossSectionSlider, crossSectionBox, label_crossSectionRadii, crossSectionPlot},
        this);
    connect(crossSection, &CrossSectionController::redrawn, this, &MyApp::refreshOutOfDate);
    beamData = new BeamDataController(beamDataPage, cavityPlot, this);
    calculation = new CavityCalculation({cavity, document, digests, *bottomBar, results, cavityPlot,
                                         crossSectionPlot, *beamData, *crossSection},
                                        this);
    connect(calculation, &CavityCalculation::resultsChanged, this, &MyApp::refreshOutOfDate);
    connect(calculation, &CavityCalculation::solutionShown, this,
            [this] { tabWidget_plots->setCurrentWidget(tab_cavity); });

    sweeps = new SweepsController(cavity, *bottomBar,
                                  {stability_comboBox, stabilityEntry, stability_xstart, stability_xend,
                                   stabilityPlot, beamsize_comboBox_watch, beamsize_comboBox_var,
                                   beamsizeEntry, beamsize_xstart, beamsize_xend, beamsizePlot},
                                  this);
    connect(sweeps, &SweepsController::stabilityPlotted, this,
            [this] { results.madeFor(Result::stability, rowsDigest()); });
    connect(sweeps, &SweepsController::beamsizePlotted, this,
            [this] { results.madeFor(Result::beamsize, rowsDigest()); });

    mapController = new MapController(
        cavity, *bottomBar, mapPage, [this] { return rowsDigest(); }, this);
    connect(mapController, &MapController::mapShown, this, [this](const Digest& madeFor) {
        results.madeFor(Result::map, madeFor);
        refreshOutOfDate();
    });
    connect(mapController, &MapController::valuesChosen, this,
            [this](const EntryValues& values, const QString& text) {
                writeEntryValues(values, text);
                handle_button_calcCavity();
            });

    results.follow(Result::solution, outOfDateMark(cavityPlot));
    results.follow(Result::solution, outOfDateMark(beamDataPage));
    results.follow(Result::solution, outOfDateMark(crossSectionPlot));
    results.follow(Result::stability, outOfDateMark(stabilityPlot));
    results.follow(Result::beamsize, outOfDateMark(beamsizePlot));
    results.follow(Result::map, outOfDateMark(mapPage->canvas()));
}

bool MyApp::handle_button_calcCavity() {
    return calculation->calculate();
}

void MyApp::handle_button_calcStability() {
    sweeps->calcStability();
}

void MyApp::handle_button_calcBeamsize() {
    sweeps->calcBeamsize();
}

bool MyApp::handle_button_crossSectionUpdate() {
    return crossSection->update();
}

bool MyApp::modified_crossSectionSlider(int value) {
    return crossSection->showPoint(value);
}

void MyApp::handle_crossSectionBox_entered() {
    crossSection->positionEntered();
}

void MyApp::update_crossSectionBox(double z) {
    crossSection->showPosition(z);
}

bool MyApp::showABCD() {
    return calculation->showMatrices();
}

std::vector<MainWidget*> MyApp::matricesWindows() const {
    return results.matricesWindows();
}

void MyApp::cavityEdited() {
    refreshWindowTitle();
    refreshOutOfDate();
}

void MyApp::refreshOutOfDate() {
    results.refresh(rowsDigest());
    refreshMatching();
}

} // namespace orlenz
