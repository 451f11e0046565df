#include "optics/physics.h"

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

ElementRecord* cavity::findElement_byNumber(int elementOrder) {
    for (ElementRecord& record : elementList)
        if (record.Order == elementOrder)
            return &record;
    return nullptr;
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
    const auto isMirror = [](const ElementRecord& r) { return r.Type.find("Mirror") != std::string::npos; };
    return isMirror(elementList.front()) && isMirror(elementList.back());
}

// ---------------------------------------------------------------------------------------------
// Set-up and round trip

bool cavity::fail(SetupFault::Kind kind, int order, std::optional<EntryField> field) {
    setupFault_ = SetupFault{kind, order, field};
    return false;
}

bool cavity::calcElementData() {
    // The medium in front of each record in turn, as the beam trace finds it (indexInFrontOf);
    // element 0, an end mirror, is built behind air.
    double front = 1.0;
    for (ElementRecord& record : elementList) {
        const auto [entry1, entry2] = entries ? entries->entryValues(record.ID) : std::array<EntryValue, 2>{};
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

// A refractive index of 0 or below has no physical meaning, and 0 makes the interface and face
// matrices divide by zero; refuse them here so the user learns which element is at fault.
bool cavity::refractiveIndices() {
    for (const ElementRecord& record : elementList) {
        if (!(record.refr_index.value_or(1.0) > 0.0))
            return fail(SetupFault::IndexNotPositive, record.Order, EntryField::entry2);
        if (!isInterface(record.Type))
            continue;
        if (record.Type == ElementType::CurvedInterface && record.entry1 == 0.0)
            return fail(SetupFault::ZeroRadius, record.Order, EntryField::entry1);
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
    if (const ElementRecord* faulty = firstLengthFault())
        return fail(faulty->distance == 0.0 ? SetupFault::ZeroLength : SetupFault::NegativeLength,
                    faulty->Order, EntryField::entry1);
    if (!closedCavity())
        return fail(SetupFault::OpenCavity);
    if (!refractiveIndices())
        return false;
    if (!(wl_mm > 0.0) || !std::isfinite(wl_mm))
        return fail(SetupFault::WavelengthNotPositive);
    return true;
}

Matrix2 cavity::calcCavityMatrix(const std::vector<ElementRecord>& E_list, Plane proy) {
    const int n = static_cast<int>(E_list.size());
    const auto element = [&](int k) -> const Matrix2& {
        return (*E_list[static_cast<std::size_t>(k)].matrix)[proy];
    };
    Matrix2 M;
    for (int k = 1; k < n; ++k)
        M = element(k) * M;
    // On the way back every inner element is passed in the opposite direction.
    for (int k = n - 2; k >= 1; --k)
        M = element(k).reversed() * M;
    return element(0) * M;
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
