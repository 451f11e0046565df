#include "optics/cavityFaults.h"

#include "common/numberText.h"
#include "optics/beamTrace.h"

namespace orlenz {

std::string setupFaultMessage(const SetupFault& fault, const std::vector<ElementRecord>& elements) {
    if (fault.kind == SetupFault::WavelengthNotPositive)
        return "Error: the wavelength must be greater than 0.";
    if (fault.order < 0 || fault.order >= static_cast<int>(elements.size()))
        return "Error: construct a proper cavity first...";
    const ElementRecord& record = elements[static_cast<std::size_t>(fault.order)];
    const std::string element = "element " + entryText(record);
    switch (fault.kind) {
    case SetupFault::CustomCancelled:
        return "Error: " + element + " has no matrix: its input was cancelled.";
    case SetupFault::UnknownType:
        return "Error: " + element + " is not a known element type.";
    case SetupFault::NegativeLength:
        return "Error: " + element + " has a negative length (" +
               formatNumber(record.distance.value_or(0.0)) + " mm).";
    case SetupFault::IndexNotPositive:
        return "Error: " + element + " has a refractive index of " +
               formatNumber(record.refr_index.value_or(0.0)) + "; it must be greater than 0.";
    case SetupFault::ZeroRadius:
        return "Error: " + element + " has a radius of 0.";
    case SetupFault::ZeroLength:
        return "Error: " + element + " has a length of 0.";
    case SetupFault::InvalidEntry:
        return "Error: the " + std::string(fault.field == EntryField::entry2 ? "second" : "first") +
               " entry of " + element + " holds no valid number.";
    default:
        return "Error: construct a proper cavity first...";
    }
}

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
    const char* planes = fault.planes[Tangential] && fault.planes[Sagittal]
                             ? "the tangential and sagittal planes"
                         : fault.planes[Tangential] ? "the tangential plane"
                                                    : "the sagittal plane";
    return std::string("Error calculating the cavity: at the edge of stability in ") + planes + ".";
}

std::vector<MediumWithoutInterface> mediaWithoutInterface(const std::vector<ElementRecord>& elements) {
    std::vector<MediumWithoutInterface> warnings;
    double front = 1.0;
    for (const ElementRecord& record : elements) {
        const double index = record.refr_index.value_or(front);
        if (record.Type == ElementType::Distance && index != front)
            warnings.push_back({record.Order, front, index});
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
    if (warnings.size() > 1)
        message += " and at " + std::to_string(warnings.size() - 1) + " more distance" +
                   (warnings.size() > 2 ? "s" : "");
    return message + "; the beam radius jumps there. Put an interface in front, or match the index.";
}

} // namespace orlenz
