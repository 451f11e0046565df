#pragma once
// Opening a cavity document: a cavity file (.oz) or its JSON form, told apart by content, read
// and checked as a whole before anything changes.

#include "document/snapshot.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

namespace orlenz {

struct CavityDocumentResult {
    std::optional<CavitySnapshot> snapshot;
    // When refused, a sentence and the first problem: "Error: \"<file name>\" is not an Orlenz
    // cavity file. Detail: <first problem>."; "ends too early: the file is incomplete", "is empty"
    // or "holds no cavity Orlenz can use" in place of "is not an Orlenz cavity file".
    std::string message;
    // For a document read from a file, the digest of the bytes read (contentDigest).
    QByteArray fileDigest;
};

// Reads `bytes` as a cavity file when they start with the PROTO byte 0x80, as JSON otherwise,
// taking the records as they stand.
CavityDocumentResult readCavityDocument(const QByteArray& bytes, const QString& fileName);

// Reads `bytes` as readCavityDocument does and checks the records (validateCavityRecords).
// A document without records is an empty cavity.
CavityDocumentResult loadCavityDocument(const QByteArray& bytes, const QString& fileName);

// The largest file the program takes for a cavity; a larger one is refused before it is read.
inline constexpr qint64 maxCavityFileSize = qint64(256) << 20;

// readCavityDocument and loadCavityDocument of the file at `path`, with the digest of the bytes
// read. A file that cannot be opened or read, or that is larger than maxCavityFileSize (a file of
// some other kind, or a device that never ends), is refused with
// "Error: could not open \"<file name>\": <reason>."
CavityDocumentResult readCavityDocumentFile(const QString& path);
CavityDocumentResult loadCavityDocumentFile(const QString& path);

// The first problem of a snapshot that an element list cannot be built from, or no value.
// Every record needs a text `type` that names one of the ten types after normaliseTypeName, and
// `entry1_val` and `entry2_val` that are numbers or false, and `entry1_formula` and
// `entry2_formula`, where it has them, that are texts; the first record needs a `wavelength`
// that is a finite number, not negative, that the wavelength field can show without exponent,
// and, where it has them, `parameters` that is a table of at most maxDocumentParameters numbers
// and formulas under names a parameter may take (parameterNameProblem), and
// `parameter_comments` that is a table of texts, each for one of the parameters. A file whose
// formulas or parameters do not read is refused, not opened without them: saving would lose them.
std::optional<std::string> validateCavityRecords(const CavitySnapshot& snapshot);

// The bytes of a cavity document in the form its file name says: the JSON form for a name
// ending in .json (in any letter case), the cavity file format for any other.
QByteArray cavityDocumentBytes(const CavitySnapshot& snapshot, const QString& path);

// Creates or replaces the document at `path` in the form its name says, whole or not at all
// (saveFileSafely): false leaves the old file as it was.
bool saveCavityDocument(const CavitySnapshot& snapshot, const QString& path);

// The wavelength field's text (nm) for a wavelength stored in mm: the shortest decimal text of a
// value x with x / 1000000.0 == wavelength_mm exactly, so that applying the text gives back the
// stored value (0.001064 gives "1064.0", 0.000489 gives "489.0", 0.001064123 gives "1064.123").
// When no double x does that, the text of wavelength_mm * 1000000.0.
std::string wavelengthFieldText(double wavelength_mm);

} // namespace orlenz
