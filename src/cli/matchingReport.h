#pragma once
// The coupling of the mode-matching setup a cavity file holds, for orlenz-cli calc; nothing when
// it holds none.

#include "cli/jsonWriter.h"
#include "document/snapshot.h"
#include "optics/physics.h"

namespace orlenz::cli {

// The member "mode_matching": {"coupling": {"tangential", "sagittal", "total"}, "estimate"}, or
// {"error": text} when the setup cannot be read or evaluated. `model` is calculated.
void writeStoredCoupling(JsonWriter& json, const CavitySnapshot& snapshot, const cavity& model);
// The same as lines of the report.
void printStoredCoupling(const CavitySnapshot& snapshot, const cavity& model);

} // namespace orlenz::cli
