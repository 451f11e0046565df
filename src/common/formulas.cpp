#include "common/formulas.h"

#include "common/numericEntry.h"

#include <muParser.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <unordered_map>
#include <utility>

namespace orlenz {

namespace {

constexpr double pi = 3.14159265358979323846;

double degreesOf(double radians) {
    return radians * 180.0 / pi;
}
double radiansOf(double degrees) {
    return degrees * pi / 180.0;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// muparser's own functions and operators, its constants replaced by pi alone (muparser's "_pi" is
// cut to 15 digits), and the two angle conversions.
void prepare(mu::Parser& parser) {
    parser.ClearConst();
    parser.DefineConst("pi", pi);
    parser.DefineFun("deg", degreesOf);
    parser.DefineFun("rad", radiansOf);
}

const std::vector<std::string>& functionAndConstantNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        mu::Parser parser;
        prepare(parser);
        for (const auto& function : parser.GetFunDef())
            all.push_back(function.first);
        for (const auto& constant : parser.GetConst())
            all.push_back(constant.first);
        return all;
    }();
    return names;
}

// A formula parsed once per thread: muparser's parser is not shared between threads, and keeps
// the formula's bytecode and the variables it reads, which each evaluation fills in afresh.
struct CompiledFormula {
    mu::Parser parser;
    std::vector<std::string> names; // the names the formula reads
    std::vector<double> slots;      // their values, bound to the parser (never resized after)
    std::string problem;            // why the formula does not parse, empty when it does
};

// '=' assigns in muparser; in a formula of a cavity it can only be a slip for "==".
bool hasAssignment(std::string_view formula) {
    for (std::size_t i = 0; i < formula.size(); ++i) {
        if (formula[i] != '=')
            continue;
        const bool partOfComparison =
            (i > 0 && std::string_view("=<>!").find(formula[i - 1]) != std::string_view::npos) ||
            (i + 1 < formula.size() && formula[i + 1] == '=');
        if (!partOfComparison)
            return true;
    }
    return false;
}

void compile(CompiledFormula& compiled, const std::string& formula) {
    try {
        prepare(compiled.parser);
        compiled.parser.SetExpr(formula);
        for (const auto& used : compiled.parser.GetUsedVar()) {
            const std::string& name = used.first;
            if (!isLetter(name.front()) && name.front() != '_') {
                compiled.problem = quoted(name) + " is neither a number nor a name";
                return;
            }
            const auto& known = functionAndConstantNames();
            if (std::find(known.begin(), known.end(), name) != known.end()) {
                compiled.problem = quoted(name) + " is a function: it takes its arguments in brackets";
                return;
            }
            compiled.names.push_back(name);
        }
        compiled.slots.assign(compiled.names.size(), 0.0);
        for (std::size_t k = 0; k < compiled.names.size(); ++k)
            compiled.parser.DefineVar(compiled.names[k], &compiled.slots[k]);
    } catch (const mu::Parser::exception_type& error) {
        compiled.problem = "the formula does not parse: " + error.GetMsg();
    } catch (const std::exception& error) {
        compiled.problem = std::string("the formula does not parse: ") + error.what();
    }
}

// This thread's parsed formula for `formula` (trimmed, not empty).
CompiledFormula& compiledFormula(const std::string& formula) {
    thread_local std::unordered_map<std::string, std::unique_ptr<CompiledFormula>> cache;
    constexpr std::size_t cacheLimit = 4096; // formulas; a long editing session starts over
    auto found = cache.find(formula);
    if (found != cache.end())
        return *found->second;
    if (cache.size() >= cacheLimit)
        cache.clear();
    auto& compiled = cache[formula];
    compiled = std::make_unique<CompiledFormula>();
    if (hasAssignment(formula))
        compiled->problem = "'=' inside a formula (a comparison is '==')";
    else
        compile(*compiled, formula);
    return *compiled;
}

FormulaResult failure(std::string problem) {
    return FormulaResult{std::nullopt, std::move(problem)};
}

// The value of a text that is a whole number by the numeric-entry rule, a refusal of a number
// out of range, or no outcome (the text is a formula).
std::optional<FormulaResult> numberOutcome(std::string_view text) {
    const NumericReading reading = readNumericText(text);
    if (reading.judgement == EntryJudgement::acceptable)
        return FormulaResult{reading.value, {}};
    if (reading.judgement == EntryJudgement::outOfRange)
        return failure("the number is out of range");
    return std::nullopt;
}

} // namespace

bool ParameterDefinition::operator==(const ParameterDefinition& other) const {
    return name == other.name && text == other.text && comment == other.comment;
}

bool isFormulaText(std::string_view text) {
    const std::string_view rest = trimmed(text);
    return !rest.empty() && rest.front() == '=';
}

std::string formulaOf(std::string_view text) {
    std::string_view rest = trimmed(text);
    if (!rest.empty() && rest.front() == '=')
        rest.remove_prefix(1);
    return std::string(trimmed(rest));
}

std::optional<std::string> parameterNameProblem(std::string_view name) {
    if (name.empty())
        return std::string("a parameter needs a name");
    const bool identifier = isLetter(name.front()) && std::all_of(name.begin(), name.end(), [](char c) {
                                return isLetter(c) || isDigit(c) || c == '_';
                            });
    if (!identifier)
        return quoted(name) + " is not a name: a name is a letter, then letters, digits or _";
    const auto& known = functionAndConstantNames();
    if (std::find(known.begin(), known.end(), name) != known.end())
        return quoted(name) + " is the name of a function or constant of the formulas";
    return std::nullopt;
}

// What the table's texts say, shared by the copies of a ParameterValues; set() makes a new one
// only the first time it holds a parameter.
struct ParameterValues::Structure {
    ParameterTable table;
    std::unordered_map<std::string, int> indexOf;      // the first row of each name
    std::vector<bool> held;                            // rows set() holds at a value
    std::vector<std::string> formulas;                 // per row: its formula, empty for other rows
    std::vector<std::optional<FormulaResult>> outcome; // per row: a number's or a refusal's outcome
    std::vector<std::vector<int>> reads;               // per row: the rows its formula reads
    std::vector<std::vector<int>> readers;             // per row: the rows whose formulas read it
    std::vector<int> order;                            // the formula rows in dependency order
    std::vector<int> positionInOrder;                  // per row, -1 for a row without a formula

    Structure() = default;
    Structure(ParameterTable givenTable, std::vector<bool> heldRows);

private:
    void classifyRow(int row);
    void orderFormulas();
    std::optional<std::vector<int>> cycleThrough(int start, const std::vector<bool>& unordered) const;
};

ParameterValues::Structure::Structure(ParameterTable givenTable, std::vector<bool> heldRows)
    : table(std::move(givenTable)), held(std::move(heldRows)) {
    const int count = static_cast<int>(table.size());
    held.resize(count, false);
    formulas.resize(count);
    outcome.resize(count);
    reads.resize(count);
    readers.resize(count);
    positionInOrder.assign(count, -1);
    for (int row = 0; row < count; ++row)
        indexOf.emplace(table[row].name, row);
    for (int row = 0; row < count; ++row)
        classifyRow(row);
    orderFormulas();
}

void ParameterValues::Structure::classifyRow(int row) {
    const ParameterDefinition& definition = table[row];
    if (held[row])
        return;
    if (auto nameProblem = parameterNameProblem(definition.name)) {
        outcome[row] = failure(*nameProblem);
        return;
    }
    if (indexOf.at(definition.name) != row) {
        outcome[row] = failure(quoted(definition.name) + " is defined twice");
        return;
    }
    if ((outcome[row] = numberOutcome(definition.text)))
        return;
    const std::string formula = formulaOf(definition.text);
    if (formula.empty()) {
        outcome[row] = failure("no value");
        return;
    }
    if ((outcome[row] = numberOutcome(formula)))
        return;
    formulas[row] = formula;
    for (const std::string& name : compiledFormula(formula).names) {
        const auto found = indexOf.find(name);
        if (found == indexOf.end())
            continue; // evaluating the formula reports the unknown name
        reads[row].push_back(found->second);
        readers[found->second].push_back(row);
    }
}

// Kahn's order over the formula rows; rows left over lie on a cycle, which each member's outcome
// names, or read one, and are evaluated last (they find a parameter without a value).
void ParameterValues::Structure::orderFormulas() {
    const int count = static_cast<int>(table.size());
    std::vector<int> unresolved(count, 0);
    std::deque<int> ready;
    for (int row = 0; row < count; ++row) {
        if (formulas[row].empty())
            continue;
        for (int read : reads[row])
            unresolved[row] += formulas[read].empty() ? 0 : 1;
        if (unresolved[row] == 0)
            ready.push_back(row);
    }
    std::vector<bool> unordered(count, false);
    for (int row = 0; row < count; ++row)
        unordered[row] = !formulas[row].empty();
    while (!ready.empty()) {
        const int row = ready.front();
        ready.pop_front();
        unordered[row] = false;
        order.push_back(row);
        for (int reader : readers[row])
            if (--unresolved[reader] == 0)
                ready.push_back(reader);
    }
    for (int row = 0; row < count; ++row) {
        if (!unordered[row] || outcome[row])
            continue;
        const auto cycle = cycleThrough(row, unordered);
        if (!cycle)
            continue;
        std::string text = "a cycle: " + table[row].name;
        for (int member : *cycle)
            text += " \u2192 " + table[member].name;
        for (int member : *cycle) {
            outcome[member] = failure(text);
            formulas[member].clear();
        }
    }
    for (int row = 0; row < count; ++row)
        if (unordered[row] && !formulas[row].empty())
            order.push_back(row);
    for (std::size_t position = 0; position < order.size(); ++position)
        positionInOrder[order[position]] = static_cast<int>(position);
}

// The shortest way from `start` through the rows it reads back to `start` (ending with it), among
// the rows Kahn's order left over, or no value when `start` lies on no cycle.
std::optional<std::vector<int>>
ParameterValues::Structure::cycleThrough(int start, const std::vector<bool>& unordered) const {
    std::vector<int> cameFrom(table.size(), -1);
    std::deque<int> queue{start};
    while (!queue.empty()) {
        const int row = queue.front();
        queue.pop_front();
        for (int read : reads[row]) {
            if (!unordered[read])
                continue;
            if (read == start) {
                std::vector<int> path{start};
                for (int step = row; step != start; step = cameFrom[step])
                    path.insert(path.begin(), step);
                return path;
            }
            if (cameFrom[read] == -1) {
                cameFrom[read] = row;
                queue.push_back(read);
            }
        }
    }
    return std::nullopt;
}

ParameterValues::ParameterValues() {
    static const auto none = std::make_shared<const Structure>();
    structure_ = none;
}

ParameterValues::ParameterValues(const ParameterTable& table)
    : structure_(std::make_shared<const Structure>(table, std::vector<bool>{})) {
    results_.resize(table.size());
    evaluateAll();
}

const ParameterTable& ParameterValues::table() const {
    return structure_->table;
}

bool ParameterValues::empty() const {
    return structure_->table.empty();
}

const FormulaResult* ParameterValues::find(std::string_view name) const {
    const auto found = structure_->indexOf.find(std::string(name));
    return found == structure_->indexOf.end() ? nullptr : &results_[found->second];
}

std::optional<std::string> ParameterValues::problem() const {
    for (std::size_t row = 0; row < results_.size(); ++row)
        if (!results_[row].value)
            return "parameter " + quoted(structure_->table[row].name) + ": " + results_[row].problem;
    return std::nullopt;
}

// Every row takes its outcome, except the rows held at a value, and the formulas are evaluated
// in dependency order.
void ParameterValues::evaluateAll() {
    const Structure& structure = *structure_;
    for (std::size_t row = 0; row < results_.size(); ++row)
        if (structure.outcome[row])
            results_[row] = *structure.outcome[row];
    for (int row : structure.order)
        results_[row] = FormulaResult{};
    reevaluate(structure.order);
}

// Evaluates the formulas of `rows`, given in dependency order.
void ParameterValues::reevaluate(const std::vector<int>& rows) {
    for (int row : rows)
        results_[row] = evaluate(structure_->formulas[row]);
}

bool ParameterValues::set(std::string_view name, double value) {
    const auto found = structure_->indexOf.find(std::string(name));
    if (found == structure_->indexOf.end())
        return false;
    const int row = found->second;
    results_[row] = std::isfinite(value) ? FormulaResult{value, {}} : failure("not a finite value");
    if (!structure_->held[row]) {
        std::vector<bool> held = structure_->held;
        held[row] = true;
        structure_ = std::make_shared<const Structure>(structure_->table, std::move(held));
        evaluateAll();
        return true;
    }
    // The rows that read it, directly or through others; the list is also the queue of the rows
    // whose readers are still to be added.
    std::vector<bool> follows(results_.size(), false);
    std::vector<int> followers;
    const auto addReadersOf = [&](int reached) {
        for (int reader : structure_->readers[static_cast<std::size_t>(reached)]) {
            if (!follows[static_cast<std::size_t>(reader)]) {
                follows[static_cast<std::size_t>(reader)] = true;
                followers.push_back(reader);
            }
        }
    };
    addReadersOf(row);
    for (std::size_t next = 0; next < followers.size(); ++next)
        addReadersOf(followers[next]);
    std::sort(followers.begin(), followers.end(), [this](int a, int b) {
        return structure_->positionInOrder[a] < structure_->positionInOrder[b];
    });
    followers.erase(std::remove_if(followers.begin(), followers.end(),
                                   [this](int r) { return structure_->positionInOrder[r] < 0; }),
                    followers.end());
    reevaluate(followers);
    return true;
}

FormulaResult ParameterValues::evaluate(std::string_view formulaText) const {
    const std::string formula(trimmed(formulaText));
    if (formula.empty())
        return failure("the formula is empty");
    if (auto number = numberOutcome(formula))
        return *number;
    CompiledFormula& compiled = compiledFormula(formula);
    if (!compiled.problem.empty())
        return failure(compiled.problem);
    for (std::size_t k = 0; k < compiled.names.size(); ++k) {
        const std::string& name = compiled.names[k];
        const FormulaResult* parameter = find(name);
        if (!parameter)
            return failure("unknown name " + quoted(name));
        if (!parameter->value)
            return failure(quoted(name) + " has no value: " + parameter->problem);
        compiled.slots[k] = *parameter->value;
    }
    double value = 0.0;
    try {
        value = compiled.parser.Eval();
        if (compiled.parser.GetNumResults() != 1)
            return failure("several values separated by ',' (the decimal point of a formula is '.')");
    } catch (const mu::Parser::exception_type& error) {
        return failure("the formula cannot be evaluated: " + error.GetMsg());
    } catch (const std::exception& error) {
        return failure(std::string("the formula cannot be evaluated: ") + error.what());
    }
    if (std::isnan(value))
        return failure("the value is not a number (as 0/0 or sqrt(-1) give)");
    if (std::isinf(value))
        return failure("a division by zero or an infinite value");
    return FormulaResult{value, {}};
}

std::vector<std::string> ParameterValues::namesRead(std::string_view formulaText) const {
    const std::string formula(trimmed(formulaText));
    if (formula.empty() || numberOutcome(formula))
        return {};
    const CompiledFormula& compiled = compiledFormula(formula);
    if (!compiled.problem.empty())
        return {};
    const Structure& structure = *structure_;
    std::vector<bool> read(structure.table.size(), false);
    std::deque<int> queue;
    for (const std::string& name : compiled.names) {
        const auto found = structure.indexOf.find(name);
        if (found != structure.indexOf.end() && !read[found->second]) {
            read[found->second] = true;
            queue.push_back(found->second);
        }
    }
    while (!queue.empty()) {
        const int row = queue.front();
        queue.pop_front();
        for (int next : structure.reads[row])
            if (!read[next]) {
                read[next] = true;
                queue.push_back(next);
            }
    }
    std::vector<std::string> names;
    for (std::size_t row = 0; row < read.size(); ++row)
        if (read[row])
            names.push_back(structure.table[row].name);
    return names;
}

} // namespace orlenz
