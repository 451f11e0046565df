#pragma once
// Cavities, requests and a plain reference search shared by the designer's tests.

#include "../optics/textCavity.h"
#include "designer/designSearch.h"

#include <array>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

namespace orlenz {
void PrintTo(const ConditionAnswer& answer, std::ostream* out);
} // namespace orlenz

namespace orlenz::testing {

using ElementRows = std::vector<std::array<const char*, 3>>; // type, entry1, entry2 as typed

// Builds a cavity from typed rows and calculates it; a custom element gets `custom`.
TextCavity calculatedCavity(const ElementRows& rows, const Matrix2& custom = Matrix2{});

// A flat mirror, a first arm of 50 mm in air (element 1), an interface into n = 1.5, 30 mm, a
// block of 20 mm and index 2 (element 4), 30 mm, an interface back to air, 10 mm and a mirror of
// R = 300 (element 8). To the beam it is the flat-curved cavity of the reduced length
// blockInAMediumLength(arm, block).
ElementRows blockInAMedium();
inline double blockInAMediumLength(double arm, double block) {
    return arm + 30 / 1.5 + block / 2 + 30 / 1.5 + 10;
}

struct Vary {
    int order;
    double start;
    double end;
    double count;
};

// The designer rows of the calculated cavity with the given ranges changed.
DesignRequest requestFor(const cavity& model, const std::vector<Vary>& ranges,
                         const std::vector<DesignCondition>& conditions);

struct ReferenceRow {
    std::vector<double> combination;
    std::array<double, 2> stability;
    std::vector<std::optional<ConditionAnswer>> answers;
};

// The search done the plain way, one combination after the other in nested loops: each
// combination's records rebuilt by `assign` behind the record in front (a row's value in the entry
// it names, or its type's swept parameter), the round trip by the
// cavity's calcCavityMatrix, the answers by evalConditions. Keeps the combinations whose
// eigenmode is confined in both planes, traced as a beam along the whole cavity, and that have an
// answer.
std::vector<ReferenceRow> referenceSearch(const cavity& model, const DesignRequest& request);

// Expects the search's rows to be the reference rows, value for value.
void expectSameRows(const DesignSolutions& found, const std::vector<ReferenceRow>& reference);

} // namespace orlenz::testing
