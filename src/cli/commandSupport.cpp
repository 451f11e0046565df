/*
 * Turns a command's arguments into a cavity ready to calculate, and reports on standard error what
 * prevents it. prepareCavity checks the options and the number of words before it reads the file,
 * then attaches the --custom matrices, applies the --param values and last looks for formulas
 * without a value. A command calls setUpOrReport only after that, on the model it was given.
 */
#include "cli/commandSupport.h"

#include "cli/commands.h"
#include "optics/cavityFaults.h"

#include <array>
#include <memory>
#include <sstream>

namespace orlenz::cli {

namespace {
// "A,B,C,D" as four numbers.
std::optional<std::array<double, 4>> parseMatrix(const std::string& text) {
    std::array<double, 4> values{};
    std::istringstream parts(text);
    std::string part;
    std::size_t count = 0;
    while (std::getline(parts, part, ',')) {
        const auto number = toDouble(part);
        // The count is tested before the number is stored, so a fifth one is refused instead of
        // being written past the end of the array.
        if (!number || count == 4)
            return std::nullopt;
        values[count++] = *number;
    }
    // Refuses "1,0,0", and also an empty text, which yields no part at all.
    if (count != 4)
        return std::nullopt;
    return values;
}

// Holds each parameter that a --param NAME=VALUE names at its value; on a malformed option or a
// name the cavity has no parameter of, `status` holds the usage error.
bool applyParameterOptions(const Arguments& arguments, HeadlessCavity& cavity, int& status) {
    for (const std::string& text : arguments.values("--param")) {
        const std::size_t equals = text.find('=');
        const std::string name = text.substr(0, equals);
        // A text without '=' must not reach the substr: npos + 1 wraps to 0, and the whole text
        // would be read as the value.
        const auto value = equals == std::string::npos ? std::nullopt : toDouble(text.substr(equals + 1));
        if (name.empty() || !value) {
            status = usageError("--param takes NAME=VALUE, VALUE a number, not \"" + text + "\"");
            return false;
        }
        // Options before a refused one have already been applied; prepareCavity then gives up the
        // whole cavity, so no half-changed one reaches a command.
        if (!cavity.setParameterValue(name, *value)) {
            status = usageError("--param: the cavity has no parameter \"" + name + "\"");
            return false;
        }
    }
    return true;
}
} // namespace

std::optional<std::string> formulaEntryProblem(const HeadlessCavity& cavity) {
    const CavityRows& rows = cavity.rows;
    for (int position = 0; position < rows.count(); ++position) {
        const CavityRow& row = rows.at(position);
        for (const EntryField field : {EntryField::entry1, EntryField::entry2}) {
            const QString problem = rows.entryProblem(row.ID, field);
            // Only a formula's problem counts here; entries without a formula are passed over
            // whatever entryProblem says.
            if (!row.holdsFormula(field) || problem.isEmpty())
                continue;
            // The row's position also indexes elementList, so rows and elements must stay in the
            // same order.
            const ElementRecord& record = cavity.model.elementList[static_cast<std::size_t>(position)];
            return std::string("Error: the ") + (field == EntryField::entry2 ? "second" : "first") +
                   " entry of element " + entryText(record) + ", " + row.text(field).trimmed().toStdString() +
                   ", gives no value: " + problem.toStdString() + ".";
        }
    }
    return std::nullopt;
}

std::optional<CavityInput> prepareCavity(const Arguments& arguments, std::size_t fileIndex,
                                         std::vector<std::string> knownOptions, int& status) {
    // These three are accepted for every caller, so a command lists only its own options.
    knownOptions.push_back("--json");
    knownOptions.push_back("--custom");
    knownOptions.push_back("--param");
    const auto unknown = arguments.unknownOptions(knownOptions);
    if (!unknown.empty()) {
        status = usageError("unknown option " + unknown.front());
        return std::nullopt;
    }
    // The words before fileIndex are the command's own. With fileIndex 1 there must be exactly two
    // words: the command and the file.
    if (arguments.positional().size() != fileIndex + 1) {
        status = usageError(arguments.positional().size() <= fileIndex ? "no cavity file given"
                                                                       : "more than one cavity file given");
        return std::nullopt;
    }
    // The prompt set below outlives this function, so it shares ownership of the matrices and of
    // the counter; copies of it advance the same counter.
    auto matrices = std::make_shared<std::vector<std::array<double, 4>>>();
    for (const std::string& text : arguments.values("--custom")) {
        const auto matrix = parseMatrix(text);
        if (!matrix) {
            status = usageError("--custom takes four numbers A,B,C,D, not \"" + text + "\"");
            return std::nullopt;
        }
        matrices->push_back(*matrix);
    }
    CavityInput input = readCavityInput(arguments.positional()[fileIndex]);
    if (!input.cavity) {
        std::cerr << input.error << "\n";
        status = UnreadableInput;
        return std::nullopt;
    }
    // Custom elements ask for A, B, C and D in cavity order: hand out the given matrices in turn.
    auto next = std::make_shared<std::size_t>(0);
    input.cavity->model.customEntryPrompt = [matrices, next](char entry) -> std::optional<double> {
        // Every four answers use up one matrix: answers 0 to 3 come from matrix 0, answers 4 to 7
        // from matrix 1. The counter picks the matrix and the letter picks the entry, so each
        // element has to ask for all four. When the matrices run out, the prompt gives no value
        // and the counter stays put.
        const std::size_t index = *next / 4;
        if (index >= matrices->size())
            return std::nullopt;
        ++*next;
        return (*matrices)[index][static_cast<std::size_t>(entry - 'A')];
    };
    // Parameters are set before the formulas are checked, because a value given here can decide
    // whether a formula such as =1/R has a result.
    if (!applyParameterOptions(arguments, *input.cavity, status))
        return std::nullopt;
    if (const auto problem = formulaEntryProblem(*input.cavity)) {
        std::cerr << *problem << "\n";
        status = NotCalculated;
        return std::nullopt;
    }
    return input;
}

bool setUpOrReport(cavity& model) {
    bool setUp = false;
    {
        // The redirection ends with this block, so a result printed later still goes to standard
        // output.
        DiagnosticsToStderr diagnostics;
        setUp = model.basicSetup();
    }
    if (!setUp)
        std::cerr << setupFaultMessage(*model.lastSetupFault(), model.elementList) << "\n";
    return setUp;
}

} // namespace orlenz::cli
