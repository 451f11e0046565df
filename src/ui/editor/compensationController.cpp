/*
 * Runs the astigmatism compensation on the cavity model and hands its result to a
 * CompensationDialog. A cavity whose setup fails, or a calculation that returns a problem text,
 * ends in an error message and no dialog. Otherwise the dialog's applyRequested signal leads to
 * apply, which writes the value through the editor and then emits applied.
 */
#include "ui/editor/compensationController.h"

#include "optics/astigmatismCompensation.h"
#include "ui/common/calculationFaults.h"
#include "ui/common/statusBar.h"
#include "ui/editor/cavityEditor.h"
#include "ui/editor/compensationDialog.h"

namespace orlenz {

CompensationController::CompensationController(cavity& model, CavityEditor& editor, StatusBar& status,
                                               QWidget* window)
    : QObject(window), model(model), editor(editor), status(status), window(window) {}

void CompensationController::open() {
    if (!model.basicSetup()) {
        status.showMessage(lastCalculationFault(model), StatusBar::defaultTime, MessageKind::error);
        return;
    }
    const auto result = compensateAstigmatism(model);
    if (const std::string* problem = std::get_if<std::string>(&result)) {
        status.showMessage(
            QStringLiteral("Error: nothing to compensate: %1.").arg(QString::fromStdString(*problem)),
            StatusBar::defaultTime, MessageKind::error);
        return;
    }
    const auto& compensation = std::get<AstigmatismCompensation>(result);
    // The result names mirrors by their index in elementList; their IDs are taken here because
    // apply addresses entries by ID.
    std::vector<int> mirrorIDs;
    for (const int order : compensation.arm.mirrors)
        mirrorIDs.push_back(model.elementList[static_cast<std::size_t>(order)].ID);
    const std::string parameter = compensation.parameter;
    auto* dialog = new CompensationDialog(compensation, model, QString::fromStdString(parameter), window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the lambda holds its own copies of the parameter and the IDs;
    // references to these locals would dangle by the time a button is clicked.
    connect(dialog, &CompensationDialog::applyRequested, this,
            [this, parameter, mirrorIDs](double value, const QString& criterion) {
                apply(parameter, mirrorIDs, value, criterion);
            });
    dialog->open();
}

void CompensationController::apply(const std::string& parameter, const std::vector<int>& mirrorIDs,
                                   double value, const QString& criterion) {
    const QString text = QStringLiteral("Compensate astigmatism (%1)").arg(criterion.toLower());
    // An empty name means no parameter ties the angles: the same value then goes into entry2 of
    // each mirror.
    if (!parameter.empty()) {
        editor.writeParameterValue(parameter, value, text);
    } else {
        EntryValues angles;
        for (const int id : mirrorIDs)
            angles.push_back({id, EntryField::entry2, value});
        editor.writeEntryValues(angles, text);
    }
    emit applied();
}

} // namespace orlenz
