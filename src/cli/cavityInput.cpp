/*
 * Loads a cavity document from a path and builds a HeadlessCavity from its snapshot, handing both
 * back together.
 */
#include "cli/cavityInput.h"

#include "document/cavityDocument.h"

namespace orlenz::cli {

std::unique_ptr<HeadlessCavity> cavityFromSnapshot(const CavitySnapshot& snapshot) {
    return std::make_unique<HeadlessCavity>(snapshot);
}

CavityInput readCavityInput(const std::string& path) {
    CavityInput input;
    const CavityDocumentResult document = loadCavityDocumentFile(QString::fromStdString(path));
    if (!document.snapshot) {
        // On failure `cavity` stays unset and the loader's message tells why; callers must check
        // before using it.
        input.error = document.message;
        return input;
    }
    input.snapshot = *document.snapshot;
    input.cavity = cavityFromSnapshot(input.snapshot);
    return input;
}

} // namespace orlenz::cli
