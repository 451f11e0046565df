#pragma once
// What must hold for any bytes given to the cavity document readers: no crash, and whatever is
// read writes and reads back to the same records, in both forms. Shared by the fuzz target and the
// regression test that replays its seeds and findings.

#include "common/numberText.h"
#include "document/cavityDocument.h"
#include "document/cavityFile.h"
#include "document/cavityJson.h"

#include <QByteArray>

#include <charconv>

namespace orlenz {

// True when the properties hold for `bytes`.
inline bool cavityDocumentPropertiesHold(const QByteArray& bytes) {
    if (const CavityFileResult file = readCavityFile(bytes); file.snapshot) {
        const QByteArray written = cavityFileBytes(*file.snapshot);
        const CavityFileResult again = readCavityFile(written);
        if (!again.snapshot || cavityFileBytes(*again.snapshot) != written)
            return false;
        const CavityJsonResult viaJson = readCavityJson(cavityJsonText(*file.snapshot));
        if (!viaJson.snapshot || digestText(*viaJson.snapshot) != digestText(*file.snapshot))
            return false;
    }
    if (const CavityJsonResult json = readCavityJson(bytes); json.snapshot) {
        const CavityJsonResult again = readCavityJson(cavityJsonText(*json.snapshot));
        if (!again.snapshot || digestText(*again.snapshot) != digestText(*json.snapshot))
            return false;
    }
    const CavityDocumentResult document = loadCavityDocument(bytes, "fuzz input");
    if (document.snapshot.has_value() == !document.message.empty())
        return false;
    if (document.snapshot && !document.snapshot->empty()) {
        // The wavelength field's text gives back the stored wavelength, or, where no nanometre
        // value does, is the product's text.
        if (const auto* mm = std::get_if<double>(document.snapshot->front().find(SavedKey::wavelength))) {
            const std::string text = wavelengthFieldText(*mm);
            double typed = 0.0;
            std::from_chars(text.data(), text.data() + text.size(), typed);
            if (typed / 1000000.0 != *mm && text != formatNumber(*mm * 1000000.0))
                return false;
        }
    }
    return true;
}

} // namespace orlenz
