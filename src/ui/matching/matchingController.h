#pragma once
// MatchingController: the mode-matching page's commands. It keeps the setup the document holds
// (none until the page is first edited or a file brings one), shows the setup's coupling into the
// calculated cavity's eigenmode, runs the lens search on a worker thread (progress and Cancel)
// and makes an arrangement found the chain. The page's edits become undoable steps: the
// controller announces each new setup, and the window's command applies it (applySetup).

#include "designer/matchingSolver.h"
#include "optics/modeMatching.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace orlenz {

class MatchingPage;
class StatusBar;
struct SearchInProgress;

class MatchingController : public QObject {
    Q_OBJECT
public:
    // `calculated` brings the calculation up to date with the rows and says whether its eigenmode
    // is current; `search` is shared with the other searches that run one at a time; the
    // controller belongs to `window`, which its progress dialog is modal to.
    MatchingController(const cavity& model, StatusBar& status, MatchingPage* page,
                       std::function<bool()> calculated, SearchInProgress& search, QWidget* window);

    // The setup the document holds.
    const std::optional<MatchingSetup>& documentSetup() const { return setup; }
    // Makes `setup` the document's and shows it on the page.
    void applySetup(const std::optional<MatchingSetup>& setup);
    // Shows the setup's coupling on the calculation numbered `calculation` (0: none is current).
    // The page is drawn again only when what it shows changes: another calculation becomes
    // current, or none is, or the setup changed.
    void showCalculation(std::uint64_t calculation);
    // The lens search of the page, on the calculated cavity.
    void findLenses();
    // Makes the arrangement at `row` of the page's table the chain, as one step, once
    // `mayApply` allows it.
    void applyArrangement(int row);
    // Clears the arrangements on show: they belong to a document no longer open.
    void forgetArrangements();

    // Asked before an arrangement is applied; false leaves the chain as it is. Without it every
    // arrangement is applied.
    std::function<bool()> mayApply;

signals:
    // The user made a new setup: the step named `text` from `before` to `after`.
    void setupEdited(const std::optional<orlenz::MatchingSetup>& before, const orlenz::MatchingSetup& after,
                     const QString& text);
    // The document's setup has changed.
    void setupApplied();
    // A lens search of the setup `searched` shows its arrangements.
    void arrangementsFound(const orlenz::MatchingSetup& searched);
    // The page should be the plot page on show.
    void pageWanted();

private:
    const cavity& model;
    StatusBar& status;
    MatchingPage* page;
    std::function<bool()> calculated;
    SearchInProgress& search;
    QWidget* window;
    std::optional<MatchingSetup> setup;
    // The calculation whose outcome the page shows (0: none is current); none before the page was
    // first drawn for the setup it holds.
    std::optional<std::uint64_t> shownFor;
};

} // namespace orlenz
