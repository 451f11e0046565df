// Values of four doubles (LanePair) pass only into functions built in line (always_inline), never
// across a call, so how code built without AVX would pass them does not matter. The functions
// built for a processor of their own (FOR_EACH_X86_64_LEVEL) hand them on only inside a
// LaneMatrix or by reference: a compiler may check how a call passes its values before it builds
// the callee in line (clang does), and a vector of four doubles passes by value differently with
// and without AVX.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "designer/combinationWalker.h"

#include "common/processor.h"
#include "common/units.h"
#include "optics/sampledWaist.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orlenz {

namespace {
// optics' rules for one value or lane by lane, beside those for whole matrices below.
using orlenz::larger;
using orlenz::magnitude;

// Where the build has the x86-64 paths (common/processor.h), the functions that multiply and judge
// lanes are built for each x86-64 level: for processors with AVX-512 (arch=x86-64-v4), with AVX
// and with neither, the one for this processor chosen as the program starts. Otherwise they are
// built once, for the processor the build is for; the numbers are the same on each.
#if ORLENZ_X86_64_PATHS
#define FOR_EACH_X86_64_LEVEL __attribute__((target_clones("arch=x86-64-v4", "avx", "default")))
#else
#define FOR_EACH_X86_64_LEVEL
#endif

// Values of the fast element whose parts are made at once.
constexpr int runFactorStretch = 1024;

// The product of optics' operator*, term for term, in every plane of the matrices at once.
template <class M> [[gnu::always_inline]] inline M times(const M& l, const M& r) {
    return {l.A * r.A + l.B * r.C, l.A * r.B + l.B * r.D, l.C * r.A + l.D * r.C, l.C * r.B + l.D * r.D};
}

// The same where l's diagonal is 1 (free paths, Brewster crystals, mirrors, lenses): its products
// by 1 are left out, and since they are exact every entry is times' to the bit.
template <class M> [[gnu::always_inline]] inline M timesUnitDiagonal(const M& l, const M& r) {
    return {r.A + l.B * r.C, r.B + l.B * r.D, l.C * r.A + r.C, l.C * r.B + r.D};
}

inline PairedMatrix operator*(const PairedMatrix& l, const PairedMatrix& r) {
    return times(l, r);
}

inline bool hasUnitDiagonal(const PairedMatrix& m) {
    return m.A[0] == 1.0 && m.A[1] == 1.0 && m.D[0] == 1.0 && m.D[1] == 1.0;
}

using Factor = CombinationWalker::Factor;

inline PairedMatrix operator*(const Factor& factor, const PairedMatrix& r) {
    return factor.unitDiagonal ? timesUnitDiagonal(*factor.matrix, r) : times(*factor.matrix, r);
}

using JudgedLanes = CombinationWalker::JudgedLanes;
constexpr std::size_t roundTripsAtOnce = CombinationWalker::roundTripsAtOnce;

// factor * product.
[[gnu::always_inline]] inline void multiplyInto(LaneMatrix& product, const LaneMatrix& factor,
                                                bool unitDiagonal) {
    product = unitDiagonal ? timesUnitDiagonal(factor, product) : times(factor, product);
}

[[gnu::always_inline]] inline void judge(const LaneMatrix& roundTrips, JudgedLanes& judged) {
    judged.stability = normalisedStability(roundTrips.A, roundTrips.D);
    judged.inside = insideStableRange(roundTrips.A, roundTrips.D);
    judged.surelyBeam = surelyHoldsBeam(roundTrips.A, roundTrips.B, roundTrips.C, roundTrips.D);
}

// The running products of four combinations from `start` on, in two chains of two: each
// combination's own factors of the run, then the fixed factors all share, into products[c][i]
// where stored[i] is set; and what the entries of the last ones
// say (JudgedLanes, one for each chain). Built for each x86-64 level where the build has them
// (AVX-512's 32 registers hold both chains and their factors); the numbers are the same on each.
FOR_EACH_X86_64_LEVEL void multiplyLanes(const PairedMatrix& start,
                                         const std::array<const Factor*, roundTripsAtOnce>& run,
                                         std::size_t runLength, const Factor* fixed, std::size_t fixedLength,
                                         const std::array<PairedMatrix*, roundTripsAtOnce>& products,
                                         const std::uint8_t* stored, std::array<JudgedLanes, 2>& judged) {
    LaneMatrix first = LaneMatrix::of(start, start);
    LaneMatrix second = first;
    const auto store = [&](std::size_t i) {
        products[0][i] = first.first();
        products[1][i] = first.second();
        products[2][i] = second.first();
        products[3][i] = second.second();
    };
    const Factor* const run0 = run[0];
    const Factor* const run1 = run[1];
    const Factor* const run2 = run[2];
    const Factor* const run3 = run[3];
    for (std::size_t k = 0; k < runLength; ++k) {
        multiplyInto(first, LaneMatrix::of(*run0[k].matrix, *run1[k].matrix),
                     run0[k].unitDiagonal && run1[k].unitDiagonal);
        multiplyInto(second, LaneMatrix::of(*run2[k].matrix, *run3[k].matrix),
                     run2[k].unitDiagonal && run3[k].unitDiagonal);
        if (stored[k])
            store(k);
    }
    for (std::size_t k = 0; k < fixedLength; ++k) {
        const LaneMatrix factor = LaneMatrix::of(*fixed[k].matrix, *fixed[k].matrix);
        multiplyInto(first, factor, fixed[k].unitDiagonal);
        multiplyInto(second, factor, fixed[k].unitDiagonal);
        if (stored[runLength + k])
            store(runLength + k);
    }
    judge(first, judged[0]);
    judge(second, judged[1]);
}

inline PairedMatrix magnitude(const PairedMatrix& m) {
    return {magnitude(m.A), magnitude(m.B), magnitude(m.C), magnitude(m.D)};
}

// trace(l r), in every plane of the matrices at once.
template <class M> [[gnu::always_inline]] inline auto traceOfProduct(const M& l, const M& r) {
    return l.A * r.A + l.B * r.C + l.C * r.B + l.D * r.D;
}

// |trace(part closing) / 2| - bound, lane by lane, into `beyond`.
[[gnu::always_inline]] inline void halfTraceBeyond(const LaneMatrix& part, const LaneMatrix& closing,
                                                   const LanePair& bound, LanePair& beyond) {
    beyond = magnitude(traceOfProduct(part, closing) * 0.5) - bound;
}

const PairedMatrix identity = PairedMatrix::of(Matrix2{}, Matrix2{});

// Writes to `candidates` the values firstValue .. endValue - 1 of the fast element (parts[i]
// holding the parts of values stretchFirst + 2i and + 2i + 1) for which the half trace of
// part * closing may lie inside (-1, 1) in both planes, and returns how many there are. A value
// is left out where the half trace lies outside in either plane whatever the rounding: both
// computations of it (this one and the round trip's own) carry errors of at most errorScale / 2
// times the trace of the magnitudes' product, which `bound` holds (or exceeds), plus a trace of
// underflow far below any half trace that matters. A plane whose bound is infinite is never
// found unstable. Two values at a time, in one register of four doubles where the processor has
// one; the numbers are the same on every processor.
FOR_EACH_X86_64_LEVEL std::size_t collectMaybeStable(const LaneMatrix* parts, int stretchFirst,
                                                     int firstValue, int endValue,
                                                     const PairedMatrix& closing, PlanePair bound,
                                                     int* candidates) {
    const LaneMatrix closingTwice = LaneMatrix::of(closing, closing);
    const LanePair boundTwice = __builtin_shufflevector(bound, bound, 0, 1, 0, 1);
    std::size_t count = 0;
    const int firstPair = (firstValue - stretchFirst) / 2;
    const int endPair = (endValue - stretchFirst + 1) / 2;
    for (int pair = firstPair; pair < endPair; ++pair) {
        LanePair beyond;
        halfTraceBeyond(parts[pair], closingTwice, boundTwice, beyond);
        const auto unstable = beyond >= 1.0;
        const bool keep[2] = {!(unstable[0] || unstable[1]), !(unstable[2] || unstable[3])};
        for (int j = 0; j < 2; ++j) {
            const int value = stretchFirst + 2 * pair + j;
            candidates[count] = value;
            count += keep[j] && value >= firstValue && value < endValue ? 1 : 0;
        }
    }
    return count;
}

// The entry by entry maximum.
inline PairedMatrix larger(const PairedMatrix& x, const PairedMatrix& y) {
    return {larger(x.A, y.A), larger(x.B, y.B), larger(x.C, y.C), larger(x.D, y.D)};
}
} // namespace

CombinationWalker::CombinationWalker(const SearchPlan& plan)
    : plan_(plan), lastFactor_(2 * static_cast<int>(plan.size()) - 2),
      fast_(plan.varying.empty() ? static_cast<int>(plan.size()) - 1 : plan.varying.back()),
      valueIndex_(static_cast<std::size_t>(plan.axes()), 0), state_(plan.size(), nullptr),
      factor_(static_cast<std::size_t>(lastFactor_) + 1), product_(static_cast<std::size_t>(lastFactor_) + 1),
      magnitude_(static_cast<std::size_t>(lastFactor_) + 1), segmentStart_(plan.size()),
      rowValues_(2 + 2 * static_cast<std::size_t>(plan.answerSlots)),
      answered_(plan.conditions.size()), ignoredLanes_{plan.beamPlanes[0] ? 0 : -1,
                                                       plan.beamPlanes[1] ? 0 : -1,
                                                       plan.beamPlanes[0] ? 0 : -1,
                                                       plan.beamPlanes[1] ? 0 : -1},
      ignoredPlanes_{plan.beamPlanes[0] ? 0.0 : INFINITY, plan.beamPlanes[1] ? 0.0 : INFINITY} {
    const int n = static_cast<int>(plan.size());
    for (int k = 0; k < n; ++k) {
        const PlannedElement& element = plan.elements[static_cast<std::size_t>(k)];
        int lastPosition = 0;
        bool live = false;
        for (const AxisStride& dependency : element.dependencies) {
            lastPosition = std::max(lastPosition, plan.position(dependency.axis));
            live = live || plan.count(dependency.axis) > 1;
        }
        lastPosition_.push_back(lastPosition);
        if (live)
            live_.push_back(k);
        if (element.dependsOn(fast_))
            runSet_.push_back(k);
    }
    // A parameter that no element's entries read moves nothing: the last element stands for it.
    if (runSet_.empty())
        runSet_.push_back(n - 1);
    runFirst_ = lastFactor_;
    runLast_ = 0;
    for (const int k : runSet_) {
        runFirst_ = std::min(runFirst_, firstFactorOf(k));
        runLast_ = std::max(runLast_, lastFactorOf(k));
    }
    for (int k = 0; k < n; ++k)
        if (firstFactorOf(k) >= runFirst_ && lastFactorOf(k) <= runLast_)
            runSpan_.push_back(k);
    // Each of the at most lastFactor_ products in either computation rounds every entry twice,
    // relative to the magnitudes: twice the sum of both bounds covers the traces and halves too.
    errorScale_ = (4.0 * lastFactor_ + 64.0) * 0x1p-53;
    product_.resize(static_cast<std::size_t>(runFirst_));
    magnitude_.resize(static_cast<std::size_t>(runFirst_));
    product_[0] = identity;
    magnitude_[0] = identity;
    after_.resize(static_cast<std::size_t>(lastFactor_) + 2);
    afterMagnitude_.resize(after_.size());
    after_.back() = identity;
    afterMagnitude_.back() = identity;
    // The round trip, and the products radiiAt reads: those of the factors before the element it
    // measures.
    storedProducts_.assign(static_cast<std::size_t>(lastFactor_ - runFirst_ + 1), 0);
    storedProducts_.back() = 1;
    const auto readBefore = [&](int element) {
        const int factor = std::max(element - 1, 0);
        if (factor >= runFirst_)
            storedProducts_[static_cast<std::size_t>(factor - runFirst_)] = 1;
    };
    if (plan.radiusAt >= 0)
        readBefore(plan.radiusAt);
    for (const PlannedCondition& condition : plan.conditions)
        if (condition.kind == ConditionKind::WElement)
            readBefore(condition.element);
    // Room for a whole stretch and the one value collectMaybeStable may write past the last.
    candidates_.resize(runFactorStretch + 1);
    for (std::vector<PairedMatrix>& products : laneProducts_)
        products.resize(static_cast<std::size_t>(lastFactor_ - runFirst_ + 1));
}

void CombinationWalker::run(std::uint64_t first, std::uint64_t last, RowBlock& rows) {
    if (first >= last)
        return;
    moveTo(first);
    const int count = plan_.count(fast_);
    std::uint64_t combination = first;
    for (;;) {
        prepareRun();
        const int firstValue = valueIndex_[static_cast<std::size_t>(fast_)];
        const int endValue =
            firstValue + static_cast<int>(std::min<std::uint64_t>(
                             static_cast<std::uint64_t>(count - firstValue), last - combination));
        for (int value = firstValue; value < endValue;) {
            const int stretch = value - value % runFactorStretch;
            if (stretch != runFactorsFirst_)
                fillRunFactors(stretch);
            const int stretchEnd = std::min(endValue, stretch + runFactorStretch);
            const std::size_t candidates = collectCandidates(value, stretchEnd);
            for (std::size_t i = 0; i < candidates; i += roundTripsAtOnce) {
                std::array<int, roundTripsAtOnce> values{};
                for (std::size_t lane = 0; lane < roundTripsAtOnce; ++lane)
                    values[lane] = candidates_[std::min(i + lane, candidates - 1)];
                formRoundTrips(values);
                for (std::size_t lane = 0; lane < roundTripsAtOnce && i + lane < candidates; ++lane)
                    if (laneVerdict_[lane] != BeamVerdict::None)
                        examine(lane, values[lane],
                                combination + static_cast<std::uint64_t>(values[lane] - firstValue), rows);
            }
            value = stretchEnd;
        }
        combination += static_cast<std::uint64_t>(endValue - firstValue);
        if (combination >= last)
            return;
        nextRun();
    }
}

void CombinationWalker::moveTo(std::uint64_t combination) {
    valueIndex_ = plan_.valueIndices(combination);
    const int fastValue = valueIndex_[static_cast<std::size_t>(fast_)];
    for (int k = 0; k < static_cast<int>(plan_.size()); ++k)
        setState(k, stateAt(k, fastValue));
    multiplyPrefixFrom(1);
    multiplyAfterFrom(lastFactor_);
}

int CombinationWalker::advance() {
    for (auto it = plan_.varying.rbegin(); it != plan_.varying.rend(); ++it) {
        int& index = valueIndex_[static_cast<std::size_t>(*it)];
        if (++index < plan_.count(*it))
            return plan_.position(*it);
        index = 0;
    }
    return 0;
}

void CombinationWalker::nextRun() {
    valueIndex_[static_cast<std::size_t>(fast_)] = plan_.count(fast_) - 1;
    const int changed = advance();
    int firstChanged = lastFactor_ + 1;
    int lastChanged = 0;
    for (const int k : live_) {
        if (lastPosition_[static_cast<std::size_t>(k)] < changed)
            continue;
        const ElementState* state = stateAt(k, 0);
        if (state == state_[static_cast<std::size_t>(k)])
            continue;
        setState(k, state);
        firstChanged = std::min(firstChanged, firstFactorOf(k));
        lastChanged = std::max(lastChanged, lastFactorOf(k));
    }
    multiplyPrefixFrom(firstChanged);
    multiplyAfterFrom(lastChanged);
}

const ElementState* CombinationWalker::stateAt(int element, int fastValue) const {
    const auto valueOf = [&](int k) {
        return k == fast_ ? fastValue : valueIndex_[static_cast<std::size_t>(k)];
    };
    const PlannedElement& planned = plan_.elements[static_cast<std::size_t>(element)];
    std::size_t index = 0;
    for (const AxisStride& dependency : planned.dependencies)
        index +=
            static_cast<std::size_t>(dependency.stride) * static_cast<std::size_t>(valueOf(dependency.axis));
    return &planned.states[index];
}

void CombinationWalker::setState(int element, const ElementState* state) {
    state_[static_cast<std::size_t>(element)] = state;
    const Factor out{&state->out, hasUnitDiagonal(state->out)};
    if (element == 0) {
        factor_[static_cast<std::size_t>(lastFactor_)] = out;
        return;
    }
    factor_[static_cast<std::size_t>(element)] = out;
    if (element < static_cast<int>(plan_.size()) - 1)
        factor_[static_cast<std::size_t>(lastFactor_ - element)] = {&state->back,
                                                                    hasUnitDiagonal(state->back)};
}

void CombinationWalker::multiplyPrefixFrom(int first) {
    for (int t = first; t < runFirst_; ++t) {
        const Factor& factor = factor_[static_cast<std::size_t>(t)];
        product_[static_cast<std::size_t>(t)] = factor * product_[static_cast<std::size_t>(t - 1)];
        magnitude_[static_cast<std::size_t>(t)] =
            magnitude(*factor.matrix) * magnitude_[static_cast<std::size_t>(t - 1)];
    }
}

void CombinationWalker::multiplyAfterFrom(int last) {
    for (int t = last; t > runLast_; --t) {
        const auto i = static_cast<std::size_t>(t);
        after_[i] = after_[i + 1] * *factor_[i].matrix;
        afterMagnitude_[i] = afterMagnitude_[i + 1] * magnitude(*factor_[i].matrix);
    }
}

void CombinationWalker::prepareRun() {
    // trace(after * run * before) = trace(run * (before * after))
    const auto afterRun = static_cast<std::size_t>(runLast_ + 1);
    closing_ = {product_[static_cast<std::size_t>(runFirst_ - 1)] * after_[afterRun],
                magnitude_[static_cast<std::size_t>(runFirst_ - 1)] * afterMagnitude_[afterRun]};

    // The fast element's parts hold while the states they were made from hold.
    bool same = runFactorsKey_.size() == runSpan_.size();
    for (std::size_t i = 0; same && i < runSpan_.size(); ++i)
        same = runFactorsKey_[i] == stateAt(runSpan_[i], 0);
    if (!same) {
        runFactorsKey_.clear();
        for (const int k : runSpan_)
            runFactorsKey_.push_back(stateAt(k, 0));
        runFactorsFirst_ = -1;
    }
}

std::size_t CombinationWalker::collectCandidates(int firstValue, int endValue) {
    // Magnitudes no smaller than every part's make a bound no smaller than each one's: rounding
    // is monotonic, and every term is a product of non-negative numbers.
    const PlanePair bound =
        traceOfProduct(stretchMagnitude_, closing_.magnitude) * errorScale_ + 0x1p-900 + ignoredPlanes_;
    return collectMaybeStable(stretchParts_.data(), runFactorsFirst_, firstValue, endValue, closing_.product,
                              bound, candidates_.data());
}

void CombinationWalker::fillRunFactors(int firstValue) {
    const int end = std::min(plan_.count(fast_), firstValue + runFactorStretch);
    stretchParts_.resize(static_cast<std::size_t>(end - firstValue + 1) / 2);
    runFactorList_.clear();
    runStates_.clear();
    stretchMagnitude_ = PairedMatrix{};
    for (int value = firstValue; value < end; ++value) {
        for (const int k : runSet_) {
            const ElementState* state = stateAt(k, value);
            setState(k, state);
            runStates_.push_back(state);
        }
        const Factor& first = factor_[static_cast<std::size_t>(runFirst_)];
        RunFactor part{*first.matrix, magnitude(*first.matrix)};
        runFactorList_.push_back(first);
        for (int t = runFirst_ + 1; t <= runLast_; ++t) {
            const Factor& factor = factor_[static_cast<std::size_t>(t)];
            part.product = factor * part.product;
            part.magnitude = magnitude(*factor.matrix) * part.magnitude;
            runFactorList_.push_back(factor);
        }
        LaneMatrix& parts = stretchParts_[static_cast<std::size_t>(value - firstValue) / 2];
        (value - firstValue) % 2 == 0 ? parts = LaneMatrix::of(part.product, part.product)
                                      : parts = LaneMatrix::of(parts.first(), part.product);
        stretchMagnitude_ = larger(stretchMagnitude_, part.magnitude);
    }
    runFactorsFirst_ = firstValue;
}

void CombinationWalker::formRoundTrips(const std::array<int, roundTripsAtOnce>& fastValues) {
    const auto runLength = static_cast<std::size_t>(runLast_ - runFirst_ + 1);
    const auto laneRun = [&](std::size_t lane) {
        return &runFactorList_[static_cast<std::size_t>(fastValues[lane] - runFactorsFirst_) * runLength];
    };
    std::array<JudgedLanes, 2> judged;
    multiplyLanes(
        product_[static_cast<std::size_t>(runFirst_ - 1)], {laneRun(0), laneRun(1), laneRun(2), laneRun(3)},
        runLength, &factor_[static_cast<std::size_t>(runLast_ + 1)],
        static_cast<std::size_t>(lastFactor_ - runLast_),
        {laneProducts_[0].data(), laneProducts_[1].data(), laneProducts_[2].data(), laneProducts_[3].data()},
        storedProducts_.data(), judged);
    const auto everyPlane = [&](const LaneMask& holds) {
        const LaneMask orIgnored = holds | ignoredLanes_;
        return orIgnored & __builtin_shufflevector(orIgnored, orIgnored, 1, 0, 3, 2);
    };
    static_assert(sizeof(laneStability_) == judged.size() * sizeof(LanePair),
                  "every lane's stability, in lane order");
    for (std::size_t chain = 0; chain < judged.size(); ++chain) {
        std::memcpy(&laneStability_[2 * chain], &judged[chain].stability, sizeof(judged[chain].stability));
        const LaneMask inside = everyPlane(judged[chain].inside);
        const LaneMask sure = everyPlane(judged[chain].surelyBeam);
        for (std::size_t j = 0; j < 2; ++j)
            laneVerdict_[2 * chain + j] = !inside[2 * j] ? BeamVerdict::None
                                          : sure[2 * j]  ? BeamVerdict::Sure
                                                         : BeamVerdict::Ask;
    }
}

const PairedMatrix& CombinationWalker::pairedProduct(int factor) const {
    return factor < runFirst_ ? product_[static_cast<std::size_t>(factor)]
                              : (*examined_)[static_cast<std::size_t>(factor - runFirst_)];
}

MatrixPair CombinationWalker::product(int factor) const {
    const PairedMatrix& paired = pairedProduct(factor);
    return {paired.plane(Tangential), paired.plane(Sagittal)};
}

void CombinationWalker::examine(std::size_t lane, int fastValue, std::uint64_t combination, RowBlock& rows) {
    examined_ = &laneProducts_[lane];
    // The states of the run's elements; their factors are the run's own (fillRunFactors).
    const auto states = static_cast<std::size_t>(fastValue - runFactorsFirst_) * runSet_.size();
    for (std::size_t i = 0; i < runSet_.size(); ++i)
        state_[static_cast<std::size_t>(runSet_[i])] = runStates_[states + i];
    // A combination holds a beam only where every element can be calculated and its eigenmode is
    // confined in the planes asked for (both for the designer), in the medium at the reference
    // plane (behind element 0).
    if (!plan_.everyStateCalculable)
        for (const ElementState* state : state_)
            if (!state->calculable)
                return;
    if (!holdsBeam(lane))
        return;
    q0_.reset();
    traced_ = 0;
    if (plan_.traceAlongCavity && !beamHeldAlongCavity())
        return;
    ++rows.stableCombinations;
    const std::array<double, 2>& stability = laneStability_[lane];
    rowValues_[0] = stability[Tangential];
    rowValues_[1] = stability[Sagittal];
    if (plan_.keep == KeepRule::EveryBeam) {
        if (plan_.radiusAt >= 0) {
            const std::array<double, 2> radii = radiiAt(plan_.radiusAt);
            rowValues_[2] = radii[Tangential];
            rowValues_[3] = radii[Sagittal];
        }
        rows.addRow(combination, rowValues_.data(), answered_.data());
        return;
    }

    bool anyAnswer = false;
    for (std::size_t c = 0; c < plan_.conditions.size(); ++c) {
        const PlannedCondition& condition = plan_.conditions[c];
        double* values =
            condition.slot < 0 ? nullptr : &rowValues_[2 + 2 * static_cast<std::size_t>(condition.slot)];
        const bool answered = condition.kind == ConditionKind::Stability
                                  ? pairInRange(stability, condition.start, condition.end).has_value()
                                  : evaluate(condition, values);
        if (!answered) {
            ++rows.unanswered[c];
            if (plan_.keep == KeepRule::EveryAnswer)
                return;
        }
        answered_[c] = answered;
        anyAnswer = anyAnswer || answered;
    }
    if (anyAnswer)
        rows.addRow(combination, rowValues_.data(), answered_.data());
}

bool CombinationWalker::confinedInPlanesAskedFor(std::size_t lane) const {
    const PairedMatrix& roundTrip = laneProducts_[lane].back();
    for (int p = 0; p < 2; ++p)
        if (plan_.beamPlanes[p] && !isConfined(roundTrip.plane(p), plan_.wl, referenceIndex()))
            return false;
    return true;
}

// Where the condition does not answer, its values are 0.
bool CombinationWalker::evaluate(const PlannedCondition& condition, double* values) {
    std::optional<ConditionAnswer> answer;
    switch (condition.kind) {
    case ConditionKind::Stability: // examine decides it from the stability; it has no values
        return false;
    case ConditionKind::W0:
        answer = cond_w0_size(product(lastFactor_), condition.start, condition.end, plan_.wl);
        break;
    case ConditionKind::WElement:
        answer = beamAtElement(condition);
        break;
    case ConditionKind::Waist:
        answer = waistAlong(condition);
        break;
    case ConditionKind::CavLength:
        answer = cavityLength(condition);
        break;
    case ConditionKind::Never:
        break;
    }
    values[0] = answer ? answer->values[0] : 0.0;
    values[1] = answer ? answer->values[1] : 0.0;
    return answer.has_value();
}

std::optional<ConditionAnswer> CombinationWalker::beamAtElement(const PlannedCondition& condition) {
    return pairInRange(radiiAt(condition.element), condition.start, condition.end);
}

// The beam arriving at the element: q0 through the round trip's first factors, elements 1 to
// element - 1; measured in the medium in front of the element, as indexInFrontOf finds it.
std::array<double, 2> CombinationWalker::radiiAt(int element) {
    const std::array<Complex, 2>& q0 = eigenBeams();
    const MatrixPair before = product(std::max(element - 1, 0));
    const double n = indexInFrontOf(element);
    return {radiusMicrometres(q_propagation(before[Tangential], q0[Tangential]), plan_.wl, n),
            radiusMicrometres(q_propagation(before[Sagittal], q0[Sagittal]), plan_.wl, n)};
}

double CombinationWalker::indexInFrontOf(int element) const {
    if (const std::optional<double>& fixed = plan_.fixedIndexInFront[static_cast<std::size_t>(element)])
        return *fixed;
    return orlenz::indexInFrontOf(element, [this](int k, double outside) {
        const ElementOptics& optics = state_[static_cast<std::size_t>(k)]->optics;
        return indexBehind(optics, outside);
    });
}

std::optional<ConditionAnswer> CombinationWalker::waistAlong(const PlannedCondition& condition) {
    const std::array<Complex, 2>& start = segmentStart(condition.element);
    const ElementOptics& optics = state_[static_cast<std::size_t>(condition.element)]->optics;
    std::array<double, 2> waists{};
    for (int p = 0; p < 2; ++p)
        waists[p] =
            toMicrometres(sampledWaist(start[p], optics.pathLength, optics.refr_index, plan_.wl,
                                       radiusDivisor(optics, static_cast<Plane>(p), condition.radius)));
    return pairInRange(waists, condition.start, condition.end);
}

std::optional<ConditionAnswer> CombinationWalker::cavityLength(const PlannedCondition& condition) const {
    double total = 0.0;
    for (const int k : plan_.lengthBearing)
        total += state_[static_cast<std::size_t>(k)]->distance;
    return totalInRange(total, condition.start, condition.end);
}

// Solved only for a combination whose conditions ask for its beam; eigenmode's q0, and no beam in
// a plane not asked for.
const std::array<Complex, 2>& CombinationWalker::eigenBeams() {
    if (!q0_) {
        const MatrixPair roundTrip = product(lastFactor_);
        q0_.emplace();
        for (int p = 0; p < 2; ++p)
            (*q0_)[p] = plan_.beamPlanes[p] ? q_resonator(roundTrip[p]) : Complex(0.0, NAN);
    }
    return *q0_;
}

bool CombinationWalker::beamHeldAlongCavity() {
    for (const int k : plan_.lengthBearing) {
        const std::array<Complex, 2>& start = segmentStart(k);
        const ElementOptics& optics = state_[static_cast<std::size_t>(k)]->optics;
        for (int p = 0; p < 2; ++p)
            if (plan_.beamPlanes[p] &&
                !holdsBeamAlong(pathOf(optics, static_cast<Plane>(p), start[p], 0.0), plan_.wl))
                return false;
    }
    return true;
}

// Traces the beam as far as the element, element by element as the beam trace does (passElement):
// q0 leaves element 0 toward element 1.
const std::array<Complex, 2>& CombinationWalker::segmentStart(int element) {
    if (traced_ == 0) {
        tracedBeam_ = eigenBeams();
        traced_ = 1;
    }
    std::array<Complex, 2>& start = segmentStart_[static_cast<std::size_t>(element)];
    for (; traced_ < element; ++traced_) {
        const ElementOptics& optics = state_[static_cast<std::size_t>(traced_)]->optics;
        for (int p = 0; p < 2; ++p)
            tracedBeam_[p] = passElement(optics, static_cast<Plane>(p), tracedBeam_[p],
                                         &segmentStart_[static_cast<std::size_t>(traced_)][p]);
    }
    // The element itself only as far as the start of its path (passElement gives the same start
    // when a condition on an element further on passes it).
    if (traced_ == element) {
        const ElementOptics& optics = state_[static_cast<std::size_t>(element)]->optics;
        for (int p = 0; p < 2; ++p)
            start[p] = pathStartOf(optics, static_cast<Plane>(p), tracedBeam_[p]);
    }
    return start;
}

} // namespace orlenz
