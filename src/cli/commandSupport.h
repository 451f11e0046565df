#pragma once
// What the commands share: reading the cavity with its options, and keeping the engine's
// diagnostic lines off standard output, which carries the command's result.

#include "cli/cavityInput.h"
#include "cli/cliArguments.h"

#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace orlenz::cli {

// The cavity named by the positional word at `fileIndex`, with the matrices of --custom ready for
// its custom elements and the parameters --param NAME=VALUE names held at their values. On
// failure `status` holds the exit status (the message is printed): a usage error for a --param
// that is not NAME=VALUE or names no parameter of the cavity, NotCalculated for an entry whose
// formula gives no value.
std::optional<CavityInput> prepareCavity(const Arguments& arguments, std::size_t fileIndex,
                                         std::vector<std::string> knownOptions, int& status);

// Why the first entry holding a formula that gives no value cannot be calculated ("Error: the
// second entry of element 2 Curved Mirror, =R/0, gives no value: a division by zero or an
// infinite value."); no value when every formula gives one.
std::optional<std::string> formulaEntryProblem(const HeadlessCavity& cavity);

// Sets the cavity up (cavity::basicSetup) with the engine's diagnostic lines on standard error;
// false, with the set-up fault's message printed there, when the set-up check refuses it.
bool setUpOrReport(cavity& model);

// Sends what is written to standard output to standard error while it lives.
class DiagnosticsToStderr {
public:
    DiagnosticsToStderr() : saved_(std::cout.rdbuf(std::cerr.rdbuf())) {}
    ~DiagnosticsToStderr() { std::cout.rdbuf(saved_); }
    DiagnosticsToStderr(const DiagnosticsToStderr&) = delete;
    DiagnosticsToStderr& operator=(const DiagnosticsToStderr&) = delete;

private:
    std::streambuf* saved_;
};

} // namespace orlenz::cli
