#include "cli/commands.h"

#include <iostream>

namespace orlenz::cli {

const char* usageText() {
    return "Usage:\n"
           "  orlenz-cli calc FILE [--json] [--custom A,B,C,D]...\n"
           "  orlenz-cli sweep stability FILE --element N --from X --to Y [--json] [--custom A,B,C,D]...\n"
           "  orlenz-cli sweep beamsize FILE --watch W --element N --from X --to Y [--json]"
           " [--custom A,B,C,D]...\n"
           "  orlenz-cli convert IN OUT        (OUT ending in .oz or .json gives that form)\n"
           "\n"
           "FILE is a cavity file (.oz) or its JSON form: an array of records with \"type\",\n"
           "\"entry1_val\", \"entry2_val\" (a number or false) and \"wavelength\" (mm).\n"
           "--custom gives the matrix of the next Custom Element, in cavity order.\n"
           "Exit status: 0 done, 1 cannot be calculated, 2 usage error, 3 unreadable input,\n"
           "4 output not written.\n";
}

int usageError(const std::string& problem) {
    std::cerr << "Error: " << problem << "\n" << usageText();
    return UsageError;
}

} // namespace orlenz::cli
