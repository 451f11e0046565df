#pragma once
// The status-bar message that reports the outcome of the version check.

#include "updates/versionCheck.h"

#include <string>

namespace orlenz {

struct StatusMessage {
    std::string text;
    int timeMs = 10000; // how long the status bar shows it; 0 keeps it until it is replaced
    std::string kind;   // "info", "warning" or "error"
};

// The message for `status`; `localVersion` and `publishedVersion` fill the texts that name them.
// A status that the check never produces gives "Not sure what's going on...".
StatusMessage updateMessage(UpdateStatus status, const std::string& localVersion,
                            const std::string& publishedVersion);

} // namespace orlenz
