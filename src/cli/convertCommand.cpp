// orlenz-cli convert IN OUT: between a cavity file (.oz) and its JSON form, by OUT's extension.

#include "cli/commands.h"

#include "document/cavityDocument.h"
#include "document/cavityFile.h"
#include "document/cavityJson.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <iostream>

namespace orlenz::cli {

namespace {

bool writeJson(const CavitySnapshot& snapshot, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = cavityJsonText(snapshot);
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

int runConvert(const Arguments& arguments) {
    if (!arguments.unknownOptions({}).empty())
        return usageError("convert takes no options");
    const auto& words = arguments.positional();
    if (words.size() != 3)
        return usageError("convert needs an input and an output file");
    const QString in = QString::fromStdString(words[1]);
    const QString out = QString::fromStdString(words[2]);
    const QString suffix = QFileInfo(out).suffix().toLower();
    if (suffix != "oz" && suffix != "json")
        return usageError("the output file must end in .oz or .json");

    QFile file(in);
    if (!file.open(QIODevice::ReadOnly)) {
        std::cerr << "Error: could not open \"" << words[1] << "\": " << file.errorString().toStdString()
                  << ".\n";
        return UnreadableInput;
    }
    const CavityDocumentResult document = readCavityDocument(file.readAll(), in);
    if (!document.snapshot) {
        std::cerr << document.message << "\n";
        return UnreadableInput;
    }
    const bool written =
        suffix == "oz" ? saveCavityFile(*document.snapshot, out) : writeJson(*document.snapshot, out);
    if (!written) {
        std::cerr << "Error: could not write \"" << words[2] << "\".\n";
        return NotWritten;
    }
    return Success;
}

} // namespace orlenz::cli
