/*
 * Builds snapshot records, looks up and changes their members, moves the parameter table in and
 * out of the first record, and computes the change digest. For the digest each record is written
 * with its members sorted, and a table inside it likewise, then the joined text is hashed with
 * MD5. The order of keys within a record therefore does not affect the digest, while the order of
 * the records does.
 */
#include "document/snapshot.h"

#include "common/numericEntry.h"
#include "document/jsonText.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cstring>

namespace orlenz {

// Gives the first match if a key occurs twice. The pointer leads into `members` and must not be
// used after members are added or removed.
const SavedValue* SavedElement::find(const std::string& key) const {
    for (const auto& member : members)
        if (member.first == key)
            return &member.second;
    return nullptr;
}

void SavedElement::set(const std::string& key, SavedValue value) {
    for (auto& member : members) {
        if (member.first == key) {
            member.second = std::move(value);
            return;
        }
    }
    members.emplace_back(key, std::move(value));
}

namespace {

// The literal false selects the bool alternative of SavedValue; an entry of 0.0 stays a double, so
// the two remain distinct.
SavedValue savedEntry(const EntryValue& entry) {
    if (entry)
        return *entry;
    return false;
}

// "{", the members sorted by name, each as "name": value, joined by ", ", "}".
template <typename Members, typename AppendValue>
void appendSortedMembers(std::string& out, const Members& members, AppendValue appendValue) {
    // Pointers are sorted instead of the members, which leaves the record's own order alone and
    // copies no values.
    std::vector<const typename Members::value_type*> sorted;
    sorted.reserve(members.size());
    for (const auto& member : members)
        sorted.push_back(&member);
    // Stable, so members that share a name keep their order and the text stays well defined.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto* a, const auto* b) { return a->first < b->first; });

    out += '{';
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0)
            out += ", ";
        appendJsonString(out, sorted[i]->first);
        out += ": ";
        appendValue(out, sorted[i]->second);
    }
    out += '}';
}

} // namespace

void appendRecordText(std::string& out, const SavedElement& record) {
    appendSortedMembers(out, record.members, [](std::string& text, const SavedValue& value) {
        // A table needs its own branch because appendJsonValue would keep the table's order:
        // parameters held as b, a must come out as a, b.
        if (const auto* table = std::get_if<SavedTable>(&value))
            appendSortedMembers(text, *table, appendJsonTableValue);
        else
            appendJsonValue(text, value);
    });
}

SavedElement makeSavedElement(const std::string& type, const EntryValue& entry1, const EntryValue& entry2,
                              double wavelength_mm, const EntryFormulas& formulas) {
    SavedElement record;
    // Room for the four fixed members and up to two formulas.
    record.members.reserve(6);
    record.members.emplace_back(SavedKey::type, type);
    record.members.emplace_back(SavedKey::entry1_val, savedEntry(entry1));
    if (formulas[0])
        record.members.emplace_back(SavedKey::entry1_formula, *formulas[0]);
    record.members.emplace_back(SavedKey::entry2_val, savedEntry(entry2));
    if (formulas[1])
        record.members.emplace_back(SavedKey::entry2_formula, *formulas[1]);
    record.members.emplace_back(SavedKey::wavelength, wavelength_mm);
    return record;
}

// A key the program starts to use must join this list, or it would be handed back as unused. The
// key `mode_matching` is not in it, so a stored setup is returned here with the other unused
// members.
SavedElement unusedMembers(const SavedElement& record) {
    static const std::string* const used[] = {&SavedKey::type,           &SavedKey::entry1_val,
                                              &SavedKey::entry2_val,     &SavedKey::wavelength,
                                              &SavedKey::entry1_formula, &SavedKey::entry2_formula,
                                              &SavedKey::parameters,     &SavedKey::parameter_comments};
    SavedElement unused;
    // The lambda captures `key` through an initialiser because C++17 does not let a lambda capture
    // a structured binding directly.
    for (const auto& [key, value] : record.members)
        if (std::none_of(std::begin(used), std::end(used),
                         [&key = key](const std::string* name) { return *name == key; }))
            unused.members.emplace_back(key, value);
    return unused;
}

namespace {

// Gives nullptr both for a missing key and for a value that is not a table, so callers treat the
// two alike.
const SavedTable* tableIn(const SavedElement& record, const std::string& key) {
    const SavedValue* value = record.find(key);
    return value ? std::get_if<SavedTable>(value) : nullptr;
}

// The "=" marks the text as a formula, so storedParameter does not try it as a number on the way
// back. An empty formula gets no "=" and stays an empty text.
std::string parameterText(const SavedTableValue& value) {
    if (const auto* number = std::get_if<double>(&value))
        return storedEntryText(InitialEntry{}, *number);
    const std::string& formula = std::get<std::string>(value);
    return formula.empty() ? formula : "=" + formula;
}

// The formula test comes first, so a formula text is never tried as a number. A plain text that
// does not read as a number also ends up at formulaOf.
SavedTableValue storedParameter(const std::string& text) {
    if (!isFormulaText(text))
        if (const NumericReading reading = readNumericText(text); reading.value)
            return *reading.value;
    return formulaOf(text);
}

void removeMember(SavedElement& record, const std::string& key) {
    auto& members = record.members;
    members.erase(std::remove_if(members.begin(), members.end(),
                                 [&key](const auto& member) { return member.first == key; }),
                  members.end());
}

} // namespace

ParameterTable parametersOf(const CavitySnapshot& snapshot) {
    ParameterTable table;
    const SavedTable* parameters =
        snapshot.empty() ? nullptr : tableIn(snapshot.front(), SavedKey::parameters);
    if (!parameters)
        return table;
    const SavedTable* comments = tableIn(snapshot.front(), SavedKey::parameter_comments);
    table.reserve(parameters->size());
    for (const auto& [name, value] : *parameters) {
        // The reference holds for this pass of the loop; the next emplace_back comes after its
        // last use.
        ParameterDefinition& definition = table.emplace_back();
        definition.name = name;
        definition.text = parameterText(value);
        if (comments) {
            // Comments are matched by name, not by position, since parameters without one are left
            // out of that table. A comment whose name no parameter has is ignored.
            const auto comment =
                std::find_if(comments->begin(), comments->end(),
                             [&name = name](const auto& entry) { return entry.first == name; });
            if (comment != comments->end())
                if (const auto* text = std::get_if<std::string>(&comment->second))
                    definition.comment = *text;
        }
    }
    return table;
}

void setParameters(CavitySnapshot& snapshot, const ParameterTable& table) {
    if (snapshot.empty())
        return;
    SavedElement& first = snapshot.front();
    // Both members go before the test for an empty table, so an empty table clears the old ones.
    // Removing and appending also places them after the record's other members, which set would
    // not do for a key already present.
    removeMember(first, SavedKey::parameters);
    removeMember(first, SavedKey::parameter_comments);
    if (table.empty())
        return;
    SavedTable parameters;
    SavedTable comments;
    parameters.reserve(table.size());
    for (const ParameterDefinition& definition : table) {
        parameters.emplace_back(definition.name, storedParameter(definition.text));
        if (!definition.comment.empty())
            comments.emplace_back(definition.name, definition.comment);
    }
    first.members.emplace_back(SavedKey::parameters, std::move(parameters));
    if (!comments.empty())
        first.members.emplace_back(SavedKey::parameter_comments, std::move(comments));
}

// The two levels of optional mean different things: an empty outer one says the value is no entry
// at all, an empty inner one that the entry has no number.
std::optional<EntryValue> entryValueOf(const SavedValue& value) {
    if (const auto* number = std::get_if<double>(&value))
        return EntryValue(*number);
    if (const auto* whole = std::get_if<std::int32_t>(&value))
        return EntryValue(static_cast<double>(*whole));
    // Returns a filled outer optional around an empty EntryValue; returning std::nullopt here
    // would make false look like an invalid value.
    if (const auto* flag = std::get_if<bool>(&value); flag && !*flag)
        return EntryValue();
    return std::nullopt;
}

std::string Digest::hex() const {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        // High half first, with leading zeros kept: the byte 0x0A gives "0a", so 16 bytes always
        // make 32 digits.
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

Digest md5Of(const std::string& bytes) {
    // fromRawData wraps the string's memory without copying it; the string outlives the call, and
    // the hash has its own storage.
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromRawData(bytes.data(), int(bytes.size())),
                                                     QCryptographicHash::Md5);
    Digest digest;
    // An MD5 hash is 16 bytes long, exactly the size of the array being filled.
    std::memcpy(digest.bytes.data(), hash.constData(), digest.bytes.size());
    return digest;
}

std::string digestText(const CavitySnapshot& snapshot) {
    return digestTextOf(snapshot.size(), [&snapshot](std::string& text, std::size_t i) {
        appendRecordText(text, snapshot[i]);
    });
}

// A snapshot without records has a digest too, that of the text "[]".
Digest snapshotDigest(const CavitySnapshot& snapshot) {
    return md5Of(digestText(snapshot));
}

} // namespace orlenz
