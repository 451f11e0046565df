#pragma once
// Values that a result (a designer solution, a point of a map) puts into the element rows and
// the parameter table, and
// the elements a result was made for, by which a result found for another cavity is refused.

#include "optics/physics.h"

#include <string>
#include <utility>
#include <vector>

namespace orlenz {

// A value for one entry of a row: the element's identity, which entry, the value.
struct EntryValueFor {
    int elementID;
    EntryField field;
    double value;
};

using EntryValues = std::vector<EntryValueFor>;

// A value for a parameter of the table, by its name.
struct ParameterValueFor {
    std::string name;
    double value;
};

using ParameterValuesFor = std::vector<ParameterValueFor>;

// The elements of a cavity: identity and type, in cavity order.
using CavityElements = std::vector<std::pair<int, std::string>>;
CavityElements elementsOf(const cavity& model);

} // namespace orlenz
