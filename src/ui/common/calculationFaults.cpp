/*
 * Reads the state a calculation left in the cavity model and turns it into a yes or no, a message
 * for the user or console lines. Nothing is calculated or changed here, so the answers describe
 * the model's last attempt.
 */
#include "ui/common/calculationFaults.h"

#include <iostream>

namespace orlenz {

bool lastCalculationSucceeded(const cavity& model) {
    // The matrix is tested before it is dereferenced, so this order has to stay.
    return !model.lastSetupFault() && !model.lastBeamFault() && model.cavityMatrix &&
           cavity::stabilityBool(*model.cavityMatrix) && model.hasSolution();
}

QString lastCalculationFault(const cavity& model) {
    // A set-up fault is reported ahead of a beam fault. The beam message needs the cavity matrix,
    // so a beam fault must come with one.
    if (const auto fault = model.lastSetupFault())
        return QString::fromStdString(setupFaultMessage(*fault, model.elementList));
    if (const auto fault = model.lastBeamFault())
        return QString::fromStdString(beamFaultMessage(*fault, *model.cavityMatrix));
    return QString();
}

QString lastCalculationFault(const cavity& model, const CavityRows& rows) {
    const std::optional<SetupFault>& fault = model.lastSetupFault();
    // The detailed message needs an invalid entry, a known field and an order within the element
    // list; otherwise the general message serves.
    if (!fault || fault->kind != SetupFault::InvalidEntry || !fault->field || fault->order < 0 ||
        fault->order >= static_cast<int>(model.elementList.size()))
        return lastCalculationFault(model);
    const ElementRecord& record = model.elementList[static_cast<std::size_t>(fault->order)];
    const QString problem = rows.entryProblem(record.ID, *fault->field);
    if (problem.isEmpty())
        return lastCalculationFault(model);
    const CavityRow* row = rows.find(record.ID);
    // The row may be missing, in which case the quoted entry is empty.
    return QStringLiteral("Error: the %1 entry of element %2, %3, gives no value: %4.")
        .arg(*fault->field == EntryField::entry1 ? QStringLiteral("first") : QStringLiteral("second"),
             QString::fromStdString(entryText(record)), row ? row->text(*fault->field).trimmed() : QString(),
             problem);
}

void printSetupFault(const cavity& model) {
    const std::optional<SetupFault>& fault = model.lastSetupFault();
    if (fault && fault->kind == SetupFault::UnknownType && fault->order >= 0 &&
        fault->order < static_cast<int>(model.elementList.size()))
        std::cout << model.elementList[static_cast<std::size_t>(fault->order)].Type
                  << "\nError: Element does not exist." << std::endl;
}

} // namespace orlenz
