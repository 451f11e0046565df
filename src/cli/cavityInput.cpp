#include "cli/cavityInput.h"

#include "document/cavityDocument.h"

#include <QFile>
#include <QFileInfo>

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
    for (const SavedElement& record : snapshot) {
        const std::string type = normaliseTypeName(std::get<std::string>(*record.find(SavedKey::type)));
        const EntryValue entry1 = *entryValueOf(*record.find(SavedKey::entry1_val));
        const EntryValue entry2 = *entryValueOf(*record.find(SavedKey::entry2_val));
        result->add(type, entry1, entry2);
    }
    if (!snapshot.empty())
        result->model.wl_mm = numberOf(*snapshot.front().find(SavedKey::wavelength));
    return result;
}

CavityInput readCavityInput(const std::string& path) {
    CavityInput input;
    const QString fileName = QString::fromStdString(path);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        input.error = "Error: could not open \"" + QFileInfo(fileName).fileName().toStdString() +
                      "\": " + file.errorString().toStdString() + ".";
        return input;
    }
    const CavityDocumentResult document = loadCavityDocument(file.readAll(), fileName);
    if (!document.snapshot) {
        input.error = document.message;
        return input;
    }
    input.snapshot = *document.snapshot;
    input.cavity = cavityFromSnapshot(input.snapshot);
    return input;
}

} // namespace orlenz::cli
