/*
 * Runs the calculate command: it compares the rows with the stored digests, sets the model up,
 * solves it and hands the solution to the plots, the beam data and the cross-section. The helpers
 * turn a set-up fault and the media without an interface into marks on the rows. A failed set-up
 * and a failed solving each end the command early, and both still emit resultsChanged() and put
 * their fault on the status bar. Matrices and solution are recorded as separate results, since the
 * first can exist where the second fails. showMatrices() calculates nothing and reads what the
 * last run left in the model.
 */
#include "ui/app/cavityCalculation.h"

#include "ui/app/calculationResults.h"
#include "ui/beamdata/beamDataController.h"
#include "ui/common/calculationFaults.h"
#include "ui/common/statusBar.h"
#include "ui/crosssection/crossSectionController.h"
#include "ui/plots/matrixWidget.h"
#include "ui/plots/plotCanvas.h"

#include <iostream>

namespace orlenz {

namespace {

// The entry that a refused set-up blames shows as one without a valid number.
void blameEntry(CavityRows& document, const cavity& model) {
    const std::optional<SetupFault>& fault = model.lastSetupFault();
    // The fault's order is an index into elementList, checked at both ends before it is cast to an
    // unsigned type. A fault without a field or with an order outside the list blames no row.
    if (fault && fault->field && fault->order >= 0 &&
        fault->order < static_cast<int>(model.elementList.size()))
        document.blame(model.elementList[static_cast<std::size_t>(fault->order)].ID, *fault->field);
}

// Gives the rows of the distances that the medium changes in front of without an interface their
// warning, and takes it from every other row; the status bar's warning, empty where there is none.
QString showMediumWarnings(CavityRows& document, const cavity& model) {
    const std::vector<MediumWithoutInterface> warnings = mediaWithoutInterface(model.elementList);
    // The warnings carry positions in the list while the document finds its rows by ID, so each
    // order is exchanged for an ID here.
    std::vector<std::pair<int, std::string>> rowWarnings;
    for (const MediumWithoutInterface& warning : warnings)
        rowWarnings.emplace_back(model.elementList[static_cast<std::size_t>(warning.order)].ID,
                                 mediumWarningText(warning));
    document.showWarnings(rowWarnings);
    return QString::fromStdString(mediumWarningMessage(warnings, model.elementList));
}

} // namespace

CavityCalculation::CavityCalculation(const Parts& parts, QObject* parent) : QObject(parent), parts(parts) {}

bool CavityCalculation::calculate() {
    cavity& model = parts.model;
    StatusBar& status = parts.status;
    // An unchanged cavity returns true with no message and no signal. True therefore does not tell
    // that a solution exists; the designer's callback asks lastCalculationSucceeded() as well.
    if (!parts.digests.cavityChanges(parts.document))
        return true;
    status.showMessage(QStringLiteral("Calculating cavity..."));
    if (!model.basicSetup()) {
        printSetupFault(model);
        status.showMessage(lastCalculationFault(model, parts.document), StatusBar::defaultTime,
                           MessageKind::error);
        // The medium warnings of an earlier set-up are taken away before the blame is set, so that
        // they do not stand beside the new fault.
        parts.document.showWarnings({});
        blameEntry(parts.document, model);
        emit resultsChanged();
        return false;
    }
    const QString warning = showMediumWarnings(parts.document, model);
    // Recorded before calcCavity(), so that the matrices count as made for this cavity even when
    // the solving below fails.
    parts.results.madeFor(Result::matrices, parts.digests.cavityMD5);
    if (!model.calcCavity()) {
        // Relies on calcCavity() leaving a beam fault whenever it returns false.
        if (model.lastBeamFault()->kind == BeamFault::NotStable)
            std::cout << "Error happened with stabilityBool" << std::endl;
        emit resultsChanged();
        status.showMessage(lastCalculationFault(model), StatusBar::defaultTime, MessageKind::error);
        return false;
    }
    status.showMessage(QStringLiteral("Cavity calculated!"));
    status.showMessage(QStringLiteral("Plotting cavity..."));
    parts.results.madeFor(Result::solution, parts.digests.cavityMD5);
    parts.results.countCalculation();
    plotCavity();
    emit resultsChanged();
    status.showMessage(QStringLiteral("Plot finished!"));
    // By now the cavity is solved and drawn, so a cross-section that does not update still gives
    // true; solutionShown() and the closing message are left out.
    if (!parts.crossSection.update())
        return true;
    emit solutionShown();
    // The medium warning waits until here, as the progress messages above would have replaced it.
    if (warning.isEmpty())
        status.showMessage(QStringLiteral("Done"));
    else
        status.showMessage(warning, StatusBar::defaultTime, MessageKind::warning);
    return true;
}

// The cross-section shows the same solution, so its title takes the same wavelength.
void CavityCalculation::plotCavity() {
    const cavity& model = parts.model;
    PlotCanvas* cavityPlot = parts.cavityPlot;
    cavityPlot->setWavelength(model.wl_mm);
    parts.crossSectionPlot->setWavelength(model.wl_mm);
    cavityPlot->plotCavity(cavityPlotOf(model));
    parts.beamData.show(model);
}

bool CavityCalculation::showMatrices() {
    const cavity& model = parts.model;
    auto* matrices = new MainWidget;
    parts.results.addMatricesWindow(matrices);
    matrices->title(QStringLiteral("ABCD Matrices"));
    emit resultsChanged();
    if (!model.cavityMatrix) {
        parts.status.showMessage(QStringLiteral("Error: No matrices calculated yet."), StatusBar::defaultTime,
                                 MessageKind::error);
        return false;
    }
    matrices->addMatrixPair(QStringLiteral("Cavity matrix"), *model.cavityMatrix);
    // Elements without a matrix are passed over, so the window can show fewer pairs than the
    // cavity has elements.
    for (const ElementRecord& record : model.elementList)
        if (record.matrix)
            matrices->addMatrixPair(QString::fromStdString(entryText(record)), *record.matrix);
    return true;
}

} // namespace orlenz
