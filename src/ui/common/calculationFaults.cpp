#include "ui/common/calculationFaults.h"

#include <iostream>

namespace orlenz {

bool lastCalculationSucceeded(const cavity& model) {
    return !model.lastSetupFault() && !model.lastBeamFault() && model.cavityMatrix &&
           cavity::stabilityBool(*model.cavityMatrix) && model.hasSolution();
}

QString lastCalculationFault(const cavity& model) {
    if (const auto fault = model.lastSetupFault())
        return QString::fromStdString(setupFaultMessage(*fault, model.elementList));
    if (const auto fault = model.lastBeamFault())
        return QString::fromStdString(beamFaultMessage(*fault, *model.cavityMatrix));
    return QString();
}

void printSetupFault(const cavity& model) {
    const std::optional<SetupFault>& fault = model.lastSetupFault();
    if (fault && fault->kind == SetupFault::UnknownType && fault->order >= 0 &&
        fault->order < static_cast<int>(model.elementList.size()))
        std::cout << model.elementList[static_cast<std::size_t>(fault->order)].Type
                  << "\nError: Element does not exist." << std::endl;
}

} // namespace orlenz
