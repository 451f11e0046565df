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
// its custom elements. On failure `status` holds the exit status (the message is printed).
std::optional<CavityInput> prepareCavity(const Arguments& arguments, std::size_t fileIndex,
                                         std::vector<std::string> knownOptions, int& status);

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
