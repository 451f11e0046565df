// The main window as a desktop document window: its title names the open cavity file and marks
// unsaved changes, and the File menu offers the files opened or saved last.

#include "document/snapshot.h"
#include "ui/app/myApp.h"

#include <QFileInfo>
#include <QMenu>

namespace orlenz {

// Without colouring any entry, so that the title can follow every key the user types.
CavitySnapshot MyApp::rowsSnapshot() const {
    return document.snapshot();
}

Digest MyApp::rowsDigest() const {
    return document.rowsDigest();
}

void MyApp::desktop_setup() {
    menuRecent = new QMenu(QStringLiteral("Open &recent"), menuFile);
    menuRecent->setToolTipsVisible(true);
    menuFile->insertMenu(actionSave, menuRecent);
    // The entries are made afresh whenever the File menu opens: the list may have changed since,
    // also in another running Orlenz. They are never remade while one of them is being chosen.
    connect(menuFile, &QMenu::aboutToShow, this, &MyApp::refreshRecentFilesMenu);
    refreshRecentFilesMenu();
    refreshWindowTitle();
}

void MyApp::refreshWindowTitle() {
    const QString name = saveFile ? QFileInfo(*saveFile).fileName() : QStringLiteral("Untitled");
    setWindowTitle(name + QStringLiteral("[*] — Orlenz"));
    setWindowModified(!digests.checkHash(documentDigest()));
}

void MyApp::refreshRecentFilesMenu() {
    menuRecent->clear();
    const QStringList paths = recentFiles.paths();
    for (int i = 0; i < paths.size(); ++i) {
        const QString path = paths[i];
        // An ampersand in the name would mark a shortcut letter; doubled it is shown as it is.
        const QString name = QFileInfo(path).fileName().replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* action = menuRecent->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(name), this,
                                                [this, path] { openRecentFile(path); });
        action->setToolTip(path);
    }
    menuRecent->addSeparator();
    menuRecent->addAction(QStringLiteral("Clear recent files"), this, [this] { recentFiles.clear(); });
    menuRecent->setEnabled(!paths.isEmpty());
}

void MyApp::openRecentFile(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        recentFiles.remove(path);
        bottomBar->showMessage(
            QStringLiteral("Error: \"%1\" no longer exists and was removed from the recent files.").arg(path),
            StatusBar::defaultTime, MessageKind::error);
        return;
    }
    if (settleUnsavedChanges())
        openCavityFile(path);
}

} // namespace orlenz
