#include "designer/combinationWalker.h"

#include "designer/segmentWaist.h"

#include <algorithm>
#include <cmath>

namespace orlenz {

namespace {
// Values of the fast element whose parts are made at once.
constexpr int runFactorStretch = 1024;

// Two combinations' matrix pairs side by side, entry by entry: (tangential, sagittal) of the
// first, then of the second, in one register of four doubles where the processor has one.
using LanePair = double __attribute__((vector_size(4 * sizeof(double))));

struct LaneMatrix {
    LanePair A, B, C, D;

    static LaneMatrix of(const PairedMatrix& first, const PairedMatrix& second) {
        return {__builtin_shufflevector(first.A, second.A, 0, 1, 2, 3),
                __builtin_shufflevector(first.B, second.B, 0, 1, 2, 3),
                __builtin_shufflevector(first.C, second.C, 0, 1, 2, 3),
                __builtin_shufflevector(first.D, second.D, 0, 1, 2, 3)};
    }
    PairedMatrix first() const {
        return {__builtin_shufflevector(A, A, 0, 1), __builtin_shufflevector(B, B, 0, 1),
                __builtin_shufflevector(C, C, 0, 1), __builtin_shufflevector(D, D, 0, 1)};
    }
    PairedMatrix second() const {
        return {__builtin_shufflevector(A, A, 2, 3), __builtin_shufflevector(B, B, 2, 3),
                __builtin_shufflevector(C, C, 2, 3), __builtin_shufflevector(D, D, 2, 3)};
    }
};

// The product of optics' operator*, term for term, in every plane of the matrices at once.
template <class M> inline M times(const M& l, const M& r) {
    return {l.A * r.A + l.B * r.C, l.A * r.B + l.B * r.D, l.C * r.A + l.D * r.C, l.C * r.B + l.D * r.D};
}

// The same where l's diagonal is 1 (free paths, Brewster crystals, mirrors, lenses): its products
// by 1 are left out, and since they are exact every entry is times' to the bit.
template <class M> inline M timesUnitDiagonal(const M& l, const M& r) {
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

// The running products of two combinations from `start` on: each lane's own factors of the run,
// then the fixed factors both share, into products[lane][i], or only the last ones where `every`
// is false. Built for processors with and without AVX; the numbers are the same on both.
__attribute__((target_clones("avx", "default"))) void
multiplyLanes(const PairedMatrix& start, const std::array<const Factor*, 2>& run, std::size_t runLength,
              const Factor* fixed, std::size_t fixedLength, const std::array<PairedMatrix*, 2>& products,
              bool every) {
    const std::size_t length = runLength + fixedLength;
    LaneMatrix product = LaneMatrix::of(start, start);
    std::size_t i = 0;
    const auto multiply = [&](const PairedMatrix& first, const PairedMatrix& second, bool unitDiagonal) {
        const LaneMatrix factor = LaneMatrix::of(first, second);
        product = unitDiagonal ? timesUnitDiagonal(factor, product) : times(factor, product);
        if (every || i + 1 == length) {
            products[0][i] = product.first();
            products[1][i] = product.second();
        }
        ++i;
    };
    const Factor* const firstRun = run[0];
    const Factor* const secondRun = run[1];
    for (std::size_t k = 0; k < runLength; ++k)
        multiply(*firstRun[k].matrix, *secondRun[k].matrix,
                 firstRun[k].unitDiagonal && secondRun[k].unitDiagonal);
    for (std::size_t k = 0; k < fixedLength; ++k)
        multiply(*fixed[k].matrix, *fixed[k].matrix, fixed[k].unitDiagonal);
}

inline PlanePair magnitude(PlanePair x) {
    return PlanePair{std::fabs(x[0]), std::fabs(x[1])};
}

inline PairedMatrix magnitude(const PairedMatrix& m) {
    return {magnitude(m.A), magnitude(m.B), magnitude(m.C), magnitude(m.D)};
}

// trace(l r)
inline PlanePair traceOfProduct(const PairedMatrix& l, const PairedMatrix& r) {
    return l.A * r.A + l.B * r.C + l.C * r.B + l.D * r.D;
}

const PairedMatrix identity = PairedMatrix::of(Matrix2{}, Matrix2{});

// Whether the half trace of part * closing lies outside (-1, 1) in either plane whatever the
// rounding: both computations of it (this one and the round trip's own) carry errors of at most
// errorScale / 2 times the trace of the magnitudes' product, which `bound` holds (or exceeds),
// plus a trace of underflow far below any half trace that matters. A plane whose bound is
// infinite is never found unstable.
inline bool surelyUnstable(const PairedMatrix& part, const PairedMatrix& closing, PlanePair bound) {
    const PlanePair beyond = magnitude(traceOfProduct(part, closing) * 0.5) - bound;
    return beyond[0] >= 1.0 || beyond[1] >= 1.0;
}

inline PlanePair larger(PlanePair x, PlanePair y) {
    return PlanePair{std::max(x[0], y[0]), std::max(x[1], y[1])};
}

// The entry by entry maximum.
inline PairedMatrix larger(const PairedMatrix& x, const PairedMatrix& y) {
    return {larger(x.A, y.A), larger(x.B, y.B), larger(x.C, y.C), larger(x.D, y.D)};
}
} // namespace

CombinationWalker::CombinationWalker(const SearchPlan& plan)
    : plan_(plan), lastFactor_(2 * static_cast<int>(plan.size()) - 2),
      fast_(plan.varying.empty() ? static_cast<int>(plan.size()) - 1 : plan.varying.back()),
      valueIndex_(plan.size(), 0), state_(plan.size(), nullptr),
      factor_(static_cast<std::size_t>(lastFactor_) + 1), product_(static_cast<std::size_t>(lastFactor_) + 1),
      magnitude_(static_cast<std::size_t>(lastFactor_) + 1), segmentStart_(plan.size()),
      rowValues_(2 + 2 * static_cast<std::size_t>(plan.answerSlots)),
      answered_(plan.conditions.size()), ignoredPlanes_{plan.beamPlanes[0] ? 0.0 : INFINITY,
                                                        plan.beamPlanes[1] ? 0.0 : INFINITY} {
    const int n = static_cast<int>(plan.size());
    const auto firstFactor = [&](int k) { return k == 0 ? lastFactor_ : k; };
    const auto lastFactor = [&](int k) { return k == 0 ? lastFactor_ : k == n - 1 ? k : lastFactor_ - k; };
    runFirst_ = firstFactor(fast_);
    runLast_ = lastFactor(fast_);
    for (int k = 0; k < n; ++k) {
        const PlannedElement& element = plan.elements[static_cast<std::size_t>(k)];
        if (element.count() > 1 || element.context >= 0)
            live_.push_back(k);
        if (k == fast_ || element.context == fast_) {
            runSet_.push_back(k);
            runFirst_ = std::min(runFirst_, firstFactor(k));
            runLast_ = std::max(runLast_, lastFactor(k));
        }
    }
    for (int k = 0; k < n; ++k)
        if (firstFactor(k) >= runFirst_ && lastFactor(k) <= runLast_)
            runSpan_.push_back(k);
    // Each of the at most lastFactor_ products in either computation rounds every entry twice,
    // relative to the magnitudes: twice the sum of both bounds covers the traces and halves too.
    errorScale_ = (4.0 * lastFactor_ + 64.0) * 0x1p-53;
    product_.resize(static_cast<std::size_t>(runFirst_));
    magnitude_.resize(static_cast<std::size_t>(runFirst_));
    product_[0] = identity;
    magnitude_[0] = identity;
    everyProduct_ = plan.radiusAt >= 0 ||
                    std::any_of(plan.conditions.begin(), plan.conditions.end(),
                                [](const PlannedCondition& c) { return c.kind == ConditionKind::WElement; });
    for (std::vector<PairedMatrix>& products : laneProducts_)
        products.resize(static_cast<std::size_t>(lastFactor_ - runFirst_ + 1));
}

void CombinationWalker::run(std::uint64_t first, std::uint64_t last, RowBlock& rows) {
    if (first >= last)
        return;
    moveTo(first);
    const int count = plan_.elements[static_cast<std::size_t>(fast_)].count();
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
            collectCandidates(value, stretchEnd);
            // Two round trips at a time: their chains of products run side by side.
            for (std::size_t i = 0; i < candidates_.size(); i += 2) {
                const std::array<int, 2> pair{candidates_[i],
                                              candidates_[std::min(i + 1, candidates_.size() - 1)]};
                formRoundTrips(pair);
                for (std::size_t lane = 0; lane < 2 && i + lane < candidates_.size(); ++lane)
                    examine(lane, pair[lane],
                            combination + static_cast<std::uint64_t>(pair[lane] - firstValue), rows);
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
    for (auto it = plan_.varying.rbegin(); it != plan_.varying.rend(); ++it) {
        const auto count = static_cast<std::uint64_t>(plan_.elements[static_cast<std::size_t>(*it)].count());
        valueIndex_[static_cast<std::size_t>(*it)] = static_cast<int>(combination % count);
        combination /= count;
    }
    const int fastValue = valueIndex_[static_cast<std::size_t>(fast_)];
    for (int k = 0; k < static_cast<int>(plan_.size()); ++k)
        setState(k, stateAt(k, fastValue));
    multiplyPrefixFrom(1);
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

void CombinationWalker::nextRun() {
    valueIndex_[static_cast<std::size_t>(fast_)] =
        plan_.elements[static_cast<std::size_t>(fast_)].count() - 1;
    const int changed = advance();
    int firstChanged = lastFactor_ + 1;
    for (const int k : live_) {
        if (k < changed)
            continue;
        const ElementState* state = stateAt(k, 0);
        if (state == state_[static_cast<std::size_t>(k)])
            continue;
        setState(k, state);
        firstChanged = std::min(firstChanged, k > 0 ? k : lastFactor_);
    }
    multiplyPrefixFrom(firstChanged);
}

const ElementState* CombinationWalker::stateAt(int element, int fastValue) const {
    const auto valueOf = [&](int k) {
        return k == fast_ ? fastValue : valueIndex_[static_cast<std::size_t>(k)];
    };
    const PlannedElement& planned = plan_.elements[static_cast<std::size_t>(element)];
    const int context = planned.context >= 0 ? valueOf(planned.context) : 0;
    return &planned.states[static_cast<std::size_t>(context * planned.count() + valueOf(element))];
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

void CombinationWalker::prepareRun() {
    PairedMatrix after = identity;
    PairedMatrix afterMagnitude = identity;
    for (int t = runLast_ + 1; t <= lastFactor_; ++t) {
        const Factor& factor = factor_[static_cast<std::size_t>(t)];
        after = factor * after;
        afterMagnitude = magnitude(*factor.matrix) * afterMagnitude;
    }
    // trace(after * run * before) = trace(run * (before * after))
    closing_ = {product_[static_cast<std::size_t>(runFirst_ - 1)] * after,
                magnitude_[static_cast<std::size_t>(runFirst_ - 1)] * afterMagnitude};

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

void CombinationWalker::collectCandidates(int firstValue, int endValue) {
    // Magnitudes no smaller than every part's make a bound no smaller than each one's: rounding
    // is monotonic, and every term is a product of non-negative numbers.
    const PlanePair bound =
        traceOfProduct(stretchMagnitude_, closing_.magnitude) * errorScale_ + 0x1p-900 + ignoredPlanes_;
    const PairedMatrix closing = closing_.product;
    const PairedMatrix* part = &runParts_[static_cast<std::size_t>(firstValue - runFactorsFirst_)];
    candidates_.clear();
    for (int value = firstValue; value < endValue; ++value, ++part)
        if (!surelyUnstable(*part, closing, bound))
            candidates_.push_back(value);
}

void CombinationWalker::fillRunFactors(int firstValue) {
    const int end =
        std::min(plan_.elements[static_cast<std::size_t>(fast_)].count(), firstValue + runFactorStretch);
    runParts_.clear();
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
        runParts_.push_back(part.product);
        stretchMagnitude_ = larger(stretchMagnitude_, part.magnitude);
    }
    runFactorsFirst_ = firstValue;
}

void CombinationWalker::formRoundTrips(const std::array<int, 2>& fastValues) {
    const auto runLength = static_cast<std::size_t>(runLast_ - runFirst_ + 1);
    const auto laneRun = [&](int fastValue) {
        return &runFactorList_[static_cast<std::size_t>(fastValue - runFactorsFirst_) * runLength];
    };
    multiplyLanes(product_[static_cast<std::size_t>(runFirst_ - 1)],
                  {laneRun(fastValues[0]), laneRun(fastValues[1])}, runLength, factor_.data() + runLast_ + 1,
                  static_cast<std::size_t>(lastFactor_ - runLast_),
                  {laneProducts_[0].data(), laneProducts_[1].data()}, everyProduct_);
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
    const PairedMatrix& last = laneProducts_[lane].back();
    const MatrixPair roundTrip{last.plane(Tangential), last.plane(Sagittal)};
    const double n = referenceIndex();
    for (int p = 0; p < 2; ++p)
        if (plan_.beamPlanes[p] && !isConfined(roundTrip[p], plan_.wl, n))
            return;
    q0_.reset();
    traced_ = 0;
    if (plan_.traceAlongCavity && !beamHeldAlongCavity())
        return;
    ++rows.stableCombinations;
    const std::array<double, 2> stability{normalisedStability(roundTrip[Tangential]),
                                          normalisedStability(roundTrip[Sagittal])};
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
        const std::optional<ConditionAnswer> answer = evaluate(condition, roundTrip, stability);
        if (!answer) {
            ++rows.unanswered[c];
            if (plan_.keep == KeepRule::EveryAnswer)
                return;
        }
        answered_[c] = answer.has_value();
        anyAnswer = anyAnswer || answer;
        if (condition.slot < 0)
            continue;
        double* values = &rowValues_[2 + 2 * static_cast<std::size_t>(condition.slot)];
        values[0] = answer ? answer->values[0] : 0.0;
        values[1] = answer ? answer->values[1] : 0.0;
    }
    if (anyAnswer)
        rows.addRow(combination, rowValues_.data(), answered_.data());
}

// A "Stability" condition's value is the normalised stability of the round trip.
std::optional<ConditionAnswer> CombinationWalker::evaluate(const PlannedCondition& condition,
                                                           const MatrixPair& roundTrip,
                                                           const std::array<double, 2>& stability) {
    switch (condition.kind) {
    case ConditionKind::Stability:
        return pairInRange(stability, condition.start, condition.end);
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

double CombinationWalker::referenceIndex() const {
    const ElementOptics& first = state_[0]->optics;
    return indexBehind(first.kind, first.refr_index, 1.0);
}

double CombinationWalker::indexInFrontOf(int element) const {
    if (const std::optional<double>& fixed = plan_.fixedIndexInFront[static_cast<std::size_t>(element)])
        return *fixed;
    return orlenz::indexInFrontOf(element, [this](int k, double outside) {
        const ElementOptics& optics = state_[static_cast<std::size_t>(k)]->optics;
        return indexBehind(optics.kind, optics.refr_index, outside);
    });
}

std::optional<ConditionAnswer> CombinationWalker::waistAlong(const PlannedCondition& condition) {
    const std::array<Complex, 2>& start = segmentStart(condition.element);
    const ElementOptics& optics = state_[static_cast<std::size_t>(condition.element)]->optics;
    std::array<double, 2> waists{};
    for (int p = 0; p < 2; ++p)
        waists[p] =
            sampledWaist(start[p], optics.pathLength, optics.refr_index, plan_.wl, optics.radiusDivisor[p]) *
            1000.0;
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
