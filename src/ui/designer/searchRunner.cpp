#include "ui/designer/searchRunner.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

namespace orlenz {

namespace {

constexpr int progressSteps = 1000;

// What the progress dialog says: its title, its first text and the text of the count so far
// ("%1 of %2").
struct ProgressTexts {
    QString title;
    QString start;
    QString count;
};

// Runs `run` on a thread of its own and shows its progress until it has finished; Cancel asks it
// to stop.
template <typename Result>
Result resultWithProgress(std::function<Result(SearchProgress*)> run, const ProgressTexts& texts,
                          QWidget* parent) {
    // The work ends the loop from its thread the moment its result is ready.
    QEventLoop loop;
    BackgroundWork<Result> work(std::move(run), [&loop] {
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    SearchProgress& progress = work.progress();
    QProgressDialog dialog(texts.start, QStringLiteral("Cancel"), 0, progressSteps, parent);
    dialog.setWindowTitle(texts.title);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(progressDialogDelay);
    dialog.setValue(0);

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (dialog.wasCanceled())
            progress.cancelRequested = true;
        const std::uint64_t total = progress.total;
        const std::uint64_t examined = progress.examined;
        if (total == 0 || progress.cancelRequested)
            return;
        dialog.setLabelText(texts.count.arg(examined).arg(total));
        dialog.setValue(static_cast<int>(progressSteps * (static_cast<double>(examined) / total)));
    });
    poll.start(progressPollInterval);
    if (!work.finished())
        loop.exec();
    // The loop also ends when the application quits: the work then stops at once.
    if (!work.finished())
        progress.cancelRequested = true;
    return work.result();
}

} // namespace

DesignSolutions runSearchWithProgress(const DesignRequest& request, QWidget* parent) {
    return resultWithProgress<DesignSolutions>(
        [&request](SearchProgress* progress) { return calcSolutions(request, progress); },
        {QStringLiteral("Calculating solutions"), QStringLiteral("Searching the combinations..."),
         QStringLiteral("Examined %1 of %2 combinations")},
        parent);
}

ParameterMap runMapWithProgress(const MapRequest& request, QWidget* parent) {
    return resultWithProgress<ParameterMap>(
        [&request](SearchProgress* progress) { return calcMap(request, progress); },
        {QStringLiteral("Calculating the map"), QStringLiteral("Calculating the points..."),
         QStringLiteral("Calculated %1 of %2 points")},
        parent);
}

MatchingSolutions runMatchingWithProgress(const MatchingRequest& request, QWidget* parent) {
    return resultWithProgress<MatchingSolutions>(
        [&request](SearchProgress* progress) { return solveMatching(request, progress); },
        {QStringLiteral("Finding lenses"), QStringLiteral("Trying the lens combinations..."),
         QStringLiteral("Examined %1 of %2 combinations of focal lengths")},
        parent);
}

} // namespace orlenz
