#include "document/snapshot.h"

#include "document/jsonText.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cstring>

namespace orlenz {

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

SavedValue savedEntry(const EntryValue& entry) {
    if (entry)
        return *entry;
    return false;
}

// "{", the members sorted by name, each as "name": value, joined by ", ", "}".
template <typename Members, typename AppendValue>
void appendSortedMembers(std::string& out, const Members& members, AppendValue appendValue) {
    std::vector<const typename Members::value_type*> sorted;
    sorted.reserve(members.size());
    for (const auto& member : members)
        sorted.push_back(&member);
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
        if (const auto* table = std::get_if<SavedTable>(&value))
            appendSortedMembers(text, *table, appendJsonTableValue);
        else
            appendJsonValue(text, value);
    });
}

SavedElement makeSavedElement(const std::string& type, const EntryValue& entry1, const EntryValue& entry2,
                              double wavelength_mm, const EntryFormulas& formulas) {
    SavedElement record;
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

SavedElement unusedMembers(const SavedElement& record) {
    SavedElement unused;
    for (const auto& [key, value] : record.members)
        if (key != SavedKey::type && key != SavedKey::entry1_val && key != SavedKey::entry2_val &&
            key != SavedKey::wavelength)
            unused.members.emplace_back(key, value);
    return unused;
}

std::optional<EntryValue> entryValueOf(const SavedValue& value) {
    if (const auto* number = std::get_if<double>(&value))
        return EntryValue(*number);
    if (const auto* whole = std::get_if<std::int32_t>(&value))
        return EntryValue(static_cast<double>(*whole));
    if (const auto* flag = std::get_if<bool>(&value); flag && !*flag)
        return EntryValue();
    return std::nullopt;
}

std::string Digest::hex() const {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

Digest md5Of(const std::string& bytes) {
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromRawData(bytes.data(), int(bytes.size())),
                                                     QCryptographicHash::Md5);
    Digest digest;
    std::memcpy(digest.bytes.data(), hash.constData(), digest.bytes.size());
    return digest;
}

std::string digestText(const CavitySnapshot& snapshot) {
    return digestTextOf(snapshot.size(), [&snapshot](std::string& text, std::size_t i) {
        appendRecordText(text, snapshot[i]);
    });
}

Digest snapshotDigest(const CavitySnapshot& snapshot) {
    return md5Of(digestText(snapshot));
}

} // namespace orlenz
