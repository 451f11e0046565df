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

// The message for `check`; `localVersion` and what the check found fill the texts that name
// them. A status that the check never produces gives "Not sure what's going on...".
StatusMessage updateMessage(const VersionCheck& check, const std::string& localVersion);

// `text` as it can be shown on one line: invalid UTF-8 and control characters each become
// U+FFFD, runs of blanks and line ends one space, blanks at the ends dropped; more than
// `maxCharacters` characters are cut, ending in "…".
std::string shownText(const std::string& text, int maxCharacters);

} // namespace orlenz
