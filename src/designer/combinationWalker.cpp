#include "designer/combinationWalker.h"

#include "designer/segmentWaist.h"

#include <algorithm>

namespace orlenz {

namespace {
// The product of optics' operator*, term for term, in both planes at once.
inline PairedMatrix operator*(const PairedMatrix& l, const PairedMatrix& r) {
    return {l.A * r.A + l.B * r.C, l.A * r.B + l.B * r.D, l.C * r.A + l.D * r.C, l.C * r.B + l.D * r.D};
}
} // namespace

CombinationWalker::CombinationWalker(const SearchPlan& plan)
    : plan_(plan), lastFactor_(2 * static_cast<int>(plan.size()) - 2), valueIndex_(plan.size(), 0),
      state_(plan.size(), nullptr), factor_(static_cast<std::size_t>(lastFactor_) + 1),
      product_(static_cast<std::size_t>(lastFactor_) + 1), segmentStart_(plan.size()),
      answers_(static_cast<std::size_t>(plan.answerSlots)), answered_(plan.conditions.size()) {
    for (std::size_t k = 0; k < plan.size(); ++k)
        if (plan.elements[k].count() > 1 || plan.elements[k].context >= 0)
            live_.push_back(static_cast<int>(k));
    product_[0] = PairedMatrix::of(Matrix2{}, Matrix2{});
}

void CombinationWalker::run(std::uint64_t first, std::uint64_t last, RowBlock& rows) {
    if (first >= last)
        return;
    moveTo(first);
    examine(first, rows);
    for (std::uint64_t combination = first + 1; combination < last; ++combination) {
        refreshFrom(advance());
        examine(combination, rows);
    }
}

void CombinationWalker::moveTo(std::uint64_t combination) {
    for (auto it = plan_.varying.rbegin(); it != plan_.varying.rend(); ++it) {
        const auto count = static_cast<std::uint64_t>(plan_.elements[static_cast<std::size_t>(*it)].count());
        valueIndex_[static_cast<std::size_t>(*it)] = static_cast<int>(combination % count);
        combination /= count;
    }
    for (int k = 0; k < static_cast<int>(plan_.size()); ++k)
        setState(k, currentState(k));
    multiplyFrom(1);
}

int CombinationWalker::advance() {
    for (auto it = plan_.varying.rbegin(); it != plan_.varying.rend(); ++it) {
        int& index = valueIndex_[static_cast<std::size_t>(*it)];
        if (++index < plan_.elements[static_cast<std::size_t>(*it)].count())
            return *it;
        index = 0;
    }
    return 0;
}

const ElementState* CombinationWalker::currentState(int element) const {
    const PlannedElement& planned = plan_.elements[static_cast<std::size_t>(element)];
    const int context = planned.context >= 0 ? valueIndex_[static_cast<std::size_t>(planned.context)] : 0;
    return &planned.states[static_cast<std::size_t>(context * planned.count() +
                                                    valueIndex_[static_cast<std::size_t>(element)])];
}

void CombinationWalker::setState(int element, const ElementState* state) {
    state_[static_cast<std::size_t>(element)] = state;
    if (element == 0) {
        factor_[static_cast<std::size_t>(lastFactor_)] = &state->out;
        return;
    }
    factor_[static_cast<std::size_t>(element)] = &state->out;
    if (element < static_cast<int>(plan_.size()) - 1)
        factor_[static_cast<std::size_t>(lastFactor_ - element)] = &state->back;
}

void CombinationWalker::refreshFrom(int element) {
    int firstChanged = lastFactor_ + 1;
    for (const int k : live_) {
        if (k < element)
            continue;
        const ElementState* state = currentState(k);
        if (state == state_[static_cast<std::size_t>(k)])
            continue;
        setState(k, state);
        firstChanged = std::min(firstChanged, k > 0 ? k : lastFactor_);
    }
    multiplyFrom(firstChanged);
}

void CombinationWalker::multiplyFrom(int factor) {
    if (factor > lastFactor_)
        return;
    // The running product stays in registers; the stores are off the chain of multiplications.
    PairedMatrix running = product_[static_cast<std::size_t>(factor - 1)];
    for (int t = factor; t <= lastFactor_; ++t) {
        running = *factor_[static_cast<std::size_t>(t)] * running;
        product_[static_cast<std::size_t>(t)] = running;
    }
}

MatrixPair CombinationWalker::product(int factor) const {
    const PairedMatrix& paired = product_[static_cast<std::size_t>(factor)];
    return {paired.plane(Tangential), paired.plane(Sagittal)};
}

void CombinationWalker::examine(std::uint64_t combination, RowBlock& rows) {
    // Most combinations are dropped here: cavity::stabilityValue gives 0 exactly when the half
    // trace m is not strictly between -1 and 1.
    const PairedMatrix& last = product_[static_cast<std::size_t>(lastFactor_)];
    for (int p = 0; p < 2; ++p) {
        const double m = (last.A[p] + last.D[p]) / 2.0;
        if (!(m > -1.0 && m < 1.0))
            return;
    }
    ++rows.stableCombinations;
    const MatrixPair roundTrip = product(lastFactor_);
    const std::array<double, 2> stability = cavity::stabilityValue(roundTrip);

    q0_.reset();
    traced_ = 0;
    bool anyAnswer = false;
    for (std::size_t c = 0; c < plan_.conditions.size(); ++c) {
        const PlannedCondition& condition = plan_.conditions[c];
        const std::optional<ConditionAnswer> answer = evaluate(condition, roundTrip);
        answered_[c] = answer.has_value();
        if (condition.slot >= 0)
            answers_[static_cast<std::size_t>(condition.slot)] =
                answer ? answer->values : std::array<double, 2>{};
        if (!answer && plan_.keep == KeepRule::EveryAnswer)
            return;
        anyAnswer = anyAnswer || answer;
    }
    if (!anyAnswer)
        return;
    rows.combination.push_back(combination);
    rows.stability.push_back(stability);
    rows.answers.insert(rows.answers.end(), answers_.begin(), answers_.end());
    rows.answered.insert(rows.answered.end(), answered_.begin(), answered_.end());
}

std::optional<ConditionAnswer> CombinationWalker::evaluate(const PlannedCondition& condition,
                                                           const MatrixPair& roundTrip) {
    switch (condition.kind) {
    case ConditionKind::Stability:
        return cond_stability(roundTrip, condition.start, condition.end);
    case ConditionKind::W0:
        return cond_w0_size(roundTrip, condition.start, condition.end, plan_.wl);
    case ConditionKind::WElement:
        return beamAtElement(condition);
    case ConditionKind::Waist:
        return waistAlong(condition);
    case ConditionKind::CavLength:
        return cavityLength(condition);
    case ConditionKind::Never:
        break;
    }
    return std::nullopt;
}

// The beam arriving at the element: q0 through the round trip's first factors, elements 1 to
// element - 1; measured in the medium in front of the element, as indexInFrontOf finds it.
std::optional<ConditionAnswer> CombinationWalker::beamAtElement(const PlannedCondition& condition) {
    const std::array<Complex, 2>& q0 = eigenBeams();
    const MatrixPair before = product(std::max(condition.element - 1, 0));
    const double n = indexInFrontOf(condition.element);
    return pairInRange({radiusMicrometres(q_propagation(before[Tangential], q0[Tangential]), plan_.wl, n),
                        radiusMicrometres(q_propagation(before[Sagittal], q0[Sagittal]), plan_.wl, n)},
                       condition.start, condition.end);
}

// A faced element lets the beam out into the medium it came from.
double CombinationWalker::indexInFrontOf(int element) const {
    double n = 1.0;
    for (int k = 0; k < std::max(element, 1); ++k)
        if (plan_.elements[static_cast<std::size_t>(k)].trace != TraceKind::Faced)
            n = state_[static_cast<std::size_t>(k)]->refr_index;
    return n;
}

std::optional<ConditionAnswer> CombinationWalker::waistAlong(const PlannedCondition& condition) {
    const std::array<Complex, 2>& start = segmentStart(condition.element);
    const ElementState& state = *state_[static_cast<std::size_t>(condition.element)];
    std::array<double, 2> waists{};
    for (int p = 0; p < 2; ++p)
        waists[p] =
            sampledWaist(start[p], state.pathLength, state.refr_index, plan_.wl, state.radiusDivisor[p]) *
            1000.0;
    return pairInRange(waists, condition.start, condition.end);
}

std::optional<ConditionAnswer> CombinationWalker::cavityLength(const PlannedCondition& condition) const {
    double total = 0.0;
    for (const int k : plan_.lengthBearing)
        total += state_[static_cast<std::size_t>(k)]->distance;
    return totalInRange(total, condition.start, condition.end);
}

const std::array<Complex, 2>& CombinationWalker::eigenBeams() {
    if (!q0_) {
        const MatrixPair roundTrip = product(lastFactor_);
        q0_ = std::array<Complex, 2>{q_resonator(roundTrip[Tangential]), q_resonator(roundTrip[Sagittal])};
    }
    return *q0_;
}

// Traces the beam as far as the element, element by element as the beam trace does: q0 leaves
// element 0, thin elements act through their matrix, segments add their length.
const std::array<Complex, 2>& CombinationWalker::segmentStart(int element) {
    if (traced_ == 0) {
        tracedBeam_ = eigenBeams();
        traced_ = 1;
    }
    for (; traced_ <= element; ++traced_) {
        const ElementState& state = *state_[static_cast<std::size_t>(traced_)];
        const TraceKind kind = plan_.elements[static_cast<std::size_t>(traced_)].trace;
        for (int p = 0; p < 2; ++p) {
            Complex& q = tracedBeam_[p];
            if (kind == TraceKind::Thin) {
                q = q_propagation(state.matrix[p], q);
                continue;
            }
            if (kind == TraceKind::Faced)
                q = q_propagation(state.entryFace[p], q);
            segmentStart_[static_cast<std::size_t>(traced_)][p] = q;
            q = q + state.pathLength;
            if (kind == TraceKind::Faced)
                q = q_propagation(state.exitFace[p], q);
        }
    }
    return segmentStart_[static_cast<std::size_t>(element)];
}

} // namespace orlenz
