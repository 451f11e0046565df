#include "optics/astigmatismCompensation.h"

#include "optics/variation.h"

#include "common/formulas.h"
#include "common/numberText.h"
#include "common/numericEntry.h"
#include "optics/entryLimits.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace orlenz {

namespace {

using Criterion = std::function<std::optional<double>(double)>;

// Elements the arm passes through on its way to a folding mirror: those without power.
bool isFlat(const std::string& type) {
    using namespace ElementType;
    return isLengthBearing(type) || type == FlatMirror || type == FlatInterface;
}

bool isBrewster(const std::string& type) {
    return type == ElementType::BrewsterPlate || type == ElementType::BrewsterCrystal;
}

// The real roots of a x^2 + b x + c = 0, computed without cancellation.
std::vector<double> realRoots(double a, double b, double c) {
    if (a == 0.0)
        return b == 0.0 ? std::vector<double>{} : std::vector<double>{-c / b};
    const double discriminant = b * b - 4 * a * c;
    if (discriminant < 0.0)
        return {};
    const double q = -0.5 * (b + std::copysign(std::sqrt(discriminant), b));
    if (q == 0.0)
        return {0.0};
    return {q / a, c / q};
}

// The focal length -1 / C of a thin element's matrix in one plane.
double focalLength(const ElementRecord& record, Plane plane) {
    return -1.0 / (*record.matrix)[plane].C;
}

// The centre of a plane's stable values: between its lowest and its highest edge.
std::optional<double> centreOf(const StableIntervals& intervals) {
    if (intervals.empty() || std::isinf(intervals.back().to))
        return std::nullopt;
    return (intervals.front().from + intervals.back().to) / 2;
}

// The first value of `criterion` from 0 up to (not including) 90 at which it changes sign and
// passes through 0 (a jump across 0 is no root): scanned in steps of 0.1, then halved.
std::optional<double> firstRoot(const Criterion& criterion) {
    constexpr int steps = 900;
    std::optional<double> previous;
    double previousValue = 0;
    for (int i = 0; i < steps; ++i) {
        const double u = 90.0 * i / steps;
        const std::optional<double> value = criterion(u);
        if (value && *value == 0.0)
            return u;
        if (value && previous && (*value > 0.0) != (previousValue > 0.0)) {
            double low = *previous, high = u;
            double lowValue = previousValue, highValue = *value;
            bool bracketed = true;
            while (bracketed) {
                const double middle = low + (high - low) / 2;
                if (middle <= low || middle >= high)
                    break;
                const std::optional<double> middleValue = criterion(middle);
                bracketed = middleValue.has_value();
                if (!bracketed)
                    break;
                if ((*middleValue > 0.0) == (lowValue > 0.0))
                    low = middle, lowValue = *middleValue;
                else
                    high = middle, highValue = *middleValue;
            }
            const double size = std::max(std::fabs(previousValue), std::fabs(*value));
            const bool lowCloser = std::fabs(lowValue) <= std::fabs(highValue);
            if (bracketed && std::min(std::fabs(lowValue), std::fabs(highValue)) <= 1e-6 * size)
                return lowCloser ? low : high;
        }
        previous = value ? std::optional<double>(u) : std::nullopt;
        previousValue = value.value_or(0.0);
    }
    return std::nullopt;
}

// How a trial value of the unknown enters the records; false where a formula gives no value.
using TrialSetter = std::function<bool(double value, std::vector<ElementRecord>& working)>;

// Sets every folding mirror's angle of incidence.
TrialSetter mirrorAngles(const cavity& model, const std::vector<int>& mirrors) {
    std::vector<int> ids;
    for (const int order : mirrors)
        ids.push_back(model.elementList[static_cast<std::size_t>(order)].ID);
    return [&model, ids](double angle, std::vector<ElementRecord>& working) {
        for (const int id : ids)
            model.updateOtherList(id, working, EntryField::entry2, angle);
        return true;
    };
}

std::array<std::string, 2> formulasOf(const cavity& model, const ElementRecord& record) {
    return model.entries ? model.entries->entryFormulas(record.ID) : std::array<std::string, 2>{};
}

// Whether the parameter `name` holds a number rather than a formula of others.
bool holdsNumber(const ParameterValues& parameters, const std::string& name) {
    for (const ParameterDefinition& definition : parameters.table())
        if (definition.name == name)
            return !isFormulaText(definition.text) && readNumericText(definition.text).value.has_value();
    return false;
}

// The parameter that ties the folding mirrors' angles (see AstigmatismCompensation), or empty.
std::string tyingParameter(const cavity& model, const std::vector<int>& mirrors) {
    const ParameterValues& parameters = parameterValues(model);
    std::string tie;
    for (const int order : mirrors) {
        const std::string angle = formulasOf(model, model.elementList[static_cast<std::size_t>(order)])[1];
        std::vector<std::string> numbers;
        for (const std::string& name : parameters.namesRead(angle))
            if (holdsNumber(parameters, name))
                numbers.push_back(name);
        if (angle.empty() || numbers.size() != 1 || (!tie.empty() && numbers.front() != tie))
            return {};
        tie = numbers.front();
    }
    return tie;
}

// Holds `parameter` at the trial value and sets every entry whose formula reads it.
TrialSetter parameterValue(const cavity& model, const std::string& parameter) {
    const Variation variation(model, {VariedQuantity::named(parameter)});
    std::vector<EntryValue> values;
    return [&model, variation, values](double value, std::vector<ElementRecord>& working) mutable {
        variation.valuesAt({value}, values);
        const std::vector<Variation::SetEntry>& set = variation.entriesSet();
        for (std::size_t i = 0; i < set.size(); ++i) {
            if (!values[i])
                return false;
            const int id = model.elementList[static_cast<std::size_t>(set[i].element)].ID;
            model.updateOtherList(id, working, set[i].field, *values[i]);
        }
        return true;
    };
}

// The criteria over trial values of the unknown, on working copies of the cavity's records.
class Compensation {
public:
    Compensation(const cavity& model, CompensationArm arm, const std::string& parameter)
        : model_(model), arm_(std::move(arm)),
          setter_(parameter.empty() ? mirrorAngles(model, arm_.mirrors) : parameterValue(model, parameter)) {}

    // The arm's sagittal minus tangential reduced length.
    double astigmatism() const {
        double difference = 0;
        for (int k = arm_.start + 1; k < arm_.end; ++k) {
            const ElementRecord& record = model_.elementList[static_cast<std::size_t>(k)];
            if (record.isVector)
                difference += (*record.matrix)[Sagittal].B - (*record.matrix)[Tangential].B;
        }
        return difference;
    }

    std::array<StableIntervals, 2> ranges(const std::vector<ElementRecord>& working) const {
        if (!arm_.distance)
            return {};
        return {stableIntervals(model_, working, *arm_.distance, Tangential),
                stableIntervals(model_, working, *arm_.distance, Sagittal)};
    }

    // The folding mirrors' sagittal minus tangential focal lengths, less the astigmatism.
    std::optional<double> innerLimitsMismatch(double value, double astigmatism) const {
        const std::optional<std::vector<ElementRecord>> working = trial(value);
        if (!working)
            return std::nullopt;
        double difference = -astigmatism;
        for (const int order : arm_.mirrors) {
            const ElementRecord& mirror = (*working)[static_cast<std::size_t>(order)];
            difference += focalLength(mirror, Sagittal) - focalLength(mirror, Tangential);
        }
        return std::isfinite(difference) ? std::optional<double>(difference) : std::nullopt;
    }

    // The tangential minus the sagittal centre of the stable values over the arm's distance.
    std::optional<double> centresMismatch(double value) const {
        const std::optional<std::vector<ElementRecord>> working = trial(value);
        if (!working)
            return std::nullopt;
        const auto [tangential, sagittal] = ranges(*working);
        const std::optional<double> t = centreOf(tangential), s = centreOf(sagittal);
        if (!t || !s)
            return std::nullopt;
        return *t - *s;
    }

    CompensationAngle outcome(std::optional<double> value, std::string problem) const {
        CompensationAngle angle;
        const std::optional<std::vector<ElementRecord>> working = value ? trial(*value) : std::nullopt;
        if (!working) {
            angle.problem = std::move(problem);
            return angle;
        }
        angle.value = value;
        for (const int order : arm_.mirrors)
            angle.angles.push_back((*working)[static_cast<std::size_t>(order)].entry2.value_or(0.0));
        angle.ranges = ranges(*working);
        return angle;
    }

private:
    // The records at a trial value; none when a folding mirror's angle is one the cavity cannot
    // take (at or beyond 90°).
    std::optional<std::vector<ElementRecord>> trial(double value) const {
        std::vector<ElementRecord> working = model_.elementList;
        if (!setter_(value, working))
            return std::nullopt;
        for (const int order : arm_.mirrors) {
            const ElementRecord& mirror = working[static_cast<std::size_t>(order)];
            if (!calculableEntries(mirror.Type, mirror.entry1.value_or(0.0), mirror.entry2.value_or(0.0)))
                return std::nullopt;
        }
        return working;
    }

    const cavity& model_;
    CompensationArm arm_;
    TrialSetter setter_;
};

} // namespace

std::variant<CompensationArm, std::string> compensationArm(const std::vector<ElementRecord>& elements) {
    const int count = static_cast<int>(elements.size());
    const auto type = [&](int k) -> const std::string& { return elements[static_cast<std::size_t>(k)].Type; };
    int brewster = 0;
    while (brewster < count && !isBrewster(type(brewster)))
        ++brewster;
    if (brewster == count)
        return std::string("the cavity holds no Brewster plate or crystal");
    CompensationArm arm;
    // The nearest element with power on each side; a curved mirror there that does not end the
    // cavity folds the arm.
    int left = brewster - 1;
    while (left > 0 && isFlat(type(left)))
        --left;
    int right = brewster + 1;
    while (right < count - 1 && isFlat(type(right)))
        ++right;
    for (const int end : {left, right})
        if (end > 0 && end < count - 1 && type(end) == ElementType::CurvedMirror)
            arm.mirrors.push_back(end);
    if (arm.mirrors.empty())
        return "no curved mirror folds the arm of element " +
               entryText(elements[static_cast<std::size_t>(brewster)]) +
               " (only flat elements may lie between)";
    arm.start = left;
    arm.end = right;
    for (int k = left + 1; k < right; ++k) {
        if (isBrewster(type(k)))
            arm.brewster.push_back(k);
        if (!arm.distance && type(k) == ElementType::Distance)
            arm.distance = k;
    }
    return arm;
}

StableIntervals stableIntervals(const cavity& model, const std::vector<ElementRecord>& elements,
                                int distanceOrder, Plane plane) {
    std::vector<ElementRecord> working = elements;
    const int id = elements[static_cast<std::size_t>(distanceOrder)].ID;
    const auto roundTrip = [&](double length) {
        model.updateOtherList(id, working, EntryField::entry1, length);
        return cavity::calcCavityMatrix(working, plane);
    };
    const auto stable = [&](double length) {
        return stabilityRange(roundTrip(length)) == StabilityRange::Inside;
    };
    // The distance enters the round trip twice, so the half trace is a quadratic in its length:
    // three round trips give it, and its edges m = 1 and m = -1 are the roots.
    double scale = 0;
    for (const ElementRecord& record : elements)
        scale += std::fabs(record.distance.value_or(0.0));
    scale = std::max(scale, 1.0);
    const double m0 = halfTrace(roundTrip(0)), m1 = halfTrace(roundTrip(scale)),
                 m2 = halfTrace(roundTrip(2 * scale));
    const double a = (m2 - 2 * m1 + m0) / 2, b = (4 * m1 - m2 - 3 * m0) / 2;
    std::vector<double> edges{0.0};
    for (const double edge : {1.0, -1.0})
        for (const double root : realRoots(a, b, m0 - edge))
            if (root > 0.0 && std::isfinite(root))
                edges.push_back(root * scale);
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // Between two edges the plane is stable throughout or nowhere: the rule decides in the middle.
    StableIntervals intervals;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const bool last = i + 1 == edges.size();
        const double to = last ? std::numeric_limits<double>::infinity() : edges[i + 1];
        if (!stable(last ? 2 * edges[i] + scale : (edges[i] + to) / 2))
            continue;
        if (!intervals.empty() && intervals.back().to == edges[i])
            intervals.back().to = to;
        else
            intervals.push_back({edges[i], to});
    }
    return intervals;
}

std::string stableIntervalsText(const StableIntervals& intervals) {
    if (intervals.empty())
        return "nowhere";
    std::string text;
    for (const StableInterval& interval : intervals) {
        if (!text.empty())
            text += ", ";
        text += std::isinf(interval.to)
                    ? "above " + formatFixed(interval.from, 3) + " mm"
                    : formatFixed(interval.from, 3) + " to " + formatFixed(interval.to, 3) + " mm";
    }
    return text;
}

std::variant<AstigmatismCompensation, std::string> compensateAstigmatism(const cavity& model) {
    std::variant<CompensationArm, std::string> arm = compensationArm(model.elementList);
    if (const std::string* problem = std::get_if<std::string>(&arm))
        return *problem;
    AstigmatismCompensation result;
    result.arm = std::get<CompensationArm>(arm);
    result.parameter = tyingParameter(model, result.arm.mirrors);
    const Compensation compensation(model, result.arm, result.parameter);
    result.astigmatism = compensation.astigmatism();
    result.currentRanges = compensation.ranges(model.elementList);

    const double astigmatism = result.astigmatism;
    const std::optional<double> inner =
        astigmatism > 0.0
            ? firstRoot([&](double u) { return compensation.innerLimitsMismatch(u, astigmatism); })
            : std::nullopt;
    result.innerLimits = compensation.outcome(
        inner,
        astigmatism > 0.0
            ? "no folding angle from 0 to 90 degrees makes the inner stability limits of both planes coincide"
            : "the arm's Brewster elements add no astigmatism that folding mirrors can compensate");

    const std::optional<double> centres =
        result.arm.distance ? firstRoot([&](double u) { return compensation.centresMismatch(u); })
                            : std::nullopt;
    result.equalCentres = compensation.outcome(
        centres,
        result.arm.distance
            ? "no folding angle from 0 to 90 degrees gives the stable ranges of both planes the same centre"
            : "the arm holds no Distance over whose length the stable ranges could be compared");
    return result;
}

} // namespace orlenz
