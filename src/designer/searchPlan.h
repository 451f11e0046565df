#pragma once
// What a search works from, computed once before any combination is examined: every element's
// values and, for each value, everything a combination needs of the element.

#include "designer/designSearch.h"
#include "optics/beamTrace.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace orlenz {

// The tangential and the sagittal value of one matrix entry, side by side in one register
// (a GCC and Clang vector type; arithmetic on it is that of each double).
using PlanePair = double __attribute__((vector_size(2 * sizeof(double))));

// A matrix pair stored entry by entry, so that both planes are multiplied at once.
struct PairedMatrix {
    PlanePair A, B, C, D;

    static PairedMatrix of(const Matrix2& tangential, const Matrix2& sagittal);
    Matrix2 plane(int p) const { return {A[p], B[p], C[p], D[p]}; }
};

// Two matrix pairs side by side (those of two combinations), entry by entry: (tangential,
// sagittal) of the first, then of the second, in one register of four doubles where the
// processor has one.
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

// One element at one of its values.
struct ElementState {
    ElementOptics optics;   // what the beam meets, as the beam trace passes it
    PairedMatrix out;       // the round trip's factor on the way out
    PairedMatrix back;      // on the way back: the reversed matrices
    double distance = 0.0;  // length-bearing types only
    bool calculable = true; // calculableEntries of the element's entries
};

enum class ConditionKind { Stability, W0, WElement, Waist, CavLength, Never };

struct PlannedCondition {
    ConditionKind kind = ConditionKind::Never;
    double start = 0.0;
    double end = 0.0;
    int element = -1;                        // the element measured by "w(element)" and "Waist"
    RadiusKind radius = RadiusKind::Reduced; // the radius "Waist" measures
    int slot = -1;                           // where a row stores the answer's values (none for "Stability")
};

struct PlannedElement {
    std::vector<double> values;
    // The element whose value decides the refractive index this element is built with (the
    // index in front of an interface, the index outside a faced element) when that index
    // changes with the value; -1 when it is fixed.
    int context = -1;
    // The states of every value, for every value of the context element:
    // states[contextValue * values.size() + value].
    std::vector<ElementState> states;

    int count() const { return static_cast<int>(values.size()); }
};

struct SearchPlan {
    std::vector<PlannedElement> elements;
    std::vector<int> varying;       // elements with more than one value, in element order
    std::vector<int> lengthBearing; // in element order
    std::vector<PlannedCondition> conditions;
    int answerSlots = 0; // stored answers per row
    double wl = 0.001;
    KeepRule keep = KeepRule::AnyAnswer;
    std::array<bool, 2> beamPlanes{true, true};
    int radiusAt = -1;
    std::uint64_t total = 0; // number of combinations
    bool everyStateCalculable = true;
    // Whether some element state can turn a beam into no beam (a determinant of 0 or below, as a
    // custom element may have): then a combination holds a beam only where its eigenmode stays a
    // beam all along the cavity (holdsBeamAlong), as the cavity's calculation demands. Elsewhere
    // a beam confined at the reference plane is one everywhere.
    bool traceAlongCavity = false;
    // For each element, the refractive index of the medium in front of it (indexInFrontOf) where
    // no combination changes it.
    std::vector<std::optional<double>> fixedIndexInFront;

    std::size_t size() const { return elements.size(); }
};

// The plan of a request, or why it cannot be searched.
struct PlanOutcome {
    std::optional<SearchPlan> plan;
    SearchStatus refusal = SearchStatus::Finished;
};
PlanOutcome planSearch(const DesignRequest& request);

// The number of values of a row: its count cut toward zero; a count below 1 gives none.
double valueCount(const DesignerElement& element);
// The values of a row: count values evenly spaced from start to end.
std::vector<double> designerValues(const DesignerElement& element);
// The header names of a search over these value lists.
std::vector<std::string> headerNames(const std::vector<DesignerElement>& elements,
                                     const std::vector<std::vector<double>>& values);

} // namespace orlenz
