/*
 * Runs one version check on a worker thread and hands its outcome back through the event loop of
 * the object's own thread. The worker emits nothing itself: post queues a call that does.
 */
#include "updates/backgroundVersionCheck.h"

#include <exception>
#include <system_error>

namespace orlenz {

BackgroundVersionCheck::BackgroundVersionCheck(QObject* parent) : QObject(parent) {}

BackgroundVersionCheck::~BackgroundVersionCheck() {
    // Set before the join, so that the running check, which was given this flag, can end early.
    stopping = true;
    if (worker.joinable())
        worker.join();
    // A report posted meanwhile is dropped with this object's pending events.
}

template <typename Report> void BackgroundVersionCheck::post(Report report) {
    if (stopping)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, report] {
            // Set first, so that a slot on either signal already finds hasReported true.
            reported = true;
            report();
        },
        Qt::QueuedConnection);
}

void BackgroundVersionCheck::start(const std::string& localVersion) {
    const std::string url = versionUrl();
    try {
        worker = std::thread([this, localVersion, url] {
            try {
                const VersionCheck check = checkupdates(localVersion, url, {}, &stopping);
                post([this, check] { emit checked(check); });
            } catch (const std::exception& failure) {
                post([this, what = std::string(failure.what())] { emit failed(what); });
            }
        });
    } catch (const std::system_error& failure) {
        post([this, what = std::string(failure.what())] { emit failed(what); });
    }
}

} // namespace orlenz
