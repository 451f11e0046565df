#include "document/cavityDocument.h"

#include "common/formulas.h"
#include "common/numberText.h"
#include "common/quotedText.h"
#include "document/cavityFile.h"
#include "document/cavityFileOpcodes.h"
#include "document/cavityJson.h"
#include "document/fileChange.h"
#include "document/safeSave.h"
#include "optics/elementFeatures.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>

namespace orlenz {

namespace {

constexpr double nanometresPerMillimetre = 1000000.0;

std::string recordName(std::size_t index) {
    return "record " + std::to_string(index + 1);
}

bool isNumber(const SavedValue& value) {
    return std::holds_alternative<double>(value) || std::holds_alternative<std::int32_t>(value);
}

double numberOf(const SavedValue& value) {
    if (const auto* whole = std::get_if<std::int32_t>(&value))
        return *whole;
    return std::get<double>(value);
}

// A wavelength the wavelength field can show and take back: a finite number, not negative,
// whose text in nanometres is a finite number without an exponent.
bool isUsableWavelength(double mm) {
    return std::isfinite(mm) && !std::signbit(mm) && std::isfinite(mm * nanometresPerMillimetre) &&
           (mm == 0.0 || wavelengthFieldText(mm).find('e') == std::string::npos);
}

std::optional<std::string> recordProblem(const SavedElement& record, std::size_t index) {
    const SavedValue* type = record.find(SavedKey::type);
    if (!type)
        return recordName(index) + " has no \"type\"";
    const auto* typeText = std::get_if<std::string>(type);
    if (!typeText)
        return "the \"type\" of " + recordName(index) + " is not a text";
    if (!isKnownType(normaliseTypeName(*typeText)))
        return recordName(index) + " has the unknown type " + quotedText(*typeText);

    for (const std::string& key : {SavedKey::entry1_val, SavedKey::entry2_val}) {
        const SavedValue* entry = record.find(key);
        if (!entry)
            return recordName(index) + " has no " + quotedText(key);
        if (!entryValueOf(*entry))
            return "the " + quotedText(key) + " of " + recordName(index) + " is neither a number nor false";
    }
    for (const std::string& key : {SavedKey::entry1_formula, SavedKey::entry2_formula}) {
        const SavedValue* formula = record.find(key);
        if (formula && !std::holds_alternative<std::string>(*formula))
            return "the " + quotedText(key) + " of " + recordName(index) + " is not a text";
    }
    return std::nullopt;
}

// The parameters of the first record: a table of numbers and formulas under names a parameter
// may take, at most maxDocumentParameters of them; their comments a table of texts, each for one
// of the parameters.
std::optional<std::string> parametersProblem(const SavedElement& first) {
    const auto memberName = [](const std::string& key) {
        return "the " + quotedText(key) + " of " + recordName(0);
    };
    const SavedValue* value = first.find(SavedKey::parameters);
    const SavedTable* parameters = value ? std::get_if<SavedTable>(value) : nullptr;
    if (value && !parameters)
        return memberName(SavedKey::parameters) + " is not a table of numbers and formulas";
    if (parameters) {
        if (parameters->size() > maxDocumentParameters)
            return recordName(0) + " holds " + std::to_string(parameters->size()) + " parameters, at most " +
                   std::to_string(maxDocumentParameters);
        for (const auto& entry : *parameters)
            if (std::optional<std::string> problem = parameterNameProblem(entry.first))
                return memberName(SavedKey::parameters) + " holds a name no parameter may take: " + *problem;
    }
    const SavedValue* commentsValue = first.find(SavedKey::parameter_comments);
    if (!commentsValue)
        return std::nullopt;
    const SavedTable* comments = std::get_if<SavedTable>(commentsValue);
    if (!comments)
        return memberName(SavedKey::parameter_comments) + " is not a table of texts";
    for (const auto& [name, comment] : *comments) {
        if (!std::holds_alternative<std::string>(comment))
            return "the comment on " + quotedText(name) + " in " + recordName(0) + " is not a text";
        const bool named =
            parameters && std::any_of(parameters->begin(), parameters->end(),
                                      [&name = name](const auto& entry) { return entry.first == name; });
        if (!named)
            return memberName(SavedKey::parameter_comments) + " names " + quotedText(name) +
                   ", which is no parameter";
    }
    return std::nullopt;
}

std::optional<std::string> wavelengthProblem(const SavedElement& first) {
    const SavedValue* wavelength = first.find(SavedKey::wavelength);
    if (!wavelength)
        return recordName(0) + " has no \"wavelength\"";
    if (!isNumber(*wavelength))
        return "the \"wavelength\" of " + recordName(0) + " is not a number";
    const double mm = numberOf(*wavelength);
    if (!isUsableWavelength(mm))
        return "the \"wavelength\" of " + recordName(0) + ", " + formatNumber(mm) +
               " mm, is not a wavelength the program can take";
    return std::nullopt;
}

} // namespace

std::optional<std::string> validateCavityRecords(const CavitySnapshot& snapshot) {
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        if (std::optional<std::string> problem = recordProblem(snapshot[i], i))
            return problem;
        if (i == 0) {
            if (std::optional<std::string> problem = wavelengthProblem(snapshot[0]))
                return problem;
            if (std::optional<std::string> problem = parametersProblem(snapshot[0]))
                return problem;
        }
    }
    return std::nullopt;
}

namespace {
// The user's sentence first, then the reader's detail: "Error: "a.oz" ends too early: the file is
// incomplete. Detail: the data ends before STOP (offset 150)."
CavityDocumentResult refusal(const QString& fileName, const std::string& verdict, const std::string& detail) {
    return {std::nullopt,
            "Error: " + quotedText(fileName.toStdString()) + " " + verdict + ". Detail: " + detail + ".",
            {}};
}

// A file that cannot be read at all: "Error: could not open "a.oz": No such file or directory."
CavityDocumentResult unopenable(const QString& fileName, const std::string& reason) {
    return {std::nullopt,
            "Error: could not open " + quotedText(fileName.toStdString()) + ": " + reason + ".",
            {}};
}

std::string unreadableVerdict(const QByteArray& bytes, bool endsEarly, bool tooLarge) {
    if (bytes.isEmpty())
        return "is empty";
    if (tooLarge)
        return "is too large to open: reading it would take more than " +
               std::to_string(maxReadAllocation >> 20) + " MiB";
    if (endsEarly)
        return "ends too early: the file is incomplete";
    return "is not an Orlenz cavity file";
}

// The refusal of what a reader refused: "Error: "a.oz" is too large: 30000 elements, at most
// 100000." for a cavity of too many elements, a verdict and the reader's detail otherwise.
template <typename ReadResult>
CavityDocumentResult readRefusal(const QByteArray& bytes, const QString& fileName, const ReadResult& read) {
    if (read.elements > 0)
        return {
            std::nullopt, "Error: " + quotedText(fileName.toStdString()) + " is " + read.problem + ".", {}};
    return refusal(fileName, unreadableVerdict(bytes, read.endsEarly, read.tooLarge), read.problem);
}

} // namespace

namespace {
constexpr qint64 readChunk = 64 * 1024;

// The bytes of the file at `path`, at most maxCavityFileSize of them: a regular file is measured
// before it is read, anything else (a pipe, a device) is read in chunks until it ends or is too
// large. No value, and `problem` set, when that fails.
std::optional<QByteArray> documentBytes(const QString& path, std::string& problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString().toStdString();
        return std::nullopt;
    }
    const std::string tooLarge = "it is too large to be a cavity (more than 256 MiB)";
    if (!file.isSequential() && file.size() > maxCavityFileSize) {
        problem = tooLarge;
        return std::nullopt;
    }
    QByteArray bytes;
    for (QByteArray chunk = file.read(readChunk); !chunk.isEmpty(); chunk = file.read(readChunk)) {
        bytes += chunk;
        if (bytes.size() > maxCavityFileSize) {
            problem = tooLarge;
            return std::nullopt;
        }
    }
    if (file.error() != QFileDevice::NoError) {
        problem = file.errorString().toStdString();
        return std::nullopt;
    }
    return bytes;
}

CavityDocumentResult fromFile(const QString& path, CavityDocumentResult (*read)(const QByteArray& bytes,
                                                                                const QString& fileName)) {
    const QString name = QFileInfo(path).fileName();
    std::string problem;
    const std::optional<QByteArray> bytes = documentBytes(path, problem);
    if (!bytes)
        return unopenable(name, problem);
    CavityDocumentResult result = read(*bytes, name);
    result.fileDigest = contentDigest(*bytes);
    return result;
}
} // namespace

CavityDocumentResult readCavityDocumentFile(const QString& path) {
    return fromFile(path, readCavityDocument);
}

CavityDocumentResult loadCavityDocumentFile(const QString& path) {
    return fromFile(path, loadCavityDocument);
}

CavityDocumentResult readCavityDocument(const QByteArray& bytes, const QString& fileName) {
    if (!bytes.isEmpty() && std::uint8_t(bytes[0]) == opcode::PROTO) {
        CavityFileResult read = readCavityFile(bytes);
        return read.snapshot ? CavityDocumentResult{std::move(read.snapshot), {}, {}}
                             : readRefusal(bytes, fileName, read);
    }
    CavityJsonResult read = readCavityJson(bytes);
    return read.snapshot ? CavityDocumentResult{std::move(read.snapshot), {}, {}}
                         : readRefusal(bytes, fileName, read);
}

CavityDocumentResult loadCavityDocument(const QByteArray& bytes, const QString& fileName) {
    CavityDocumentResult result = readCavityDocument(bytes, fileName);
    if (result.snapshot) {
        if (std::optional<std::string> invalid = validateCavityRecords(*result.snapshot))
            return refusal(fileName, "holds no cavity Orlenz can use", *invalid);
    }
    return result;
}

QByteArray cavityDocumentBytes(const CavitySnapshot& snapshot, const QString& path) {
    if (QFileInfo(path).suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0)
        return cavityJsonText(snapshot);
    return cavityFileBytes(snapshot);
}

bool saveCavityDocument(const CavitySnapshot& snapshot, const QString& path) {
    return saveFileSafely(path, cavityDocumentBytes(snapshot, path));
}

std::string wavelengthFieldText(double wavelength_mm) {
    const double product = wavelength_mm * nanometresPerMillimetre;
    if (!std::isfinite(product))
        return formatNumber(product);

    // The doubles x with x / 1e6 == wavelength_mm lie within an ulp or two of the product. Among
    // them the shortest text wins; of equally short ones, the one nearest the product.
    constexpr int reach = 4;
    std::array<double, 2 * reach + 1> candidates;
    candidates[0] = product;
    double below = product;
    double above = product;
    for (int step = 1; step <= reach; ++step) {
        below = std::nextafter(below, -INFINITY);
        above = std::nextafter(above, INFINITY);
        candidates[2 * step - 1] = below;
        candidates[2 * step] = above;
    }
    std::optional<std::string> best;
    for (const double x : candidates) {
        if (x / nanometresPerMillimetre != wavelength_mm)
            continue;
        std::string text = formatNumber(x);
        if (!best || text.size() < best->size())
            best = std::move(text);
    }
    return best ? *best : formatNumber(product);
}

} // namespace orlenz
