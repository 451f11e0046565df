/*
 * Turns a designer request into a SearchPlan: the values of its rows and parameters, the
 * precomputed states of its elements and the conditions in the form the search tests. planSearch
 * refuses an unsuitable cavity or too many combinations, collects the values, and then has
 * planStates build the states from the first element to the last, because an element may need the
 * index left by one before it. Axis numbers run over the elements first, 0 to n - 1, and the
 * parameters from n on. The varying list instead holds the parameters first, and the numbering of
 * combinations follows that list.
 */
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
// Applies to the states of one element and to the sum over the elements; 2^18 is 262144.
constexpr std::size_t maxElementStates = std::size_t{1} << 18;
constexpr std::uint64_t maxCombinations = std::uint64_t{1} << 62;

// Goes by the name alone: a type counts as a mirror when "Mirror" appears anywhere in it, with
// that capital.
bool isMirror(const std::string& type) {
    return type.find("Mirror") != std::string::npos;
}

// Requires a mirror at both ends with something between them, and Order equal to the place in the
// list, since the planning code uses the two interchangeably.
bool searchable(const std::vector<DesignerElement>& elements) {
    if (elements.size() < 3 || !isMirror(elements.front().Type) || !isMirror(elements.back().Type))
        return false;
    for (std::size_t k = 0; k < elements.size(); ++k) {
        const DesignerElement& element = elements[k];
        if (element.Order != static_cast<int>(k) || !isKnownType(element.Type))
            return false;
        // makeState dereferences customMatrix without a test, so a custom element that lacks one
        // must be stopped here.
        if (element.Type == ElementType::CustomElement && !element.customMatrix)
            return false;
    }
    return true;
}

// The element with entries `entry1` and `entry2`, built behind a medium of index `front`: the
// incoming index of an interface, the outside index at the faces of a block or Brewster element.
ElementState makeState(const DesignerElement& element, double entry1, double entry2, double front) {
    using namespace ElementType;
    const ElementFragment fragment = assign(element.Type, entry1, entry2, front);

    ElementState state;
    // An element without a length counts as 0 long.
    state.distance = fragment.distance.value_or(0.0);
    state.optics =
        elementOptics(element.Type, element.Type == CustomElement ? *element.customMatrix : *fragment.matrix,
                      fragment.refr_index, state.distance, front);
    const MatrixPair& matrix = state.optics.matrix;
    // Both directions through the element are stored ready for use, so that the reversed matrices
    // are worked out once per state.
    state.out = PairedMatrix::of(matrix[Tangential], matrix[Sagittal]);
    state.back = PairedMatrix::of(matrix[Tangential].reversed(), matrix[Sagittal].reversed());
    // The matrices are built even for entries that cannot be calculated; this flag is what tells
    // such a state apart.
    state.calculable = calculableEntries(element.Type, entry1, entry2);
    return state;
}

// Whether every matrix the beam meets at the element has a positive determinant in both planes.
bool keepsEveryBeam(const ElementState& state) {
    const ElementOptics& optics = state.optics;
    // The faces are tested beside the whole element's matrix. The negated comparison also fails a
    // determinant that is not a number.
    for (const MatrixPair* matrices : {&optics.matrix, &optics.entryFace, &optics.exitFace})
        for (const Matrix2& m : *matrices)
            if (!(m.determinant() > 0.0))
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
    // Needs at least one state. Where the states all keep the medium their own index is ignored,
    // since the beam leaves into whatever lies in front. Indices are compared exactly, without a
    // tolerance.
    const ElementOptics& first = element.states.front().optics;
    for (const ElementState& state : element.states)
        if (state.optics.keepsMedium != first.keepsMedium ||
            (!first.keepsMedium && state.optics.refr_index != first.refr_index))
            return false;
    return true;
}

// Stores the index in front of each element where it is the same in every combination, read from
// the first states. Once an element's outgoing medium varies, `fixed` stays false for the rest of
// the chain: if element 2 varies, element 3 is the first without a value, and those after it have
// none either.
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
    // A missing limit counts as 0.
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
        // A waist is accepted only in an element that has a length. Otherwise, or with an unknown
        // name or an element out of range, `planned` keeps its default kind and element.
        const bool waist = name == Waist;
        if (!waist || isLengthBearing(elements[static_cast<std::size_t>(*condition.element)].Type)) {
            planned.kind = waist ? ConditionKind::Waist : ConditionKind::WElement;
            planned.element = *condition.element;
            planned.radius = condition.radius;
        }
    }
    return planned;
}

// The entries of one element that formulas of the varied parameters set: which, and the rule
// that gives their values at the parameters' values (optics' Variation).
struct FedEntries {
    // Knows all the request's parameters, so valuesAt takes one value for each of them, in the
    // request's order.
    Variation variation;
    std::vector<int> axes; // the parameters' axes they read, in axis order
};

FedEntries fedEntries(const DesignRequest& request, int k, int firstParameterAxis) {
    const DesignerElement& element = request.elements[static_cast<std::size_t>(k)];
    std::vector<FormulaEntry> formulas;
    for (const EntryField field : {EntryField::entry1, EntryField::entry2})
        if (const std::string& formula = element.formulas[field == EntryField::entry1 ? 0 : 1];
            !formula.empty())
            formulas.push_back({k, field, formula});
    std::vector<VariedQuantity> parameters;
    for (const DesignerParameter& parameter : request.parameters)
        parameters.push_back(VariedQuantity::named(parameter.name));
    FedEntries fed{Variation(std::move(parameters), formulas, request.parameterValues), {}};
    // `q` is a parameter's place in the request, and the axis adds the number of elements: with 5
    // elements, a formula that reads the second parameter (q = 1) depends on axis 6.
    for (const Variation::SetEntry& set : fed.variation.entriesSet())
        for (const std::size_t q : set.quantities)
            fed.axes.push_back(firstParameterAxis + static_cast<int>(q));
    // Two formulas may read the same parameter. It must be listed once, or planStates would
    // multiply the states by its count twice.
    std::sort(fed.axes.begin(), fed.axes.end());
    fed.axes.erase(std::unique(fed.axes.begin(), fed.axes.end()), fed.axes.end());
    return fed;
}

// Whether every state of the element lets the beam out into a medium of the same index.
bool sameIndexBehindEvery(const PlannedElement& element) {
    // Unlike sameIndexBehind this compares the index alone, as it is asked about an element that
    // does not keep the medium. An element without states passes, since the loop never reaches
    // front().
    for (const ElementState& state : element.states)
        if (state.optics.refr_index != element.states.front().optics.refr_index)
            return false;
    return true;
}

// The place of an element's state for given value indices, one per axis. With 3 values of its own
// (stride 1) and a parameter (stride 3), own value 2 and parameter value 1 give 2 * 1 + 1 * 3 = 5.
// Axes the element does not depend on are ignored, so one state serves many combinations.
std::size_t stateIndex(const PlannedElement& element, const std::vector<int>& valueIndex) {
    std::size_t index = 0;
    for (const AxisStride& dependency : element.dependencies)
        index += static_cast<std::size_t>(dependency.stride) *
                 static_cast<std::size_t>(valueIndex[static_cast<std::size_t>(dependency.axis)]);
    return index;
}

// The states of element k at every combination of the axes it depends on, in the order of its
// strides.
void makeStates(const DesignRequest& request, SearchPlan& plan, int k, const FedEntries& fed, int front,
                bool frontVaries) {
    const DesignerElement& element = request.elements[static_cast<std::size_t>(k)];
    PlannedElement& planned = plan.elements[static_cast<std::size_t>(k)];
    const int n = static_cast<int>(plan.size());
    const EntryField swept = sweptEntry(element);
    std::size_t total = 1;
    for (const AxisStride& dependency : planned.dependencies)
        total *= static_cast<std::size_t>(plan.count(dependency.axis));
    // One index per axis of the plan; axes this element does not depend on stay at 0.
    std::vector<int> point(static_cast<std::size_t>(plan.axes()), 0);
    std::vector<double> parameters(plan.parameterValues.size(), 0.0);
    std::vector<EntryValue> fedValues;
    for (std::size_t index = 0; index < total; ++index) {
        // Undoes stateIndex, so each state lands at the place where it will be looked up: with
        // counts 3 and 4, index 5 gives 5 % 3 = 2 for the own value, and the remaining 1 gives 1 %
        // 4 = 1.
        std::size_t rest = index;
        for (const AxisStride& dependency : planned.dependencies) {
            const auto count = static_cast<std::size_t>(plan.count(dependency.axis));
            point[static_cast<std::size_t>(dependency.axis)] = static_cast<int>(rest % count);
            rest /= count;
        }
        const double value = planned.values[static_cast<std::size_t>(point[static_cast<std::size_t>(k)])];
        // The swept entry takes the row's value, and the other keeps the one last set.
        std::array<double, 2> entries{swept == EntryField::entry1 ? value : element.oldEntry1,
                                      swept == EntryField::entry2 ? value : element.oldEntry2};
        bool given = true;
        if (!fed.axes.empty()) {
            // The formulas are evaluated once for each point of the parameters: the element's own
            // values change fastest.
            bool moved = fedValues.empty();
            for (std::size_t j = 0; j < parameters.size(); ++j) {
                const double parameter = plan.parameterValues[j][static_cast<std::size_t>(point[n + j])];
                moved = moved || parameter != parameters[j];
                parameters[j] = parameter;
            }
            if (moved)
                fed.variation.valuesAt(parameters, fedValues);
            // Written after the row's values, so a formula wins over the row even in the swept
            // entry.
            const std::vector<Variation::SetEntry>& set = fed.variation.entriesSet();
            for (std::size_t i = 0; i < set.size(); ++i) {
                // A formula that gives no value leaves a state that cannot be calculated, built
                // from the entry's last value so that its matrices are numbers.
                double& entry = entries[set[i].field == EntryField::entry1 ? 0 : 1];
                entry = fedValues[i].value_or(set[i].field == EntryField::entry1 ? element.oldEntry1
                                                                                 : element.oldEntry2);
                given = given && fedValues[i].has_value();
            }
        }
        // The index behind the element in front, which depends on that element's entries only.
        const std::vector<ElementState>* frontStates =
            front >= 0 ? &plan.elements[static_cast<std::size_t>(front)].states : nullptr;
        // With no element in front, or one without states, the medium is air. Where the front
        // index does not vary, the first state stands for all. Otherwise `point` holds the axes of
        // the front element's own entries; any other axis it depends on is left at 0, which picks
        // a state of the same index.
        const double frontIndex =
            !frontStates || frontStates->empty()
                ? 1.0
                : (*frontStates)[frontVaries
                                     ? stateIndex(plan.elements[static_cast<std::size_t>(front)], point)
                                     : 0]
                      .optics.refr_index;
        planned.states.push_back(makeState(element, entries[0], entries[1], frontIndex));
        planned.states.back().calculable = planned.states.back().calculable && given;
    }
}

// Builds every element's states; false when there would be too many.
bool planStates(const DesignRequest& request, SearchPlan& plan) {
    const std::vector<DesignerElement>& elements = request.elements;
    const int n = static_cast<int>(elements.size());
    // The axes each element's entries depend on: its row and the parameters its formulas read.
    std::vector<std::vector<int>> entryAxes;
    std::size_t stateCount = 0;
    for (int k = 0; k < n; ++k) {
        PlannedElement& planned = plan.elements[static_cast<std::size_t>(k)];
        const FedEntries fed = fedEntries(request, k, n);
        entryAxes.push_back(fed.axes);
        const int front = frontElement(elements, k);
        // The states multiply with the front element's axes only where this type uses the index in
        // front and that index really changes; otherwise they would be copies of each other.
        const bool frontVaries = usesIndexInFront(elements[static_cast<std::size_t>(k)].Type) && front >= 0 &&
                                 !sameIndexBehindEvery(plan.elements[static_cast<std::size_t>(front)]);
        // The element in front first (its axis comes before the parameters'), then the parameters.
        std::vector<int> axes = fed.axes;
        if (frontVaries) {
            // An axis with a single value adds no states.
            if (plan.count(front) > 1)
                axes.push_back(front);
            axes.insert(axes.end(), entryAxes[static_cast<std::size_t>(front)].begin(),
                        entryAxes[static_cast<std::size_t>(front)].end());
        }
        // This element and the one in front may read the same parameter, which must count once.
        // Sorting puts element axes before parameter axes.
        std::sort(axes.begin(), axes.end());
        axes.erase(std::unique(axes.begin(), axes.end()), axes.end());

        // The element's own row comes first with stride 1, so its values change fastest;
        // makeStates relies on that to evaluate formulas rarely. With 3 own values, 4 in front and
        // 5 of a parameter, the strides are 1, 3 and 12, for 60 states.
        planned.dependencies = {{k, 1}};
        std::size_t states = planned.values.size();
        for (const int axis : axes) {
            planned.dependencies.push_back({axis, static_cast<int>(states)});
            states *= static_cast<std::size_t>(plan.count(axis));
            // Tested after each factor, so the product cannot grow far enough to overflow before
            // it is refused.
            if (states > maxElementStates)
                return false;
        }
        stateCount += states;
        // Checked before makeStates, so that an oversized element is never built. This also
        // catches one whose own row alone exceeds the limit.
        if (stateCount > maxElementStates)
            return false;
        makeStates(request, plan, k, fed, front, frontVaries);
        for (const ElementState& state : planned.states) {
            // A single state that cannot be calculated is enough to make SearchPlan::calculable
            // look at every element's state.
            plan.everyStateCalculable = plan.everyStateCalculable && state.calculable;
            // (a state that cannot be calculated holds no beam anyway)
            plan.traceAlongCavity = plan.traceAlongCavity || (state.calculable && !keepsEveryBeam(state));
        }
    }
    return true;
}
} // namespace

// Regroups two matrices by entry, so that each of A, B, C and D holds its tangential and sagittal
// values side by side.
PairedMatrix PairedMatrix::of(const Matrix2& tangential, const Matrix2& sagittal) {
    return {PlanePair{tangential.A, sagittal.A}, PlanePair{tangential.B, sagittal.B},
            PlanePair{tangential.C, sagittal.C}, PlanePair{tangential.D, sagittal.D}};
}

// The entry a row varies unless it names another: the second for a flat interface, the first for
// the other types.
SweptParameter sweptParameter(const std::string& type) {
    return type == ElementType::FlatInterface ? SweptParameter::entry2 : SweptParameter::entry1;
}

namespace {
// Cuts a count to a whole number: 2.9 becomes 2, while 0.5, a negative count and a missing one
// become 0. The result stays a double so that a huge count can be compared with the limit before
// it is converted to an integer.
double valueCount(const EntryValue& count) {
    const double whole = std::trunc(count.value_or(0.0));
    return whole >= 1.0 ? whole : 0.0;
}

// The count is converted to int here, so it must have been bounded before; planSearch does that
// through combinationCount.
std::vector<double> rangeValues(const EntryValue& start, const EntryValue& end, const EntryValue& count) {
    return linspace(start.value_or(0.0), end.value_or(0.0), static_cast<int>(valueCount(count)));
}
} // namespace

EntryField sweptEntry(const DesignerElement& element) {
    return element.swept.value_or(
        sweptParameter(element.Type) == SweptParameter::entry1 ? EntryField::entry1 : EntryField::entry2);
}

double valueCount(const DesignerElement& element) {
    return valueCount(element.count);
}

double valueCount(const DesignerParameter& parameter) {
    return valueCount(parameter.count);
}

std::optional<std::uint64_t> combinationCount(const DesignRequest& request) {
    std::vector<double> counts;
    for (const DesignerParameter& parameter : request.parameters)
        counts.push_back(valueCount(parameter));
    for (const DesignerElement& element : request.elements)
        counts.push_back(valueCount(element));
    std::uint64_t total = 1;
    // A count of 0 makes the total 0 but does not end the loop, so an oversized list further on is
    // still refused.
    for (const double count : counts) {
        if (count > maxValuesPerElement)
            return std::nullopt;
        // The limit is divided rather than the total multiplied, so the check itself cannot
        // overflow.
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
    return rangeValues(element.start, element.end, element.count);
}

std::vector<double> designerValues(const DesignerParameter& parameter) {
    return rangeValues(parameter.start, parameter.end, parameter.count);
}

// One name for each axis with more than one value, the parameters before the elements, in the same
// order as the plan's varying list.
std::vector<std::string> headerNames(const DesignRequest& request,
                                     const std::vector<std::vector<double>>& values,
                                     const std::vector<std::vector<double>>& parameterValues) {
    std::vector<std::string> names;
    for (std::size_t j = 0; j < request.parameters.size(); ++j)
        if (parameterValues[j].size() > 1)
            names.push_back(request.parameters[j].name);
    const std::vector<DesignerElement>& elements = request.elements;
    for (std::size_t k = 0; k < elements.size(); ++k)
        if (values[k].size() > 1) {
            std::string name = std::to_string(elements[k].Order) + " " + elements[k].Type;
            const EntryField swept = sweptEntry(elements[k]);
            const EntryField usual = sweptParameter(elements[k].Type) == SweptParameter::entry1
                                         ? EntryField::entry1
                                         : EntryField::entry2;
            // The entry is spelled out only where the row varies another one than is usual for the
            // type.
            if (swept != usual)
                if (const auto meaning = parameterMeaning(elements[k].Type, swept))
                    name += ": " + parameterText(*meaning);
            names.push_back(name);
        }
    // With nothing varied there is no axis to name, so the types of all the elements are listed,
    // without their numbers.
    if (names.empty())
        for (const DesignerElement& element : elements)
            names.push_back(element.Type);
    return names;
}

bool PlannedElement::dependsOn(int axis) const {
    return std::any_of(dependencies.begin(), dependencies.end(),
                       [axis](const AxisStride& dependency) { return dependency.axis == axis; });
}

// Splits a combination's number into one value index per axis, starting with the last varying
// axis, which changes fastest. With varying counts 4 and 3, combination 7 gives 7 % 3 = 1 for the
// last and 7 / 3 = 2 for the first. Axes that do not vary stay at 0.
std::vector<int> SearchPlan::valueIndices(std::uint64_t combination) const {
    std::vector<int> indices(static_cast<std::size_t>(axes()), 0);
    for (auto it = varying.rbegin(); it != varying.rend(); ++it) {
        const auto values = static_cast<std::uint64_t>(count(*it));
        indices[static_cast<std::size_t>(*it)] = static_cast<int>(combination % values);
        combination /= values;
    }
    return indices;
}

// A combination can be calculated when the state it selects in each element can. The indices are
// worked out only if some state cannot be, which keeps the usual case cheap.
bool SearchPlan::calculable(std::uint64_t combination) const {
    if (everyStateCalculable)
        return true;
    const std::vector<int> indices = valueIndices(combination);
    return std::all_of(elements.begin(), elements.end(), [&](const PlannedElement& element) {
        return element.states[stateIndex(element, indices)].calculable;
    });
}

PlanOutcome planSearch(const DesignRequest& request) {
    const std::vector<DesignerElement>& elements = request.elements;
    if (!searchable(elements))
        return {std::nullopt, SearchStatus::InvalidCavity};
    // Comes before any list of values is made, so that a huge count is refused without taking
    // memory for it.
    const std::optional<std::uint64_t> total = combinationCount(request);
    if (!total)
        return {std::nullopt, SearchStatus::TooLarge};

    SearchPlan plan;
    plan.total = *total;
    plan.wl = request.wl_mm;
    plan.keep = request.keep;
    plan.beamPlanes = request.beamPlanes;
    // A radius is recorded only under this rule and for an element that exists; it then takes the
    // one answer slot, and the conditions are left out below.
    if (request.keep == KeepRule::EveryBeam && request.radiusAt >= 0 &&
        request.radiusAt < static_cast<int>(elements.size())) {
        plan.radiusAt = request.radiusAt;
        plan.answerSlots = 1;
    }
    for (const DesignerParameter& parameter : request.parameters) {
        plan.parameterValues.push_back(designerValues(parameter));
        // The parameter was just appended, so its axis is the number of elements plus the list's
        // size less 1: with 5 elements the first parameter is axis 5.
        if (plan.parameterValues.back().size() > 1)
            plan.varying.push_back(static_cast<int>(elements.size() + plan.parameterValues.size()) - 1);
    }
    // The elements follow the parameters in the varying list, so they change faster; calcMap
    // places its points by this order.
    for (std::size_t k = 0; k < elements.size(); ++k) {
        PlannedElement planned;
        planned.values = designerValues(elements[k]);
        if (planned.values.size() > 1)
            plan.varying.push_back(static_cast<int>(k));
        if (isLengthBearing(elements[k].Type))
            plan.lengthBearing.push_back(static_cast<int>(k));
        plan.elements.push_back(std::move(planned));
    }
    // Needs the values of all axes in place, since the strides are products of their counts.
    if (!planStates(request, plan))
        return {std::nullopt, SearchStatus::TooLarge};
    // A total of 0 means some list is empty, and an element without values has no states for
    // planFixedIndices to read.
    if (plan.total > 0)
        planFixedIndices(plan);
    const std::vector<DesignCondition> none;
    for (const DesignCondition& condition : plan.keep == KeepRule::EveryBeam ? none : request.conditions) {
        plan.conditions.push_back(planCondition(condition, elements));
        // Stability takes no answer slot. The other conditions get consecutive ones in the
        // request's order, including one that planCondition could not match to an element.
        if (condition.name != ConditionName::Stability)
            plan.conditions.back().slot = plan.answerSlots++;
    }
    return {std::move(plan), SearchStatus::Finished};
}

} // namespace orlenz
