#include "optics/physics.h"

#include "optics/entryLimits.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orlenz {

namespace {
// Whether the record, built from its cached entries, no longer matches entries `entry1` and
// `entry2` behind a medium of index `incoming` (which only the types of usesIndexInFront use).
bool isStale(const ElementRecord& record, double entry1, double entry2, double incoming) {
    return !record.entry1 || !record.entry2 || entry1 != *record.entry1 || entry2 != *record.entry2 ||
           !record.matrix || (usesIndexInFront(record.Type) && record.incomingIndex != incoming);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// List keeping

void cavity::addElement(int elementID, const std::string& type, int order, bool vector) {
    ElementRecord record;
    record.ID = elementID;
    record.Type = type;
    record.Order = order;
    record.isVector = vector;
    elementList.push_back(std::move(record));
}

void cavity::updateValue(int elementID, int Order) {
    for (ElementRecord& record : elementList)
        if (record.ID == elementID)
            record.Order = Order;
}

void cavity::reorderList() {
    std::stable_sort(elementList.begin(), elementList.end(),
                     [](const ElementRecord& a, const ElementRecord& b) { return a.Order < b.Order; });
}

const ElementRecord* cavity::findElement(int elementID) const {
    for (const ElementRecord& record : elementList)
        if (record.ID == elementID)
            return &record;
    return nullptr;
}

ElementRecord* cavity::findElement(int elementID) {
    return const_cast<ElementRecord*>(std::as_const(*this).findElement(elementID));
}

const ElementRecord* cavity::findElement_byNumber(int elementOrder) const {
    for (const ElementRecord& record : elementList)
        if (record.Order == elementOrder)
            return &record;
    return nullptr;
}

ElementRecord* cavity::findElement_byNumber(int elementOrder) {
    return const_cast<ElementRecord*>(std::as_const(*this).findElement_byNumber(elementOrder));
}

cavity::EntryTexts cavity::optionMenuLists() const {
    EntryTexts lists;
    for (const ElementRecord& record : elementList) {
        lists.all.push_back(entryText(record));
        (record.isVector ? lists.lengthBearing : lists.others).push_back(entryText(record));
    }
    return lists;
}

bool cavity::minimumElements() const {
    return numberOfElements >= 3;
}

bool cavity::closedCavity() const {
    return isEndMirror(elementList.front()) && isEndMirror(elementList.back());
}

// ---------------------------------------------------------------------------------------------
// Set-up and round trip

bool cavity::fail(SetupFault::Kind kind, int order, std::optional<EntryField> field) {
    setupFault_ = SetupFault{kind, order, field, std::nullopt, 0.0};
    return false;
}

bool cavity::calcElementData() {
    // The medium in front of each record in turn, as the beam trace finds it (indexInFrontOf);
    // element 0, an end mirror, is built behind air.
    double front = 1.0;
    for (ElementRecord& record : elementList) {
        auto [entry1, entry2] = entries ? entries->entryValues(record.ID) : std::array<EntryValue, 2>{};
        // An entry that changes nothing (a flat mirror's, which cannot be edited) holds what its
        // file gave; whatever that is, it stops no calculation.
        for (const auto& [value, field] :
             {std::pair{&entry1, EntryField::entry1}, {&entry2, EntryField::entry2}})
            if (!*value && !parameterMeaning(record.Type, field))
                *value = 0.0;
        if (!entry1 || !entry2)
            return fail(SetupFault::InvalidEntry, record.Order,
                        entry1 ? EntryField::entry2 : EntryField::entry1);

        // An interface or a faced element is rebuilt as well when the medium in front of it has
        // changed (an index edited in front of it, or the elements moved).
        if (isStale(record, *entry1, *entry2, front)) {
            const ElementFragment fragment = assign(record.Type, *entry1, *entry2, front, customEntryPrompt);
            if (record.Type == ElementType::CustomElement && !fragment.matrix) {
                // Cancelled: the element stays unbuilt and is asked for again next time.
                record.matrix.reset();
                return fail(SetupFault::CustomCancelled, record.Order);
            }
            record.merge(fragment);
            record.incomingIndex = front;
        }
        front = outsideIndexBehind(record, front);
    }
    return true;
}

const ElementRecord* cavity::firstLengthFault() const {
    for (const ElementRecord& record : elementList)
        if (isLengthBearing(record.Type) && !(record.distance > 0.0))
            return &record;
    return nullptr;
}

bool cavity::elementLengths() const {
    return !firstLengthFault();
}

// Entries a calculation cannot take (entryLimits.h): a length of 0, a radius or focal length of
// 0, an angle beyond ±90°, an index outside the physical range. Refused here so that the user
// learns which element is at fault and why.
bool cavity::calculableElements() {
    for (const ElementRecord& record : elementList)
        if (const std::optional<EntryFault> fault =
                entryFault(record.Type, record.entry1.value_or(0.0), record.entry2.value_or(0.0))) {
            setupFault_ = SetupFault{SetupFault::UnusableEntry, record.Order, fault->field, fault, 0.0};
            return false;
        }
    return true;
}

bool cavity::basicSetup() {
    setupFault_.reset();
    if (!minimumElements())
        return fail(SetupFault::TooFewElements);
    if (!calcElementData())
        return false;
    for (const ElementRecord& record : elementList)
        if (!record.matrix)
            return fail(SetupFault::UnknownType, record.Order);
    if (!calculableElements())
        return false;
    if (!closedCavity())
        return fail(SetupFault::OpenCavity, isEndMirror(elementList.front()) ? numberOfElements - 1 : 0);
    if (!isPhysicalWavelength(wl_mm)) {
        setupFault_ = SetupFault{SetupFault::WavelengthOutOfRange, -1, std::nullopt, std::nullopt, wl_mm};
        return false;
    }
    return true;
}

namespace {
// The round trip of E_list in one plane, factor by factor: `step(M, k)` sees the product M once
// element k's factor has joined it, and stops the product by returning false.
template <typename Step>
Matrix2 roundTripProduct(const std::vector<ElementRecord>& E_list, Plane proy, Step step) {
    const int n = static_cast<int>(E_list.size());
    const auto element = [&](int k) -> const Matrix2& {
        return (*E_list[static_cast<std::size_t>(k)].matrix)[proy];
    };
    Matrix2 M;
    for (int k = 1; k < n; ++k)
        if (M = element(k) * M; !step(M, k))
            return M;
    // On the way back every inner element is passed in the opposite direction.
    for (int k = n - 2; k >= 1; --k)
        if (M = element(k).reversed() * M; !step(M, k))
            return M;
    M = element(0) * M;
    step(M, 0);
    return M;
}

bool isFinite(const Matrix2& m) {
    return std::isfinite(m.A) && std::isfinite(m.B) && std::isfinite(m.C) && std::isfinite(m.D);
}
} // namespace

Matrix2 cavity::calcCavityMatrix(const std::vector<ElementRecord>& E_list, Plane proy) {
    return roundTripProduct(E_list, proy, [](const Matrix2&, int) { return true; });
}

std::optional<int> unformableFactor(const std::vector<ElementRecord>& E_list, Plane proy) {
    std::optional<int> culprit;
    roundTripProduct(E_list, proy, [&culprit](const Matrix2& product, int k) {
        if (!isFinite(product))
            culprit = k;
        return !culprit;
    });
    return culprit;
}

namespace {
bool planeStable(const Matrix2& m) {
    return stabilityRange(m) == StabilityRange::Inside;
}
} // namespace

bool cavity::stabilityBool(const MatrixPair& M_cav) {
    for (const Matrix2& m : M_cav)
        if (!planeStable(m))
            return false;
    return true;
}

std::array<double, 2> cavity::stabilityValue(const MatrixPair& M_cav) {
    std::array<double, 2> values{};
    for (int p = 0; p < 2; ++p)
        values[p] = planeStable(M_cav[p]) ? normalisedStability(M_cav[p]) : 0.0;
    return values;
}

// ---------------------------------------------------------------------------------------------
// Eigenmode and beam

std::array<Complex, 2> q_element(const std::array<Complex, 2>& q0, const ElementRecord& elementX,
                                 const std::vector<ElementRecord>& elementList) {
    std::array<Complex, 2> q{};
    for (int p = 0; p < 2; ++p) {
        Matrix2 product;
        for (int k = 1; k < elementX.Order; ++k)
            product = elementList[static_cast<std::size_t>(k)].matrix->at(p) * product;
        q[p] = q_propagation(product, q0[p]);
    }
    return q;
}

namespace {
// The samples of one path, positions along the cavity and the radii as plotted.
void samplePath(BeamTrace& trace, const PathBeam& path, double wl) {
    Segment z{};
    Segment w{};
    for (int i = 0; i < samplesPerSegment; ++i) {
        z[i] = pathSampleOffset(i, path.length) + path.zStart;
        w[i] = sampledRadius(path, i, wl);
    }
    trace.z.push_back(z);
    trace.w.push_back(w);
}
} // namespace

bool holdsBeamAlong(const PathBeam& path, double wl) {
    for (int i = 0; i < samplesPerSegment; ++i)
        if (!isBeamRadius(sampledRadius(path, i, wl)))
            return false;
    return true;
}

bool holdsBeamAlong(const std::vector<ElementPassage>& passages, double wl) {
    return std::all_of(passages.begin(), passages.end(), [wl](const ElementPassage& passage) {
        return !passage.path || holdsBeamAlong(*passage.path, wl);
    });
}

bool holdsBeamAlong(const BeamTrace& sampled) {
    return std::all_of(sampled.w.begin(), sampled.w.end(), [](const Segment& radii) {
        return std::all_of(radii.begin(), radii.end(), isBeamRadius);
    });
}

BeamTrace sampledBeam(const std::vector<ElementRecord>& E_list, const std::vector<ElementPassage>& passages,
                      double wl) {
    BeamTrace trace;
    const auto paths = std::count_if(passages.begin(), passages.end(),
                                     [](const ElementPassage& passage) { return passage.path.has_value(); });
    trace.z.reserve(static_cast<std::size_t>(paths));
    trace.w.reserve(static_cast<std::size_t>(paths));
    trace.limits.reserve(passages.size());
    trace.names.reserve(passages.size());
    for (const ElementPassage& passage : passages) {
        const std::string& type = E_list[passage.element].Type;
        if (passage.path)
            samplePath(trace, *passage.path, wl);
        trace.limits.push_back(passage.zEnd);
        trace.names.push_back(type == ElementType::Distance ? std::string() : type);
    }
    return trace;
}

BeamTrace propagation(const std::vector<ElementRecord>& E_list, Complex q0, double wl, Plane proy) {
    return sampledBeam(E_list, traceElements(E_list, q0, proy), wl);
}

double referenceIndex(const std::vector<ElementRecord>& elements) {
    return indexInFrontOf(1, elements);
}

bool cavity::calcCavity() {
    beamFault_.reset();
    if (!basicSetup())
        return false;
    const MatrixPair roundTrip{calcCavityMatrix(elementList, Tangential),
                               calcCavityMatrix(elementList, Sagittal)};
    cavityMatrix = roundTrip;
    for (const Plane plane : {Tangential, Sagittal})
        if (const std::optional<int> culprit =
                isFinite(roundTrip[plane]) ? std::nullopt : unformableFactor(elementList, plane)) {
            const ElementRecord& record = elementList[static_cast<std::size_t>(*culprit)];
            beamFault_ = BeamFault{BeamFault::NoRoundTrip, {}};
            beamFault_->planes[plane] = true;
            beamFault_->element = entryText(record);
            beamFault_->singular = record.matrix->at(plane).determinant() == 0.0;
            return false;
        }
    const double n = referenceIndex(elementList);
    const std::array<Eigenmode, 2> modes{eigenmode(roundTrip[Tangential], wl_mm, n),
                                         eigenmode(roundTrip[Sagittal], wl_mm, n)};
    if (modes[Tangential].kind == Eigenmode::Unstable || modes[Sagittal].kind == Eigenmode::Unstable) {
        beamFault_ = BeamFault{BeamFault::NotStable, {}};
        return false;
    }
    BeamFault edge{BeamFault::EdgeOfStability, {}};
    for (int p = 0; p < 2; ++p)
        edge.planes[p] = modes[p].kind != Eigenmode::Confined;
    if (edge.planes[Tangential] || edge.planes[Sagittal]) {
        beamFault_ = edge;
        return false;
    }
    return traceBeam({modes[Tangential].q0, modes[Sagittal].q0});
}

bool cavity::traceBeam(const std::array<Complex, 2>& q0Pair) {
    std::array<std::vector<ElementPassage>, 2> traces{
        traceElements(elementList, q0Pair[Tangential], Tangential),
        traceElements(elementList, q0Pair[Sagittal], Sagittal)};
    BeamTrace tangential = sampledBeam(elementList, traces[Tangential], wl_mm);
    BeamTrace sagittal = sampledBeam(elementList, traces[Sagittal], wl_mm);
    // An element that turns the beam into no beam (a custom matrix that flips the sign of Im q)
    // puts the cavity at the edge too: none of its numbers may be shown.
    const BeamFault edge{BeamFault::EdgeOfStability,
                         {!holdsBeamAlong(tangential), !holdsBeamAlong(sagittal)}};
    if (edge.planes[Tangential] || edge.planes[Sagittal]) {
        beamFault_ = edge;
        return false;
    }
    q0 = q0Pair;
    beamTrace = {std::move(tangential), std::move(sagittal)};
    beamData = cavityBeamData(std::move(traces), *cavityMatrix, q0Pair, wl_mm);
    return true;
}

} // namespace orlenz
