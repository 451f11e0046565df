/*
 * Runs a long search on another thread while the calling function waits in a local event loop
 * behind a progress dialog, so the window keeps repainting. The search and the dialog share only a
 * SearchProgress: the counts come out of it, the request to cancel goes in. Both entry points
 * return a result even after a cancel, namely whatever the search left.
 */
#include "ui/searchRunner.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <thread>

namespace orlenz {

namespace {

constexpr int progressSteps = 1000;

struct ProgressTexts {
    QString title;
    QString label;
    QString counted; // what the search counts, in "Examined 3 of 10 <counted>"
};

// Keeps the event loop going, with the dialog, until `finished` says the search has ended; the
// dialog's Cancel asks `progress` to stop. An event loop that ends early (the application quits)
// stops the search at once.
void waitWithProgress(const std::function<bool()>& finished, SearchProgress& progress,
                      const ProgressTexts& texts, QWidget* parent) {
    QProgressDialog dialog(texts.label, QStringLiteral("Cancel"), 0, progressSteps, parent);
    dialog.setWindowTitle(texts.title);
    dialog.setWindowModality(Qt::WindowModal);
    // Without these two settings the dialog would reset or close itself on reaching its maximum,
    // although the search may not have finished yet.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(progressDialogDelay);
    dialog.setValue(0);

    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (finished()) {
            loop.quit();
            return;
        }
        if (dialog.wasCanceled())
            progress.cancelRequested = true;
        const std::uint64_t total = progress.total;
        const std::uint64_t examined = progress.examined;
        // A total of 0 has no fraction to show and would be a division by zero below.
        if (total == 0 || progress.cancelRequested)
            return;
        dialog.setLabelText(
            QStringLiteral("Examined %1 of %2 %3").arg(examined).arg(total).arg(texts.counted));
        // The counts are 64-bit and the dialog takes an int, so the fraction is scaled: 3 of 10
        // gives step 300 of 1000.
        dialog.setValue(static_cast<int>(progressSteps * (static_cast<double>(examined) / total)));
    });
    poll.start(progressPollInterval);
    // A search that is already over needs no loop.
    if (!finished())
        loop.exec();
    if (!finished())
        progress.cancelRequested = true;
}

} // namespace

DesignSolutions runSearchWithProgress(const DesignRequest& request, QWidget* parent) {
    BackgroundSearch search(request);
    waitWithProgress([&search] { return search.finished(); }, search.progress(),
                     {QStringLiteral("Calculating solutions"),
                      QStringLiteral("Searching the combinations..."), QStringLiteral("combinations")},
                     parent);
    return search.result();
}

MatchingSolutions runMatchingWithProgress(const MatchingRequest& request, QWidget* parent) {
    SearchProgress progress;
    MatchingSolutions solutions;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        solutions = solveMatching(request, &progress);
        // Set last, so that the solutions are complete once the waiting side sees it.
        done = true;
    });
    waitWithProgress([&done] { return done.load(); }, progress,
                     {QStringLiteral("Finding lenses"), QStringLiteral("Trying the lens combinations..."),
                      QStringLiteral("combinations of focal lengths")},
                     parent);
    // The worker writes to locals of this function, so it must end before they are read or go out
    // of scope.
    worker.join();
    return solutions;
}

} // namespace orlenz
