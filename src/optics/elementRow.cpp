/*
 * Supplies the text side of an element row: starting texts by type, the text shown for a given
 * value, and a uniform spelling for type names. The editable flag set by initialEntries steers
 * storedEntryText, which hands entries that cannot be edited to entryText and keeps a stored zero
 * visible in the others.
 */
#include "optics/elementRow.h"

#include "common/numberText.h"
#include "optics/elementFeatures.h"

#include <cctype>
#include <sstream>

namespace orlenz {

// Returned by reference, so the empty table is a static that outlives the call and is shared by
// the providers that do not override this.
const ParameterValues& ElementEntries::parameterValues() const {
    static const ParameterValues none;
    return none;
}

InitialEntries initialEntries(const std::string& type) {
    using namespace ElementType;
    const InitialEntry disabledZero{"0", "mm", false};
    if (type == FlatMirror)
        return {disabledZero, {"0", "", false}};
    if (type == CurvedMirror || type == ThinLens)
        return {{"", "mm"}, {"0", ""}};
    if (type == Distance)
        return {{"", "mm"}, {"1", ""}};
    if (type == Block || type == BrewsterPlate || type == BrewsterCrystal)
        return {{"", "mm"}, {"", "n"}};
    if (type == FlatInterface)
        return {disabledZero, {"", "n2"}};
    if (type == CurvedInterface)
        return {{"", "mm"}, {"", "n2"}};
    // A "Custom Element" (and any other type): its first entry has no effect, like a flat
    // interface's; the index behind it starts at 1, as indices below 1 are refused.
    return {disabledZero, {"1", ""}};
}

std::string entryText(const std::string& initialText, const EntryValue& value) {
    // Zero counts as not given: a "Distance" whose index is passed as 0 shows its initial "1".
    if (value && *value != 0.0)
        return formatNumber(*value);
    return initialText;
}

std::string storedEntryText(const InitialEntry& initial, const EntryValue& value) {
    if (!initial.enabled)
        return entryText(initial.text, value);
    if (!value)
        return std::string();
    return *value == 0.0 ? std::string("0") : formatNumber(*value);
}

std::string normaliseTypeName(const std::string& name) {
    std::istringstream words(name);
    std::string word;
    std::string result;
    while (words >> word) {
        for (std::size_t i = 0; i < word.size(); ++i) {
            // std::toupper and std::tolower are undefined for negative values, which a plain char
            // can hold for non-ASCII bytes.
            const auto c = static_cast<unsigned char>(word[i]);
            word[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
        }
        if (!result.empty())
            result += ' ';
        result += word;
    }
    return result;
}

} // namespace orlenz
