/*
 * Connects the mode-matching page with the cavity: it passes edits on, runs the lens search and
 * offers its arrangements. An edit does not change the setup held here; it goes out as setupEdited
 * with the setup before and after, and takes effect when applySetup() is called. showCalculation()
 * tells the page which calculation its outcome belongs to, and skips a number already shown. The
 * search flag is passed in from outside and is set for as long as findLenses() searches.
 */
#include "ui/matching/matchingController.h"

#include "ui/common/statusBar.h"
#include "ui/designer/searchRunner.h"
#include "ui/matching/matchingPage.h"

namespace orlenz {

namespace {

constexpr std::size_t arrangementsShown = 10;

// The setup the page starts from: a 0.5 mm waist at the chain's start, a 6.35 mm fused-silica
// substrate, 500 mm to the mirror, no chain and no lens slots yet.
MatchingSetup startingSetup() {
    MatchingSetup setup;
    setup.input = {InputPlane{0.5, 0.0, 1.0}, InputPlane{0.5, 0.0, 1.0}};
    setup.substrate = {6.35, 1.45};
    setup.span = 500.0;
    return setup;
}

QString searchEndText(const MatchingSolutions& solutions) {
    if (solutions.status == SearchStatus::Cancelled)
        return QStringLiteral("Lens search cancelled: the best arrangements among the first %1 of %2 "
                              "combinations of focal lengths.")
            .arg(solutions.combinationsExamined)
            .arg(solutions.combinationsTotal);
    return QStringLiteral("Lens search finished: %1 combinations of focal lengths tried.")
        .arg(solutions.combinationsTotal);
}

} // namespace

// The window becomes the QObject parent and so deletes the controller. Inside the body the
// parameters hide the members of the same name, and calculated has been moved from by then.
MatchingController::MatchingController(const cavity& model, StatusBar& status, MatchingPage* page,
                                       std::function<bool()> calculated, SearchInProgress& search,
                                       QWidget* window)
    : QObject(window), model(model), status(status), page(page), calculated(std::move(calculated)),
      search(search), window(window) {
    page->showSetup(startingSetup());
    connect(page, &MatchingPage::setupEdited, this, [this](const MatchingSetup& edited, const QString& text) {
        emit setupEdited(setup, edited, text);
    });
    connect(page, &MatchingPage::findLensesRequested, this, &MatchingController::findLenses);
    connect(page, &MatchingPage::applyRequested, this, &MatchingController::applyArrangement);
}

void MatchingController::applySetup(const std::optional<MatchingSetup>& applied) {
    setup = applied;
    page->showSetup(applied.value_or(startingSetup()));
    // Makes the next showCalculation() update the page even for the number it showed last, since
    // the outcome depends on the setup too.
    shownFor.reset();
    emit setupApplied();
}

void MatchingController::showCalculation(std::uint64_t calculation) {
    if (shownFor == calculation)
        return;
    shownFor = calculation;
    // Calculation 0 means that there is none to show, and the page gets no cavity.
    page->showOutcome(calculation ? &model : nullptr);
}

void MatchingController::findLenses() {
    if (search.running)
        return;
    // The callback has to report a usable calculation before the model is read for the search.
    if (!calculated())
        return;
    emit pageWanted();
    const MatchingSetup shown = page->setup();
    const MatchingProblemOutcome problem = matchingProblem(shown, model);
    if (!problem.problem) {
        status.showMessage(QString::fromStdString(problem.message), StatusBar::defaultTime,
                           MessageKind::error);
        return;
    }
    search.running = true;
    status.showMessage(QStringLiteral("Finding lenses..."), 0);
    const MatchingSolutions solutions =
        runMatchingWithProgress(MatchingRequest{*problem.problem, arrangementsShown, 0}, window);
    search.running = false;
    // The page has the arrangements before arrangementsFound goes out, so a receiver can already
    // read them there.
    page->showArrangements(solutions.arrangements, shown.span);
    emit arrangementsFound(shown);
    status.showMessage(searchEndText(solutions));
}

void MatchingController::applyArrangement(int row) {
    const std::vector<Arrangement>& arrangements = page->arrangements();
    if (row < 0 || row >= static_cast<int>(arrangements.size()))
        return;
    // mayApply is optional: left unset, it puts no condition on applying.
    if (mayApply && !mayApply())
        return;
    MatchingSetup arranged = page->setup();
    arranged.chain =
        arrangementChain(arrangements[static_cast<std::size_t>(row)].lenses, page->arrangementsSpan());
    // Only asks for the change: setup is still the old one here, and row 0 is named "Apply
    // arrangement 1".
    emit setupEdited(setup, arranged, QStringLiteral("Apply arrangement %1").arg(row + 1));
    emit pageWanted();
}

void MatchingController::forgetArrangements() {
    // With an empty list no row passes the range check in applyArrangement().
    page->showArrangements({}, 0.0);
}

} // namespace orlenz
