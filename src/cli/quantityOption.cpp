/*
 * Turns the text naming a varied quantity into an element's entry or a parameter.
 * parseQuantityWithFields() splits the text, sets the last fields aside and joins the others again
 * for parseQuantity(). A number is tried before a name, so text that reads as an integer is taken
 * as an order.
 */
#include "cli/quantityOption.h"

#include "cli/cliArguments.h"

#include "common/formulas.h"

namespace orlenz::cli {

std::optional<QuantityOption> parseQuantity(const std::string& text) {
    const std::vector<std::string> fields = splitFields(text);
    if (fields.size() > 2)
        return std::nullopt;
    if (const auto order = toInt(fields[0])) {
        if (fields.size() == 1)
            return QuantityOption{VariedQuantity::entry(*order), false};
        if (fields[1] != "entry1" && fields[1] != "entry2")
            return std::nullopt;
        const EntryField field = fields[1] == "entry2" ? EntryField::entry2 : EntryField::entry1;
        return QuantityOption{VariedQuantity::entry(*order, field), true};
    }
    // Only the form of the name is checked; whether the cavity has such a parameter is left to the
    // caller.
    if (fields.size() == 1 && !parameterNameProblem(fields[0]))
        return QuantityOption{VariedQuantity::named(fields[0]), false};
    return std::nullopt;
}

std::optional<QuantityWithFields> parseQuantityWithFields(const std::string& text, std::size_t fieldCount) {
    const std::vector<std::string> fields = splitFields(text);
    // At least one field must remain for the quantity. With 3 wanted, "2:entry2:0:20:400" has 5
    // fields, so the first 2 are the quantity.
    if (fields.size() <= fieldCount)
        return std::nullopt;
    const std::size_t quantityFields = fields.size() - fieldCount;
    std::string quantityText = fields[0];
    for (std::size_t i = 1; i < quantityFields; ++i)
        quantityText += ":" + fields[i];
    const auto quantity = parseQuantity(quantityText);
    if (!quantity)
        return std::nullopt;
    return QuantityWithFields{*quantity,
                              {fields.begin() + static_cast<std::ptrdiff_t>(quantityFields), fields.end()}};
}

} // namespace orlenz::cli
