#pragma once
// Walks a run of consecutive combinations of a search plan and keeps those that are stable in
// both planes and answer the conditions.
//
// The combinations come in runs in which only the fastest-changing axis (the last with more than
// one value: an element's row, or a parameter that moves every element its formulas feed) takes
// its values one after the other. The round trip is the product of its factors (elements 1 ..
// n-1 on the way out, n-2 .. 1 on the way back, element 0), multiplied in the same order as the
// cavity's round trip, so that every number is the cavity's own to the last bit. Within a run
// only the factors of the elements whose state depends on the fast axis change (the fast
// element, and elements whose refractive index in front depends on it), and those of the
// elements between them are fixed: the product of the factors before them is kept, and most
// combinations are dropped without forming the round trip at all. The trace of a product does
// not change under cyclic rotation, so the half trace of every combination of the run is the
// trace of the run's part (its factors' product) times one product of the fixed factors, found with a
// handful of multiply-adds. That value is rounded differently from the round trip's own, so a
// combination is dropped only when the half trace lies outside (-1, 1) by more than a bound on
// the rounding errors of both computations; every other combination gets its exact round trip
// and the same stability test as before.

#include "designer/searchPlan.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orlenz {

class CombinationWalker {
public:
    // Round trips formed together: two chains of products, each in the lanes of a LaneMatrix, so
    // that the processor works on one while the other waits for its last product.
    static constexpr int roundTripsAtOnce = 4;

    explicit CombinationWalker(const SearchPlan& plan);

    // Examines the combinations first .. last - 1 in order, appending the kept ones to rows.
    void run(std::uint64_t first, std::uint64_t last, RowBlock& rows);

    // The fast element's part of the round trip at one value, and the same product formed from
    // the entries' magnitudes (what the rounding errors are bounded by).
    struct RunFactor {
        PairedMatrix product;
        PairedMatrix magnitude;
    };

    // A factor of the round trip, and whether its diagonal is 1 in both planes.
    struct Factor {
        const PairedMatrix* matrix;
        bool unitDiagonal;
    };

    // What the entries of two round trips side by side (LaneMatrix lanes) say, lane by lane: the
    // normalised stability, whether the half trace lies inside the stable range, and whether the
    // test on the entries alone finds a beam (isConfined); a mask of -1 where it does.
    using LaneMask = decltype(LanePair{} < LanePair{});
    struct JudgedLanes {
        LanePair stability;
        LaneMask inside;
        LaneMask surelyBeam;
    };

private:
    void moveTo(std::uint64_t combination);
    // Steps to the next combination; returns the position (SearchPlan::position) of the slowest
    // axis whose value changed.
    int advance();
    // Steps to the first combination of the next run.
    void nextRun();
    // The state of an element when the fast axis has the value at `fastValue`.
    const ElementState* stateAt(int element, int fastValue) const;
    void setState(int element, const ElementState* state);
    // Recomputes the products of the factors before the run's factors, from factor `first` on.
    void multiplyPrefixFrom(int first);
    // Recomputes the products of the factors after the run's, from factor `last` down.
    void multiplyAfterFrom(int last);
    // The product of the fixed factors, in the order that closes the trace.
    void prepareRun();
    // The first and the last factor of the round trip that are the element's (its factors on the
    // way out and back; element 0 closes the round trip, the last element has one factor).
    int firstFactorOf(int element) const { return element == 0 ? lastFactor_ : element; }
    int lastFactorOf(int element) const {
        return element == 0                                    ? lastFactor_
               : element == static_cast<int>(plan_.size()) - 1 ? element
                                                               : lastFactor_ - element;
    }
    // The values of the fast element from firstValue to endValue - 1, all in the stretch of
    // values whose parts are made, whose combination may be stable, into candidates_; returns
    // how many there are.
    std::size_t collectCandidates(int firstValue, int endValue);
    void fillRunFactors(int firstValue);
    // The exact round trips at four values of the fast element, into laneProducts_, and what
    // their entries say of each one's stability and beam, into laneVerdict_ and laneStability_.
    void formRoundTrips(const std::array<int, roundTripsAtOnce>& fastValues);
    // The product of the factors 1 .. factor of the combination being examined.
    const PairedMatrix& pairedProduct(int factor) const;

    // Examines the combination whose round trip is in laneProducts_[lane] (one whose verdict is
    // not BeamVerdict::None).
    void examine(std::size_t lane, int fastValue, std::uint64_t combination, RowBlock& rows);
    // Whether the combination in laneProducts_[lane] holds a beam in the planes asked for: isConfined
    // of each, decided from laneVerdict_ where that suffices.
    bool holdsBeam(std::size_t lane) const {
        const BeamVerdict verdict = laneVerdict_[lane];
        if (verdict == BeamVerdict::Sure && ordinaryMedium(plan_.wl, referenceIndex()))
            return true;
        return verdict != BeamVerdict::None && confinedInPlanesAskedFor(lane);
    }
    bool confinedInPlanesAskedFor(std::size_t lane) const;
    // Whether a condition other than "Stability" answers; its values into `values`.
    bool evaluate(const PlannedCondition& condition, double* values);
    MatrixPair product(int factor) const;
    std::optional<ConditionAnswer> beamAtElement(const PlannedCondition& condition);
    // The radii (µm) of the beam arriving at the element, tangential first.
    std::array<double, 2> radiiAt(int element);
    // The refractive index of the medium in front of the element in the current combination.
    double indexInFrontOf(int element) const;
    // The index at the reference plane, behind element 0 (indexInFrontOf(1)).
    double referenceIndex() const { return indexBehind(state_[0]->optics, 1.0); }
    std::optional<ConditionAnswer> waistAlong(const PlannedCondition& condition);
    std::optional<ConditionAnswer> cavityLength(const PlannedCondition& condition) const;
    // The eigenmodes of the combination being examined.
    const std::array<Complex, 2>& eigenBeams();
    const std::array<Complex, 2>& segmentStart(int element);
    // Whether the eigenmodes of the combination examined stay beams along every path of the
    // cavity, in the planes asked for.
    bool beamHeldAlongCavity();

    const SearchPlan& plan_;
    int lastFactor_;
    int fast_;                 // the axis whose values change from one combination to the next
    std::vector<int> runSet_;  // the elements whose state depends on it
    int runFirst_, runLast_;   // the factors they occupy: runFirst_ .. runLast_
    std::vector<int> runSpan_; // every element whose factors lie in that stretch
    double errorScale_;        // bounds both computations' rounding, relative to the magnitudes
    std::vector<int> live_;    // elements whose state can change from one combination to the next
    // For each element, the latest position among the axes its state depends on: a step of the
    // combinations whose slowest changed axis comes later leaves its state as it was.
    std::vector<int> lastPosition_;
    std::vector<int> valueIndex_;
    std::vector<const ElementState*> state_;
    // The round trip's factors in order of multiplication and the running products before the
    // run's factors, which hold for the whole run: product_[t] is factor t times product_[t - 1],
    // product_[0] the identity; their magnitudes in magnitude_.
    std::vector<Factor> factor_;
    std::vector<PairedMatrix> product_;
    std::vector<PairedMatrix> magnitude_;
    // The products of the factors after the run's, which hold for the whole run: after_[t] is the
    // product of the factors lastFactor_ .. t, formed as after_[t + 1] times factor t, and
    // after_[lastFactor_ + 1] the identity; their magnitudes in afterMagnitude_. Only the pre-filter
    // reads them, whose bound holds for products formed in any order (it counts the products,
    // each rounding every entry by at most the same bound relative to the magnitudes).
    std::vector<PairedMatrix> after_;
    std::vector<PairedMatrix> afterMagnitude_;
    // For the combinations of a run whose round trips are formed together: the products from
    // runFirst_ on.
    std::array<std::vector<PairedMatrix>, roundTripsAtOnce> laneProducts_;
    // Which of those products are stored: those the conditions read (the last always).
    std::vector<std::uint8_t> storedProducts_;
    const std::vector<PairedMatrix>* examined_ = nullptr; // the products of the combination examined
    // The product of the factors after the run's and before them, and its magnitude.
    RunFactor closing_;
    // The fast element's parts for a stretch of its values, and the states they were made from;
    // for each value, the run's factors in order and the states of the run's elements.
    std::vector<LaneMatrix> stretchParts_; // two values' parts side by side (collectMaybeStable)
    PairedMatrix stretchMagnitude_{};      // no entry smaller than any of the parts' magnitudes
    std::vector<Factor> runFactorList_;
    std::vector<const ElementState*> runStates_;
    int runFactorsFirst_ = -1;
    std::vector<const ElementState*> runFactorsKey_;
    std::vector<int> candidates_;

    std::optional<std::array<Complex, 2>> q0_;
    int traced_ = 0; // elements the beam has been traced through
    std::array<Complex, 2> tracedBeam_{};
    std::vector<std::array<Complex, 2>> segmentStart_;

    // What the entries of the round trips in laneProducts_ say of the planes asked for:
    // some plane lies outside the stable range (no beam), every one is inside and the test on
    // its entries finds a beam there (a beam in an ordinary medium), or isConfined must decide.
    enum class BeamVerdict : std::uint8_t { None, Sure, Ask };
    std::array<BeamVerdict, roundTripsAtOnce> laneVerdict_{};
    std::array<std::array<double, 2>, roundTripsAtOnce> laneStability_{}; // normalised, tangential first

    std::vector<double> rowValues_; // the row being examined, as a RowBlock stores it
    std::vector<std::uint8_t> answered_;
    // -1 in the lanes of a plane whose beam is not asked for (which passes every test), else 0.
    LaneMask ignoredLanes_;
    // Added to the rounding bound of a plane whose stability is not asked for: 0 or infinity.
    PlanePair ignoredPlanes_;
};

} // namespace orlenz
