#pragma once
// Cavities that several optics tests start from.

#include "optics/headlessCavity.h"

#include <array>
#include <vector>

namespace orlenz::testing_cavities {

// Flat Mirror, Distance 100 mm (n = 1), Curved Mirror of radius R at angle theta (degrees).
inline HeadlessCavity flatDistanceCurved(double R = 200.0, double theta = 0.0) {
    HeadlessCavity c;
    c.add("Flat Mirror");
    c.add("Distance", 100.0, 1.0);
    c.add("Curved Mirror", R, theta);
    return c;
}

// Elements given as typed texts (type, entry1, entry2), optionally in reverse order.
using ElementTexts = std::vector<std::array<const char*, 3>>;
inline HeadlessCavity fromTexts(const ElementTexts& elements, bool reversed = false) {
    HeadlessCavity c;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const auto& e = elements[reversed ? elements.size() - 1 - i : i];
        c.addTyped(e[0], e[1], e[2]);
    }
    return c;
}

} // namespace orlenz::testing_cavities
