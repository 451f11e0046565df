// The main window's version check at start-up and the Update action that hands over to the
// separate updater program.

#include "ui/app/myApp.h"
#include "updates/updateMessage.h"
#include "updates/updater.h"

#include <QMessageBox>

#include <iostream>

namespace orlenz {

// The check reports back through signals, so this returns once it is started and the window learns
// the outcome in one of the two lambdas. Assigning to versionCheck destroys the object of an
// earlier check, and its connections go with it.
void MyApp::checkupdates() {
    versionCheck = std::make_unique<BackgroundVersionCheck>();
    connect(versionCheck.get(), &BackgroundVersionCheck::checked, this, [this](const VersionCheck& check) {
        // A check can arrive here and still carry a failure text; that goes to the console, while
        // the status bar gets its message from inform_updating either way.
        if (!check.failure.empty())
            std::cout << check.failure << std::endl;
        inform_updating(check);
    });
    connect(versionCheck.get(), &BackgroundVersionCheck::failed, this, [this](const std::string& what) {
        std::cout << "Version check failed: " << what << std::endl;
        bottomBar->showMessage(QStringLiteral("Error fetching updates."));
    });
    // Started after both connections are made, so that no outcome can be signalled before
    // something listens.
    versionCheck->start(version.toStdString());
}

void MyApp::inform_updating(const VersionCheck& check) {
    const StatusMessage message = updateMessage(check, version.toStdString());
    bottomBar->showMessage(QString::fromStdString(message.text), message.timeMs);
    actionUpdate->setEnabled(false);
}

void MyApp::updateOrlenz() {
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, QStringLiteral("Update available"),
                              QStringLiteral("Would you like to update now? \n(This will close Orlenz)"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // The order matters: unsaved changes are settled only after a Yes, so a No never raises that
    // question. A refusal at either point leaves the program running.
    if (answer != QMessageBox::Yes || !settleUnsavedChanges()) {
        bottomBar->showMessage(QStringLiteral("Update cancelled"));
        return;
    }
    // The updater beside the program, never one in the working directory.
    const std::optional<std::string> updater = updaterPath(applicationDir.toStdString());
    // The updater has to be running before endProgram is reached; if it is not found or does not
    // start, the window stays open with an error.
    if (!updater || !startUpdater(*updater)) {
        // Without a found path the message names the place beside the program, so the user still
        // sees which file was expected.
        const QString shown =
            QString::fromStdString(updater.value_or(applicationDir.toStdString() + "/updater"));
        bottomBar->showMessage(QStringLiteral("Error: could not start the updater \"%1\".").arg(shown),
                               StatusBar::defaultTime, MessageKind::error);
        return;
    }
    endProgram();
}

} // namespace orlenz
