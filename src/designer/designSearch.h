#pragma once
// The designer's search: every element gets a list of values for its swept parameter, and every
// combination of them (the last element's values changing fastest) whose cavity is stable in both
// planes is tested against the user's conditions. The search reads plain data, runs on several
// threads and returns exactly what a sequential walk through the combinations would.
// Units: lengths and radii in mm, the wavelength in mm; answers as in designer/conditions.h.

#include "designer/conditions.h"
#include "optics/physics.h"

#include <array>
#include <atomic>
#include <cstdint>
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
    // A "Custom Element"'s matrix from the last calculation, used for every combination.
    std::optional<MatrixPair> customMatrix;
    // The row's range of the swept parameter: start, end and number of values. No value counts
    // as 0; the count is cut toward zero and a count below 1 gives no values.
    EntryValue start;
    EntryValue end;
    EntryValue count;
};

// The parameter an element's values replace: the refractive index behind a "Flat Interface"
// (its first parameter has no effect), the first parameter of every other type.
enum class SweptParameter { entry1, entry2 };
SweptParameter sweptParameter(const std::string& type);

// One condition row.
struct DesignCondition {
    std::string name; // one of allConditions()
    EntryValue start; // the range; no value counts as 0
    EntryValue end;
    // The number of the element the row refers to ("w(element)", "Waist"); no value when the
    // row's element list is empty, and then the condition never answers.
    std::optional<int> element;
};

// Which combinations a search keeps: those with at least one answer (the search's own rule), or
// only those that answered every condition (all that the solutions table shows).
enum class KeepRule { AnyAnswer, EveryAnswer };

struct DesignRequest {
    std::vector<DesignerElement> elements; // in element order, Order equal to the position
    std::vector<DesignCondition> conditions;
    double wl_mm = 0.001;
    KeepRule keep = KeepRule::AnyAnswer;
    int threads = 0;                        // 0: one per processor core
    std::uint64_t combinationsPerBlock = 0; // 0: a size that keeps cancelling prompt
};

// The designer rows as they open for the cavity's last calculation: every element's parameters,
// its range pre-filled with its swept parameter (0 for a "Flat Mirror"; no value where that
// parameter is 0) and a count of 1.
std::vector<DesignerElement> designerElements(const cavity& model);

// Shared with the thread that watches a running search.
struct SearchProgress {
    std::atomic<std::uint64_t> total{0};    // set when the search starts
    std::atomic<std::uint64_t> examined{0}; // combinations examined so far
    // Set by the watcher: the search stops before its next block of combinations.
    std::atomic<bool> cancelRequested{false};
};

enum class SearchStatus {
    Finished,
    Cancelled,     // stopped on request: the result holds what the examined combinations gave
    InvalidCavity, // under three elements, an open end, an unknown type, a custom element without matrix
    TooLarge,      // more combinations or values than the search can hold
};

// The user's message for a search that could not start; empty for Finished and Cancelled.
std::string searchFailureMessage(SearchStatus status);

// Kept combinations of a run of consecutive combinations, each stored as its index in the grid
// of combinations. A "Stability" condition's answer is the row's stability, so only the fact that
// it answered is stored.
struct RowBlock {
    std::vector<std::uint64_t> combination;
    std::vector<std::array<double, 2>> stability;
    std::vector<std::array<double, 2>> answers; // per row, one per condition other than "Stability"
    std::vector<std::uint8_t> answered;         // per row, one per condition
    std::uint64_t stableCombinations = 0;       // examined combinations stable in both planes

    std::size_t size() const { return combination.size(); }
    // Room for as many rows as `other` holds, and a few more.
    void reserveLike(const RowBlock& other);
};

// The kept combinations of a whole search, in the blocks the search found them in, so that
// rows are written once and never moved as the result grows.
class SolutionRows {
public:
    std::size_t size() const { return size_; }
    std::uint64_t stableCombinations() const { return stable_; }
    void append(RowBlock&& block);

    // Where a row is stored: its block and its index in the block.
    struct Place {
        const RowBlock* block;
        std::size_t index;
    };
    Place find(std::size_t row) const;

private:
    std::vector<RowBlock> blocks_;
    std::vector<std::size_t> firstRows_; // the first row of every block
    std::size_t size_ = 0;
    std::uint64_t stable_ = 0;
};

// What a search returns.
class DesignSolutions {
public:
    SearchStatus status = SearchStatus::Finished;
    // The names of the elements with more than one value ("3 Distance"), or every element's bare
    // type name when none has more than one.
    std::vector<std::string> headerNames;
    std::vector<std::string> conditionNames;
    // Each condition's name with the element it refers to ("Waist 4 Brewster Crystal"), for the
    // table's headers; the bare name for a condition that refers to no element.
    std::vector<std::string> conditionTitles;
    std::vector<std::vector<double>> elementValues; // every element's values, in element order
    std::uint64_t combinationsTotal = 0;
    // Every combination before this one was examined (all of them unless cancelled).
    std::uint64_t combinationsExamined = 0;
    // How many of those were stable in both planes. With the designer's first row ("Stability"
    // from 0 to 1) each of them answers a condition, even where only complete rows are kept.
    std::uint64_t combinationsStable() const { return rows.stableCombinations(); }
    SolutionRows rows;

    std::size_t size() const { return rows.size(); }
    bool varies(std::size_t element) const { return elementValues[element].size() > 1; }
    // The index of a kept row's combination in the grid (the last element's values change fastest).
    std::uint64_t combinationIndex(std::size_t row) const;
    // The value of one element in the combination of a kept row.
    double value(std::size_t row, std::size_t element) const;
    // One value per element.
    std::vector<double> combination(std::size_t row) const;
    // Normalised stability, tangential first; both are non-zero.
    const std::array<double, 2>& stability(std::size_t row) const;
    std::optional<ConditionAnswer> answer(std::size_t row, std::size_t condition) const;
    // The answers of the conditions that answered, in condition order.
    std::vector<ConditionAnswer> answers(std::size_t row) const;
    bool answeredEvery(std::size_t row) const;
};

// The number of combinations of the request's value lists; no value when it exceeds what a
// search can hold.
std::optional<std::uint64_t> combinationCount(const DesignRequest& request);

// Runs the search. progress, when given, is updated as blocks of combinations finish and is
// asked between them whether to stop.
DesignSolutions calcSolutions(const DesignRequest& request, SearchProgress* progress = nullptr);

// calcSolutions on a thread of its own, for callers that show its progress meanwhile.
class BackgroundSearch {
public:
    explicit BackgroundSearch(DesignRequest request);
    // Cancels a search still running and waits for its thread.
    ~BackgroundSearch();
    BackgroundSearch(const BackgroundSearch&) = delete;
    BackgroundSearch& operator=(const BackgroundSearch&) = delete;

    bool finished() const { return done_; }
    SearchProgress& progress() { return progress_; }
    // Waits for the end of the search and hands over its result.
    DesignSolutions result();

private:
    const DesignRequest request_;
    SearchProgress progress_;
    DesignSolutions solutions_;
    std::atomic<bool> done_{false};
    std::thread worker_;
};

} // namespace orlenz
