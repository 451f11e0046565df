/*
 * Turns fault and warning values into the sentences the user reads, and finds the distances whose
 * medium changes without an interface. The kind of a fault is settled before it gets here, so the
 * message functions choose wording by kind and look up the element to name. mediaWithoutInterface
 * instead makes its own walk through the elements, and its results feed both the tooltip and the
 * status bar text. An order doubles as a position in the element list, so a fault or warning has
 * to be read with the list it was made from.
 */
#include "optics/cavityFaults.h"

#include "common/numberText.h"
#include "optics/beamTrace.h"

namespace orlenz {

namespace {
std::string elementName(const ElementRecord& record) {
    return "element " + entryText(record);
}

std::string sizeMessage(std::size_t count) {
    if (count == 0)
        return "Error: the cavity is empty: build it from an end mirror, the elements between and the "
               "other end mirror.";
    return "Error: a cavity needs at least three elements, an end mirror at each end and what lies "
           "between; this one has " +
           std::to_string(count) + ".";
}

// Needs at least one element, because front() and back() are undefined on an empty vector;
// setupFaultMessage turns an empty list away first. When the start is a mirror, the end is taken
// as the one at fault, so call this only for a cavity that is open.
std::string openCavityMessage(const std::vector<ElementRecord>& elements) {
    const ElementRecord& first = elements.front();
    const ElementRecord& last = elements.back();
    const auto is = [](const ElementRecord& record) {
        return "element " + std::to_string(record.Order) + " is a " + record.Type;
    };
    std::string where;
    if (!isEndMirror(first) && !isEndMirror(last))
        where = "at either end: " + is(first) + " and " + is(last);
    else if (!isEndMirror(first))
        where = "at its start: " + is(first);
    else
        where = "at its end: " + is(last);
    return "Error: the cavity has no end mirror " + where +
           "; a cavity starts and ends with a Flat Mirror or a Curved Mirror.";
}
} // namespace

std::string setupFaultMessage(const SetupFault& fault, const std::vector<ElementRecord>& elements) {
    // Tested before anything touches the list, since a wavelength fault blames no element.
    if (fault.kind == SetupFault::WavelengthOutOfRange)
        return wavelengthFaultMessage(fault.wavelength_mm);
    // An empty list ends here whatever the kind, which keeps openCavityMessage and the lookup
    // below off elements that do not exist.
    if (fault.kind == SetupFault::TooFewElements || elements.empty())
        return sizeMessage(elements.size());
    if (fault.kind == SetupFault::OpenCavity)
        return openCavityMessage(elements);
    // Catches the default order of -1 too, which as a std::size_t would index far beyond the list.
    if (fault.order < 0 || fault.order >= static_cast<int>(elements.size()))
        return "Error: the cavity cannot be calculated.";
    const ElementRecord& record = elements[static_cast<std::size_t>(fault.order)];
    const std::string element = elementName(record);
    switch (fault.kind) {
    case SetupFault::CustomCancelled:
        return "Error: " + element + " has no matrix: its input was cancelled.";
    case SetupFault::UnknownType:
        return "Error: " + element + " is not a known element type.";
    // Whoever reports UnusableEntry must fill in `entry`: it is dereferenced without a test.
    case SetupFault::UnusableEntry:
        return "Error: " + element + " " + entryFaultText(record.Type, *fault.entry) + ".";
    // An unset field compares unequal to entry2 and so reads as "first".
    case SetupFault::InvalidEntry:
        return "Error: the " + std::string(fault.field == EntryField::entry2 ? "second" : "first") +
               " entry of " + element + " holds no valid number.";
    default:
        return "Error: the cavity cannot be calculated.";
    }
}

// Stability is judged on the matrix itself; rounding to six decimals affects only the printed half
// trace. Each branch leaves its parenthesis open for the return statement to close after the
// stability rule.
std::string instabilityMessage(const MatrixPair& roundTrip) {
    const auto text = [](const Matrix2& m) { return formatNumber(roundHalfEven(halfTrace(m), 6)); };
    const auto stable = [](const Matrix2& m) { return stabilityRange(m) == StabilityRange::Inside; };
    const bool tangentialStable = stable(roundTrip[Tangential]);
    const bool sagittalStable = stable(roundTrip[Sagittal]);
    std::string planes;
    if (!tangentialStable && !sagittalStable)
        planes = "in either plane (tangential (A + D)/2 = " + text(roundTrip[Tangential]) +
                 ", sagittal (A + D)/2 = " + text(roundTrip[Sagittal]);
    else if (!tangentialStable)
        planes = "in the tangential plane ((A + D)/2 = " + text(roundTrip[Tangential]);
    else
        planes = "in the sagittal plane ((A + D)/2 = " + text(roundTrip[Sagittal]);
    return "Error calculating the cavity: Not stable " + planes +
           "; a stable cavity needs -1 < (A + D)/2 < 1).";
}

std::string beamFaultMessage(const BeamFault& fault, const MatrixPair& roundTrip) {
    if (fault.kind == BeamFault::NotStable)
        return instabilityMessage(roundTrip);
    if (fault.kind == BeamFault::NoRoundTrip) {
        // One plane is named even if both are flagged, the tangential one taking precedence.
        const std::string plane = fault.planes[Tangential] ? "tangential" : "sagittal";
        const std::string why = fault.singular
                                    ? "its matrix has the determinant 0, so the beam cannot pass it backwards"
                                    : "the product of the matrices exceeds the range of numbers there: "
                                      "its entries are far too large";
        return "Error calculating the cavity: the round trip cannot be formed in the " + plane +
               " plane at element " + fault.element + ": " + why + ".";
    }
    const char* planes = fault.planes[Tangential] && fault.planes[Sagittal]
                             ? "the tangential and sagittal planes"
                         : fault.planes[Tangential] ? "the tangential plane"
                                                    : "the sagittal plane";
    return std::string("Error calculating the cavity: at the edge of stability in ") + planes + ".";
}

// Carries the index of the current medium from element to element, starting from 1. After a
// mirror, a distance of index 1.5 is reported with 1 in front and 1.5 inside; the medium is then
// 1.5, so a second distance of 1.5 directly behind it gives no warning.
std::vector<MediumWithoutInterface> mediaWithoutInterface(const std::vector<ElementRecord>& elements) {
    std::vector<MediumWithoutInterface> warnings;
    double front = 1.0;
    for (const ElementRecord& record : elements) {
        // A record without an index takes that of the medium in front, so it can never differ from
        // it.
        const double index = record.refr_index.value_or(front);
        if (record.Type == ElementType::Distance && index != front)
            warnings.push_back({record.Order, front, index});
        // Must follow the comparison, which needs the medium before the element and not the one
        // behind it.
        front = outsideIndexBehind(record, front);
    }
    return warnings;
}

std::string mediumWarningText(const MediumWithoutInterface& warning) {
    return "The medium changes here without an interface: the beam arrives in a medium of index " +
           formatNumber(warning.indexInFront) + " and this distance has index " +
           formatNumber(warning.index) +
           ", so the beam radius jumps at its start. Put an interface in front of it, or give it the index " +
           formatNumber(warning.indexInFront) + ".";
}

std::string mediumWarningMessage(const std::vector<MediumWithoutInterface>& warnings,
                                 const std::vector<ElementRecord>& elements) {
    if (warnings.empty())
        return std::string();
    const MediumWithoutInterface& first = warnings.front();
    std::string message = "Warning: the medium changes without an interface at element " +
                          entryText(elements[static_cast<std::size_t>(first.order)]) + " (index " +
                          formatNumber(first.indexInFront) + " in front, " + formatNumber(first.index) +
                          " inside)";
    // The first distance is already named, so only the rest are counted: two warnings give "1 more
    // distance", three give "2 more distances".
    if (warnings.size() > 1)
        message += " and at " + std::to_string(warnings.size() - 1) + " more distance" +
                   (warnings.size() > 2 ? "s" : "");
    return message + "; the beam radius jumps there. Put an interface in front, or match the index.";
}

} // namespace orlenz
