#include "designer/designSearch.h"

#include "designer/combinationWalker.h"
#include "designer/requestCheck.h"
#include "designer/searchPlan.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace orlenz {

namespace {
// A fraction of a millisecond to a few milliseconds of work on one core: short enough for a
// prompt stop, long enough that handing out blocks costs nothing, and small enough that the rows
// of the few blocks under way fit into memory the process has used before (the rows of larger
// blocks land on fresh pages, whose first touch costs a page fault each: a tenth of a search's
// time on two threads). Rows store their combination relative to the block's first in 32 bits.
constexpr std::uint64_t defaultBlockSize = std::uint64_t{1} << 14;
constexpr std::uint64_t largestBlockSize = std::uint64_t{1} << 31;

// Hands out the blocks of combinations in order and hands their rows to the sink in that order,
// so the sink sees the rows of one sequential walk however the threads interleave. One thread at
// a time delivers, outside the lock, while the others go on with their blocks; none runs more
// than a few blocks ahead of the sink, which bounds the rows waiting in memory.
class BlockRun {
public:
    BlockRun(const SearchPlan& plan, const DesignRequest& request, int threads, SearchProgress* progress,
             RowSink& sink)
        : plan_(plan), blockSize_(std::min(request.combinationsPerBlock > 0 ? request.combinationsPerBlock
                                                                            : defaultBlockSize,
                                           largestBlockSize)),
          blocks_((plan.total + blockSize_ - 1) / blockSize_),
          maxAhead_(2 * static_cast<std::uint64_t>(threads) + 2), maxRows_(request.maxRows),
          progress_(progress), sink_(sink) {
        counts_.unanswered.assign(plan.conditions.size(), 0);
    }

    std::uint64_t blocks() const { return blocks_; }
    // Combinations before the first whose rows were not handed over (all after the search).
    std::uint64_t examined() const { return examined_; }
    // The counts of the blocks handed over.
    const CombinationCounts& counts() const { return counts_; }
    bool rowLimitReached() const { return rowLimitReached_; }

    void work() {
        CombinationWalker walker(plan_);
        std::uint64_t block = 0;
        RowBlock rows;
        std::size_t lastRows = 0;
        while (claim(block, rows)) {
            // The next block is likely to keep about as many rows: make room for them at once.
            rows.reserve(lastRows + lastRows / 8);
            rows.firstCombination = block * blockSize_;
            const std::uint64_t last = std::min(plan_.total, rows.firstCombination + blockSize_);
            walker.run(rows.firstCombination, last, rows);
            lastRows = rows.size();
            sink_.prepare(rows);
            finish(block, std::move(rows));
            if (progress_)
                progress_->examined += last - block * blockSize_;
        }
    }

private:
    bool stopping() const { return stop_ || (progress_ && progress_->cancelRequested.load()); }

    // The next block to examine and an empty RowBlock for its rows; false when there is none or
    // the search stops.
    bool claim(std::uint64_t& block, RowBlock& rows) {
        std::unique_lock<std::mutex> lock(mutex_);
        delivered_.wait(lock, [this] { return stopping() || next_ < handedOver_ + maxAhead_; });
        if (stopping() || next_ >= blocks_)
            return false;
        block = next_++;
        if (spare_.empty()) {
            rows = RowBlock();
            rows.valuesPerRow = 2 + 2 * static_cast<std::size_t>(plan_.answerSlots);
            rows.conditions = plan_.keep == KeepRule::EveryAnswer ? 0 : plan_.conditions.size();
            rows.unanswered.assign(plan_.conditions.size(), 0);
        } else {
            rows = std::move(spare_.back());
            spare_.pop_back();
        }
        return true;
    }

    void finish(std::uint64_t block, RowBlock&& found) {
        std::unique_lock<std::mutex> lock(mutex_);
        pending_.emplace(block, std::move(found));
        if (delivering_)
            return; // the thread that delivers takes this block when its turn comes
        delivering_ = true;
        for (auto ready = pending_.find(handedOver_); ready != pending_.end() && !stop_;
             ready = pending_.find(handedOver_)) {
            RowBlock rows = std::move(ready->second);
            pending_.erase(ready);
            lock.unlock();
            const bool goOn = deliver(rows);
            rows.clear();
            lock.lock();
            spare_.push_back(std::move(rows));
            ++handedOver_;
            stop_ = stop_ || !goOn;
            delivered_.notify_all();
        }
        delivering_ = false;
    }

    // Hands a block to the sink, cut where the rows reach the limit.
    bool deliver(RowBlock& rows) {
        counts_.add(rows);
        if (maxRows_ > 0 && rowsHandedOver_ + rows.size() > maxRows_) {
            const auto fitting = static_cast<std::size_t>(maxRows_ - rowsHandedOver_);
            examined_ = rows.combination(fitting);
            rows.keepFirst(fitting);
            rowLimitReached_ = true;
        } else {
            examined_ = std::min(plan_.total, rows.firstCombination + blockSize_);
        }
        rowsHandedOver_ += rows.size();
        return sink_.take(rows) && !rowLimitReached_;
    }

    const SearchPlan& plan_;
    const std::uint64_t blockSize_;
    const std::uint64_t blocks_;
    const std::uint64_t maxAhead_;
    const std::uint64_t maxRows_;
    SearchProgress* progress_;
    RowSink& sink_;

    std::mutex mutex_;
    std::condition_variable delivered_;
    std::uint64_t next_ = 0;       // the next block to hand out
    std::uint64_t handedOver_ = 0; // blocks handed to the sink
    std::map<std::uint64_t, RowBlock> pending_;
    std::vector<RowBlock> spare_; // blocks handed over, emptied for reuse
    bool delivering_ = false;
    bool stop_ = false;
    // Written only by the delivering thread.
    std::uint64_t rowsHandedOver_ = 0;
    std::uint64_t examined_ = 0;
    bool rowLimitReached_ = false;
    CombinationCounts counts_;
};

int threadCount(int requested) {
    if (requested > 0)
        return std::min(requested, maxSearchThreads);
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Keeps every block in a SolutionRows.
class KeptRows : public RowSink {
public:
    explicit KeptRows(SolutionRows& rows) : rows_(rows) {}
    bool take(RowBlock& block) override {
        rows_.append(block);
        return true;
    }

private:
    SolutionRows& rows_;
};
} // namespace

std::string searchFailureMessage(SearchStatus status) {
    switch (status) {
    case SearchStatus::InvalidCavity:
        return "Error: construct a proper cavity first...";
    case SearchStatus::TooLarge:
        return "Error: too many combinations to search.";
    case SearchStatus::Finished:
    case SearchStatus::Cancelled:
    case SearchStatus::RowLimit:
        break;
    }
    return "";
}

std::string rejectionSummary(const DesignSolutions& solutions) {
    const CombinationCounts& counts = solutions.counts;
    std::string text = "Of " + std::to_string(solutions.combinationsTotal) +
                       " combinations: " + std::to_string(solutions.combinationsTotal - counts.stable) +
                       " not stable";
    std::uint64_t left = counts.stable;
    for (std::size_t c = 0; c < counts.unanswered.size() && left > 0; ++c) {
        text += ", " + std::to_string(counts.unanswered[c]) + " removed by \"" +
                solutions.conditionTitles[c] + "\"";
        left -= std::min(left, counts.unanswered[c]);
    }
    return text + ".";
}

std::vector<DesignerElement> designerElements(const cavity& model) {
    std::vector<DesignerElement> elements;
    for (const ElementRecord& record : model.elementList) {
        DesignerElement element;
        element.Order = record.Order;
        element.Type = record.Type;
        element.oldEntry1 = record.entry1.value_or(0.0);
        element.oldEntry2 = record.entry2.value_or(0.0);
        if (record.Type == ElementType::CustomElement)
            element.customMatrix = record.matrix;
        if (model.entries)
            element.formulas = model.entries->entryFormulas(record.ID);
        const double swept =
            sweptParameter(record.Type) == SweptParameter::entry1 ? element.oldEntry1 : element.oldEntry2;
        if (record.Type == ElementType::FlatMirror)
            element.start = 0.0;
        else if (swept != 0.0)
            element.start = swept;
        element.end = element.start;
        element.count = 1.0;
        elements.push_back(std::move(element));
    }
    return elements;
}

DesignerParameter designerParameter(const cavity& model, const std::string& name) {
    DesignerParameter parameter{name, std::nullopt, std::nullopt, 1.0};
    if (const FormulaResult* result = parameterValues(model).find(name))
        parameter.start = result->value;
    parameter.end = parameter.start;
    return parameter;
}

void RowBlock::keepFirst(std::size_t rows) {
    if (rows >= size())
        return;
    offsets.resize(rows);
    values.resize(rows * valuesPerRow);
    answered.resize(rows * conditions);
}

void RowBlock::clear() {
    offsets.clear();
    values.clear();
    answered.clear();
    stableCombinations = 0;
    std::fill(unanswered.begin(), unanswered.end(), 0);
    text.clear();
}

void RowBlock::reserve(std::size_t rows) {
    offsets.reserve(rows);
    values.reserve(rows * valuesPerRow);
    answered.reserve(rows * conditions);
}

void CombinationCounts::add(const RowBlock& block) {
    stable += block.stableCombinations;
    for (std::size_t c = 0; c < unanswered.size(); ++c)
        unanswered[c] += block.unanswered[c];
}

void SolutionRows::append(const RowBlock& block) {
    if (size() == 0) {
        conditions_ = block.conditions;
        values_ = RecordArray<double>(block.valuesPerRow);
        answered_ = RecordArray<std::uint8_t>(std::max<std::size_t>(block.conditions, 1));
    }
    blockCombinations_.resize(block.size());
    for (std::size_t row = 0; row < block.size(); ++row)
        blockCombinations_[row] = block.combination(row);
    combinations_.append(blockCombinations_.data(), block.size());
    values_.append(block.values.data(), block.size());
    if (conditions_ > 0)
        answered_.append(block.answered.data(), block.size());
}

std::uint64_t DesignSolutions::combinationIndex(std::size_t row) const {
    return rows.combination(row);
}

std::array<double, 2> DesignSolutions::stability(std::size_t row) const {
    const double* values = rows.values(row);
    return {values[0], values[1]};
}

double DesignSolutions::parameterValue(std::size_t row, std::size_t parameter) const {
    // The parameters are the slowest axes: below them every element's values.
    std::uint64_t combination = combinationIndex(row);
    for (const std::vector<double>& values : elementValues)
        combination /= values.size();
    for (std::size_t j = parameterValues.size() - 1; j > parameter; --j)
        combination /= parameterValues[j].size();
    const std::vector<double>& values = parameterValues[parameter];
    return values[combination % values.size()];
}

double DesignSolutions::value(std::size_t row, std::size_t element) const {
    std::uint64_t combination = combinationIndex(row);
    for (std::size_t k = elementValues.size() - 1; k > element; --k)
        combination /= elementValues[k].size();
    const std::vector<double>& values = elementValues[element];
    return values[combination % values.size()];
}

std::vector<double> DesignSolutions::combination(std::size_t row) const {
    std::vector<double> values;
    for (std::size_t k = 0; k < elementValues.size(); ++k)
        values.push_back(value(row, k));
    return values;
}

std::optional<ConditionAnswer> DesignSolutions::answer(std::size_t row, std::size_t condition) const {
    if (!rows.answered(row, condition))
        return std::nullopt;
    // The stored pairs: the stability, then those of the conditions other than "Stability".
    const std::string& name = conditionNames[condition];
    std::size_t pair = 0;
    if (name != ConditionName::Stability) {
        pair = 1;
        for (std::size_t c = 0; c < condition; ++c)
            pair += conditionNames[c] != ConditionName::Stability ? 1 : 0;
    }
    const double* values = rows.values(row) + 2 * pair;
    return ConditionAnswer{{values[0], values[1]}, name == ConditionName::CavLength};
}

std::vector<ConditionAnswer> DesignSolutions::answers(std::size_t row) const {
    std::vector<ConditionAnswer> list;
    for (std::size_t c = 0; c < conditionNames.size(); ++c)
        if (const auto given = answer(row, c))
            list.push_back(*given);
    return list;
}

bool DesignSolutions::answeredEvery(std::size_t row) const {
    for (std::size_t c = 0; c < conditionNames.size(); ++c)
        if (!rows.answered(row, c))
            return false;
    return true;
}

DesignSolutions calcSolutions(const DesignRequest& request, RowSink& sink, SearchProgress* progress) {
    DesignSolutions solutions;
    for (const DesignCondition& condition : request.conditions) {
        solutions.conditionNames.push_back(condition.name);
        solutions.conditionTitles.push_back(conditionTitle(condition, request.elements));
    }

    PlanOutcome outcome = planSearch(request);
    if (!outcome.plan) {
        solutions.status = outcome.refusal;
        return solutions;
    }
    const SearchPlan& plan = *outcome.plan;
    for (const PlannedElement& element : plan.elements)
        solutions.elementValues.push_back(element.values);
    for (const DesignerParameter& parameter : request.parameters)
        solutions.parameterNames.push_back(parameter.name);
    solutions.parameterValues = plan.parameterValues;
    solutions.headerNames = headerNames(request, solutions.elementValues, solutions.parameterValues);
    solutions.combinationsTotal = plan.total;
    if (progress)
        progress->total = plan.total;
    sink.begin(solutions);

    const int threads = threadCount(request.threads);
    BlockRun run(plan, request, threads, progress, sink);
    std::vector<std::thread> helpers;
    for (std::uint64_t i = 1; i < std::min(static_cast<std::uint64_t>(threads), run.blocks()); ++i)
        helpers.emplace_back([&run] { run.work(); });
    run.work();
    for (std::thread& helper : helpers)
        helper.join();

    solutions.combinationsExamined = run.examined();
    solutions.counts = run.counts();
    if (run.rowLimitReached())
        solutions.status = SearchStatus::RowLimit;
    else if (solutions.combinationsExamined < plan.total)
        solutions.status = SearchStatus::Cancelled;
    return solutions;
}

DesignSolutions calcSolutions(const DesignRequest& request, SearchProgress* progress) {
    SolutionRows rows;
    KeptRows sink(rows);
    DesignSolutions solutions = calcSolutions(request, sink, progress);
    solutions.rows = std::move(rows);
    return solutions;
}

} // namespace orlenz
