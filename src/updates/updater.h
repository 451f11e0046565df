#pragma once
// Hand-over to the separate `updater` program, which lives beside the installed orlenz program.
// It is never looked up in the working directory, which may hold anything a user downloaded.

#include <optional>
#include <string>

namespace orlenz {

// The updater beside the program in `applicationDir` (the folder of the running orlenz
// executable). None when `applicationDir` is not an absolute path.
std::optional<std::string> updaterPath(const std::string& applicationDir);

// Starts the program at the absolute `path` as a separate process, without arguments and
// without waiting for it. False when `path` is relative or the program could not be started.
bool startUpdater(const std::string& path);

} // namespace orlenz
