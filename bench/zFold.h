#pragma once
// The nine-element Z-fold of the benchmarks: flat end mirrors, folding mirrors of R = 100 mm at
// 10 degrees around a 5 mm Brewster crystal, arms of 600 mm and 800 mm.

#include "document/headlessCavity.h"

namespace orlenz {

struct ZFoldElement {
    const char* type;
    double entry1;
    double entry2;
};

inline constexpr ZFoldElement zFold[] = {
    {"Flat Mirror", 0, 0},      {"Distance", 600, 1},          {"Curved Mirror", 100, 10},
    {"Distance", 52, 1},        {"Brewster Crystal", 5, 1.76}, {"Distance", 52, 1},
    {"Curved Mirror", 100, 10}, {"Distance", 800, 1},          {"Flat Mirror", 0, 0}};

// Adds the Z-fold's elements to `cavity`, which then still has to be set up or calculated.
inline void addZFold(HeadlessCavity& cavity) {
    for (const ZFoldElement& element : zFold)
        cavity.add(element.type, element.entry1, element.entry2);
}

} // namespace orlenz
