#pragma once
// The commands of orlenz-cli. Each returns the process's exit status.

#include "cli/cliArguments.h"

#include <string>

namespace orlenz::cli {

enum ExitStatus {
    Success = 0,
    NotCalculated = 1,
    UsageError = 2,
    UnreadableInput = 3,
    NotWritten = 4,
    Interrupted = 130, // Ctrl-C (SIGINT): 128 plus the signal's number, as shells report it
};

// How to call orlenz-cli.
const char* usageText();
// Prints "Error: <problem>" and the usage to standard error; returns UsageError.
int usageError(const std::string& problem);

int runCalc(const Arguments& arguments);
int runSweep(const Arguments& arguments);
int runConvert(const Arguments& arguments);
int runDesign(const Arguments& arguments);
int runMatch(const Arguments& arguments);
int runMap(const Arguments& arguments);
int runCompensate(const Arguments& arguments);

} // namespace orlenz::cli
