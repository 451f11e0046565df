#pragma once
// Named parameters and formulas: the cavity's parameter table, evaluated in dependency order, and
// the formulas an entry may hold instead of a number ("=theta", "=L_total - d1 - d3").
//
// A formula is written with muparser's operators and functions (+ - * / ^, comparisons, ?:,
// sqrt sin cos tan asin acos atan atan2 sinh cosh tanh exp ln log log10 log2 abs min max sign
// rint sum avg; log is the natural logarithm, as ln), the trigonometric functions in radians,
// plus deg(x) = x*180/pi (radians to degrees), rad(x) = x*pi/180 (degrees to radians) and the
// constant pi. A number inside a formula uses '.' as the decimal point (',' separates the
// arguments of a function). A text that is a whole number follows the numeric-entry rule exactly,
// so "=theta" gives bit for bit the value typed for theta.
//
// Evaluation never throws. The parsers behind it are kept per thread, so the const functions of a
// ParameterValues may run on several threads at once, and copies of it (set() changes only its
// own copy) on threads of their own.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orlenz {

// One row of the cavity's parameter table.
struct ParameterDefinition {
    std::string name;    // an identifier: a letter, then letters, digits, '_'
    std::string text;    // as typed: a number (numeric-entry rule) or a formula; a leading '=' is optional
    std::string comment; // free text, may be empty
    bool operator==(const ParameterDefinition& other) const;
    bool operator!=(const ParameterDefinition& other) const { return !(*this == other); }
};
using ParameterTable = std::vector<ParameterDefinition>;

// Whether an entry's text holds a formula: it starts with '=' (leading blanks allowed).
bool isFormulaText(std::string_view text);
// The formula of an entry or parameter text: the text without a leading '=' and outer blanks.
std::string formulaOf(std::string_view text);

// Why `name` cannot name a parameter (not an identifier, or the name of a function or constant
// the formulas know: "sin", "sqrt", "deg", "pi", ...), or no value.
std::optional<std::string> parameterNameProblem(std::string_view name);

// A formula's outcome: a finite value, or why there is none (unknown name, a cycle naming its
// members, a formula that does not parse, a division by zero or an infinite value, not a number).
struct FormulaResult {
    std::optional<double> value;
    std::string problem; // empty when there is a value
};

// The parameter table, evaluated: every parameter's value in dependency order. Cheap to copy.
// Where a name is defined twice, the first definition counts and the second is refused.
class ParameterValues {
public:
    ParameterValues(); // no parameters
    explicit ParameterValues(const ParameterTable& table);

    // The table as given (a value held by set() does not change it).
    const ParameterTable& table() const;
    bool empty() const;
    // The outcome of the parameter `name`, or nullptr when the table has none of that name.
    const FormulaResult* find(std::string_view name) const;
    // The first problem of the table ("parameter \"d\": ..."), or no value.
    std::optional<std::string> problem() const;

    // Holds `name` at `value` (a command-line override, a varied value): the parameters whose
    // formulas read it follow. False (and nothing changes) when the table has no such name.
    bool set(std::string_view name, double value);

    // An entry's formula (formulaOf its text) evaluated against the parameters.
    FormulaResult evaluate(std::string_view formula) const;
    // The names of the parameters a formula reads, directly or through other parameters'
    // formulas, each once, in table order. Empty for a formula that does not parse.
    std::vector<std::string> namesRead(std::string_view formula) const;

    struct Structure; // what the table's texts say: kinds, who reads whom, the order of evaluation

private:
    void evaluateAll();
    void reevaluate(const std::vector<int>& rows);

    std::shared_ptr<const Structure> structure_;
    std::vector<FormulaResult> results_; // one per row of the table
};

} // namespace orlenz
