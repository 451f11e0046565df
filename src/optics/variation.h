#pragma once
// What a sweep, a map axis or a designer row varies: one entry of one element, or a parameter of
// the cavity by name. Here live why a quantity cannot be varied, its label on an axis, and the
// one rule that turns varied values into the entries they set: an entry's value sets that entry;
// a parameter's value holds the parameter there (ParameterValues::set, which the parameters whose
// formulas read it follow) and re-evaluates every entry formula that reads it, directly or
// through other parameters. Formulas read parameters only, never entries, so varying an entry
// sets that entry alone. A formula that gives no value at a varied value leaves its entry
// without one: a point that cannot be calculated, as a length of 0 is.
// Units: an entry's value in its own unit (mm, ° or none); a parameter's as its formulas read it.

#include "common/formulas.h"
#include "optics/elementFeatures.h"
#include "optics/elementRecord.h"
#include "optics/elementRow.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace orlenz {

class cavity;

// One entry of one element (by its Order), or a parameter (by its name).
struct VariedQuantity {
    int element = 0;
    EntryField field = EntryField::entry1;
    std::string
        parameter; // empty: the entry above; otherwise the parameter, and element and field are unused

    static VariedQuantity entry(int element, EntryField field = EntryField::entry1);
    static VariedQuantity named(std::string parameter);
    bool isParameter() const { return !parameter.empty(); }
    bool operator==(const VariedQuantity& other) const;
    bool operator!=(const VariedQuantity& other) const { return !(*this == other); }
};

// An entry that holds a formula: its element's Order, which entry, and the formula (formulaOf
// its text).
struct FormulaEntry {
    int element = 0;
    EntryField field = EntryField::entry1;
    std::string formula;
};

// The formula entries of a cavity's elements, read through `cavity::entries`, in element order
// and entry1 first; none without entries.
std::vector<FormulaEntry> formulaEntries(const cavity& model);
// The cavity's parameters, evaluated (an empty table without entries).
const ParameterValues& parameterValues(const cavity& model);

// Why `field` of `record` cannot be varied: "the first entry of element 0 Flat Mirror changes
// nothing" (see parameterMeaning); no value when it changes the calculation.
std::optional<std::string> variationProblem(const ElementRecord& record, EntryField field);
// Why the quantity cannot be varied in this cavity, as a clause for the user ("there is no
// parameter \"x\""); no value when it can. An entry: the element must exist and the entry
// change the calculation (the rule above). A parameter: the cavity must have it, and some entry
// that changes the calculation must read it (else it changes nothing). Sweeps and maps, in the
// window and on the command line, and the designer refuse by this one rule.
std::optional<std::string> variationProblem(const cavity& model, const VariedQuantity& quantity);

// The axis label of a varied quantity: "Variation of element 3 (mm)" for a first entry,
// "Variation of element 2: angle of incidence (°)" for a second, "Variation of theta" for a
// parameter.
std::string variationLabel(const ElementRecord& record, EntryField field);
std::string variationLabel(const cavity& model, const VariedQuantity& quantity);

// The rule that turns values of several varied quantities at once (a map's two axes, a
// designer's rows and parameters) into the entries they set.
class Variation {
public:
    // An entry that some of the quantities set, and which of them (their places in the list).
    struct SetEntry {
        int element = 0;
        EntryField field = EntryField::entry1;
        std::vector<std::size_t> quantities;
    };

    // Varies `quantities` of a cavity whose formula entries and parameters are these.
    Variation(std::vector<VariedQuantity> quantities, const std::vector<FormulaEntry>& formulas,
              ParameterValues parameters);
    // The same, reading the cavity's formulas and parameters.
    Variation(const cavity& model, std::vector<VariedQuantity> quantities);

    const std::vector<VariedQuantity>& quantities() const { return quantities_; }
    // Every entry set, in element order and entry1 first: an entry quantity's own entry, and each
    // formula entry that reads one of the parameters varied.
    const std::vector<SetEntry>& entriesSet() const { return set_; }
    // Whether some quantity sets entries (an entry always does; a parameter only where a formula
    // reads it).
    bool setsAnything() const { return !set_.empty(); }
    // Why the quantities cannot be varied together: the same quantity twice, or an entry varied
    // on its own that holds a formula of a parameter also varied ("the first entry of element 2
    // reads theta, which is varied too"); no value when they can.
    std::optional<std::string> clash() const;

    // The values of entriesSet(), in its order, with quantity i at values[i]: an entry quantity's
    // value for its entry, a formula evaluated with the parameters varied held at theirs; no value
    // for an entry whose formula gives none there.
    std::vector<EntryValue> valuesAt(const std::vector<double>& values) const;
    // The same into `into` (resized), for callers that evaluate many points.
    void valuesAt(const std::vector<double>& values, std::vector<EntryValue>& into) const;

private:
    static constexpr std::size_t noQuantity = static_cast<std::size_t>(-1);
    // The entry quantity among those that set `set`, or noQuantity.
    std::size_t ownQuantity(const SetEntry& set) const;

    std::vector<VariedQuantity> quantities_;
    std::vector<SetEntry> set_;
    std::vector<std::string> formulas_; // for each set entry, its formula (empty: an entry quantity's own)
    ParameterValues parameters_;
};

} // namespace orlenz
