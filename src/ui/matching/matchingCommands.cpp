// The main window's mode-matching commands: the page's edits as undoable steps, the setup kept
// with the document, the lens search and applying one of its arrangements.

#include "document/matchingStore.h"
#include "ui/app/myApp.h"
#include "ui/designer/searchRunner.h"
#include "ui/editor/cavityCommands.h"
#include "ui/matching/matchingPage.h"

#include <QUndoStack>

namespace orlenz {

namespace {

// Handed to the search as part of its request, so it limits what the search returns and not just
// what the page lists.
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

// A new setup on the page; undone, the one before it (none for a cavity that had none).
class MatchingSetupCommand : public CavityCommand {
public:
    // Takes the setup before the edit as an optional, so that undoing the first edit can go back
    // to having none.
    MatchingSetupCommand(MyApp& window, std::optional<MatchingSetup> before, MatchingSetup after,
                         const QString& text)
        : CavityCommand(window, text), before(std::move(before)), after(std::move(after)) {}
    // Both directions hand over a whole setup rather than a difference, and so do not depend on
    // what the page shows at that moment.
    void apply() override { window.applyMatchingSetup(after); }
    void revert() override { window.applyMatchingSetup(before); }

private:
    const std::optional<MatchingSetup> before;
    const MatchingSetup after;
};

// A cancelled search names how far it came, such as 120 of 500 combinations; any other status
// reads as finished. The chained arg() calls fill %1 before %2, so their order matters.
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

void MyApp::placeMatchingPage() {
    matchingPage = new MatchingPage;
    // The window remembers the plot page last shown by its name.
    matchingPage->setObjectName(QStringLiteral("tab_matching"));
    tabWidget_plots->insertTab(tabWidget_plots->indexOf(tab_beamData) + 1, matchingPage,
                               QStringLiteral("Mode matching"));
    // Shown before setupEdited is connected, so filling the page for the first time cannot put a
    // step on the undo stack.
    matchingPage->showSetup(startingSetup());
    matchingPage->askMatrixEntry = [this](char entry) { return askCustomEntry(entry); };
    connect(matchingPage, &MatchingPage::setupEdited, this,
            [this](const MatchingSetup& setup, const QString& text) {
                // matchingSetup is still the setup before the edit here, and the command copies it
                // before the push.
                undoStack->push(new MatchingSetupCommand(*this, matchingSetup, setup, text));
            });
    connect(matchingPage, &MatchingPage::findLensesRequested, this, &MyApp::findLenses);
    connect(matchingPage, &MatchingPage::applyRequested, this, &MyApp::applyArrangement);
}

void MyApp::applyMatchingSetup(const std::optional<MatchingSetup>& setup) {
    matchingSetup = setup;
    matchingPage->showSetup(setup.value_or(startingSetup()));
    // Without the reset refreshMatching() would return early, as the calculation number is the
    // same although the setup has changed.
    matchingShownFor.reset();
    refreshMatching();
    refreshWindowTitle();
}

bool MyApp::eigenmodeIsCurrent() const {
    // A stored solution counts only while its digest matches both the rows as they are now and the
    // cavity's own digest, and the last calculation succeeded. Editing a row is therefore enough
    // to make this false. The first test guards the dereferences after it.
    const std::optional<Digest>& solution = results.digestOf(Result::solution);
    return solution && *solution == rowsDigest() && *solution == digests.cavityMD5 &&
           lastCalculationSucceeded(cavity);
}

void MyApp::refreshMatching() {
    // 0 stands for no current eigenmode. matchingShownFor is an optional, and an empty one differs
    // from 0 as well, so the first call after a reset always updates the page. Going from
    // calculation 7 to edited rows gives 0, and the page is then passed no cavity.
    const std::uint64_t current = eigenmodeIsCurrent() ? results.calculationNumber() : 0;
    if (matchingShownFor == current)
        return;
    matchingShownFor = current;
    matchingPage->showOutcome(current ? &cavity : nullptr);
}

void MyApp::findLenses() {
    // The flag is set around the search below, so a request that arrives while one runs is
    // dropped.
    if (search.running)
        return;
    // The search needs the eigenmode of the rows as they stand, so the cavity is calculated first
    // and the result checked.
    if (!handle_button_calcCavity() || !eigenmodeIsCurrent())
        return;
    tabWidget_plots->setCurrentWidget(matchingPage);
    // A copy, so the span passed with the arrangements below is the one they were searched for.
    const MatchingSetup setup = matchingPage->setup();
    const MatchingProblemOutcome problem = matchingProblem(setup, cavity);
    if (!problem.problem) {
        bottomBar->showMessage(QString::fromStdString(problem.message), StatusBar::defaultTime,
                               MessageKind::error);
        return;
    }
    search.running = true;
    bottomBar->showMessage(QStringLiteral("Finding lenses..."), 0);
    const MatchingSolutions solutions =
        runMatchingWithProgress(MatchingRequest{*problem.problem, arrangementsShown, 0}, this);
    search.running = false;
    // A cancelled search gets here too, and shows the best it had found.
    matchingPage->showArrangements(solutions.arrangements, setup.span);
    bottomBar->showMessage(searchEndText(solutions));
}

void MyApp::applyArrangement(int row) {
    const std::vector<Arrangement>& arrangements = matchingPage->arrangements();
    if (row < 0 || row >= static_cast<int>(arrangements.size()))
        return;
    MatchingSetup setup = matchingPage->setup();
    // Uses the span kept with the arrangements, since the one on the page may have been edited
    // after the search. The rest of the setup is taken from the page as it is now.
    setup.chain = arrangementChain(arrangements[static_cast<std::size_t>(row)].lenses,
                                   matchingPage->arrangementsSpan());
    undoStack->push(new MatchingSetupCommand(*this, matchingSetup, setup,
                                             QStringLiteral("Apply arrangement %1").arg(row + 1)));
    tabWidget_plots->setCurrentWidget(matchingPage);
}

// The document's snapshot: the rows' and, when there is one, the mode-matching setup.
SavingList MyApp::documentSavingList() {
    SavingList list = constructSavingList(cavity);
    if (matchingSetup) {
        // The digest made with the list covers the rows alone, so it is made anew once the setup
        // has joined the snapshot.
        list.snapshot = withMatchingSetup(std::move(list.snapshot), matchingSetup);
        list.digest = snapshotDigest(list.snapshot);
    }
    return list;
}

Digest MyApp::documentDigest() const {
    // Has to compose the snapshot as documentSavingList() does, or a document just saved would
    // seem changed. With no setup it is the digest of the rows alone.
    if (!matchingSetup)
        return rowsDigest();
    return snapshotDigest(withMatchingSetup(rowsSnapshot(), matchingSetup));
}

} // namespace orlenz
