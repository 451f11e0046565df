// orlenz-cli: the Orlenz engine without a window.

#include "cli/commands.h"

#include <iostream>

using namespace orlenz::cli;

int main(int argc, char** argv) {
    std::string error;
    const auto arguments = Arguments::parse(argc, argv, {"--json", "--help"}, error);
    if (!arguments)
        return usageError(error);
    if (arguments->has("--help")) {
        std::cout << usageText();
        return Success;
    }
    if (arguments->positional().empty())
        return usageError("no command given");
    const std::string& command = arguments->positional().front();
    if (command == "calc")
        return runCalc(*arguments);
    if (command == "sweep")
        return runSweep(*arguments);
    if (command == "convert")
        return runConvert(*arguments);
    if (command == "design")
        return runDesign(*arguments);
    return usageError("unknown command \"" + command + "\"");
}
