/*
 * Writes to the standard output descriptor with write(), past the buffer of std::cout, so text
 * still waiting in that buffer can come out after it.
 */
#include "cli/standardOutput.h"

#include "cli/commands.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>

namespace orlenz::cli {

bool writeOut(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, as going on without progress might never end.
        if (written <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

int outputNotWritten() {
    std::cerr << "Error: could not write the output.\n";
    return NotWritten;
}

} // namespace orlenz::cli
