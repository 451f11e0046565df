#pragma once
// What a command varies, as written on the command line: an element by its order (ORDER, its
// entry left to the command), one entry of it (ORDER:entry1, ORDER:entry2), or a parameter of
// the cavity by its NAME. Options that give a range write it after the quantity
// ("theta:5:12:41", "2:entry2:0:20:400"), so the range's fields are taken from the right.

#include "optics/variation.h"

#include <optional>
#include <string>
#include <vector>

namespace orlenz::cli {

struct QuantityOption {
    VariedQuantity quantity;
    bool entryNamed = false; // ORDER:entry1 or ORDER:entry2 (a parameter names no entry)
};

// No value when the text is none of the forms above.
std::optional<QuantityOption> parseQuantity(const std::string& text);

// A quantity followed by `fieldCount` fields, all separated by ':'; no value when the text has
// fewer fields or its quantity does not parse.
struct QuantityWithFields {
    QuantityOption quantity;
    std::vector<std::string> fields;
};
std::optional<QuantityWithFields> parseQuantityWithFields(const std::string& text, std::size_t fieldCount);

} // namespace orlenz::cli
