#include "ui/searchRunner.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

namespace orlenz {

namespace {

constexpr int progressSteps = 1000;

QString progressText(std::uint64_t examined, std::uint64_t total) {
    return QStringLiteral("Examined %1 of %2 combinations").arg(examined).arg(total);
}

} // namespace

DesignSolutions runSearchWithProgress(const DesignRequest& request, QWidget* parent) {
    BackgroundSearch search(request);
    SearchProgress& progress = search.progress();

    QProgressDialog dialog(QStringLiteral("Searching the combinations..."), QStringLiteral("Cancel"), 0,
                           progressSteps, parent);
    dialog.setWindowTitle(QStringLiteral("Calculating solutions"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(progressDialogDelay);
    dialog.setValue(0);

    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (search.finished()) {
            loop.quit();
            return;
        }
        if (dialog.wasCanceled())
            progress.cancelRequested = true;
        const std::uint64_t total = progress.total;
        const std::uint64_t examined = progress.examined;
        if (total == 0 || progress.cancelRequested)
            return;
        dialog.setLabelText(progressText(examined, total));
        dialog.setValue(static_cast<int>(progressSteps * (static_cast<double>(examined) / total)));
    });
    poll.start(progressPollInterval);
    if (!search.finished())
        loop.exec();
    // The loop also ends when the application quits: the search then stops at once.
    if (!search.finished())
        progress.cancelRequested = true;
    return search.result();
}

} // namespace orlenz
