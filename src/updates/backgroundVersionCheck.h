#pragma once
// The start-up version check on a thread of its own, so that a slow or silent site never holds
// up the window. The outcome is reported on the thread that made the object, by a signal.

#include "updates/versionCheck.h"

#include <QObject>

#include <atomic>
#include <string>
#include <thread>

namespace orlenz {

class BackgroundVersionCheck : public QObject {
    Q_OBJECT
public:
    explicit BackgroundVersionCheck(QObject* parent = nullptr);
    // Ends a check still running (within about a second) and waits for its thread; whatever it
    // found is then never reported.
    ~BackgroundVersionCheck() override;
    BackgroundVersionCheck(const BackgroundVersionCheck&) = delete;
    BackgroundVersionCheck& operator=(const BackgroundVersionCheck&) = delete;

    // Starts checking `localVersion` against versionUrl(), read now. Once only.
    void start(const std::string& localVersion);
    // Whether `checked` or `failed` has been emitted.
    bool hasReported() const { return reported; }

signals:
    // The check's result, on the thread of this object.
    void checked(const orlenz::VersionCheck& check);
    // The check could not be made at all (it threw); the failure's description.
    void failed(const std::string& what);

private:
    // Runs `report` on the thread of this object, unless the object is being destroyed.
    template <typename Report> void post(Report report);

    std::atomic<bool> stopping{false};
    bool reported = false;
    std::thread worker;
};

} // namespace orlenz
