#pragma once
// Standard output for the commands' results, checked: a command whose output did not arrive in
// full (a full disk, /dev/full) says so and exits with NotWritten instead of reporting success.

#include <string_view>

namespace orlenz::cli {

// Writes all of `text` to standard output, going on after partial writes and interruptions;
// false when some of it could not be written.
bool writeOut(std::string_view text);

// Prints "Error: could not write the output." to standard error; returns NotWritten.
int outputNotWritten();

} // namespace orlenz::cli
