#include "cli/cavityInput.h"

#include "document/cavityDocument.h"

namespace orlenz::cli {

namespace {
double numberOf(const SavedValue& value) {
    if (const auto* whole = std::get_if<std::int32_t>(&value))
        return *whole;
    return std::get<double>(value);
}
} // namespace

std::unique_ptr<HeadlessCavity> cavityFromSnapshot(const CavitySnapshot& snapshot) {
    auto result = std::make_unique<HeadlessCavity>();
    for (const SavedElement& record : snapshot)
        result->addStored(record);
    if (!snapshot.empty()) {
        const double wavelength = numberOf(*snapshot.front().find(SavedKey::wavelength));
        result->rows.setWavelength(QString::fromStdString(wavelengthFieldText(wavelength)), wavelength);
    }
    return result;
}

CavityInput readCavityInput(const std::string& path) {
    CavityInput input;
    const CavityDocumentResult document = loadCavityDocumentFile(QString::fromStdString(path));
    if (!document.snapshot) {
        input.error = document.message;
        return input;
    }
    input.snapshot = *document.snapshot;
    input.cavity = cavityFromSnapshot(input.snapshot);
    return input;
}

} // namespace orlenz::cli
