/*
 * Follows the beam parameter of one plane through the element list and records what happens at
 * each element. elementOptics reduces an element to its faces, path length and radius divisor, and
 * traceElements applies these in list order. Three values are carried from element to element: q,
 * the position z and the index of the medium outside. Each element's faces depend on the medium
 * left by the one before it, so elements can't be traced in isolation.
 */
#include "optics/beamTrace.h"

#include "optics/physics.h"

namespace orlenz {

PassageKind passageKind(const std::string& type) {
    if (type == ElementType::Distance)
        return PassageKind::Segment;
    return isLengthBearing(type) ? PassageKind::Faced : PassageKind::Thin;
}

// A Distance gets no faces here, and a thin element acts through its matrix alone.
ElementOptics elementOptics(const std::string& type, const MatrixPair& matrix, double refr_index,
                            double distance, double outside) {
    ElementOptics optics;
    optics.kind = passageKind(type);
    optics.matrix = matrix;
    optics.refr_index = refr_index;
    optics.keepsMedium = keepsMediumBehind(type);
    optics.pathLength = distance;
    const double n = refr_index;
    if (type == ElementType::Block) {
        optics.entryFace = flat_interface(outside, n);
        optics.exitFace = flat_interface(n, outside);
    } else if (hasReducedBeam(type)) {
        optics.entryFace = flat_interface_br(outside, n);
        optics.exitFace = flat_interface_br(n, outside);
        // Only the plate's distance is converted to the length along the beam; a crystal's is used
        // as given.
        if (type == ElementType::BrewsterPlate)
            optics.pathLength = brewsterPathLength(distance, outside, n);
    }
    for (const Plane p : {Tangential, Sagittal})
        optics.radiusDivisor[p] = physicalOverReduced(type, p, n, outside);
    return optics;
}

bool hasReducedBeam(const std::string& type) {
    return type == ElementType::BrewsterPlate || type == ElementType::BrewsterCrystal;
}

// For a plate of index 1.5 in air the tangential divisor is 1.5, so a physical radius of 0.3 mm is
// plotted as 0.2 mm.
double physicalOverReduced(const std::string& type, Plane p, double n, double outside) {
    return hasReducedBeam(type) && p == Tangential ? n / outside : 1.0;
}

double outsideIndexBehind(const ElementRecord& record, double outside) {
    return keepsMediumBehind(record.Type) ? outside : record.refr_index.value_or(outside);
}

double indexInFrontOf(int order, const std::vector<ElementRecord>& elementList) {
    return indexInFrontOf(order, [&elementList](int k, double outside) {
        return outsideIndexBehind(elementList[static_cast<std::size_t>(k)], outside);
    });
}

std::vector<ElementPassage> traceElements(const std::vector<ElementRecord>& E_list, Complex q0, Plane proy,
                                          TraceStart start) {
    std::vector<ElementPassage> passages;
    passages.reserve(E_list.size());
    double z = 0.0;
    double outside = 1.0;
    Complex q = q0;
    for (std::size_t k = 0; k < E_list.size(); ++k) {
        const ElementRecord& record = E_list[k];
        // Skipped elements leave no passage, so a passage's index can differ from its list
        // position, which is why element is stored.
        if (!isKnownType(record.Type))
            continue;
        ElementPassage passage;
        passage.element = k;
        passage.qFront = q;
        passage.nFront = outside;
        const ElementOptics optics =
            elementOptics(record.Type, record.matrix.value_or(MatrixPair{}),
                          record.refr_index.value_or(outside), record.distance.value_or(0.0), outside);
        if (optics.kind != PassageKind::Thin) {
            Complex qStart;
            // q now holds the beam behind the exit face and qStart the one just inside the entry
            // face; the path and its Gouy phase need the latter.
            q = passElement(optics, proy, q, &qStart);
            passage.path = pathOf(optics, proy, qStart, z);
            passage.gouyPhase = gouyPhase(Matrix2{1.0, optics.pathLength, 0.0, 1.0}, qStart);
            // A negative length runs backwards from where it starts and leaves the position.
            if (optics.pathLength > 0.0)
                z += optics.pathLength;
        } else if (k == 0 && start == TraceStart::LeavingFirst) {
            // q0 is the beam already leaving element 0; what arrives there comes back to it.
            passage.qFront = reversedBeam(q0);
        } else {
            // Taken before q is overwritten, as the phase depends on the arriving beam.
            passage.gouyPhase = gouyPhase(optics.matrix[proy], q);
            q = passElement(optics, proy, q, nullptr);
        }
        // Updated after the element is passed, so that it becomes the next element's front index.
        outside = indexBehind(optics, outside);
        passage.qBehind = q;
        passage.zEnd = z;
        passages.push_back(passage);
    }
    return passages;
}

// The position counts from 0 and drops only at passages with a path. Too large or negative a
// position gives null. The pointer refers into passages and lasts only as long as that vector is
// unchanged.
const ElementPassage* lengthBearingPassage(const std::vector<ElementPassage>& passages, int position) {
    for (const ElementPassage& passage : passages)
        if (passage.path && position-- == 0)
            return &passage;
    return nullptr;
}

} // namespace orlenz
