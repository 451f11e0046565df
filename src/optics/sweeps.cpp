#include "optics/sweeps.h"

#include "common/numberText.h"
#include "common/units.h"
#include "optics/physics.h"

#include <algorithm>
#include <cmath>

namespace orlenz {

namespace {
// Sets the varied entries of `working` (sorted by element, as Variation gives them) to `values`
// and rebuilds what they change; false, with nothing changed, when some entry has no value (a
// formula that gives none there).
bool setVariedEntries(std::vector<ElementRecord>& working, const std::vector<Variation::SetEntry>& set,
                      const std::vector<EntryValue>& values) {
    if (!std::all_of(values.begin(), values.end(), [](const EntryValue& value) { return value.has_value(); }))
        return false;
    // In element order, so that an interface or a faced element behind a varied element is
    // rebuilt behind its new index; the medium in front is carried along as the trace finds it.
    double front = 1.0;
    std::size_t next = 0;
    for (ElementRecord& record : working) {
        bool varied = false;
        for (; next < set.size() && set[next].element == record.Order; ++next, varied = true)
            (set[next].field == EntryField::entry1 ? record.entry1 : record.entry2) = values[next];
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
    return true;
}
} // namespace

std::vector<ElementRecord>& cavity::updateOtherList(int elementID, std::vector<ElementRecord>& myList,
                                                    EntryField fieldToUpdate, double Value) const {
    const auto varied = std::find_if(myList.begin(), myList.end(), [elementID](const ElementRecord& record) {
        return record.ID == elementID;
    });
    if (varied != myList.end())
        setVariedEntries(myList, {{varied->Order, fieldToUpdate, {}}}, {Value});
    return myList;
}

namespace {
// One sample of a sweep: the working list's round trip and its eigenmodes. Entries that the
// set-up check would refuse (a length or index of 0 or below) hold no beam.
struct SweepSample {
    MatrixPair roundTrip;
    std::array<Eigenmode, 2> modes;

    bool holdsBeam(Plane p) const { return modes[p].kind == Eigenmode::Confined; }
};

// The sample at one value: a point at which some varied entry has no value holds no beam either.
SweepSample sweepSample(std::vector<ElementRecord>& working, const Variation& variation, double value,
                        double wl) {
    const std::vector<EntryValue> values = variation.valuesAt({value});
    if (!setVariedEntries(working, variation.entriesSet(), values))
        return {{Matrix2{}, Matrix2{}}, {}};
    SweepSample sample{
        {cavity::calcCavityMatrix(working, Tangential), cavity::calcCavityMatrix(working, Sagittal)}, {}};
    for (const Variation::SetEntry& set : variation.entriesSet()) {
        const ElementRecord& swept = working[static_cast<std::size_t>(set.element)];
        if (!calculableEntries(swept.Type, swept.entry1.value_or(0.0), swept.entry2.value_or(0.0)))
            return sample;
    }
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
    return calcStability(VariedQuantity::entry(elementOrder, field), xstart, xend);
}

std::optional<Variation> cavity::sweptVariation(const VariedQuantity& quantity) const {
    if (quantity.isParameter() ? !parameterValues(*this).find(quantity.parameter)
                               : !findElement_byNumber(quantity.element))
        return std::nullopt;
    return Variation(*this, {quantity});
}

std::optional<StabilitySweep> cavity::calcStability(const VariedQuantity& quantity, double xstart,
                                                    double xend) {
    if (!isSweepRange(xstart, xend) || !basicSetup())
        return std::nullopt;
    const std::optional<Variation> variation = sweptVariation(quantity);
    if (!variation)
        return std::nullopt;
    StabilitySweep sweep;
    sweep.x = linspace(xstart, xend, samplesPerSegment);
    std::vector<ElementRecord> working = elementList;
    for (const double value : sweep.x) {
        const SweepSample sample = sweepSample(working, *variation, value, wl_mm);
        const auto stability = stabilityValue(sample.roundTrip);
        sweep.tangential.push_back(sample.holdsBeam(Tangential) ? stability[Tangential] : 0.0);
        sweep.sagittal.push_back(sample.holdsBeam(Sagittal) ? stability[Sagittal] : 0.0);
    }
    sweep.xLabel = variationLabel(*this, quantity);
    return sweep;
}

std::optional<BeamsizeSweep> cavity::calcBeamsize(int watchElementOrder, int varElementOrder, double xstart,
                                                  double xend, EntryField field) {
    return calcBeamsize(watchElementOrder, VariedQuantity::entry(varElementOrder, field), xstart, xend);
}

std::optional<BeamsizeSweep> cavity::calcBeamsize(int watchElementOrder, const VariedQuantity& quantity,
                                                  double xstart, double xend) {
    if (!isSweepRange(xstart, xend) || !basicSetup())
        return std::nullopt;
    const ElementRecord* watched = findElement_byNumber(watchElementOrder);
    const std::optional<Variation> variation = sweptVariation(quantity);
    if (!watched || !variation)
        return std::nullopt;
    BeamsizeSweep sweep;
    sweep.x = linspace(xstart, xend, samplesPerSegment);
    std::vector<ElementRecord> working = elementList;
    for (const double value : sweep.x) {
        const SweepSample sample = sweepSample(working, *variation, value, wl_mm);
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
    sweep.xLabel = variationLabel(*this, quantity);
    sweep.yLabel = "Beam size at element " + std::to_string(watchElementOrder) + " (µm)";
    return sweep;
}

} // namespace orlenz
