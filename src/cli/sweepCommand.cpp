// orlenz-cli sweep stability|beamsize: 100 samples of one entry of one element, or of a parameter.

#include "cli/commandSupport.h"
#include "cli/commands.h"
#include "cli/jsonWriter.h"
#include "cli/quantityOption.h"

#include "common/numberText.h"

#include <iostream>

namespace orlenz::cli {

namespace {

// One shape for both kinds of sweep, so that printRows() need not know which one ran. The three
// lists run in step: entry i of each belongs to x[i].
struct SweepRows {
    std::vector<double> x;
    std::vector<SweptRadius> tangential, sagittal; // stabilities are never missing
    std::string xLabel, yLabel;
};

// A missing value is an empty cell.
std::string csvCell(const SweptRadius& value) {
    return value ? formatNumber(*value) : std::string();
}

void printRows(const SweepRows& rows, bool json) {
    if (json) {
        JsonWriter writer(std::cout);
        writer.beginObject();
        writer.key("xlabel").value(rows.xLabel).key("ylabel").value(rows.yLabel);
        writer.key("x").array(rows.x);
        writer.key("tangential").array(rows.tangential);
        writer.key("sagittal").array(rows.sagittal);
        writer.endObject();
        std::cout << "\n";
        return;
    }
    std::cout << "x,tangential,sagittal\n";
    // The length of x rules the loop, so the other two lists must be at least as long.
    for (std::size_t i = 0; i < rows.x.size(); ++i)
        std::cout << formatNumber(rows.x[i]) << "," << csvCell(rows.tangential[i]) << ","
                  << csvCell(rows.sagittal[i]) << "\n";
}

// An element number option that must name an element of the cavity.
std::optional<int> elementOption(const Arguments& arguments, const std::string& option, const cavity& model,
                                 int& status) {
    const auto text = arguments.value(option);
    const auto number = text ? toInt(*text) : std::nullopt;
    // A missing, unreadable or out-of-range number gets the same message. Numbers start at 0, so a
    // cavity of 5 elements takes 0 to 4.
    if (!number || *number < 0 || *number >= model.numberOfElements) {
        status = usageError(option + " needs an element number from 0 to " +
                            std::to_string(model.numberOfElements - 1));
        return std::nullopt;
    }
    return number;
}

// When there is no value, status already holds the code to return, so callers pass it on without
// printing more.
std::optional<double> numberOption(const Arguments& arguments, const std::string& option, int& status) {
    const auto text = arguments.value(option);
    const auto number = text ? toDouble(*text) : std::nullopt;
    if (!number)
        status = usageError(option + " needs a number");
    return number;
}

// The swept quantity: --element ORDER with the entry --entry names (entry1 unless told),
// ORDER:entry1, ORDER:entry2, or a parameter's NAME. It must change the calculation, as a map's
// must.
std::optional<VariedQuantity> sweptQuantity(const Arguments& arguments, const cavity& model, int& status) {
    const auto parsed = parseQuantity(arguments.value("--element").value_or(""));
    if (!parsed) {
        status = usageError("--element needs ORDER, ORDER:entry1, ORDER:entry2 or the name of a parameter");
        return std::nullopt;
    }
    // A copy, because --entry may still change its field.
    VariedQuantity quantity = parsed->quantity;
    // A parameter has no element number to test. For an element the range is checked here, before
    // variationProblem() is asked about it.
    if (!quantity.isParameter() && (quantity.element < 0 || quantity.element >= model.numberOfElements)) {
        status = usageError("--element needs an element number from 0 to " +
                            std::to_string(model.numberOfElements - 1));
        return std::nullopt;
    }
    if (const auto text = arguments.value("--entry")) {
        if (*text != "entry1" && *text != "entry2") {
            status = usageError("--entry needs \"entry1\" or \"entry2\"");
            return std::nullopt;
        }
        // An entry may be named in one place only: "2:entry1" together with --entry entry1 is
        // refused although the two agree.
        if (parsed->entryNamed || quantity.isParameter()) {
            status = usageError("--entry goes with --element ORDER alone");
            return std::nullopt;
        }
        quantity.field = *text == "entry2" ? EntryField::entry2 : EntryField::entry1;
    }
    // Comes last, because the answer is needed for the quantity as finally chosen, with the entry
    // from --entry in place.
    if (const std::optional<std::string> problem = variationProblem(model, quantity)) {
        status = usageError(*problem);
        return std::nullopt;
    }
    return quantity;
}

} // namespace

int runSweep(const Arguments& arguments) {
    const auto& words = arguments.positional();
    // The kind is checked before the cavity is read, since it decides which options are known. The
    // size test comes first so that words[1] exists when it is compared.
    if (words.size() < 2 || (words[1] != "stability" && words[1] != "beamsize"))
        return usageError("sweep needs \"stability\" or \"beamsize\"");
    const bool beamsize = words[1] == "beamsize";

    int status = Success;
    std::vector<std::string> known = {"--element", "--from", "--to", "--entry"};
    // A stability sweep watches no element, so --watch is listed as known for a beam size sweep
    // only.
    if (beamsize)
        known.push_back("--watch");
    auto input = prepareCavity(arguments, 2, known, status);
    if (!input)
        return status;
    cavity& model = input->cavity->model;

    const auto quantity = sweptQuantity(arguments, model, status);
    if (!quantity)
        return status;
    const auto from = numberOption(arguments, "--from", status);
    if (!from)
        return status;
    const auto to = numberOption(arguments, "--to", status);
    if (!to)
        return status;
    if (!isSweepRange(*from, *to))
        return usageError("the values from --from to --to are not all finite numbers");
    std::optional<int> watch;
    if (beamsize) {
        watch = elementOption(arguments, "--watch", model, status);
        if (!watch)
            return status;
        // The result is used without a null test because elementOption() has already kept the
        // number within the cavity's elements.
        if (model.findElement_byNumber(*watch)->isVector)
            return usageError("--watch must name an element that is not length-bearing");
    }

    SweepRows rows;
    // Set only when a sweep gave a result; the rows themselves do not show whether one did.
    bool swept = false;
    {
        DiagnosticsToStderr diagnostics;
        if (beamsize) {
            // Reached only for a beam size sweep, where watch has been filled above, so
            // dereferencing it is allowed.
            if (auto sweep = model.calcBeamsize(*watch, *quantity, *from, *to)) {
                rows = {sweep->x, sweep->tangential, sweep->sagittal, sweep->xLabel, sweep->yLabel};
                swept = true;
            }
        } else if (auto sweep = model.calcStability(*quantity, *from, *to)) {
            // The stabilities are rebuilt element by element through iterators, because the rows
            // hold values that may be missing. The Y label is fixed here, while the beam size
            // sweep brings its own.
            rows = {sweep->x,
                    {sweep->tangential.begin(), sweep->tangential.end()},
                    {sweep->sagittal.begin(), sweep->sagittal.end()},
                    sweep->xLabel,
                    "Stability (norm.)"};
            swept = true;
        }
    }
    if (!swept) {
        // A failed sweep must have left a setup fault, as it is dereferenced without a test. No
        // beam fault is looked for here, unlike in runMatch().
        std::cerr << setupFaultMessage(*model.lastSetupFault(), model.elementList) << "\n";
        return NotCalculated;
    }
    printRows(rows, arguments.has("--json"));
    return Success;
}

} // namespace orlenz::cli
