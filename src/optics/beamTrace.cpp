#include "optics/beamTrace.h"

#include "optics/physics.h"

namespace orlenz {

namespace {
// The path inside a length-bearing element entered with q from a medium of index `outside`;
// q becomes the beam leaving the element's exit face.
PathBeam pathThrough(const ElementRecord& record, double outside, double zStart, Plane proy, Complex& q) {
    using namespace ElementType;
    const double d = *record.distance;
    const double n = *record.refr_index;
    if (record.Type == Distance) {
        const PathBeam path{q, d, n, zStart, 1.0};
        q = path.at(d);
        return path;
    }
    if (record.Type == Block) {
        const PathBeam path{q_propagation(flat_interface(outside, n)[proy], q), d, n, zStart, 1.0};
        q = q_propagation(flat_interface(n, outside)[proy], path.at(d));
        return path;
    }
    const double length = record.Type == BrewsterPlate ? brewsterPathLength(d, outside, n) : d;
    const PathBeam path{q_propagation(flat_interface_br(outside, n)[proy], q), length, n, zStart,
                        proy == Tangential ? n : 1.0};
    q = q_propagation(flat_interface_br(n, outside)[proy], path.at(length));
    return path;
}
} // namespace

std::vector<ElementPassage> traceElements(const std::vector<ElementRecord>& E_list, Complex q0, Plane proy,
                                          TraceStart start) {
    std::vector<ElementPassage> passages;
    passages.reserve(E_list.size());
    double z = 0.0;
    double outside = 1.0;
    Complex q = q0;
    for (std::size_t k = 0; k < E_list.size(); ++k) {
        const ElementRecord& record = E_list[k];
        if (!isKnownType(record.Type))
            continue;
        ElementPassage passage;
        passage.element = k;
        passage.qFront = q;
        passage.nFront = outside;
        if (isLengthBearing(record.Type)) {
            passage.path = pathThrough(record, outside, z, proy, q);
            passage.gouyPhase = gouyPhase(Matrix2{1.0, passage.path->length, 0.0, 1.0}, passage.path->qStart);
            // A negative length runs backwards from where it starts and leaves the position.
            if (passage.path->length > 0.0)
                z += passage.path->length;
            if (record.Type == ElementType::Distance)
                outside = *record.refr_index;
        } else {
            // q0 is the beam already leaving element 0; what arrives there comes back to it.
            if (k == 0 && start == TraceStart::LeavingFirst) {
                passage.qFront = reversedBeam(q0);
            } else {
                passage.gouyPhase = gouyPhase(record.matrix->at(proy), q);
                q = q_propagation(record.matrix->at(proy), q);
            }
            outside = outsideIndexBehind(record, outside);
        }
        passage.qBehind = q;
        passage.zEnd = z;
        passages.push_back(passage);
    }
    return passages;
}

} // namespace orlenz
