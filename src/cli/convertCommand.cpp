// orlenz-cli convert IN OUT: between a cavity file (.oz) and its JSON form, by OUT's extension.

#include "cli/commands.h"

#include "document/cavityDocument.h"

#include <QFileInfo>

#include <iostream>

namespace orlenz::cli {

int runConvert(const Arguments& arguments) {
    // With an empty list every option counts as unknown, --json too, since the output's extension
    // alone chooses the form.
    if (!arguments.unknownOptions({}).empty())
        return usageError("convert takes no options");
    const auto& words = arguments.positional();
    // The three words are the command, the input and the output.
    if (words.size() != 3)
        return usageError("convert needs an input and an output file");
    const QString in = QString::fromStdString(words[1]);
    const QString out = QString::fromStdString(words[2]);
    // Lower case lets "A.OZ" pass as .oz. The check comes before any reading, so a wrong extension
    // ends the command without touching either file.
    const QString suffix = QFileInfo(out).suffix().toLower();
    if (suffix != "oz" && suffix != "json")
        return usageError("the output file must end in .oz or .json");

    const CavityDocumentResult document = readCavityDocumentFile(in);
    // Nothing has been written at this point, so an unreadable input leaves an existing output
    // file as it was.
    if (!document.snapshot) {
        std::cerr << document.message << "\n";
        return UnreadableInput;
    }
    if (!saveCavityDocument(*document.snapshot, out)) {
        std::cerr << "Error: could not write \"" << words[2] << "\".\n";
        return NotWritten;
    }
    return Success;
}

} // namespace orlenz::cli
