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
#include "ui/matching/matchingPage.h"
#include "ui/plots/plotCanvas.h"
#include "ui/sweeps/sweepsController.h"

namespace orlenz {

namespace {

// The mark keeps the bare pointer, so the view has to live as long as refreshes may call it. As a
// template it serves view types that share only a setOutOfDate method.
template <typename View> CalculationResults::Mark outOfDateMark(View* view) {
    return [view](bool outOfDate, const QString& note) { view->setOutOfDate(outOfDate, note); };
}

} // namespace

// Creates the controllers, connects them to the recorded results and registers the views to be
// marked. The widgets passed in must exist already. Each controller is given the window as its
// last argument, and the order of creation matters where one is handed to another.
void MyApp::analysis_setup() {
    crossSection = new CrossSectionController(
        cavity, *bottomBar, {crossSectionSlider, crossSectionBox, label_crossSectionRadii, crossSectionPlot},
        this);
    connect(crossSection, &CrossSectionController::redrawn, this, &MyApp::refreshOutOfDate);
    beamData = new BeamDataController(beamDataPage, cavityPlot, this);
    // Takes references to *beamData and *crossSection, so both must have been created above.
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
    // Only the digest is recorded for a sweep: enough to mark its plot out of date, but not to
    // list what changed. The map below also keeps the rows, because its points can be written
    // back.
    connect(sweeps, &SweepsController::stabilityPlotted, this,
            [this] { results.madeFor(Result::stability, rowsDigest()); });
    connect(sweeps, &SweepsController::beamsizePlotted, this,
            [this] { results.madeFor(Result::beamsize, rowsDigest()); });

    mapController = new MapController(
        cavity, *bottomBar, mapPage, [this] { return rowsDigest(); }, this);
    // The rows cannot change while a map is calculated (its progress dialog is modal): the
    // rows now are those the map was made for.
    connect(mapController, &MapController::mapShown, this, [this](const Digest& madeFor) {
        results.madeFor(Result::map, ComputedFrom{madeFor, rowsSnapshot(), std::nullopt});
        refreshOutOfDate();
    });
    connect(mapController, &MapController::valuesChosen, this,
            [this](const ParameterValuesFor& parameters, const EntryValues& values, const QString& text) {
                // Asked before anything is written, while the rows still show what the user
                // changed since the map. The values go along so that entries about to be
                // overwritten need not be asked about.
                if (!mayUseResult(Result::map, values))
                    return;
                writeResultValues(parameters, values, text);
                // Calculates the cavity once the chosen point's values have been written to the
                // rows.
                handle_button_calcCavity();
            });

    connect(&document, &CavityRows::parametersChanged, this, &MyApp::offerParameters);

    // One solution feeds three views, so each is registered under the same result and they are
    // marked together. Registering marks nothing yet; the next refresh does.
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

// Recomputes the marks from the present rows and setup and keeps no flag of its own, so repeated
// calls do no harm. Both edits and new results lead here, since either can change whether the two
// agree.
void MyApp::refreshOutOfDate() {
    results.refresh(rowsDigest(), matchingPage->setup());
    refreshMatching();
}

ComputedFrom MyApp::rowsState() const {
    return {rowsDigest(), rowsSnapshot(), std::nullopt};
}

namespace {

// The question before an out-of-date result of `result` is used, naming what changed.
QString useAnywayQuestion(Result result, const std::vector<std::string>& changes) {
    // Limits the length of the question: 11 changes give the first eight and "and 3 more", while
    // exactly eight are listed with no remainder.
    constexpr std::size_t named = 8;
    QStringList names;
    for (std::size_t k = 0; k < changes.size() && k < named; ++k)
        names << QString::fromStdString(changes[k]);
    if (changes.size() > named)
        names << QStringLiteral("and %1 more").arg(changes.size() - named);
    const QString changed = names.join(QStringLiteral(", "));
    switch (result) {
    case Result::designSolutions:
        return QStringLiteral("The cavity has changed since this search: %1. Use the solution anyway?")
            .arg(changed);
    case Result::lensArrangements:
        return QStringLiteral("The cavity or the setup has changed since this lens search: %1. Apply the "
                              "arrangement anyway?")
            .arg(changed);
    // Any result other than the two searches gets the map's wording, so a further kind of result
    // that can be used needs a case of its own.
    default:
        return QStringLiteral("The cavity has changed since this map: %1. Use the point anyway?")
            .arg(changed);
    }
}

} // namespace

// Returns true without asking when no state is recorded for the result, when it is still current,
// or when no change remains to be named. Otherwise the user's answer decides.
bool MyApp::mayUseResult(Result result, const EntryValues& written) {
    const ComputedFrom* madeFor = results.computedFrom(result);
    if (!madeFor || !isOutOfDate(*madeFor, rowsDigest(), matchingPage->setup()))
        return true;
    std::vector<SnapshotEntry> rewritten;
    // Entries are matched by element ID because positions may have shifted since the result was
    // made. An element no longer in the rows has a negative position and is skipped before the
    // cast to an unsigned index.
    for (const EntryValueFor& value : written)
        if (const int position = document.positionOf(value.elementID); position >= 0)
            rewritten.push_back({static_cast<std::size_t>(position), value.field});
    const std::vector<std::string> changes =
        changesSince(*madeFor, rowsSnapshot(), matchingPage->setup(), rewritten);
    // A differing digest can still leave nothing to ask. If the only edit was to a length from 50
    // to 60 and the chosen point writes that same length, the edit is lost either way.
    return changes.empty() || askUseAnyway(useAnywayQuestion(result, changes));
}

} // namespace orlenz
