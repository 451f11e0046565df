/*
 * Turns a mode-matching setup into compact JSON text and back, and puts that text into a cavity
 * snapshot's records or takes it out. Writing builds an object from the setup and lays it over the
 * text it was read from, so members unknown here survive. Reading checks the byte size before
 * parsing and the list lengths after it, then one SetupReader collects the members; the setup is
 * returned when that reader has noted no problem. matchingSetupOf and withMatchingSetup both
 * choose the first record with the key, so the setup that is read is also the one that is
 * replaced.
 */
#include "document/matchingStore.h"

#include "common/quotedText.h"
#include "document/documentBudget.h"
#include "optics/elementFeatures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <climits>
#include <cmath>

namespace orlenz {

namespace {

// Written as the "format" member unless formatOver keeps a larger number. readMatchingSetup does
// not look at the member, so a text of a newer format is read by the same rules.
constexpr int matchingFormat = 1;
// Indexed by Plane, so the order must follow the values of Tangential and Sagittal. Writing and
// reading share these names.
const char* const planeNames[2] = {"tangential", "sagittal"};

// Tests whether a value is present, not whether it is nonzero: an entry of 0.0 is written as the
// number 0, and no value as false.
QJsonValue entryJson(const EntryValue& value) {
    return value ? QJsonValue(*value) : QJsonValue(false);
}

QJsonObject chainElementJson(const ChainElement& element) {
    QJsonObject json{{"type", QString::fromStdString(element.type)},
                     {"entry1_val", entryJson(element.entry1)},
                     {"entry2_val", entryJson(element.entry2)}};
    // The member is left out when there is no matrix, because chainElement takes its mere presence
    // as a promise of four numbers.
    if (element.customMatrix) {
        const Matrix2& m = *element.customMatrix;
        json.insert("matrix", QJsonArray{m.A, m.B, m.C, m.D});
    }
    return json;
}

// Reads members one by one and remembers the first that is of the wrong kind.
class SetupReader {
public:
    std::string problem;

    // A missing member gives `fallback` without a problem; one that is present with another kind,
    // JSON null included, is a problem.
    double number(const QJsonObject& object, const char* key, double fallback) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined())
            return fallback;
        if (!value.isDouble())
            fail(std::string("\"") + key + "\" is not a number");
        return value.toDouble(fallback);
    }

    // A missing object comes back empty, so the members looked up in it are missing too and take
    // their own defaults. Without "input", for example, both planes get w0 0, z 0 and m2 1.
    QJsonObject object(const QJsonObject& parent, const char* key) {
        const QJsonValue value = parent.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isObject())
            fail(std::string("\"") + key + "\" is not an object");
        return value.toObject();
    }

    QJsonArray array(const QJsonObject& parent, const char* key) {
        const QJsonValue value = parent.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isArray())
            fail(std::string("\"") + key + "\" is not a list");
        return value.toArray();
    }

    // Unlike the other members an entry has no default: a missing one is refused, as are true,
    // null and texts. False alone stands for no value.
    EntryValue entry(const QJsonObject& object, const char* key) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isDouble())
            return value.toDouble();
        if (!(value.isBool() && !value.toBool()))
            fail(std::string("a chain element's \"") + key + "\" is neither a number nor false");
        return std::nullopt;
    }

    // "first" when the member is missing.
    EntranceMirror end(const QJsonObject& object) {
        const QJsonValue value = object.value(QLatin1String("end"));
        // A value that is not a text equals neither name, so it falls through to the failure
        // below.
        if (value.isUndefined() || value == QLatin1String("first"))
            return EntranceMirror::First;
        if (value == QLatin1String("last"))
            return EntranceMirror::Last;
        fail("\"end\" is " +
             (value.isString() ? quotedText(value.toString().toStdString()) : std::string("not a text")) +
             ", neither \"first\" nor \"last\"");
        return EntranceMirror::First;
    }

    // An item that is not an object reads as an empty one, and is refused at the latest for its
    // missing "entry1_val".
    ChainElement chainElement(const QJsonValue& value) {
        const QJsonObject json = value.toObject();
        ChainElement element;
        // Normalised before the check, so the element keeps the normalised name rather than the
        // spelling in the text.
        element.type = normaliseTypeName(json.value(QLatin1String("type")).toString().toStdString());
        if (!isKnownType(element.type))
            fail("a chain element has no type Orlenz knows");
        element.entry1 = entry(json, "entry1_val");
        element.entry2 = entry(json, "entry2_val");
        // The presence test is needed because array() gives an empty list for a missing member,
        // which would then be refused for not holding four numbers.
        if (json.contains(QLatin1String("matrix"))) {
            const QJsonArray m = array(json, "matrix");
            // True for an empty list as well, so the size is tested beside it; that test also
            // guarantees that indices 0 to 3 exist.
            const bool numbers =
                std::all_of(m.begin(), m.end(), [](const QJsonValue& v) { return v.isDouble(); });
            if (m.size() != 4 || !numbers)
                fail("a custom element's \"matrix\" does not hold four numbers");
            else
                element.customMatrix =
                    Matrix2{m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble()};
        }
        return element;
    }

    LensSlot lensSlot(const QJsonValue& value) {
        const QJsonObject json = value.toObject();
        LensSlot slot;
        for (const QJsonValue f : array(json, "f")) {
            if (!f.isDouble())
                fail("a lens slot's focal length is not a number");
            // Reached after a failure too, with 0 for the item; the noted problem makes
            // readMatchingSetup drop the whole setup.
            slot.focalLengths.push_back(f.toDouble());
        }
        slot.from = number(json, "from", 0.0);
        slot.to = number(json, "to", 0.0);
        return slot;
    }

private:
    // Keeps the first problem, since later ones may merely follow from it: a "matrix" that is not
    // a list is reported as such, not as lacking four numbers.
    void fail(std::string text) {
        if (problem.empty())
            problem = std::move(text);
    }
};

// Declared ahead because the two overloads call each other, one level of nesting at a time.
QJsonValue mergedOver(const QJsonValue& original, const QJsonValue& written);

// `written` with the members of `original` that it does not have.
QJsonObject mergedOver(const QJsonObject& original, const QJsonObject& written) {
    // Starting from `original` keeps its extra members. A key it lacks looks up as undefined,
    // which is no object or list, so the written value is taken: {"a": 1, "span": 200} under
    // {"span": 300} gives {"a": 1, "span": 300}.
    QJsonObject merged = original;
    for (auto member = written.begin(); member != written.end(); ++member)
        merged.insert(member.key(), mergedOver(original.value(member.key()), member.value()));
    return merged;
}

// Objects are merged member by member, and lists of the same length item by item, so that what
// `original` holds beyond `written` stays where it was; anything else is `written`. An item
// cannot be told from another in a list that grew or shrank, which is written as it is now.
QJsonValue mergedOver(const QJsonValue& original, const QJsonValue& written) {
    if (original.isObject() && written.isObject())
        return mergedOver(original.toObject(), written.toObject());
    // Focal lengths [50, 75] under [50, 100] are paired and give [50, 100]; under [50] the sizes
    // differ and the written list replaces the old one.
    if (original.isArray() && written.isArray() && original.toArray().size() == written.toArray().size()) {
        const QJsonArray originalItems = original.toArray();
        const QJsonArray writtenItems = written.toArray();
        QJsonArray merged;
        for (int i = 0; i < writtenItems.size(); ++i)
            merged.append(mergedOver(originalItems[i], writtenItems[i]));
        return merged;
    }
    return written;
}

// The format a text written over `original` claims: a newer one that `original` claims stays.
int formatOver(const QJsonObject& original) {
    const QJsonValue format = original.value(QLatin1String("format"));
    const double number = format.toDouble(0.0);
    // The range is tested before the conversion, as converting a double that int cannot hold is
    // undefined. A format of 3 stays 3; 2.5, 0 or a text gives 1.
    return format.isDouble() && number > matchingFormat && number <= INT_MAX && number == std::floor(number)
               ? int(number)
               : matchingFormat;
}

} // namespace

std::string matchingSetupText(const MatchingSetup& setup, const std::string& original) {
    QJsonObject input;
    for (const Plane plane : {Tangential, Sagittal}) {
        const InputPlane& beam = setup.input[plane];
        input.insert(planeNames[plane], QJsonObject{{"w0", beam.w0}, {"z", beam.z}, {"m2", beam.m2}});
    }
    QJsonArray chain;
    for (const ChainElement& element : setup.chain)
        chain.append(chainElementJson(element));
    QJsonArray lenses;
    for (const LensSlot& slot : setup.lensSlots) {
        QJsonArray focalLengths;
        for (const double f : slot.focalLengths)
            focalLengths.append(f);
        lenses.append(QJsonObject{{"f", focalLengths}, {"from", slot.from}, {"to", slot.to}});
    }
    const QJsonObject json{
        {"format", matchingFormat},
        {"input", input},
        {"end", setup.end == EntranceMirror::First ? "first" : "last"},
        {"substrate",
         QJsonObject{{"thickness", setup.substrate.thickness}, {"index", setup.substrate.index}}},
        {"chain", chain},
        {"lenses", lenses},
        {"span", setup.span},
    };
    // An empty `original`, or one that is not a JSON object, gives an empty object here, and the
    // merge then yields just the members written above.
    const QJsonObject originalJson = QJsonDocument::fromJson(QByteArray::fromStdString(original)).object();
    QJsonObject merged = mergedOver(originalJson, json);
    // Has to follow the merge, which has already put matchingFormat over the number `original`
    // claimed.
    merged.insert(QLatin1String("format"), formatOver(originalJson));
    return QJsonDocument(merged).toJson(QJsonDocument::Compact).toStdString();
}

namespace {
// Why a setup's text is beyond the document budget, if it is: checked before anything is made of it.
std::optional<std::string> overBudget(const std::string& text) {
    if (text.size() > maxSetupTextSize)
        return "the mode-matching setup is too large: " + std::to_string(text.size()) + " bytes, at most " +
               std::to_string(maxSetupTextSize);
    return std::nullopt;
}

// Why the setup's lists are beyond the document budget, if they are.
std::optional<std::string> overBudget(const QJsonObject& json) {
    // A value that is not a list counts as 0 here and passes; SetupReader refuses it later with a
    // message about its kind.
    const std::size_t chain = std::size_t(json.value(QLatin1String("chain")).toArray().size());
    if (chain > maxDocumentElements)
        return "the mode-matching setup's chain is " + tooManyElements(chain);
    // The limit holds for the sum over all slots: three slots of four focal lengths count as 12.
    std::size_t focalLengths = 0;
    for (const QJsonValue slot : json.value(QLatin1String("lenses")).toArray())
        focalLengths += std::size_t(slot.toObject().value(QLatin1String("f")).toArray().size());
    if (focalLengths > maxDocumentElements)
        return "the mode-matching setup's lenses are too many: " + std::to_string(focalLengths) +
               " focal lengths, at most " + std::to_string(maxDocumentElements);
    return std::nullopt;
}
} // namespace

MatchingSetupResult readMatchingSetup(const std::string& text) {
    if (std::optional<std::string> tooLarge = overBudget(text))
        return {std::nullopt, std::move(*tooLarge), {}};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    if (document.isNull())
        return {
            std::nullopt, "the mode-matching setup is not JSON: " + error.errorString().toStdString(), {}};
    if (!document.isObject())
        return {std::nullopt, "the mode-matching setup is not a JSON object", {}};
    const QJsonObject json = document.object();
    if (std::optional<std::string> tooLarge = overBudget(json))
        return {std::nullopt, std::move(*tooLarge), {}};

    // One reader serves the whole setup, so the problem reported is the first in the order of the
    // reads below, from "input" to "span".
    SetupReader reader;
    MatchingSetup setup;
    const QJsonObject input = reader.object(json, "input");
    for (const Plane plane : {Tangential, Sagittal}) {
        const QJsonObject beam = reader.object(input, planeNames[plane]);
        // Items of a braced list are evaluated left to right, so problems within a beam are met in
        // the order w0, z, m2.
        setup.input[plane] = {reader.number(beam, "w0", 0.0), reader.number(beam, "z", 0.0),
                              reader.number(beam, "m2", 1.0)};
    }
    setup.end = reader.end(json);
    const QJsonObject substrate = reader.object(json, "substrate");
    setup.substrate = {reader.number(substrate, "thickness", 0.0), reader.number(substrate, "index", 1.0)};
    for (const QJsonValue element : reader.array(json, "chain"))
        setup.chain.push_back(reader.chainElement(element));
    for (const QJsonValue slot : reader.array(json, "lenses"))
        setup.lensSlots.push_back(reader.lensSlot(slot));
    setup.span = reader.number(json, "span", 0.0);
    if (!reader.problem.empty())
        return {std::nullopt, "the mode-matching setup cannot be read: " + reader.problem, {}};
    return {setup, {}, {}};
}

// The first record with the key decides. If its value is not a text, the search ends with a
// problem instead of going on to later records.
MatchingSetupResult matchingSetupOf(const CavitySnapshot& snapshot) {
    for (const SavedElement& record : snapshot) {
        const SavedValue* value = record.find(matchingKey);
        if (!value)
            continue;
        if (const auto* text = std::get_if<std::string>(value)) {
            MatchingSetupResult result = readMatchingSetup(*text);
            // Set even when the text was refused, so the caller still has what the record held.
            result.text = *text;
            return result;
        }
        return {std::nullopt, "the mode-matching setup is not a text", {}};
    }
    return {};
}

CavitySnapshot withMatchingSetup(CavitySnapshot snapshot, const std::optional<MatchingSetup>& setup,
                                 const std::string& original) {
    // Looks for the key whatever the kind of its value, so a value matchingSetupOf refuses as not
    // a text is removed as well.
    const auto held = std::find_if(snapshot.begin(), snapshot.end(),
                                   [](const SavedElement& record) { return record.find(matchingKey); });
    if (held != snapshot.end()) {
        auto& members = held->members;
        // Removes every member with the key, since find would otherwise turn up a second one on
        // the next read.
        members.erase(std::remove_if(members.begin(), members.end(),
                                     [](const auto& member) { return member.first == matchingKey; }),
                      members.end());
    }
    // The first record no longer has the key at this point, so set appends it as the last member.
    // Without a setup, the removal above is the whole change.
    if (setup && !snapshot.empty())
        snapshot.front().set(matchingKey, matchingSetupText(*setup, original));
    return snapshot;
}

} // namespace orlenz
