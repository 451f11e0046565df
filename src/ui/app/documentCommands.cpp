// The main window's document commands: New, Open, Save and Save as. The close prompt is in
// myApp.cpp with the close event.

#include "common/quotedText.h"
#include "document/cavityDocument.h"
#include "document/exportPath.h"
#include "document/fileChange.h"
#include "document/matchingStore.h"
#include "document/safeSave.h"
#include "ui/app/myApp.h"
#include "ui/common/calculationFaults.h"
#include "ui/matching/matchingController.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUndoStack>

#include <iostream>

namespace orlenz {

namespace {

// A stored value that the wavelength takes; no value for false and anything else.
EntryValue numberIn(const SavedElement& record, const std::string& key) {
    const SavedValue* value = record.find(key);
    if (!value)
        return std::nullopt;
    return entryValueOf(*value).value_or(std::nullopt);
}

// The snapshot as a file holds it: every record with the members of its element's file record
// that the cavity does not use.
CavitySnapshot withKeptMembers(CavitySnapshot snapshot, const CavityRows& document) {
    for (std::size_t k = 0; k < snapshot.size() && static_cast<int>(k) < document.count(); ++k)
        for (const auto& [key, value] : document.at(static_cast<int>(k)).keptMembers.members)
            snapshot[k].set(key, value);
    return snapshot;
}

} // namespace

void MyApp::fileNew() {
    document.clear();
    document.setParameters({});
    // The calculation went with the records: the rows made next are calculated afresh, even
    // where they are the same as before.
    digests.forgetCalculation();
    document.setMatchingSetup(std::nullopt);
    document.setMatchingSetupOriginal({});
    // The lens arrangements were found for the cavity that went.
    matching->forgetArrangements();
    results.forget(Result::lensArrangements);
    undoStack->clear();
    saveFile.reset();
    saveFileDigest.clear();
    digests.savedMD5 = documentSavingList().digest;
    cavityEdited();
}

void MyApp::openCavity() {
    if (!settleUnsavedChanges())
        return;
    const QString path = askOpenFileName(
        QStringLiteral("Load cavity"),
        QStringLiteral(
            "Cavities (*.oz *.json);;Orlenz files (*.oz);;JSON cavities (*.json);;All files (*.*)"));
    if (path.isEmpty()) {
        std::cout << "Nothing selected" << std::endl;
        return;
    }
    openCavityFile(path);
}

void MyApp::openCavityFile(const QString& path) {
    if (fileOpen(path)) {
        saveFile = path;
        recentFiles.add(path);
    }
    refreshWindowTitle();
}

bool MyApp::fileOpen(const QString& path) {
    const CavityDocumentResult loaded = loadCavityDocumentFile(path);
    if (!loaded.snapshot) {
        bottomBar->showMessage(QString::fromStdString(loaded.message), StatusBar::defaultTime,
                               MessageKind::error);
        return false;
    }

    // A setup that reads is the document's, and leaves the records; one that does not stays
    // with them, so that saving keeps it as it was.
    const MatchingSetupResult stored = matchingSetupOf(*loaded.snapshot);
    const CavitySnapshot records =
        stored.setup ? withMatchingSetup(*loaded.snapshot, std::nullopt) : *loaded.snapshot;
    fileNew();
    saveFileDigest = loaded.fileDigest;
    // The parameters first: the rows' formulas read them.
    document.setParameters(parametersOf(records));
    // All rows at once: the element lists and the title that depend on them are brought up to
    // date once.
    std::vector<CavityRow> rows;
    rows.reserve(records.size());
    for (const SavedElement& record : records)
        rows.push_back(storedCavityRow(record));
    document.insertRows(0, std::move(rows));
    if (!records.empty()) {
        if (const EntryValue wavelength = numberIn(records.front(), SavedKey::wavelength)) {
            wlBox->setText(QString::fromStdString(wavelengthFieldText(*wavelength)));
            setWavelength();
        }
    }
    if (stored.setup)
        document.setMatchingSetupOriginal(stored.text);
    document.setMatchingSetup(stored.setup);
    // The opened cavity starts a history of its own.
    undoStack->clear();
    // The records may differ in form from what the rows make of them (whole numbers, false for
    // an unused entry); the cavity counts as saved as it was loaded.
    digests.savedMD5 = documentDigest();
    handle_button_calcCavity();
    showLoaded(stored.problem);
    return true;
}

// The load message, or the warning about a matching set-up that does not read, followed by the
// fault of the opened cavity's calculation, so that the load does not hide it.
void MyApp::showLoaded(const std::string& setupProblem) {
    const QString loaded = QStringLiteral("Load successful");
    QString message = setupProblem.empty() ? loaded
                                           : QStringLiteral("Warning: %1; it is kept in the file as it is.")
                                                 .arg(QString::fromStdString(setupProblem));
    MessageKind kind = setupProblem.empty() ? MessageKind::info : MessageKind::warning;
    if (const QString fault = lastCalculationFault(cavity, document); !fault.isEmpty()) {
        message = (setupProblem.empty() ? loaded + QStringLiteral(".") : message) + QLatin1Char(' ') + fault;
        kind = MessageKind::error;
    }
    bottomBar->showMessage(message, kind == MessageKind::info ? 5000 : StatusBar::defaultTime, kind);
}

bool MyApp::fileSave(bool saveAs, const SavingList* closing) {
    if (!saveFile)
        saveAs = true;
    QString path;
    if (saveAs) {
        path = askSaveFileName(QStringLiteral("Save cavity"), saveFile.value_or(QString()),
                               QStringLiteral("Orlenz files (*.oz)"));
        if (path.isEmpty()) {
            std::cout << "Nothing selected" << std::endl;
            return false;
        }
        if (!path.endsWith(QLatin1String(".oz")))
            path += QLatin1String(".oz");
    } else {
        path = *saveFile;
    }
    std::cout << "Saving in " << escapeControls(path.toStdString()) << std::endl;

    const SavingList written = closing ? *closing : documentSavingList();
    if (!saveAs) {
        const FileChange change = fileChangeSince(path, saveFileDigest);
        if (change == FileChange::none && !closing && digests.checkHash(written.digest)) {
            bottomBar->showMessage(QStringLiteral("No changes to save."), 5000);
            return true;
        }
        if (change != FileChange::none) {
            switch (askBeforeOverwriting(path, change)) {
            case OverwriteAnswer::saveAs:
                return fileSave(true, closing);
            case OverwriteAnswer::cancel:
                bottomBar->showMessage(QStringLiteral("Not saved: the file on disk is left as it is."), 5000);
                return false;
            case OverwriteAnswer::overwrite:
                break;
            }
        }
    }
    // The setup is written last, over a setup that a row kept from its file.
    CavitySnapshot file = withKeptMembers(written.snapshot, document);
    if (const std::optional<MatchingSetup>& setup = document.matchingSetup())
        file = withMatchingSetup(std::move(file), setup, document.matchingSetupOriginal());
    const QByteArray bytes = cavityDocumentBytes(file, path);
    if (!saveFileSafely(path, bytes)) {
        // The document keeps its file name and stays modified.
        bottomBar->showMessage(QStringLiteral("Error: could not save."));
        return false;
    }
    saveFile = path;
    saveFileDigest = contentDigest(bytes);
    digests.savedMD5 = written.digest;
    recentFiles.add(path);
    refreshWindowTitle();
    bottomBar->showMessage(QStringLiteral("Save successful"), 5000);
    return true;
}

QString MyApp::exportStartPath(const QString& what, const QString& suffix) const {
    return exportPath(saveFile.value_or(QString()), what, suffix, QDir::homePath());
}

MyApp::OverwriteAnswer MyApp::askBeforeOverwriting(const QString& path, FileChange change) {
    const QString name = QFileInfo(path).fileName();
    const bool removed = change == FileChange::removed;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("File changed on disk"),
                    removed ? QStringLiteral("\u201c%1\u201d no longer exists: it was moved or deleted since "
                                             "Orlenz opened or last saved it.")
                                  .arg(name)
                            : QStringLiteral("\u201c%1\u201d was changed by another program since Orlenz "
                                             "opened or last saved it.")
                                  .arg(name),
                    QMessageBox::NoButton, this);
    box.setInformativeText(removed ? QStringLiteral("Save the cavity there again, or under another name?")
                                   : QStringLiteral("Overwrite the changed file with this cavity, or save "
                                                    "the cavity under another name?"));
    QPushButton* overwrite = box.addButton(removed ? QStringLiteral("Save") : QStringLiteral("Overwrite"),
                                           QMessageBox::DestructiveRole);
    QPushButton* saveAs = box.addButton(QStringLiteral("Save As\u2026"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(saveAs);
    box.exec();
    if (box.clickedButton() == overwrite)
        return OverwriteAnswer::overwrite;
    if (box.clickedButton() == saveAs)
        return OverwriteAnswer::saveAs;
    return OverwriteAnswer::cancel;
}

} // namespace orlenz
