#pragma once
// What the cavity model's last calculation left behind, as the window reports it: whether it
// succeeded, the user's message for its fault, and the console lines of a refused set-up.

#include "document/cavityRows.h"
#include "optics/physics.h"

#include <QString>

namespace orlenz {

// Whether the model holds the results of a calculation of its current entries that succeeded:
// the set-up passed, both planes hold a beam and it was traced. A failed attempt leaves a set-up
// fault or a beam fault behind.
bool lastCalculationSucceeded(const cavity& model);
// The user's message for the fault the model's last calculation left behind; empty where it left
// none.
QString lastCalculationFault(const cavity& model);
// The same for the model of `rows`, naming the reason where the set-up refused an entry whose
// formula gives no value ("unknown name \"d\"").
QString lastCalculationFault(const cavity& model, const CavityRows& rows);
// The console lines of a refused set-up: an element of a type the catalogue does not know is
// named with "Error: Element does not exist.".
void printSetupFault(const cavity& model);

} // namespace orlenz
