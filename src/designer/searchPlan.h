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

// An axis of the combinations: element k's row is axis k, the request's parameter j axis
// size() + j (SearchPlan).
struct AxisStride {
    int axis = 0;
    int stride = 1;
};

struct PlannedElement {
    std::vector<double> values;
    // The axes the element's state depends on, each with its stride in `states`: its own row
    // (stride 1) first; the element whose value decides the refractive index this element is
    // built with (the index in front of an interface, the index outside a faced element) when
    // that index changes with the value; and the parameters its entries' formulas read, or the
    // index in front changes with. A state is states[sum of stride * value index of axis].
    std::vector<AxisStride> dependencies;
    std::vector<ElementState> states;

    int count() const { return static_cast<int>(values.size()); }
    bool dependsOn(int axis) const;
};

struct SearchPlan {
    std::vector<PlannedElement> elements;
    std::vector<std::vector<double>> parameterValues; // of the request's parameters, axes size() + j
    std::vector<int> varying; // axes with more than one value, in the order of the combinations
    // (the parameters' first, then the elements')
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
    int axes() const { return static_cast<int>(elements.size() + parameterValues.size()); }
    const std::vector<double>& axisValues(int axis) const {
        return axis < static_cast<int>(size()) ? elements[static_cast<std::size_t>(axis)].values
                                               : parameterValues[static_cast<std::size_t>(axis) - size()];
    }
    int count(int axis) const { return static_cast<int>(axisValues(axis).size()); }
    // Where the axis comes in the order of the combinations, slowest first.
    int position(int axis) const {
        const int n = static_cast<int>(size());
        return axis < n ? axis + static_cast<int>(parameterValues.size()) : axis - n;
    }
    // The value index of every axis in a combination.
    std::vector<int> valueIndices(std::uint64_t combination) const;
    // Whether every element's state in the combination can be calculated.
    bool calculable(std::uint64_t combination) const;
};

// The plan of a request, or why it cannot be searched.
struct PlanOutcome {
    std::optional<SearchPlan> plan;
    SearchStatus refusal = SearchStatus::Finished;
};
PlanOutcome planSearch(const DesignRequest& request);

// The number of values of a row: its count cut toward zero; a count below 1 gives none.
double valueCount(const DesignerElement& element);
double valueCount(const DesignerParameter& parameter);
// The values of a row: count values evenly spaced from start to end.
std::vector<double> designerValues(const DesignerElement& element);
std::vector<double> designerValues(const DesignerParameter& parameter);
// The header names of a search over these value lists: each parameter's name and each element
// with more than one value ("3 Distance"; "2 Curved Mirror: angle of incidence (°)" where the
// row varies another entry than its type's swept parameter), or every element's bare type name
// when nothing has more than one.
std::vector<std::string> headerNames(const DesignRequest& request,
                                     const std::vector<std::vector<double>>& values,
                                     const std::vector<std::vector<double>>& parameterValues);

} // namespace orlenz
