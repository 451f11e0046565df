// orlenz-cli design: the designer's search over a grid of element values, with the rows that
// answer every condition written as CSV as the search finds them.

#include "cli/commandSupport.h"
#include "cli/commands.h"
#include "cli/quantityOption.h"
#include "cli/standardOutput.h"

#include "designer/designSearch.h"
#include "designer/requestCheck.h"
#include "designer/solutionsCsv.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>

namespace orlenz::cli {

namespace {

// A --vary option: the quantity takes COUNT values from START to END; an element named by its
// ORDER alone varies the entry its row varies.
struct VaryOption {
    QuantityOption quantity;
    double start = 0.0;
    double end = 0.0;
    int count = 0;
};

// A --condition option; the element is checked against the cavity later.
struct ConditionOption {
    std::string name;
    double start = 0.0;
    double end = 0.0;
    std::optional<int> element;
    // A "Waist" written without a radius keeps the meaning it had before the choice existed.
    RadiusKind radius = RadiusKind::Reduced;
};

// QUANTITY:START:END:COUNT
std::optional<VaryOption> parseVariation(const std::string& text) {
    // The last three fields are the range and what precedes them names the quantity:
    // "2:entry2:0:20:400" varies the second entry of element 2 over 400 values from 0 to 20.
    const auto parsed = parseQuantityWithFields(text, 3);
    if (!parsed)
        return std::nullopt;
    const auto start = toDouble(parsed->fields[0]);
    const auto end = toDouble(parsed->fields[1]);
    const auto count = toInt(parsed->fields[2]);
    // A count of 0 passes here, as the usage message says; only negative counts are refused.
    if (!start || !end || !count || *count < 0)
        return std::nullopt;
    return VaryOption{parsed->quantity, *start, *end, *count};
}

// The comparison is exact, so case, blanks and parentheses must be typed as in allConditions().
bool isConditionName(const std::string& name) {
    for (const std::string& known : allConditions())
        if (name == known)
            return true;
    return false;
}

// NAME:START:END, or NAME:START:END:ELEMENT for the conditions on an element, a "Waist" followed
// by :physical or :reduced where it says which radius it measures inside a Brewster element.
// Names hold blanks and parentheses, so the fields are taken from the right.
std::optional<ConditionOption> parseCondition(const std::string& text) {
    std::vector<std::string> fields = splitFields(text);
    // The radius word is taken off first, so the rest has the same shape with or without it.
    // back() is valid because splitFields returns at least one field; if the radius word was the
    // only one, the size test below skips both passes.
    const std::optional<RadiusKind> radius = radiusKindNamed(fields.back());
    if (radius)
        fields.pop_back();
    // tail is the number of fields after the name: START and END, or START, END and ELEMENT.
    for (const std::size_t tail : {std::size_t{2}, std::size_t{3}}) {
        if (fields.size() <= tail)
            continue;
        std::string name = fields[0];
        // A ':' among the leading fields is put back, so they are tested as one name.
        for (std::size_t i = 1; i < fields.size() - tail; ++i)
            name += ":" + fields[i];
        // The name settles which tail is right. For "Waist:0:0.1:1" a tail of 2 gives the unknown
        // name "Waist:0", and a tail of 3 then gives "Waist", which needs an element.
        if (!isConditionName(name) || conditionNeedsElement(name) != (tail == 3))
            continue;
        const std::size_t first = fields.size() - tail;
        const auto start = toDouble(fields[first]);
        const auto end = toDouble(fields[first + 1]);
        // Once the name has matched, a bad number ends the parse; the other tail is not tried.
        if (!start || !end)
            return std::nullopt;
        // A radius word on any other condition is refused, so it is not silently ignored.
        if (radius && name != ConditionName::Waist)
            return std::nullopt;
        ConditionOption condition{name, *start, *end, std::nullopt};
        condition.radius = radius.value_or(condition.radius);
        if (tail == 3) {
            // Only the form of the number is checked here; designRequest compares it with the
            // cavity.
            condition.element = toInt(fields[first + 2]);
            if (!condition.element)
                return std::nullopt;
        }
        return condition;
    }
    return std::nullopt;
}

struct DesignOptions {
    std::vector<VaryOption> variations;
    std::vector<ConditionOption> conditions;
    // 0 means that --threads was not given, since parseOptions refuses anything below 1; the
    // search receives it as it is.
    int threads = 0;
};

// The options as written; on a malformed one `status` holds the usage error.
std::optional<DesignOptions> parseOptions(const Arguments& arguments, int& status) {
    // None of these checks needs the cavity, so a malformed option is reported before the file is
    // read.
    DesignOptions options;
    for (const std::string& text : arguments.values("--vary")) {
        const auto variation = parseVariation(text);
        if (!variation) {
            status =
                usageError("--vary takes ORDER[:entry1|entry2]:START:END:COUNT or NAME:START:END:COUNT (a "
                           "count of 0 or more), not \"" +
                           text + "\"");
            return std::nullopt;
        }
        options.variations.push_back(*variation);
    }
    for (const std::string& text : arguments.values("--condition")) {
        const auto condition = parseCondition(text);
        if (!condition) {
            status =
                usageError("--condition takes NAME:START:END, or NAME:START:END:ELEMENT for \"w(element)\" "
                           "and \"Waist\", a \"Waist\" optionally followed by :physical or :reduced, not \"" +
                           text + "\"");
            return std::nullopt;
        }
        options.conditions.push_back(*condition);
    }
    // When --threads is repeated, only the last one counts and the earlier ones are not even
    // checked.
    if (const auto text = arguments.value("--threads")) {
        const auto threads = toInt(*text);
        if (!threads || *threads < 1 || *threads > maxSearchThreads) {
            status =
                usageError("--threads needs a whole number from 1 to " + std::to_string(maxSearchThreads));
            return std::nullopt;
        }
        options.threads = *threads;
    }
    // prepareCavity accepts --json for every command, so it has to be refused here.
    if (arguments.has("--json")) {
        status = usageError("design writes CSV only");
        return std::nullopt;
    }
    return options;
}

// Checks the element numbers against the cavity and builds the search; on a fault `status`
// holds the usage error.
std::optional<DesignRequest> designRequest(const cavity& model, const DesignOptions& options, int& status) {
    DesignRequest request;
    // The elements start as the cavity has them; the loop below gives a new range only to those
    // named by --vary.
    request.elements = designerElements(model);
    request.parameterValues = parameterValues(model);
    const int elements = static_cast<int>(request.elements.size());
    // One mark per element, not per entry: a DesignerElement has a single swept field and a single
    // range, so varying both entries of one element is refused as well.
    std::vector<bool> varied(request.elements.size(), false);
    for (const VaryOption& variation : options.variations) {
        const VariedQuantity& quantity = variation.quantity.quantity;
        // A parameter has no element number, so it is dealt with completely before
        // quantity.element is used as an index.
        if (quantity.isParameter()) {
            if (const auto problem = variationProblem(model, quantity)) {
                status = usageError(*problem);
                return std::nullopt;
            }
            for (const DesignerParameter& parameter : request.parameters)
                if (parameter.name == quantity.parameter) {
                    status = usageError("parameter " + quantity.parameter + " is varied twice");
                    return std::nullopt;
                }
            request.parameters.push_back(
                {quantity.parameter, variation.start, variation.end, variation.count});
            continue;
        }
        const int order = quantity.element;
        // This must precede the indexing of elements and varied below. With three elements the
        // orders 0 to 2 pass.
        if (order < 0 || order >= elements) {
            status = usageError("--vary needs an element number from 0 to " + std::to_string(elements - 1));
            return std::nullopt;
        }
        DesignerElement& element = request.elements[static_cast<std::size_t>(order)];
        // A named entry is checked by variationProblem and becomes the swept field. With the order
        // alone, swept keeps what designerElements chose, and only a Flat Mirror has to be
        // refused.
        if (variation.quantity.entryNamed) {
            if (const auto problem = variationProblem(model, quantity)) {
                status = usageError(*problem);
                return std::nullopt;
            }
            element.swept = quantity.field;
        } else if (element.Type == ElementType::FlatMirror) {
            status = usageError("element " + std::to_string(order) + " is a Flat Mirror: nothing to vary");
            return std::nullopt;
        }
        if (varied[static_cast<std::size_t>(order)]) {
            status = usageError("element " + std::to_string(order) + " is varied twice");
            return std::nullopt;
        }
        varied[static_cast<std::size_t>(order)] = true;
        element.start = variation.start;
        element.end = variation.end;
        element.count = variation.count;
    }

    // The first condition is always there: every stable combination answers it.
    request.conditions.push_back({ConditionName::Stability, 0.0, 1.0, std::nullopt});
    for (const ConditionOption& option : options.conditions) {
        if (option.element) {
            const int k = *option.element;
            const bool waist = option.name == ConditionName::Waist;
            // The range is tested first, so k is a valid index when the type is read. Comparing
            // the two truth values covers both rules: "Waist" needs a length-bearing element, and
            // every other condition on an element needs one that is not.
            if (k < 0 || k >= elements ||
                isLengthBearing(request.elements[static_cast<std::size_t>(k)].Type) != waist) {
                status = usageError(
                    "\"" + option.name + "\" needs the number of " +
                    (waist ? "a length-bearing element" : "an element that is not length-bearing"));
                return std::nullopt;
            }
        }
        request.conditions.push_back({option.name, option.start, option.end, option.element, option.radius});
    }
    request.wl_mm = model.wl_mm;
    request.keep = KeepRule::EveryAnswer;
    request.threads = options.threads;
    return request;
}

// Writes the CSV of a search as its blocks of rows come: each block's lines are made on the
// thread that found them, and written in the order of the combinations.
class CsvOutput : public RowSink {
public:
    // Has to run before prepare and take, because it creates the csv_ they rely on. The header is
    // written at once, so a search without answers still leaves a CSV with its column names.
    void begin(const DesignSolutions& layout) override {
        csv_.emplace(SolutionsTable(layout));
        written_ = writeOut(csv_->header());
    }
    // The lines go into the block's own text, which take then only has to write out.
    void prepare(RowBlock& block) override { csv_->appendRows(block.text, block); }
    bool take(RowBlock& block) override {
        rows_ += block.size();
        // After one failed write the short circuit skips all later ones, so the output never
        // continues after a gap. The result tells the search whether to go on.
        written_ = written_ && writeOut(block.text.view());
        return written_;
    }
    bool written() const { return written_; }
    std::uint64_t rows() const { return rows_; }

private:
    std::optional<SolutionsCsv> csv_;
    bool written_ = true;
    std::uint64_t rows_ = 0;
};

// While it lives, Ctrl-C (SIGINT) stops the search between blocks instead of ending the process,
// so that what was found is written.
class InterruptStopsSearch {
public:
    explicit InterruptStopsSearch(SearchProgress& progress) {
        // The target is set before the handler is installed, so even the first signal finds it.
        target_ = &progress;
        struct sigaction action {};
        action.sa_handler = &interrupt;
        // System calls that the signal interrupts, such as a write of the CSV, are resumed instead
        // of failing with EINTR.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous_);
    }
    ~InterruptStopsSearch() {
        // The former action is restored before the target is cleared. In the other order, a Ctrl-C
        // in between would reach this handler with no target and be lost.
        sigaction(SIGINT, &previous_, nullptr);
        target_ = nullptr;
    }
    InterruptStopsSearch(const InterruptStopsSearch&) = delete;
    InterruptStopsSearch& operator=(const InterruptStopsSearch&) = delete;

private:
    // A signal handler may do very little, so this one only loads the pointer and sets the flag;
    // the search itself does the stopping.
    static void interrupt(int) {
        if (SearchProgress* progress = target_.load())
            progress->cancelRequested = true;
    }

    // Static because a handler installed this way receives only the signal's number. It follows
    // that only one InterruptStopsSearch may live at a time.
    static inline std::atomic<SearchProgress*> target_{nullptr};
    struct sigaction previous_ {};
};

// On a terminal, standard error shows how far the search has come while it lives.
class ProgressLine {
public:
    // The thread keeps a reference to progress, which must therefore outlive this object. When
    // standard error goes to a file or pipe, no thread is started and no progress text ends up
    // there.
    explicit ProgressLine(const SearchProgress& progress) {
        if (isatty(STDERR_FILENO))
            thread_ = std::thread([this, &progress] { show(progress); });
    }
    ~ProgressLine() {
        if (!thread_.joinable())
            return;
        {
            // done_ changes under the mutex, so the thread cannot miss the wake-up between testing
            // done_ and going to sleep.
            const std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_one();
        // The thread uses the members of this object, so it has to end before they are destroyed.
        thread_.join();
    }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

private:
    void show(const SearchProgress& progress) {
        bool shown = false;
        std::unique_lock<std::mutex> lock(mutex_);
        // wait_for returns false when 200 ms pass without done_, which runs the body once more,
        // and true as soon as done_ is set, which ends the loop. A search shorter than that shows
        // nothing.
        while (!wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return done_; })) {
            const std::uint64_t total = progress.total;
            // With no total yet there is nothing to show, and the percentage below would divide by
            // zero.
            if (total == 0)
                continue;
            const std::uint64_t examined = progress.examined;
            // The carriage return writes over the previous text. Multiplying before the
            // whole-number division keeps the percentage: 50 of 400 gives 12, whereas 50 / 400
            // alone would give 0.
            std::cerr << "\rExamined " << examined << " of " << total << " combinations ("
                      << 100 * examined / total << " %)" << std::flush;
            shown = true;
        }
        // Ends the progress line so that later messages start on a line of their own.
        if (shown)
            std::cerr << "\n";
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace

int runDesign(const Arguments& arguments) {
    int status = Success;
    const auto options = parseOptions(arguments, status);
    if (!options)
        return status;
    // The options parsed above are named again here, or prepareCavity would refuse them as
    // unknown.
    auto input = prepareCavity(arguments, 1, {"--vary", "--condition", "--threads"}, status);
    if (!input)
        return status;
    cavity& model = input->cavity->model;

    bool setUp = false;
    bool calculated = false;
    {
        // Both calculations run with standard output redirected, because it carries the CSV.
        // calcCavity is called only when the set-up succeeded.
        DiagnosticsToStderr diagnostics;
        setUp = model.basicSetup();
        calculated = setUp && model.calcCavity();
    }
    if (!setUp) {
        std::cerr << setupFaultMessage(*model.lastSetupFault(), model.elementList) << "\n";
        return NotCalculated;
    }
    // A cavity that cannot be calculated as entered ends the command here, before any search. The
    // beam fault is read only after calcCavity has failed.
    if (!calculated) {
        std::cerr << beamFaultMessage(*model.lastBeamFault(), *model.cavityMatrix) << "\n";
        return NotCalculated;
    }

    const auto request = designRequest(model, *options, status);
    if (!request)
        return status;
    if (const std::optional<std::string> reason = nothingToSearch(*request)) {
        std::cerr << *reason << "\n";
        return UsageError;
    }
    CsvOutput output;
    SearchProgress progress;
    DesignSolutions solutions;
    {
        // The two objects are destroyed in reverse order: the progress line ends first, then the
        // former Ctrl-C action returns. Both happen before the messages below, which therefore do
        // not mix with the progress text.
        const InterruptStopsSearch interrupt(progress);
        const ProgressLine line(progress);
        solutions = calcSolutions(*request, output, &progress);
    }
    // A search that is too large results from the counts asked for and is a usage error; an
    // invalid cavity counts as not calculated.
    if (solutions.status == SearchStatus::InvalidCavity || solutions.status == SearchStatus::TooLarge) {
        std::cerr << searchFailureMessage(solutions.status) << "\n";
        return solutions.status == SearchStatus::TooLarge ? UsageError : NotCalculated;
    }
    // Tested before Cancelled, so a failed write is reported as such even if the search also ended
    // early.
    if (!output.written())
        return outputNotWritten();
    // The rows written so far stay in the output; the status tells a script that they are not the
    // full set.
    if (solutions.status == SearchStatus::Cancelled) {
        std::cerr << "Interrupted: the output holds the solutions among the first "
                  << solutions.combinationsExamined << " of " << solutions.combinationsTotal
                  << " combinations.\n";
        return Interrupted;
    }
    // A search that finds nothing is still a success: the CSV holds its header alone, and the
    // reason goes to standard error.
    if (output.rows() == 0)
        std::cerr << "No valid results. " << rejectionSummary(solutions) << "\n";
    return Success;
}

} // namespace orlenz::cli
