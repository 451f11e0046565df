#pragma once
// Reads the cavity a command works on: a cavity file (.oz) or its JSON form, told apart by
// content, with its elements given to rows as the window shows an opened file's.

#include "document/headlessCavity.h"
#include "document/snapshot.h"

#include <memory>
#include <string>

namespace orlenz::cli {

struct CavityInput {
    CavitySnapshot snapshot;
    std::unique_ptr<HeadlessCavity> cavity; // null when the input was refused
    std::string error;                      // why, naming the file
};

CavityInput readCavityInput(const std::string& path);

// Builds the cavity of a checked snapshot as Open does: elements in order, the first record's
// wavelength and parameter table.
std::unique_ptr<HeadlessCavity> cavityFromSnapshot(const CavitySnapshot& snapshot);

} // namespace orlenz::cli
