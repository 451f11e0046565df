#include "designer/searchPlan.h"

#include "common/numberText.h"
#include "optics/elementFeatures.h"

#include <algorithm>
#include <cmath>

namespace orlenz {

namespace {
// Bounds that keep a search within memory: values of one element, precomputed element states
// and combinations (whose index must fit in 64 bits).
constexpr double maxValuesPerElement = 1e6;
constexpr std::size_t maxElementStates = std::size_t{1} << 18;
constexpr std::uint64_t maxCombinations = std::uint64_t{1} << 62;

bool isMirror(const std::string& type) {
    return type.find("Mirror") != std::string::npos;
}

bool searchable(const std::vector<DesignerElement>& elements) {
    if (elements.size() < 3 || !isMirror(elements.front().Type) || !isMirror(elements.back().Type))
        return false;
    for (std::size_t k = 0; k < elements.size(); ++k) {
        const DesignerElement& element = elements[k];
        if (element.Order != static_cast<int>(k) || !isKnownType(element.Type))
            return false;
        if (element.Type == ElementType::CustomElement && !element.customMatrix)
            return false;
    }
    return true;
}

// The element at `value`, built behind a medium of index `front`: the incoming index of an
// interface, the outside index at the faces of a block or Brewster element.
ElementState makeState(const DesignerElement& element, double value, double front) {
    using namespace ElementType;
    const EntryField swept = element.swept.value_or(
        sweptParameter(element.Type) == SweptParameter::entry1 ? EntryField::entry1 : EntryField::entry2);
    const double entry1 = swept == EntryField::entry1 ? value : element.oldEntry1;
    const double entry2 = swept == EntryField::entry2 ? value : element.oldEntry2;
    const ElementFragment fragment = assign(element.Type, entry1, entry2, front);

    ElementState state;
    state.distance = fragment.distance.value_or(0.0);
    state.optics =
        elementOptics(element.Type, element.Type == CustomElement ? *element.customMatrix : *fragment.matrix,
                      fragment.refr_index, state.distance, front);
    const MatrixPair& matrix = state.optics.matrix;
    state.out = PairedMatrix::of(matrix[Tangential], matrix[Sagittal]);
    state.back = PairedMatrix::of(matrix[Tangential].reversed(), matrix[Sagittal].reversed());
    state.calculable = calculableEntries(element.Type, entry1, entry2);
    return state;
}

// Whether every matrix the beam meets at the element has a positive determinant in both planes.
bool keepsEveryBeam(const ElementState& state) {
    const ElementOptics& optics = state.optics;
    for (const MatrixPair* matrices : {&optics.matrix, &optics.entryFace, &optics.exitFace})
        for (const Matrix2& m : *matrices)
            if (!(m.determinant() > 0.0))
                return false;
    return true;
}

// The refractive index behind the element at each of its values.
std::vector<double> indicesBehind(const DesignerElement& element, const std::vector<double>& values) {
    std::vector<double> indices;
    for (const double value : values)
        indices.push_back(makeState(element, value, 1.0).optics.refr_index);
    return indices;
}

bool allEqual(const std::vector<double>& values) {
    for (const double value : values)
        if (value != values.front())
            return false;
    return true;
}

// The element whose index is in front of element k: the last one before it that does not keep the
// medium (keepsMediumBehind); -1 where there is none (air, as in front of element 0).
int frontElement(const std::vector<DesignerElement>& elements, int k) {
    for (int j = k - 1; j >= 0; --j)
        if (!keepsMediumBehind(elements[static_cast<std::size_t>(j)].Type))
            return j;
    return -1;
}

// Whether every state of the element lets the beam out into the same medium.
bool sameIndexBehind(const PlannedElement& element) {
    const ElementOptics& first = element.states.front().optics;
    for (const ElementState& state : element.states)
        if (state.optics.keepsMedium != first.keepsMedium ||
            (!first.keepsMedium && state.optics.refr_index != first.refr_index))
            return false;
    return true;
}

void planFixedIndices(SearchPlan& plan) {
    const auto indexBehindElement = [&plan](int k, double outside) {
        return indexBehind(plan.elements[static_cast<std::size_t>(k)].states.front().optics, outside);
    };
    bool fixed = true;
    for (int k = 0; k < static_cast<int>(plan.size()); ++k) {
        // The medium in front of element k comes from the elements before it (and element 0).
        fixed = fixed && sameIndexBehind(plan.elements[static_cast<std::size_t>(std::max(k - 1, 0))]);
        plan.fixedIndexInFront.push_back(fixed ? std::optional<double>(indexInFrontOf(k, indexBehindElement))
                                               : std::nullopt);
    }
}

PlannedCondition planCondition(const DesignCondition& condition,
                               const std::vector<DesignerElement>& elements) {
    using namespace ConditionName;
    PlannedCondition planned;
    planned.start = condition.start.value_or(0.0);
    planned.end = condition.end.value_or(0.0);
    const std::string& name = condition.name;
    if (name == Stability)
        planned.kind = ConditionKind::Stability;
    else if (name == W0)
        planned.kind = ConditionKind::W0;
    else if (name == CavLength)
        planned.kind = ConditionKind::CavLength;
    else if (conditionNeedsElement(name) && condition.element && *condition.element >= 0 &&
             *condition.element < static_cast<int>(elements.size())) {
        const bool waist = name == Waist;
        if (!waist || isLengthBearing(elements[static_cast<std::size_t>(*condition.element)].Type)) {
            planned.kind = waist ? ConditionKind::Waist : ConditionKind::WElement;
            planned.element = *condition.element;
            planned.radius = condition.radius;
        }
    }
    return planned;
}

// Builds every element's states; false when there would be too many.
bool planStates(const std::vector<DesignerElement>& elements, SearchPlan& plan) {
    std::vector<std::vector<double>> indices;
    for (std::size_t k = 0; k < elements.size(); ++k)
        indices.push_back(indicesBehind(elements[k], plan.elements[k].values));

    std::size_t stateCount = 0;
    for (std::size_t k = 0; k < elements.size(); ++k) {
        PlannedElement& planned = plan.elements[k];
        const int front = frontElement(elements, static_cast<int>(k));
        const std::vector<double> fixedFront{front >= 0 && !indices[front].empty() ? indices[front][0] : 1.0};
        const bool usesFront = usesIndexInFront(elements[k].Type);
        const bool frontVaries = usesFront && front >= 0 && !allEqual(indices[front]);
        planned.context = frontVaries ? front : -1;
        const std::vector<double>& fronts = frontVaries ? indices[front] : fixedFront;

        stateCount += fronts.size() * planned.values.size();
        if (stateCount > maxElementStates)
            return false;
        for (const double frontIndex : fronts)
            for (const double value : planned.values) {
                planned.states.push_back(makeState(elements[k], value, frontIndex));
                const ElementState& state = planned.states.back();
                plan.everyStateCalculable = plan.everyStateCalculable && state.calculable;
                // (a state that cannot be calculated holds no beam anyway)
                plan.traceAlongCavity = plan.traceAlongCavity || (state.calculable && !keepsEveryBeam(state));
            }
    }
    return true;
}
} // namespace

PairedMatrix PairedMatrix::of(const Matrix2& tangential, const Matrix2& sagittal) {
    return {PlanePair{tangential.A, sagittal.A}, PlanePair{tangential.B, sagittal.B},
            PlanePair{tangential.C, sagittal.C}, PlanePair{tangential.D, sagittal.D}};
}

SweptParameter sweptParameter(const std::string& type) {
    return type == ElementType::FlatInterface ? SweptParameter::entry2 : SweptParameter::entry1;
}

double valueCount(const DesignerElement& element) {
    const double count = std::trunc(element.count.value_or(0.0));
    return count >= 1.0 ? count : 0.0;
}

std::optional<std::uint64_t> combinationCount(const DesignRequest& request) {
    std::uint64_t total = 1;
    for (const DesignerElement& element : request.elements) {
        const double count = valueCount(element);
        if (count > maxValuesPerElement)
            return std::nullopt;
        if (count == 0.0)
            total = 0;
        else if (total > maxCombinations / static_cast<std::uint64_t>(count))
            return std::nullopt;
        else
            total *= static_cast<std::uint64_t>(count);
    }
    return total;
}

std::vector<double> designerValues(const DesignerElement& element) {
    return linspace(element.start.value_or(0.0), element.end.value_or(0.0),
                    static_cast<int>(valueCount(element)));
}

std::vector<std::string> headerNames(const std::vector<DesignerElement>& elements,
                                     const std::vector<std::vector<double>>& values) {
    std::vector<std::string> names;
    for (std::size_t k = 0; k < elements.size(); ++k)
        if (values[k].size() > 1)
            names.push_back(std::to_string(elements[k].Order) + " " + elements[k].Type);
    if (names.empty())
        for (const DesignerElement& element : elements)
            names.push_back(element.Type);
    return names;
}

PlanOutcome planSearch(const DesignRequest& request) {
    const std::vector<DesignerElement>& elements = request.elements;
    if (!searchable(elements))
        return {std::nullopt, SearchStatus::InvalidCavity};
    const std::optional<std::uint64_t> total = combinationCount(request);
    if (!total)
        return {std::nullopt, SearchStatus::TooLarge};

    SearchPlan plan;
    plan.total = *total;
    plan.wl = request.wl_mm;
    plan.keep = request.keep;
    plan.beamPlanes = request.beamPlanes;
    if (request.keep == KeepRule::EveryBeam && request.radiusAt >= 0 &&
        request.radiusAt < static_cast<int>(elements.size())) {
        plan.radiusAt = request.radiusAt;
        plan.answerSlots = 1;
    }
    for (std::size_t k = 0; k < elements.size(); ++k) {
        PlannedElement planned;
        planned.values = designerValues(elements[k]);
        if (planned.values.size() > 1)
            plan.varying.push_back(static_cast<int>(k));
        if (isLengthBearing(elements[k].Type))
            plan.lengthBearing.push_back(static_cast<int>(k));
        plan.elements.push_back(std::move(planned));
    }
    if (!planStates(elements, plan))
        return {std::nullopt, SearchStatus::TooLarge};
    if (plan.total > 0)
        planFixedIndices(plan);
    const std::vector<DesignCondition> none;
    for (const DesignCondition& condition : plan.keep == KeepRule::EveryBeam ? none : request.conditions) {
        plan.conditions.push_back(planCondition(condition, elements));
        if (condition.name != ConditionName::Stability)
            plan.conditions.back().slot = plan.answerSlots++;
    }
    return {std::move(plan), SearchStatus::Finished};
}

} // namespace orlenz
