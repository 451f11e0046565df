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
    std::vector<int> mirrorIDs;
    for (const int order : compensation.arm.mirrors)
        mirrorIDs.push_back(model.elementList[static_cast<std::size_t>(order)].ID);
    auto* dialog = new CompensationDialog(compensation, model, QString(), window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(
        dialog, &CompensationDialog::applyRequested, this,
        [this, mirrorIDs](double angle, const QString& criterion) { apply(mirrorIDs, angle, criterion); });
    dialog->open();
}

void CompensationController::apply(const std::vector<int>& mirrorIDs, double angle,
                                   const QString& criterion) {
    EntryValues values;
    for (const int id : mirrorIDs)
        values.push_back({id, EntryField::entry2, angle});
    editor.writeEntryValues(values, QStringLiteral("Compensate astigmatism (%1)").arg(criterion.toLower()));
    emit applied();
}

} // namespace orlenz
