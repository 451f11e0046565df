/*
 * Sends an input beam once through a chain of elements and the entrance mirror's substrate, and
 * computes how well it couples into the cavity's eigenmode. evaluateMatching runs the steps in
 * order: check the beam, take the eigenmode at the entrance as target, build the records, trace
 * both planes, compare the beam parameters. The first failure leaves a message and no coupling.
 * matchingProfile then joins the traced beam and the eigenmode on one axis, and relies on an
 * outcome that got through all the steps.
 */
#include "optics/modeMatching.h"

#include "optics/entryLimits.h"
#include "optics/physics.h"

#include <algorithm>
#include <cmath>

namespace orlenz {

bool isEstimate(const InputBeam& input) {
    return input[Tangential].m2 != 1.0 || input[Sagittal].m2 != 1.0;
}

Complex inputBeamParameter(const InputPlane& plane, double wl) {
    // With w0 = 0.5 mm, wl = 0.001 mm and M² = 1 this is about 785 mm; M² = 2 halves it. A waist
    // 100 mm after the start gives q a real part of -100: the beam still converges there.
    const double rayleighRange = M_PI * plane.w0 * plane.w0 / (plane.m2 * wl);
    return {-plane.z, rayleighRange};
}

double planeOverlap(Complex q1, Complex q2) {
    // The negated tests also catch a NaN, for which a plain "<= 0" would be false.
    if (!(q1.imag() > 0.0) || !(q2.imag() > 0.0))
        return 0.0;
    // std::norm is the squared magnitude, so it belongs under the root. Equal parameters give 1;
    // q1 = 100i and q2 = 300i give sqrt(120000 / 160000), about 0.87.
    const double overlap = std::sqrt(4.0 * q1.imag() * q2.imag() / std::norm(std::conj(q1) - q2));
    // Infinite or overflowing parameters can make the quotient infinite or NaN; they count as no
    // overlap.
    return std::isfinite(overlap) ? overlap : 0.0;
}

Coupling modeCoupling(const std::array<Complex, 2>& beam, const std::array<Complex, 2>& mode, bool estimate) {
    Coupling coupling;
    coupling.plane = {planeOverlap(beam[Tangential], mode[Tangential]),
                      planeOverlap(beam[Sagittal], mode[Sagittal])};
    coupling.total = coupling.plane[Tangential] * coupling.plane[Sagittal];
    coupling.estimate = estimate;
    return coupling;
}

namespace {

// The index of the medium between the entrance mirror and its neighbour in the cavity: a
// "Distance"'s own index, otherwise the index the trace carries there.
double mediumAt(const std::vector<ElementRecord>& elements, const std::vector<ElementPassage>& trace,
                EntranceMirror end) {
    const std::size_t count = elements.size();
    // Needs at least three elements, which matchingTarget checks first, so that the neighbour lies
    // between the two end mirrors.
    const std::size_t neighbour = end == EntranceMirror::First ? 1 : count - 2;
    const ElementRecord& next = elements[neighbour];
    if (next.Type == ElementType::Distance && next.refr_index)
        return *next.refr_index;
    return end == EntranceMirror::First ? trace[1].nFront : trace[count - 1].nFront;
}

std::string chainElementName(std::size_t position, const std::string& type) {
    return "chain element " + std::to_string(position + 1) + " (" + type + ")";
}

// The fault of one chain element built into `record`, or no value.
std::optional<std::string> elementProblem(const ChainElement& element, const ElementRecord& record,
                                          std::size_t position) {
    // Messages count from 1 while positions count from 0.
    const std::string name = chainElementName(position, element.type);
    if (!isKnownType(element.type))
        return "Error: " + name + " is of a type Orlenz does not know.";
    if (!element.entry1 || !element.entry2)
        return "Error: " + name + " has an entry without a valid number.";
    // Must follow the two tests above: builtRecord leaves the matrix out for an unknown type or a
    // missing entry too, and those faults would otherwise be reported as a missing matrix.
    if (!record.matrix)
        return "Error: " + name + " has no matrix: enter its A, B, C and D.";
    if (const std::optional<EntryFault> fault = entryFault(element.type, *element.entry1, *element.entry2))
        return "Error: " + name + " " + entryFaultText(element.type, *fault) + ".";
    return std::nullopt;
}

ElementRecord builtRecord(const ChainElement& element, std::size_t position, double incoming) {
    ElementRecord record;
    record.ID = static_cast<int>(position) + 1;
    record.Type = element.type;
    record.Order = static_cast<int>(position);
    record.isVector = isLengthBearing(element.type);
    // Returns the record without a calculation; elementProblem then finds the reason from the same
    // conditions.
    if (!isKnownType(element.type) || !element.entry1 || !element.entry2)
        return record;
    // Answers the request for a custom element's A, B, C and D from the stored matrix, or with no
    // value when the chain element has none.
    const CustomEntryPrompt storedMatrix = [&element](char letter) -> std::optional<double> {
        if (!element.customMatrix)
            return std::nullopt;
        const Matrix2& m = *element.customMatrix;
        return letter == 'A' ? m.A : letter == 'B' ? m.B : letter == 'C' ? m.C : m.D;
    };
    record.merge(assign(element.type, *element.entry1, *element.entry2, incoming, storedMatrix));
    return record;
}

} // namespace

std::optional<MatchingTarget> matchingTarget(const cavity& model, EntranceMirror end) {
    if (!model.beamData || model.elementList.size() < 3)
        return std::nullopt;
    const auto& traces = model.beamData->traces;
    const std::size_t last = model.elementList.size() - 1;
    // The traces are indexed by element position below, so a trace of another length than the list
    // cannot be used.
    if (traces[Tangential].size() != model.elementList.size())
        return std::nullopt;

    MatchingTarget target;
    for (const Plane plane : {Tangential, Sagittal}) {
        const auto& trace = traces[plane];
        // Behind the first mirror the traced beam already travels into the cavity. In front of the
        // last mirror it travels towards that mirror, so it is reversed to point inwards.
        target.q[plane] = end == EntranceMirror::First ? trace[0].qBehind : reversedBeam(trace[last].qFront);
    }
    target.n = mediumAt(model.elementList, traces[Tangential], end);
    const ElementRecord& mirror = model.elementList[end == EntranceMirror::First ? 0 : last];
    // For other mirrors the radius keeps its 0, which entranceRecords reads as a flat face.
    if (mirror.Type == ElementType::CurvedMirror && mirror.entry1)
        target.mirrorRadius = *mirror.entry1;
    return target;
}

ChainRecords entranceRecords(const std::vector<ChainElement>& chain, const Substrate& substrate,
                             const MatchingTarget& target) {
    ChainRecords result;
    // The chain starts in air; from here on the index is handed from element to element.
    double index = 1.0;
    for (std::size_t k = 0; k < chain.size(); ++k) {
        ElementRecord record = builtRecord(chain[k], k, index);
        if (std::optional<std::string> problem = elementProblem(chain[k], record, k)) {
            // The records built before the fault stay in the result, so a caller has to look at
            // `fault` before using them.
            result.fault = k;
            result.message = *problem;
            return result;
        }
        // The medium behind this element is the one in front of the next, whose matrix may depend
        // on it; the order of the chain therefore matters.
        index = outsideIndexBehind(record, index);
        result.records.push_back(std::move(record));
    }

    // The negated comparison refuses a NaN thickness and isfinite an infinite one. A thickness of
    // 0 is allowed.
    if (!isPhysicalIndex(substrate.index) || !(substrate.thickness >= 0.0) ||
        !std::isfinite(substrate.thickness)) {
        result.fault = chain.size();
        result.message = "Error: the mirror substrate needs a thickness of 0 or more and an index " +
                         indexRangeText() + ".";
        return result;
    }
    using namespace ElementType;
    // The coated face, seen from inside the substrate: its centre of curvature lies in the cavity,
    // behind the face, which the interface's sign convention writes as a negative radius.
    const ChainElement face =
        target.mirrorRadius != 0.0
            ? ChainElement{CurvedInterface, -target.mirrorRadius, target.n, std::nullopt}
            : ChainElement{FlatInterface, 0.0, target.n, std::nullopt};
    const std::vector<ChainElement> substrateElements = {
        {FlatInterface, 0.0, substrate.index, std::nullopt},
        {Distance, substrate.thickness, substrate.index, std::nullopt},
        face,
    };
    // These records do not go through elementProblem, whose length rule would refuse a "Distance"
    // of thickness 0. Their positions continue the chain's numbering.
    for (const ChainElement& element : substrateElements) {
        ElementRecord record = builtRecord(element, result.records.size(), index);
        index = outsideIndexBehind(record, index);
        result.records.push_back(std::move(record));
    }
    return result;
}

SinglePass singlePass(const std::vector<ElementRecord>& records, const std::array<Complex, 2>& qStart) {
    SinglePass pass;
    for (const Plane plane : {Tangential, Sagittal}) {
        pass.traces[plane] = traceElements(records, qStart[plane], plane, TraceStart::BeforeFirst);
        // Without records the beam arrives unchanged.
        pass.qEnd[plane] = pass.traces[plane].empty() ? qStart[plane] : pass.traces[plane].back().qBehind;
    }
    return pass;
}

std::optional<std::string> inputBeamProblem(const InputBeam& input) {
    for (const Plane plane : {Tangential, Sagittal}) {
        const InputPlane& beam = input[plane];
        const std::string name = plane == Tangential ? "tangential" : "sagittal";
        if (!(beam.w0 > 0.0) || !std::isfinite(beam.w0))
            return "Error: the input beam's " + name + " waist radius must be greater than 0.";
        if (!std::isfinite(beam.z))
            return "Error: the input beam's " + name + " waist position is not a number.";
        if (!(beam.m2 >= 1.0) || !std::isfinite(beam.m2))
            return "Error: the input beam's " + name + " M² must be 1 or more.";
    }
    return std::nullopt;
}

MatchingOutcome evaluateMatching(const MatchingSetup& setup, const cavity& model) {
    MatchingOutcome outcome;
    if (std::optional<std::string> problem = inputBeamProblem(setup.input)) {
        outcome.message = *problem;
        return outcome;
    }
    outcome.target = matchingTarget(model, setup.end);
    if (!outcome.target) {
        outcome.message = "Error: the cavity has no eigenmode to match: calculate a stable cavity first.";
        return outcome;
    }
    outcome.chain = entranceRecords(setup.chain, setup.substrate, *outcome.target);
    if (outcome.chain.fault) {
        outcome.message = outcome.chain.message;
        return outcome;
    }
    const std::array<Complex, 2> qStart = {inputBeamParameter(setup.input[Tangential], model.wl_mm),
                                           inputBeamParameter(setup.input[Sagittal], model.wl_mm)};
    outcome.pass = singlePass(outcome.chain.records, qStart);
    // Both sides are taken just inside the entrance mirror, in the cavity's medium and travelling
    // inwards, as planeOverlap needs them.
    outcome.coupling = modeCoupling(outcome.pass.qEnd, outcome.target->q, isEstimate(setup.input));
    return outcome;
}

MatchingProfile matchingProfile(const MatchingOutcome& outcome, const cavity& model, EntranceMirror end) {
    MatchingProfile profile;
    const std::vector<ElementRecord>& chain = outcome.chain.records;
    // Needs an outcome without a fault: with fewer than three records the unsigned subtraction
    // would wrap round.
    const std::size_t chainElements = chain.size() - 3; // the substrate's three records close it
    const bool reversed = end == EntranceMirror::Last;
    for (const Plane plane : {Tangential, Sagittal}) {
        BeamTrace& trace = profile.beamTrace[plane];
        trace = sampledBeam(chain, outcome.pass.traces[plane], model.wl_mm);
        // The substrate is marked by its back face and the mirror; the mirror's face is the entrance.
        if (plane == Tangential)
            profile.entrance = trace.limits.back();
        // Two chain elements arrive with five limits: the first two are kept, and one named
        // "Substrate" replaces the other three.
        trace.names.resize(chainElements);
        trace.limits.resize(chainElements);
        trace.limits.push_back(outcome.pass.traces[plane][chainElements].zEnd);
        trace.names.push_back("Substrate");

        const BeamTrace& inside = model.beamTrace[plane];
        const double length = inside.limits.empty() ? 0.0 : inside.limits.back();
        // Maps a cavity position to the drawing's axis. With the entrance at 300 and a length of
        // 200, z = 50 lands at 350, or at 450 when the beam enters by the last mirror.
        const auto place = [&](double z) { return profile.entrance + (reversed ? length - z : z); };
        const std::size_t paths = inside.z.size();
        for (std::size_t k = 0; k < paths; ++k) {
            const std::size_t path = reversed ? paths - 1 - k : k;
            Segment z = inside.z[path];
            Segment w = inside.w[path];
            for (double& position : z)
                position = place(position);
            // Mirroring makes the positions of a path run backwards: 0 to 50 becomes 500 to 450 in
            // that example. Both lists are reversed so that positions rise again and each radius
            // stays with its position.
            if (reversed) {
                std::reverse(z.begin(), z.end());
                std::reverse(w.begin(), w.end());
            }
            trace.z.push_back(z);
            trace.w.push_back(w);
        }
        // Each element's marker stands where the beam leaves it: turned round, where it started.
        const std::vector<double>& ends = inside.limits;
        for (std::size_t k = 0; k < ends.size(); ++k) {
            const std::size_t element = reversed ? ends.size() - 1 - k : k;
            // With ends 0, 200, 200 and the entrance at 300, the reversed order gives markers at
            // 300, 500 and 500: the last mirror now stands at the entrance. The first element has
            // no predecessor and starts at 0.
            const double start = element > 0 ? ends[element - 1] : 0.0;
            trace.limits.push_back(place(reversed ? start : ends[element]));
            trace.names.push_back(inside.names[element]);
        }
    }
    return profile;
}

} // namespace orlenz
