// orlenz-cli: the Orlenz engine without a window.

#include "cli/commands.h"

#include <cstdio>
#include <iostream>

using namespace orlenz::cli;

namespace {

int runCommand(const Arguments& arguments) {
    if (arguments.has("--help")) {
        std::cout << usageText();
        return Success;
    }
    if (arguments.positional().empty())
        return usageError("no command given");
    const std::string& command = arguments.positional().front();
    if (command == "calc")
        return runCalc(arguments);
    if (command == "sweep")
        return runSweep(arguments);
    if (command == "convert")
        return runConvert(arguments);
    if (command == "design")
        return runDesign(arguments);
    if (command == "match")
        return runMatch(arguments);
    if (command == "map")
        return runMap(arguments);
    if (command == "compensate")
        return runCompensate(arguments);
    return usageError("unknown command \"" + command + "\"");
}

// Standard output carries the commands' results. When any of it could not be written (a full
// disk, /dev/full) the result is cut, whatever the command made of it.
int checkOutput(int status) {
    std::cout.flush();
    const bool written = std::cout.good() && std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (written)
        return status;
    std::cerr << "Error: could not write the output.\n";
    return NotWritten;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto arguments = Arguments::parse(argc, argv, {"--json", "--help"}, error);
    if (!arguments)
        return usageError(error);
    return checkOutput(runCommand(*arguments));
}
