// The main window's mode-matching commands: the page's edits as undoable steps, how the window
// follows the matching controller, and the setup kept with the document.

#include "document/matchingStore.h"
#include "ui/app/myApp.h"
#include "ui/common/calculationFaults.h"
#include "ui/editor/cavityCommands.h"
#include "ui/matching/matchingController.h"
#include "ui/matching/matchingPage.h"

#include <QUndoStack>

namespace orlenz {

namespace {

// A new setup on the page; undone, the one before it (none for a cavity that had none).
class MatchingSetupCommand : public CavityCommand {
public:
    MatchingSetupCommand(CavityRows& document, std::optional<MatchingSetup> before, MatchingSetup after,
                         const QString& text)
        : CavityCommand(document, text), before(std::move(before)), after(std::move(after)) {}
    void apply() override { document.setMatchingSetup(after); }
    void revert() override { document.setMatchingSetup(before); }

private:
    const std::optional<MatchingSetup> before;
    const MatchingSetup after;
};

} // namespace

void MyApp::placeMatchingPage() {
    matchingPage = new MatchingPage;
    // The window remembers the plot page last shown by its name.
    matchingPage->setObjectName(QStringLiteral("tab_matching"));
    tabWidget_plots->insertTab(tabWidget_plots->indexOf(tab_beamData) + 1, matchingPage,
                               QStringLiteral("Mode matching"));
    matchingPage->askMatrixEntry = [this](char entry) { return askCustomEntry(entry); };
}

void MyApp::matching_setup() {
    matching = new MatchingController(
        cavity, *bottomBar, matchingPage,
        [this] { return handle_button_calcCavity() && eigenmodeIsCurrent(); }, search, this);
    connect(
        matching, &MatchingController::setupEdited, this,
        [this](const std::optional<MatchingSetup>& before, const MatchingSetup& after, const QString& text) {
            undoStack->push(new MatchingSetupCommand(document, before, after, text));
        });
    // The controller shows the document's setup.
    connect(&document, &CavityRows::matchingSetupChanged, this,
            [this] { matching->applySetup(document.matchingSetup()); });
    connect(matching, &MatchingController::setupApplied, this, [this] {
        refreshOutOfDate();
        refreshWindowTitle();
    });
    connect(matching, &MatchingController::arrangementsFound, this, [this](const MatchingSetup& searched) {
        results.madeFor(Result::lensArrangements, ComputedFrom{rowsDigest(), rowsSnapshot(), searched});
        refreshOutOfDate();
    });
    results.follow(Result::lensArrangements, [this](bool outOfDate, const QString& note) {
        matchingPage->setArrangementsOutOfDate(outOfDate, note);
    });
    matching->mayApply = [this] { return mayUseResult(Result::lensArrangements, {}); };
    connect(matching, &MatchingController::pageWanted, this,
            [this] { tabWidget_plots->setCurrentWidget(matchingPage); });
}

bool MyApp::eigenmodeIsCurrent() const {
    const std::optional<Digest> solution = results.digestOf(Result::solution);
    return solution && *solution == rowsDigest() && *solution == digests.cavityMD5 &&
           lastCalculationSucceeded(cavity);
}

void MyApp::refreshMatching() {
    matching->showCalculation(eigenmodeIsCurrent() ? results.calculationNumber() : 0);
}

// The document's snapshot: the rows' and, when there is one, the mode-matching setup.
SavingList MyApp::documentSavingList() {
    SavingList list = constructSavingList(document);
    if (const std::optional<MatchingSetup>& setup = document.matchingSetup()) {
        list.snapshot = withMatchingSetup(std::move(list.snapshot), setup, document.matchingSetupOriginal());
        list.digest = snapshotDigest(list.snapshot);
    }
    return list;
}

Digest MyApp::documentDigest() const {
    const std::optional<MatchingSetup>& setup = document.matchingSetup();
    if (!setup)
        return rowsDigest();
    return snapshotDigest(withMatchingSetup(rowsSnapshot(), setup, document.matchingSetupOriginal()));
}

} // namespace orlenz
