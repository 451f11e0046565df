#include "designer/designSearch.h"

#include "designer/combinationWalker.h"
#include "designer/requestCheck.h"
#include "designer/searchPlan.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

namespace orlenz {

namespace {
// About ten milliseconds of work on one core: short enough for a prompt stop, long enough that
// handing out blocks costs nothing.
constexpr std::uint64_t defaultBlockSize = std::uint64_t{1} << 17;

// Hands out the blocks of combinations in order and merges their rows in that order, so the
// merged rows are those of one sequential walk however the threads interleave.
class BlockRun {
public:
    BlockRun(const SearchPlan& plan, std::uint64_t blockSize, SearchProgress* progress, SolutionRows& merged)
        : plan_(plan), blockSize_(blockSize), blocks_((plan.total + blockSize - 1) / blockSize),
          progress_(progress), merged_(merged) {}

    std::uint64_t blocks() const { return blocks_; }
    std::uint64_t mergedBlocks() const { return mergedBlocks_; }

    void work() {
        CombinationWalker walker(plan_);
        RowBlock rows;
        for (;;) {
            if (progress_ && progress_->cancelRequested.load())
                return;
            const std::uint64_t block = next_.fetch_add(1);
            if (block >= blocks_)
                return;
            const std::uint64_t first = block * blockSize_;
            const std::uint64_t last = std::min(plan_.total, first + blockSize_);
            walker.run(first, last, rows);
            // The next block is likely to keep about as many rows: make room for them at once.
            RowBlock next;
            next.reserveLike(rows);
            finish(block, std::move(rows));
            rows = std::move(next);
            if (progress_)
                progress_->examined += last - first;
        }
    }

private:
    // Blocks that finish in order go straight to the merged rows; the others wait for the
    // blocks before them.
    void finish(std::uint64_t block, RowBlock&& rows) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (block != mergedBlocks_) {
            pending_.emplace(block, std::move(rows));
            return;
        }
        merged_.append(std::move(rows));
        ++mergedBlocks_;
        for (auto next = pending_.find(mergedBlocks_); next != pending_.end();
             next = pending_.find(mergedBlocks_)) {
            merged_.append(std::move(next->second));
            pending_.erase(next);
            ++mergedBlocks_;
        }
    }

    const SearchPlan& plan_;
    const std::uint64_t blockSize_;
    const std::uint64_t blocks_;
    SearchProgress* progress_;
    std::atomic<std::uint64_t> next_{0};
    std::mutex mutex_;
    std::map<std::uint64_t, RowBlock> pending_;
    std::uint64_t mergedBlocks_ = 0;
    SolutionRows& merged_;
};

int threadCount(int requested) {
    if (requested > 0)
        return requested;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Runs every block; returns the number of combinations examined (all unless cancelled).
std::uint64_t runBlocks(const SearchPlan& plan, const DesignRequest& request, SearchProgress* progress,
                        SolutionRows& rows) {
    const std::uint64_t blockSize =
        request.combinationsPerBlock > 0 ? request.combinationsPerBlock : defaultBlockSize;
    BlockRun run(plan, blockSize, progress, rows);
    const auto helpers = static_cast<std::uint64_t>(threadCount(request.threads) - 1);
    std::vector<std::thread> threads;
    for (std::uint64_t i = 0; i < std::min(helpers, run.blocks()); ++i)
        threads.emplace_back([&run] { run.work(); });
    run.work();
    for (std::thread& thread : threads)
        thread.join();
    return std::min(plan.total, run.mergedBlocks() * blockSize);
}
} // namespace

std::string searchFailureMessage(SearchStatus status) {
    switch (status) {
    case SearchStatus::InvalidCavity:
        return "Error: construct a proper cavity first...";
    case SearchStatus::TooLarge:
        return "Error: too many combinations to search.";
    case SearchStatus::Finished:
    case SearchStatus::Cancelled:
        break;
    }
    return "";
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

void RowBlock::reserveLike(const RowBlock& other) {
    const auto room = [](std::size_t size) { return size + size / 8; };
    combination.reserve(room(other.combination.size()));
    stability.reserve(room(other.stability.size()));
    answers.reserve(room(other.answers.size()));
    answered.reserve(room(other.answered.size()));
}

void SolutionRows::append(RowBlock&& block) {
    stable_ += block.stableCombinations;
    if (block.size() == 0)
        return;
    firstRows_.push_back(size_);
    size_ += block.size();
    blocks_.push_back(std::move(block));
}

SolutionRows::Place SolutionRows::find(std::size_t row) const {
    const auto after = std::upper_bound(firstRows_.begin(), firstRows_.end(), row);
    const auto block = static_cast<std::size_t>(after - firstRows_.begin()) - 1;
    return {&blocks_[block], row - firstRows_[block]};
}

std::uint64_t DesignSolutions::combinationIndex(std::size_t row) const {
    const SolutionRows::Place place = rows.find(row);
    return place.block->combination[place.index];
}

const std::array<double, 2>& DesignSolutions::stability(std::size_t row) const {
    const SolutionRows::Place place = rows.find(row);
    return place.block->stability[place.index];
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
    const SolutionRows::Place place = rows.find(row);
    if (!place.block->answered[place.index * conditionNames.size() + condition])
        return std::nullopt;
    const std::string& name = conditionNames[condition];
    if (name == ConditionName::Stability)
        return ConditionAnswer{place.block->stability[place.index], false};
    // The slots of the conditions other than "Stability", in condition order.
    std::size_t slot = 0;
    std::size_t slots = 0;
    for (std::size_t c = 0; c < conditionNames.size(); ++c) {
        const bool stored = conditionNames[c] != ConditionName::Stability;
        if (c == condition)
            slot = slots;
        slots += stored ? 1 : 0;
    }
    return ConditionAnswer{place.block->answers[place.index * slots + slot],
                           name == ConditionName::CavLength};
}

std::vector<ConditionAnswer> DesignSolutions::answers(std::size_t row) const {
    std::vector<ConditionAnswer> list;
    for (std::size_t c = 0; c < conditionNames.size(); ++c)
        if (const auto given = answer(row, c))
            list.push_back(*given);
    return list;
}

bool DesignSolutions::answeredEvery(std::size_t row) const {
    const SolutionRows::Place place = rows.find(row);
    const auto first =
        place.block->answered.begin() + static_cast<std::ptrdiff_t>(place.index * conditionNames.size());
    return std::all_of(first, first + static_cast<std::ptrdiff_t>(conditionNames.size()),
                       [](std::uint8_t answered) { return answered != 0; });
}

DesignSolutions calcSolutions(const DesignRequest& request, SearchProgress* progress) {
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
    solutions.headerNames = headerNames(request.elements, solutions.elementValues);
    solutions.combinationsTotal = plan.total;
    if (progress)
        progress->total = plan.total;

    solutions.combinationsExamined = runBlocks(plan, request, progress, solutions.rows);
    if (solutions.combinationsExamined < plan.total)
        solutions.status = SearchStatus::Cancelled;
    return solutions;
}

BackgroundSearch::BackgroundSearch(DesignRequest request)
    : request_(std::move(request)), worker_([this] {
          solutions_ = calcSolutions(request_, &progress_);
          done_ = true;
      }) {}

BackgroundSearch::~BackgroundSearch() {
    if (worker_.joinable()) {
        progress_.cancelRequested = true;
        worker_.join();
    }
}

DesignSolutions BackgroundSearch::result() {
    if (worker_.joinable())
        worker_.join();
    return std::move(solutions_);
}

} // namespace orlenz
