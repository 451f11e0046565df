/*
 * Words what the user reads about a designer request: the title of a condition, and the first
 * reason found why a search would come back empty. nothingToSearch tests the counts first, then
 * clashes between parameters and rows, then the ranges of the conditions, and returns at the first
 * fault.
 */
#include "designer/requestCheck.h"

#include "common/numberText.h"
#include "designer/searchPlan.h"

namespace orlenz {

std::string conditionTitle(const DesignCondition& condition, const std::vector<DesignerElement>& elements) {
    // The bare name also serves a condition whose element is missing or out of range, which keeps
    // the index below within the list.
    if (!conditionNeedsElement(condition.name) || !condition.element || *condition.element < 0 ||
        *condition.element >= static_cast<int>(elements.size()))
        return condition.name;
    const DesignerElement& element = elements[static_cast<std::size_t>(*condition.element)];
    const std::string title = condition.name + " " + std::to_string(element.Order) + " " + element.Type;
    if (!radiusKindMatters(condition.name, element.Type))
        return title;
    return title + " (" + radiusKindName(condition.radius) + ")";
}

namespace {
// What the request varies where formulas may read it: the rows with more than one value, and
// the parameters.
Variation requestVariation(const DesignRequest& request) {
    std::vector<VariedQuantity> quantities;
    std::vector<FormulaEntry> formulas;
    for (const DesignerElement& element : request.elements) {
        // A row with a single value is not varied, so a formula may set its entry without a clash.
        // Parameters, by contrast, are listed below whatever their count.
        if (valueCount(element) > 1.0)
            quantities.push_back(VariedQuantity::entry(element.Order, sweptEntry(element)));
        for (const EntryField field : {EntryField::entry1, EntryField::entry2})
            if (const std::string& formula = element.formulas[field == EntryField::entry1 ? 0 : 1];
                !formula.empty())
                formulas.push_back({element.Order, field, formula});
    }
    for (const DesignerParameter& parameter : request.parameters)
        quantities.push_back(VariedQuantity::named(parameter.name));
    return Variation(std::move(quantities), formulas, request.parameterValues);
}
} // namespace

std::optional<std::string> nothingToSearch(const DesignRequest& request) {
    for (const DesignerParameter& parameter : request.parameters)
        if (valueCount(parameter) == 0.0)
            return "Nothing was searched: the parameter " + parameter.name +
                   " has no values; give it a number of values of at least 1.";
    for (const DesignerElement& element : request.elements)
        if (valueCount(element) == 0.0)
            return "Nothing was searched: element " + std::to_string(element.Order) + " " + element.Type +
                   " has no values; give it a number of values of at least 1.";
    // A clash needs a formula fed by a varied parameter, so a request without parameters skips
    // building the Variation.
    if (!request.parameters.empty())
        if (const std::optional<std::string> clash = requestVariation(request).clash())
            return "Nothing was searched: " + *clash + "; vary the parameter or the entry.";
    for (const DesignCondition& condition : request.conditions) {
        // A missing limit counts as 0, as in planCondition: a start of 5 with no end reads as 5 to
        // 0 and is refused. Equal limits pass.
        const double start = condition.start.value_or(0.0);
        const double end = condition.end.value_or(0.0);
        if (start > end)
            return "Nothing was searched: the range of the condition " +
                   conditionTitle(condition, request.elements) + " runs backwards, from " +
                   formatNumber(start) + " to " + formatNumber(end) + "; no combination can meet it.";
    }
    return std::nullopt;
}

} // namespace orlenz
