// The main window's designer commands, forwarded to the designer page's controller, and how the
// window follows what it reports.

#include "ui/app/myApp.h"
#include "ui/common/calculationFaults.h"
#include "ui/common/numericEntry.h"
#include "ui/designer/designerController.h"
#include "ui/designer/solutionsView.h"

namespace orlenz {

// The controller gets the window's layouts and validators, and a callback that calculates the
// cavity. The callback also asks whether the last calculation succeeded, because the calculate
// command returns true for an unchanged cavity too.
void MyApp::designer_setup() {
    designer = new DesignerController(
        cavity, *bottomBar,
        {designerListLayout, designerConditionsLayout, designerSolutionsLayout, validatorFloat, validatorInt,
         this},
        [this] { return handle_button_calcCavity() && lastCalculationSucceeded(cavity); }, search, this);
    designer->askSaveFileName = [this](const QString& title, const QString& filter) {
        return askSaveFileName(title, exportStartPath(QStringLiteral("solutions"), QStringLiteral("csv")),
                               filter);
    };
    connect(designer, &DesignerController::searchStarted, this, [this] {
        // designerSearchState() dereferences designerCavity, so the search is recorded just where
        // rows were stored on entering the page.
        if (designerCavity)
            results.madeFor(Result::designSolutions, designerSearchState());
        refreshOutOfDate();
        tabWidget_plots->setCurrentWidget(tab_solutions);
    });
    results.follow(Result::designSolutions, [this](bool outOfDate, const QString& note) {
        if (designer->solutionsBox)
            designer->solutionsBox->setOutOfDate(outOfDate, note);
    });
    connect(designer, &DesignerController::solutionChosen, this,
            [this](const ParameterValuesFor& parameters, const EntryValues& values, const QString& text) {
                // Asked before any tab or row is touched, so a refusal leaves the window as it
                // was.
                if (!mayUseResult(Result::designSolutions, values))
                    return;
                // The first tab is selected while the rows are still unchanged, which leaves the
                // designer. The calculation reads the rows and so comes after the values are
                // written.
                tabWidget_controls->setCurrentIndex(0);
                writeResultValues(parameters, values, text);
                handle_button_calcCavity();
                tabWidget_plots->setCurrentWidget(tab_cavity);
            });
    // The lambda drops the bool that clicked carries, which would otherwise arrive as
    // disableWidget.
    connect(button_conditionAdd, &QPushButton::clicked, this, [this] { handle_button_conditionAdd(); });
    connect(button_conditionDel, &QPushButton::clicked, this, &MyApp::handle_button_conditionDel);
    connect(button_calcSolutions, &QPushButton::clicked, this, &MyApp::handle_button_calcSolutions);
}

// A search reads the elements as the page was entered and the wavelength as it is now.
ComputedFrom MyApp::designerSearchState() const {
    // Needs a stored designerCavity. The copy's digest belongs to the old wavelength, so it is
    // taken anew once the records hold the present one.
    ComputedFrom searched = *designerCavity;
    for (SavedElement& record : searched.cavity)
        record.set(SavedKey::wavelength, cavity.wl_mm);
    searched.digest = snapshotDigest(searched.cavity);
    return searched;
}

// On false, handle_controlTab_changed() goes back to the first tab. The rows are stored after
// enter() has succeeded, so a refused entry keeps the earlier ones.
bool MyApp::tab_designer_creation() {
    if (!designer->enter())
        return false;
    designerCavity = rowsState();
    return true;
}

bool MyApp::tab_designer_destruction() {
    designer->leave();
    return true;
}

void MyApp::handle_button_conditionAdd(bool disableWidget) {
    designer->addCondition(disableWidget);
}

void MyApp::handle_button_conditionDel() {
    designer->deleteConditions();
}

void MyApp::handle_button_calcSolutions() {
    designer->calcSolutions();
}

void MyApp::presentResults(SolutionsTab* table, DesignSolutions solutions) {
    designer->presentResults(table, std::move(solutions));
}

void MyApp::clearLayout(QLayout* layout) {
    DesignerController::clearLayout(layout);
}

} // namespace orlenz
