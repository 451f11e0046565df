/*
 * Works out once, when a Variation is built, which entries a list of varied quantities sets, and
 * then computes those entries' values for each point a caller asks for. The constructor matches
 * parameters to the formulas that read them and sorts the entries; valuesAt only holds parameters
 * and evaluates. set_ and formulas_ run in parallel, and an empty formula marks an entry that
 * takes its quantity's value as it is. The constructor accepts quantities that conflict, so
 * clash() has to be asked before the values are relied on. The free functions read the cavity to
 * say whether a quantity changes anything and how an axis names it.
 */
#include "optics/variation.h"

#include "optics/physics.h"

#include <algorithm>
#include <utility>

namespace orlenz {

namespace {
std::string entryName(EntryField field) {
    return field == EntryField::entry1 ? "first" : "second";
}

// Compares whole names, not pieces of the formula's text, so a formula that reads alpha does not
// count as reading a parameter called a.
bool reads(const ParameterValues& parameters, const std::string& formula, const std::string& name) {
    const std::vector<std::string> names = parameters.namesRead(formula);
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool sameEntry(const Variation::SetEntry& set, int element, EntryField field) {
    return set.element == element && set.field == field;
}
} // namespace

VariedQuantity VariedQuantity::entry(int element, EntryField field) {
    return {element, field, {}};
}

// Element 0 and entry1 are only fillers here. The name alone marks a parameter, so an empty name
// would make this the first entry of element 0.
VariedQuantity VariedQuantity::named(std::string parameter) {
    return {0, EntryField::entry1, std::move(parameter)};
}

bool VariedQuantity::operator==(const VariedQuantity& other) const {
    // A parameter and an entry compare unequal here, as one name is empty and the other is not.
    // Element and field are left out for parameters because they carry no meaning there.
    if (isParameter() || other.isParameter())
        return parameter == other.parameter;
    return element == other.element && field == other.field;
}

std::vector<FormulaEntry> formulaEntries(const cavity& model) {
    std::vector<FormulaEntry> formulas;
    if (!model.entries)
        return formulas;
    for (const ElementRecord& record : model.elementList) {
        // Formulas are looked up by the element's ID but recorded under its Order, the number by
        // which a VariedQuantity names its element.
        const std::array<std::string, 2> texts = model.entries->entryFormulas(record.ID);
        for (const EntryField field : {EntryField::entry1, EntryField::entry2})
            if (const std::string& formula = texts[field == EntryField::entry1 ? 0 : 1]; !formula.empty())
                formulas.push_back({record.Order, field, formula});
    }
    return formulas;
}

const ParameterValues& parameterValues(const cavity& model) {
    // A reference is returned, so the empty table must outlive the call; a local one would leave
    // it dangling.
    static const ParameterValues none;
    return model.entries ? model.entries->parameterValues() : none;
}

std::optional<std::string> variationProblem(const ElementRecord& record, EntryField field) {
    if (parameterMeaning(record.Type, field))
        return std::nullopt;
    return "the " + entryName(field) + " entry of element " + entryText(record) + " changes nothing";
}

std::optional<std::string> variationProblem(const cavity& model, const VariedQuantity& quantity) {
    if (!quantity.isParameter()) {
        const ElementRecord* record = model.findElement_byNumber(quantity.element);
        if (!record)
            return "there is no element " + std::to_string(quantity.element);
        return variationProblem(*record, quantity.field);
    }
    const ParameterValues& parameters = parameterValues(model);
    const std::string quoted = "\"" + quantity.parameter + "\"";
    if (!parameters.find(quantity.parameter))
        return "there is no parameter " + quoted;
    for (const FormulaEntry& entry : formulaEntries(model)) {
        const ElementRecord* record = model.findElement_byNumber(entry.element);
        // Both conditions must hold for the same entry: a formula that reads the parameter from an
        // entry without a meaning for its element type does not make the parameter worth varying.
        if (record && parameterMeaning(record->Type, entry.field) &&
            reads(parameters, entry.formula, quantity.parameter))
            return std::nullopt;
    }
    return "the parameter " + quoted + " changes nothing: no entry's formula reads it";
}

std::string variationLabel(const ElementRecord& record, EntryField field) {
    const std::string element = "Variation of element " + std::to_string(record.Order);
    if (field == EntryField::entry1)
        return element + " (mm)";
    // The first entry is labelled in mm whatever the element's type; only the second needs its
    // meaning looked up, with a plain name when it has none.
    const auto meaning = parameterMeaning(record.Type, field);
    return element + ": " + (meaning ? parameterText(*meaning) : std::string("second entry"));
}

std::string variationLabel(const cavity& model, const VariedQuantity& quantity) {
    if (quantity.isParameter())
        return "Variation of " + quantity.parameter;
    if (const ElementRecord* record = model.findElement_byNumber(quantity.element))
        return variationLabel(*record, quantity.field);
    return "Variation of element " + std::to_string(quantity.element);
}

Variation::Variation(std::vector<VariedQuantity> quantities, const std::vector<FormulaEntry>& formulas,
                     ParameterValues parameters)
    : quantities_(std::move(quantities)), parameters_(std::move(parameters)) {
    // Finds or creates the entry and notes that the quantity sets it. If theta and phi are
    // quantities 0 and 1 and one entry's formula reads both, the first call creates the entry and
    // the second extends it, leaving one entry with quantities {0, 1}.
    const auto add = [this](int element, EntryField field, std::size_t quantity, const std::string& formula) {
        auto found = std::find_if(set_.begin(), set_.end(),
                                  [&](const SetEntry& set) { return sameEntry(set, element, field); });
        if (found == set_.end()) {
            set_.push_back({element, field, {}});
            formulas_.push_back(formula);
            // push_back may have moved the storage, so the iterator is taken afresh before it is
            // used.
            found = set_.end() - 1;
        }
        found->quantities.push_back(quantity);
        // An entry varied on its own takes its value, whatever formula it holds.
        if (formula.empty())
            formulas_[static_cast<std::size_t>(found - set_.begin())].clear();
    };
    for (std::size_t q = 0; q < quantities_.size(); ++q) {
        // Read from the member, since the constructor's argument of nearly the same name has
        // already been moved from.
        const VariedQuantity& quantity = quantities_[q];
        if (!quantity.isParameter()) {
            add(quantity.element, quantity.field, q, {});
            continue;
        }
        for (const FormulaEntry& entry : formulas)
            if (reads(parameters_, entry.formula, quantity.parameter))
                add(entry.element, entry.field, q, entry.formula);
    }
    // In element order, entry1 first, so that callers rebuild the elements in the beam's order.
    std::vector<std::size_t> order(set_.size());
    // Indices are sorted, not the entries, so that set_ and formulas_ can be put in the same new
    // order. Entries of elements 3 and 1, added in that order, give the indices {1, 0}.
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return std::pair{set_[a].element, set_[a].field} < std::pair{set_[b].element, set_[b].field};
    });
    std::vector<SetEntry> sorted;
    std::vector<std::string> sortedFormulas;
    for (const std::size_t i : order) {
        sorted.push_back(std::move(set_[i]));
        sortedFormulas.push_back(std::move(formulas_[i]));
    }
    set_ = std::move(sorted);
    formulas_ = std::move(sortedFormulas);
}

// The parameter table is copied into the Variation, so later changes to the cavity's parameters or
// formulas do not reach it.
Variation::Variation(const cavity& model, std::vector<VariedQuantity> quantities)
    : Variation(std::move(quantities), formulaEntries(model), parameterValues(model)) {}

std::optional<std::string> Variation::clash() const {
    for (std::size_t q = 0; q < quantities_.size(); ++q)
        for (std::size_t r = q + 1; r < quantities_.size(); ++r)
            if (quantities_[q] == quantities_[r])
                return std::string("the same quantity is varied twice");
    // Two parameters read by one formula are no clash, as both can be held at once. The clash is
    // an entry given a value of its own while a varied parameter would also set it through its
    // formula; the first such parameter is named.
    for (const SetEntry& set : set_) {
        const auto parameter = std::find_if(set.quantities.begin(), set.quantities.end(),
                                            [this](std::size_t q) { return quantities_[q].isParameter(); });
        if (ownQuantity(set) != noQuantity && parameter != set.quantities.end())
            return "the " + entryName(set.field) + " entry of element " + std::to_string(set.element) +
                   " reads the parameter \"" + quantities_[*parameter].parameter + "\", which is varied too";
    }
    return std::nullopt;
}

std::size_t Variation::ownQuantity(const SetEntry& set) const {
    for (const std::size_t q : set.quantities)
        if (!quantities_[q].isParameter())
            return q;
    return noQuantity;
}

// `values` needs a value for each quantity, in the order of quantities(); its size is not checked.
void Variation::valuesAt(const std::vector<double>& values, std::vector<EntryValue>& into) const {
    // Parameters are held in a copy, so each point starts from the cavity's own values. All are
    // held before the first formula is evaluated, because a formula may read several: with theta
    // held at 10, one that halves theta gives 5.
    ParameterValues held = parameters_;
    for (std::size_t q = 0; q < quantities_.size(); ++q)
        if (quantities_[q].isParameter())
            held.set(quantities_[q].parameter, values[q]);
    into.resize(set_.size());
    for (std::size_t i = 0; i < set_.size(); ++i)
        into[i] = formulas_[i].empty() ? EntryValue(values[ownQuantity(set_[i])])
                                       : held.evaluate(formulas_[i]).value;
}

std::vector<EntryValue> Variation::valuesAt(const std::vector<double>& values) const {
    std::vector<EntryValue> into;
    valuesAt(values, into);
    return into;
}

} // namespace orlenz
