#pragma once
// Runs a designer search, a map or the lens search of mode matching on a worker thread while the
// window's event loop goes on. When the work takes longer than half a second a modal progress
// dialog shows how far it has come; its Cancel button stops the work, which then returns what it
// found so far.

#include "designer/designSearch.h"
#include "designer/matchingSolver.h"
#include "designer/parameterMap.h"

#include <QString>

class QWidget;

namespace orlenz {

// The work waits this long before the progress dialog shows, and polls this often (ms).
inline constexpr int progressDialogDelay = 500;
inline constexpr int progressPollInterval = 50;

// Whether a designer search or a lens search is running. The window goes on meanwhile, and
// neither starts another search until it has ended.
struct SearchInProgress {
    bool running = false;
};

// Runs calcSolutions(request) and returns its result once the search has ended. The dialog is
// modal to `parent`'s window.
DesignSolutions runSearchWithProgress(const DesignRequest& request, QWidget* parent);
// Runs calcMap(request) in the same way.
ParameterMap runMapWithProgress(const MapRequest& request, QWidget* parent);
// The same for solveMatching(request).
MatchingSolutions runMatchingWithProgress(const MatchingRequest& request, QWidget* parent);

} // namespace orlenz
