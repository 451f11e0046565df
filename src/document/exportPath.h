#pragma once
// Where an export of a cavity document (plot data, pictures, beam data, solutions) is offered to
// go: beside the document's file, named after it and after what is exported.

#include <QString>

namespace orlenz {

// "<folder>/<base name>-<what>.<suffix>" for the document at `documentPath`: "/work/zfold.oz",
// "beam-data" and "csv" give "/work/zfold-beam-data.csv". A document without a file (an empty
// path) gives "<fallbackFolder>/cavity-<what>.<suffix>".
QString exportPath(const QString& documentPath, const QString& what, const QString& suffix,
                   const QString& fallbackFolder);

} // namespace orlenz
