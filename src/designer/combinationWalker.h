#pragma once
// Walks a run of consecutive combinations of a search plan and keeps those that are stable in
// both planes and answer the conditions. Consecutive combinations differ in a few elements only,
// so the round trip is kept as running products of its factors and recomputed from the first
// factor that changed, in the same order of multiplication as the cavity's round trip.

#include "designer/searchPlan.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orlenz {

class CombinationWalker {
public:
    explicit CombinationWalker(const SearchPlan& plan);

    // Examines the combinations first .. last - 1 in order, appending the kept ones to rows.
    void run(std::uint64_t first, std::uint64_t last, RowBlock& rows);

private:
    void moveTo(std::uint64_t combination);
    // Steps to the next combination; returns the slowest element whose value changed.
    int advance();
    // Takes the current states of the elements from `element` on and updates the products.
    void refreshFrom(int element);
    void setState(int element, const ElementState* state);
    const ElementState* currentState(int element) const;
    void multiplyFrom(int factor);

    void examine(std::uint64_t combination, RowBlock& rows);
    std::optional<ConditionAnswer> evaluate(const PlannedCondition& condition, const MatrixPair& roundTrip);
    MatrixPair product(int factor) const;
    std::optional<ConditionAnswer> beamAtElement(const PlannedCondition& condition);
    // The refractive index of the medium in front of the element in the current combination.
    double indexInFrontOf(int element) const;
    std::optional<ConditionAnswer> waistAlong(const PlannedCondition& condition);
    std::optional<ConditionAnswer> cavityLength(const PlannedCondition& condition) const;
    // The beam of the combination being examined, computed on first use.
    const std::array<Complex, 2>& eigenBeams();
    const std::array<Complex, 2>& segmentStart(int element);

    const SearchPlan& plan_;
    int lastFactor_;
    std::vector<int> live_; // elements whose state can change from one combination to the next
    std::vector<int> valueIndex_;
    std::vector<const ElementState*> state_;
    // The round trip's factors in order of multiplication (elements 1 .. n-1 on the way out,
    // n-2 .. 1 on the way back, element 0) and the running products: product_[t] is factor t
    // times product_[t - 1], product_[0] the identity.
    std::vector<const PairedMatrix*> factor_;
    std::vector<PairedMatrix> product_;

    std::optional<std::array<Complex, 2>> q0_;
    int traced_ = 0; // elements the beam has been traced through
    std::array<Complex, 2> tracedBeam_{};
    std::vector<std::array<Complex, 2>> segmentStart_;

    std::vector<std::array<double, 2>> answers_;
    std::vector<std::uint8_t> answered_;
};

} // namespace orlenz
