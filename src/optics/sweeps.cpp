#include "optics/sweeps.h"

#include "common/numberText.h"
#include "common/units.h"
#include "optics/physics.h"

#include <algorithm>
#include <cmath>

namespace orlenz {

std::vector<ElementRecord>& cavity::updateOtherList(int elementID, std::vector<ElementRecord>& myList,
                                                    EntryField fieldToUpdate, double Value) const {
    // In element order, so that an interface or a faced element behind the varied element is
    // rebuilt behind its new index; the medium in front is carried along as the trace finds it.
    double front = 1.0;
    for (ElementRecord& record : myList) {
        const bool varied = record.ID == elementID;
        if (varied)
            (fieldToUpdate == EntryField::entry1 ? record.entry1 : record.entry2) = Value;
        // A custom element keeps the matrix of its last calculation: its first entry has no
        // effect and its matrix comes from the user, not from its entries.
        const bool rebuilt = varied || (usesIndexInFront(record.Type) && record.incomingIndex != front);
        if (rebuilt && record.Type != ElementType::CustomElement) {
            record.merge(
                assign(record.Type, record.entry1.value_or(0.0), record.entry2.value_or(0.0), front));
            record.incomingIndex = front;
        }
        front = outsideIndexBehind(record, front);
    }
    return myList;
}

std::optional<std::string> variationProblem(const ElementRecord& record, EntryField field) {
    if (parameterMeaning(record.Type, field))
        return std::nullopt;
    return std::string("the ") + (field == EntryField::entry1 ? "first" : "second") + " entry of element " +
           entryText(record) + " changes nothing";
}

std::string variationLabel(const ElementRecord& record, EntryField field) {
    const std::string element = "Variation of element " + std::to_string(record.Order);
    if (field == EntryField::entry1)
        return element + " (mm)";
    const auto meaning = parameterMeaning(record.Type, field);
    return element + ": " + (meaning ? parameterText(*meaning) : std::string("second entry"));
}

namespace {
// One sample of a sweep: the working list's round trip and its eigenmodes. Entries that the
// set-up check would refuse (a length or index of 0 or below) hold no beam.
struct SweepSample {
    MatrixPair roundTrip;
    std::array<Eigenmode, 2> modes;

    bool holdsBeam(Plane p) const { return modes[p].kind == Eigenmode::Confined; }
};

SweepSample sweepSample(const std::vector<ElementRecord>& working, const ElementRecord& varied, double wl) {
    SweepSample sample{
        {cavity::calcCavityMatrix(working, Tangential), cavity::calcCavityMatrix(working, Sagittal)}, {}};
    const ElementRecord& swept = working[static_cast<std::size_t>(varied.Order)];
    if (!calculableEntries(swept.Type, swept.entry1.value_or(0.0), swept.entry2.value_or(0.0)))
        return sample;
    const double n = referenceIndex(working);
    for (int p = 0; p < 2; ++p) {
        sample.modes[p] = eigenmode(sample.roundTrip[p], wl, n);
        // The cavity's calculation refuses a beam that some element turns into no beam.
        if (sample.holdsBeam(static_cast<Plane>(p)) &&
            !holdsBeamAlong(traceElements(working, sample.modes[p].q0, static_cast<Plane>(p)), wl))
            sample.modes[p] = {Eigenmode::EdgeOfStability, {}};
    }
    return sample;
}
} // namespace

bool isSweepRange(double xstart, double xend) {
    const std::vector<double> values = linspace(xstart, xend, samplesPerSegment);
    return std::all_of(values.begin(), values.end(), [](double x) { return std::isfinite(x); });
}

std::optional<StabilitySweep> cavity::calcStability(int elementOrder, double xstart, double xend,
                                                    EntryField field) {
    if (!isSweepRange(xstart, xend) || !basicSetup())
        return std::nullopt;
    const ElementRecord* varied = findElement_byNumber(elementOrder);
    if (!varied)
        return std::nullopt;
    StabilitySweep sweep;
    sweep.x = linspace(xstart, xend, samplesPerSegment);
    std::vector<ElementRecord> working = elementList;
    for (const double value : sweep.x) {
        updateOtherList(varied->ID, working, field, value);
        const SweepSample sample = sweepSample(working, *varied, wl_mm);
        const auto stability = stabilityValue(sample.roundTrip);
        sweep.tangential.push_back(sample.holdsBeam(Tangential) ? stability[Tangential] : 0.0);
        sweep.sagittal.push_back(sample.holdsBeam(Sagittal) ? stability[Sagittal] : 0.0);
    }
    sweep.xLabel = variationLabel(*varied, field);
    return sweep;
}

std::optional<BeamsizeSweep> cavity::calcBeamsize(int watchElementOrder, int varElementOrder, double xstart,
                                                  double xend, EntryField field) {
    if (!isSweepRange(xstart, xend) || !basicSetup())
        return std::nullopt;
    const ElementRecord* watched = findElement_byNumber(watchElementOrder);
    const ElementRecord* varied = findElement_byNumber(varElementOrder);
    if (!watched || !varied)
        return std::nullopt;
    BeamsizeSweep sweep;
    sweep.x = linspace(xstart, xend, samplesPerSegment);
    std::vector<ElementRecord> working = elementList;
    for (const double value : sweep.x) {
        updateOtherList(varied->ID, working, field, value);
        const SweepSample sample = sweepSample(working, *varied, wl_mm);
        const std::array<Complex, 2> q =
            q_element({sample.modes[Tangential].q0, sample.modes[Sagittal].q0}, *watched, working);
        // The medium the beam is in just in front of the watched element.
        const double n = indexInFrontOf(watched->Order, working);
        const auto radius = [&](Plane p) -> SweptRadius {
            const double w = beamRadius(q[p], wl_mm, n);
            if (!sample.holdsBeam(p) || !isBeamRadius(w))
                return std::nullopt;
            return toMicrometres(w);
        };
        sweep.tangential.push_back(radius(Tangential));
        sweep.sagittal.push_back(radius(Sagittal));
    }
    sweep.xLabel = variationLabel(*varied, field);
    sweep.yLabel = "Beam size at element " + std::to_string(watchElementOrder) + " (µm)";
    return sweep;
}

} // namespace orlenz
