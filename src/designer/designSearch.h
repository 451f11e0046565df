#pragma once
// The designer's search: every element gets a list of values for one of its entries, every
// parameter the request varies a list of its values, and every combination of them (the
// parameters' first, in the request's order, then the elements'; the last element's values
// changing fastest) whose cavity is stable with a confined eigenmode in both planes (optics'
// eigenmode) is tested against the user's conditions. A parameter's value holds the parameter
// there and moves every entry whose formula reads it (optics/variation.h).
// The search reads plain data, runs on several threads and returns exactly what a sequential walk
// through the combinations would.
// Units: lengths and radii in mm, the wavelength in mm; answers as in designer/conditions.h.

#include "common/textBuffer.h"
#include "designer/conditions.h"
#include "designer/recordArray.h"
#include "optics/physics.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orlenz {

// One element as its designer row gives it to the search.
struct DesignerElement {
    int Order = 0;
    std::string Type;
    double oldEntry1 = 0.0; // the element's parameters in the last calculation of the cavity
    double oldEntry2 = 0.0;
    // The entry the row's values replace; no value: the type's swept parameter (sweptParameter).
    // Any entry that changes the calculation: a length, radius, angle of incidence or index.
    std::optional<EntryField> swept;
    // The formula each entry holds (formulaOf its text), empty for a number: an entry whose
    // formula reads a parameter the request varies takes the formula's value at each of the
    // parameter's values, not the row's.
    std::array<std::string, 2> formulas;
    // A "Custom Element"'s matrix from the last calculation, used for every combination.
    std::optional<MatrixPair> customMatrix;
    // The row's range of the swept parameter: start, end and number of values. No value counts
    // as 0; the count is cut toward zero and a count below 1 gives no values.
    EntryValue start;
    EntryValue end;
    EntryValue count;
};

// A parameter the search varies: its name and its range, as a row gives an element's.
struct DesignerParameter {
    std::string name;
    EntryValue start;
    EntryValue end;
    EntryValue count;
};

// The parameter an element's values replace: the refractive index behind a "Flat Interface"
// (its first parameter has no effect), the first parameter of every other type.
enum class SweptParameter { entry1, entry2 };
SweptParameter sweptParameter(const std::string& type);
// The entry a row's values replace: its `swept`, or its type's swept parameter.
EntryField sweptEntry(const DesignerElement& element);

// One condition row.
struct DesignCondition {
    std::string name; // one of allConditions()
    EntryValue start; // the range; no value counts as 0
    EntryValue end;
    // The number of the element the row refers to ("w(element)", "Waist"); no value when the
    // row's element list is empty, and then the condition never answers.
    std::optional<int> element;
    // The radius a "Waist" measures inside a Brewster element (see RadiusKind). The reduced one
    // unless told: what a condition without the choice always measured. The designer's rows
    // choose the physical one for a new condition.
    RadiusKind radius = RadiusKind::Reduced;
};

// Which combinations a search keeps: those with at least one answer (the search's own rule),
// only those that answered every condition (all that the solutions table shows), or every one
// whose eigenmode is confined in the request's planes, whatever the conditions (a map's points).
enum class KeepRule { AnyAnswer, EveryAnswer, EveryBeam };

struct DesignRequest {
    std::vector<DesignerElement> elements; // in element order, Order equal to the position
    // The parameters varied, each a slower axis of the combinations than every element, and the
    // cavity's parameters their formulas are evaluated against (optics' parameterValues).
    std::vector<DesignerParameter> parameters;
    ParameterValues parameterValues;
    std::vector<DesignCondition> conditions;
    double wl_mm = 0.001;
    KeepRule keep = KeepRule::AnyAnswer;
    int threads = 0;                        // 0: one per processor core; at most maxSearchThreads
    std::uint64_t combinationsPerBlock = 0; // 0: a size that keeps cancelling prompt
    std::uint64_t maxRows = 0;              // 0: no limit on the rows kept
    // The planes whose eigenmode a combination needs confined; the others are not looked at.
    std::array<bool, 2> beamPlanes{true, true};
    // EveryBeam: the element whose incoming beam radius (µm, as "w(element)" measures it) each kept
    // row stores after its stability, not a number in a plane not asked for; -1 for none.
    int radiusAt = -1;
};

// The designer rows as they open for the cavity's last calculation: every element's parameters
// and formulas, its range pre-filled with its swept parameter (0 for a "Flat Mirror"; no value
// where that parameter is 0) and a count of 1.
std::vector<DesignerElement> designerElements(const cavity& model);
// A row of the parameter `name` as it opens: its range pre-filled with its value in the cavity
// (no value where it has none) and a count of 1.
DesignerParameter designerParameter(const cavity& model, const std::string& name);

// Shared with the thread that watches a running search.
struct SearchProgress {
    std::atomic<std::uint64_t> total{0};    // set when the search starts
    std::atomic<std::uint64_t> examined{0}; // combinations examined so far
    // Set by the watcher (or a signal handler): the search stops before its next block of
    // combinations.
    std::atomic<bool> cancelRequested{false};
};

// A search runs on at most this many threads.
inline constexpr int maxSearchThreads = 256;

enum class SearchStatus {
    Finished,
    Cancelled,     // stopped on request: the result holds what the examined combinations gave
    RowLimit,      // stopped when the kept rows reached the request's limit
    InvalidCavity, // under three elements, an open end, an unknown type, a custom element without matrix
    TooLarge,      // more combinations or values than the search can hold
};

// The user's message for a search that could not start; empty for the others.
std::string searchFailureMessage(SearchStatus status);

// The kept combinations of a run of consecutive combinations. Each row stores its combination
// (as its distance from the block's first), its stability pair and a pair for each condition
// other than "Stability" (whose answer is the row's stability), row after row; whether each
// condition answered is stored only where rows with missing answers are kept.
struct RowBlock {
    std::uint64_t firstCombination = 0;
    std::size_t valuesPerRow = 2;
    std::size_t conditions = 0; // answered flags per row; 0 when every kept row answered every condition
    std::vector<std::uint32_t> offsets;
    std::vector<double> values;
    std::vector<std::uint8_t> answered;
    std::uint64_t stableCombinations = 0; // examined combinations with a confined eigenmode in both planes
    // For each condition, the stable combinations examined whose evaluation reached the condition
    // and found no answer.
    std::vector<std::uint64_t> unanswered;
    TextBuffer text; // the rows as a sink writes them out, where it does

    std::size_t size() const { return offsets.size(); }
    std::uint64_t combination(std::size_t row) const { return firstCombination + offsets[row]; }
    const double* rowValues(std::size_t row) const { return values.data() + row * valuesPerRow; }
    bool answeredCondition(std::size_t row, std::size_t condition) const {
        return conditions == 0 || answered[row * conditions + condition] != 0;
    }

    // Appends a row: valuesPerRow values, and `conditions` answered flags.
    void addRow(std::uint64_t combination, const double* rowValues, const std::uint8_t* rowAnswered) {
        offsets.push_back(static_cast<std::uint32_t>(combination - firstCombination));
        // One value at a time: a row holds a handful, which a ranged insert copies through a call.
        for (std::size_t i = 0; i < valuesPerRow; ++i)
            values.push_back(rowValues[i]);
        for (std::size_t i = 0; i < conditions; ++i)
            answered.push_back(rowAnswered[i]);
    }
    // Keeps the first `rows` rows.
    void keepFirst(std::size_t rows);
    // Takes out every row and zeroes the counts, keeping the room the rows took.
    void clear();
    void reserve(std::size_t rows);
};

// The kept rows of a whole search, in the order of their combinations: each row's combination,
// its values as a RowBlock stores them and, where they are stored, the conditions it answered.
// Rows are copied in once, into memory that never moves as the result grows.
class SolutionRows {
public:
    std::size_t size() const { return combinations_.size(); }
    // Appends the block's rows; the first block gives the shape of every row.
    void append(const RowBlock& block);

    std::uint64_t combination(std::size_t row) const { return *combinations_[row]; }
    const double* values(std::size_t row) const { return values_[row]; }
    bool answered(std::size_t row, std::size_t condition) const {
        return conditions_ == 0 || answered_[row][condition] != 0;
    }

private:
    std::size_t conditions_ = 0;
    RecordArray<std::uint64_t> combinations_;
    RecordArray<double> values_{2};
    RecordArray<std::uint8_t> answered_;
    std::vector<std::uint64_t> blockCombinations_; // room to turn a block's offsets into combinations
};

// What became of the combinations a search examined.
struct CombinationCounts {
    std::uint64_t stable = 0; // with a confined eigenmode in both planes
    // For each condition, the stable combinations whose evaluation reached it and found no answer:
    // where only complete rows are kept, the combinations that condition removed.
    std::vector<std::uint64_t> unanswered;

    void add(const RowBlock& block);
};

// What a search returns.
class DesignSolutions {
public:
    SearchStatus status = SearchStatus::Finished;
    // The names of the parameters and of the elements with more than one value ("theta",
    // "3 Distance"), or every element's bare type name when nothing has more than one.
    std::vector<std::string> headerNames;
    std::vector<std::string> conditionNames;
    // Each condition's name with the element it refers to ("Waist 4 Brewster Crystal"), for the
    // table's headers; the bare name for a condition that refers to no element.
    std::vector<std::string> conditionTitles;
    std::vector<std::vector<double>> elementValues;   // every element's values, in element order
    std::vector<std::string> parameterNames;          // the parameters varied, in the request's order
    std::vector<std::vector<double>> parameterValues; // their values
    std::uint64_t combinationsTotal = 0;
    // Every combination before this one was examined and its rows kept (all of them unless the
    // search stopped early); when the row limit stopped it, this is the first row that did not fit.
    std::uint64_t combinationsExamined = 0;
    // The counts of the examined combinations (after the row limit, those of the blocks examined).
    CombinationCounts counts;
    // How many examined combinations held a confined eigenmode in both planes. With the designer's
    // first row ("Stability" from 0 to 1) each of them answers a condition, even where only
    // complete rows are kept.
    std::uint64_t combinationsStable() const { return counts.stable; }
    SolutionRows rows;

    std::size_t size() const { return rows.size(); }
    bool varies(std::size_t element) const { return elementValues[element].size() > 1; }
    bool variesParameter(std::size_t parameter) const { return parameterValues[parameter].size() > 1; }
    // The index of a kept row's combination in the grid (the last element's values change fastest).
    std::uint64_t combinationIndex(std::size_t row) const;
    // The value of one element in the combination of a kept row.
    double value(std::size_t row, std::size_t element) const;
    // One value per element.
    std::vector<double> combination(std::size_t row) const;
    // The value of one parameter in the combination of a kept row.
    double parameterValue(std::size_t row, std::size_t parameter) const;
    // Normalised stability, tangential first; both are non-zero.
    std::array<double, 2> stability(std::size_t row) const;
    std::optional<ConditionAnswer> answer(std::size_t row, std::size_t condition) const;
    // The answers of the conditions that answered, in condition order.
    std::vector<ConditionAnswer> answers(std::size_t row) const;
    bool answeredEvery(std::size_t row) const;
};

// For a search that examined every combination and kept only complete rows, none of them: how
// many combinations were not stable and how many each condition removed, in the order the
// conditions are evaluated, as far as any combination was left ("Of 27 combinations: 12 not
// stable, 0 removed by "Stability", 15 removed by "Waist 3 Block".").
std::string rejectionSummary(const DesignSolutions& solutions);

// The number of combinations of the request's value lists; no value when it exceeds what a
// search can hold.
std::optional<std::uint64_t> combinationCount(const DesignRequest& request);

// Where a search hands its kept rows: block after block, in the order of their combinations.
class RowSink {
public:
    virtual ~RowSink() = default;
    // Once the search is planned, before any block: the result as it will be, without rows.
    virtual void begin(const DesignSolutions& /*layout*/) {}
    // On the thread that filled the block, while other threads fill theirs: work that can be
    // done for blocks in any order.
    virtual void prepare(RowBlock& /*block*/) {}
    // Every block in turn, one at a time; false stops the search. The block is the sink's to
    // read or to empty: what is left of it is reused for a later block.
    virtual bool take(RowBlock& block) = 0;
};

// Runs the search, handing the kept rows to `sink`; the result holds no rows. progress, when
// given, is updated as blocks of combinations finish and is asked between them whether to stop.
// A request's row limit stops the search once that many rows have been handed over.
DesignSolutions calcSolutions(const DesignRequest& request, RowSink& sink,
                              SearchProgress* progress = nullptr);

// Runs the search and keeps its rows in the result.
DesignSolutions calcSolutions(const DesignRequest& request, SearchProgress* progress = nullptr);

// Work that reports to a SearchProgress (a search, a map), on a thread of its own, for callers
// that show its progress meanwhile. `finished`, when given, is called on the work's thread as
// soon as the result is ready, so that a caller waiting for it need not poll.
template <typename Result> class BackgroundWork {
public:
    explicit BackgroundWork(std::function<Result(SearchProgress*)> work,
                            std::function<void()> finished = nullptr)
        : worker_([this, work = std::move(work), finished = std::move(finished)] {
              result_ = work(&progress_);
              done_ = true;
              if (finished)
                  finished();
          }) {}
    // Cancels work still running and waits for its thread.
    ~BackgroundWork() {
        if (worker_.joinable()) {
            progress_.cancelRequested = true;
            worker_.join();
        }
    }
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    bool finished() const { return done_; }
    SearchProgress& progress() { return progress_; }
    // Waits for the end of the work and hands over its result.
    Result result() {
        if (worker_.joinable())
            worker_.join();
        return std::move(result_);
    }

private:
    SearchProgress progress_;
    Result result_;
    std::atomic<bool> done_{false};
    std::thread worker_;
};

} // namespace orlenz
