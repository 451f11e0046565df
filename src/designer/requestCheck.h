#pragma once
// What the user is told about a designer request before and after its search: the title of
// each condition, and why a request would search nothing.

#include "designer/designSearch.h"

#include <optional>
#include <string>

namespace orlenz {

// The condition's name with the element it refers to ("w(element) 2 Curved Mirror") and, where
// the beam is measured inside a Brewster element, the radius measured ("Waist 4 Brewster Crystal
// (physical)"); the bare name for a condition that refers to no element.
std::string conditionTitle(const DesignCondition& condition, const std::vector<DesignerElement>& elements);

// Why a search of `request` would find nothing before it starts, as the user's message: an
// element or a parameter with no values (a count below 1) leaves no combination; a row with more
// than one value whose entry holds a formula of a parameter also varied would be set twice (an
// entry that a varied parameter sets takes the formula's values, whatever its row holds); and a
// condition whose range runs backwards (its start above its end; no value counts as 0) can never
// be met. No value when none is so.
std::optional<std::string> nothingToSearch(const DesignRequest& request);

} // namespace orlenz
