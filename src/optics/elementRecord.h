#pragma once
// The record of one element of the cavity: its identity, type and position, and the fields its
// calculation fills in; the entry texts that name an element in the window's lists.
// Units: lengths in mm.

#include "optics/ABCD.h"
#include "optics/elementFeatures.h"
#include "optics/elementRow.h"

#include <optional>
#include <string>
#include <vector>

namespace orlenz {

// One element of the cavity. `ID` is the identity of the element's row in the cavity document,
// by which the window finds the row's widgets. The fields after `isVector` appear with the first
// calculation of the element and are refreshed only when its entries change.
struct ElementRecord {
    int ID = 0;
    std::string Type;
    int Order = 0;
    bool isVector = false;

    std::optional<double> entry1;
    std::optional<double> entry2;
    std::optional<double> refr_index;
    std::optional<MatrixPair> matrix;
    std::optional<double> distance;
    // The index of the medium in front that the element was last built behind (the types of
    // usesIndexInFront depend on it).
    std::optional<double> incomingIndex;

    void merge(const ElementFragment& fragment);
    // Takes the fields of `earlier`'s calculation (those after `isVector`), as they were.
    void restoreCalculation(const ElementRecord& earlier);
};

// Whether the element can end the cavity: a "Flat Mirror" or a "Curved Mirror".
bool isEndMirror(const ElementRecord& record);

// The entry text of an element: its Order, a blank and its Type ("2 Curved Mirror").
std::string entryText(const ElementRecord& record);
// The element number at the start of an entry text (the whole run of leading digits).
std::optional<int> elementNumberOf(const std::string& entryText);

} // namespace orlenz
