/*
 * Runs the opcode stream on a small stack machine and copies the list it leaves on top into a
 * snapshot. Each opcode pushes values, stores or fetches them through the memo, or folds the
 * values above a container into it; marks fence off where a batch starts. Every step returns false
 * on failure with the reason left in problem_, which read turns into a refusal with the opcode's
 * offset. Memory is charged to one allowance both while the shared values are built and again
 * while finish copies them out, because shared records can multiply there.
 */
#include "document/cavityFile.h"

#include "document/cavityFileOpcodes.h"
#include "document/jsonText.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace orlenz {

namespace {

// While the stream is read, texts, records and lists are shared: the memo, the stack and the
// list refer to the same record, as the stream means them to. Lists hold only records, records
// hold scalars and records (tables, once copied out); a record is refused as a member's value
// where it holds a record itself or would hold itself, so nothing can refer to itself.
using Text = std::shared_ptr<const std::string>;
// Declared ahead because MemberValue has to name a reference to a record while the record itself
// holds MemberValues.
struct StreamRecord;
using RecordRef = std::shared_ptr<StreamRecord>;
using MemberValue = std::variant<bool, std::int32_t, double, Text, RecordRef>;

// Members keep the order in which their keys first came, and both indexes hold places in that
// vector, so a member must not be erased or moved. The views in placeOfKey point into the key
// texts that members keeps alive.
struct StreamRecord {
    std::vector<std::pair<Text, MemberValue>> members;
    // Where each key is in `members`: by its text, and by the text objects already seen as that
    // key, so that a long key the stream refers back to again and again is compared only once.
    std::map<std::string_view, std::size_t> placeOfKey;
    // Hashes the pointer and not the text. Holding the reference also keeps the address from being
    // reused for another key while the record lives.
    std::unordered_map<Text, std::size_t> placeOfKeyObject;
    // Whether the record was appended to a list yet: a record appended again is the same element
    // once more, whose cost shows when the records are copied out (finish).
    bool listed = false;
    // How many members hold a record.
    std::size_t recordsHeld = 0;
};

struct StreamList {
    std::vector<RecordRef> records;
};
using ListRef = std::shared_ptr<StreamList>;

using Value = std::variant<bool, std::int32_t, double, Text, RecordRef, ListRef>;

// What the reader charges for one value, one record member and one memo or mark entry, on top of
// the texts' own bytes: generous estimates of what the containers allocate for them.
constexpr std::size_t valueCost = 64;
// The same charge per member as the JSON reader makes through readMemberCost.
constexpr std::size_t memberCost = readMemberCost;

std::string hexByte(std::uint8_t byte) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%02X", byte);
    return buffer;
}

// The refusal of a record in a record that holds anything but numbers and texts.
constexpr const char* tableRefusal =
    "a table (a record in a record) holds something other than numbers and texts";

// Gives nothing for a list, which is how lists are kept out of records; any other stack value
// carries over, with texts and records still shared.
std::optional<MemberValue> memberValueOf(const Value& value) {
    return std::visit(
        [](const auto& v) -> std::optional<MemberValue> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, ListRef>)
                return std::nullopt;
            else
                return MemberValue(v);
        },
        value);
}

// Reads one stream once: position, stack, memo and counters are not reset, so each file needs a
// reader of its own.
class CavityFileReader {
public:
    CavityFileReader(std::string_view bytes, std::size_t allocationLimit)
        : bytes_(bytes), allowance_(allocationLimit) {}

    // The first byte is checked but not consumed, so the loop meets PROTO again as an ordinary
    // opcode and step checks its version. Bytes after STOP are not looked at.
    CavityFileResult read() {
        if (bytes_.empty() || std::uint8_t(bytes_[0]) != opcode::PROTO)
            return refused("the data does not start with PROTO");
        while (!stopped_) {
            // Taken before the opcode byte is consumed, so a refusal names the start of the
            // failing opcode and not a place within its operand.
            opcodeOffset_ = pos_;
            if (pos_ >= bytes_.size()) {
                endsEarly_ = true;
                return refused("the data ends before STOP");
            }
            // When the record limit stops an APPEND or APPENDS, pos_ is already at the next
            // opcode, since neither has an operand. So recordsAhead can go on from there and its
            // count adds to the records made so far.
            if (!step(std::uint8_t(bytes_[pos_++])))
                return tooManyRecords_ ? tooMany(recordsMade_ + recordsAhead()) : refused(problem_);
        }
        return finish();
    }

private:
    CavityFileResult refused(const std::string& problem) const {
        return {std::nullopt, problem + " (offset " + std::to_string(opcodeOffset_) + ")", endsEarly_,
                allowance_.exceeded(), 0};
    }

    static CavityFileResult tooMany(std::size_t records) {
        return {std::nullopt, tooManyElements(records), false, false, records};
    }

    // Returns false so that callers can record the reason and give up in one expression, also
    // after || as in charge.
    bool fail(std::string problem) {
        problem_ = std::move(problem);
        return false;
    }

    // A failure because the data stops where more was due.
    bool failAtEnd(std::string problem) {
        endsEarly_ = true;
        return fail(std::move(problem));
    }

    bool charge(std::size_t bytes) { return allowance_.take(bytes) || fail(ReadAllowance::refusal); }

    // Cannot wrap below zero: pos_ moves forward only after a check that the bytes are there.
    std::size_t bytesLeft() const { return bytes_.size() - pos_; }

    // Reads an unsigned little-endian operand of `count` bytes.
    std::optional<std::uint64_t> operand(std::size_t count) {
        if (bytesLeft() < count) {
            failAtEnd("an operand runs past the end of the data");
            return std::nullopt;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < count; ++i)
            value |= std::uint64_t(std::uint8_t(bytes_[pos_ + i])) << (8 * i);
        pos_ += count;
        return value;
    }

    // Charges the stack slot before it is filled; what a text, list or record takes beyond the
    // slot is charged by the caller.
    bool push(Value value) {
        if (!charge(valueCost))
            return false;
        stack_.push_back(std::move(value));
        return true;
    }

    // The stack position of the topmost mark; values below it are out of reach.
    std::size_t fence() const { return marks_.empty() ? 0 : marks_.back(); }
    // Does not wrap, because appendFrom and setItemsFrom cut the stack no lower than just above a
    // container that lies at or above the fence.
    std::size_t valuesAboveMark() const { return stack_.size() - fence(); }

    bool needValues(std::size_t count) {
        if (valuesAboveMark() < count)
            return fail("the stack holds too few values");
        return true;
    }

    // Removes the topmost mark and returns where the values above it start.
    std::optional<std::size_t> popMark() {
        // Once the mark is gone the fence drops to the one before it, which brings the container
        // under the batch back into reach for containerBelow.
        if (marks_.empty()) {
            fail("no mark is set");
            return std::nullopt;
        }
        const std::size_t start = marks_.back();
        marks_.pop_back();
        return start;
    }

    bool step(std::uint8_t op) {
        switch (op) {
        case opcode::PROTO:
            return readProto();
        case opcode::EMPTY_LIST:
            return charge(sizeof(StreamList)) && push(std::make_shared<StreamList>());
        case opcode::EMPTY_DICT:
            // Counts each record made, tables included, as recordsAhead does, so the two counts
            // can be added.
            ++recordsMade_;
            return charge(sizeof(StreamRecord)) && push(std::make_shared<StreamRecord>());
        case opcode::MARK:
            // The mark is the position of the next value. With a list at position 0, MARK stores
            // 1, records land at 1 and 2, and APPENDS then takes everything from 1 on and finds
            // the list at 0.
            marks_.push_back(stack_.size());
            return charge(valueCost);
        case opcode::BINUNICODE:
            return readText(4);
        case opcode::SHORT_BINUNICODE:
            return readText(1);
        case opcode::BINFLOAT:
            return readDouble();
        case opcode::NEWFALSE:
            return push(false);
        case opcode::NEWTRUE:
            return push(true);
        case opcode::BININT1:
            return readUnsigned(1);
        case opcode::BININT2:
            return readUnsigned(2);
        case opcode::BININT:
            return readSigned32();
        case opcode::BINPUT:
            // A missing operand passes through as an empty optional; storeTop and fetch then
            // return false and leave the problem that operand has set.
            return storeTop(operand(1));
        case opcode::LONG_BINPUT:
            return storeTop(operand(4));
        case opcode::MEMOIZE:
            return storeTop(memo_.size());
        case opcode::BINGET:
            return fetch(operand(1));
        case opcode::LONG_BINGET:
            return fetch(operand(4));
        case opcode::APPEND:
            return needValues(2) && appendFrom(stack_.size() - 1);
        case opcode::APPENDS: {
            const std::optional<std::size_t> start = popMark();
            return start && appendFrom(*start);
        }
        case opcode::SETITEM:
            // The key is at size - 2 and the value at size - 1, so the record is expected at size
            // - 3, which is why three values are needed.
            return needValues(3) && setItemsFrom(stack_.size() - 2);
        case opcode::SETITEMS: {
            const std::optional<std::size_t> start = popMark();
            return start && setItemsFrom(*start);
        }
        case opcode::FRAME:
            // The frame's length is read past and not used; the opcodes inside the frame follow
            // directly and are executed like any others.
            return operand(8).has_value();
        case opcode::STOP:
            stopped_ = true;
            // Guarantees finish a top value to look at. A value below an open mark does not count,
            // so a stream that stops right after MARK is refused.
            return needValues(1);
        default:
            return fail("byte " + hexByte(op) + " is not an opcode");
        }
    }

    bool readProto() {
        const std::optional<std::uint64_t> version = operand(1);
        if (!version)
            return false;
        if (*version > opcode::highestReadVersion)
            return fail("format version " + std::to_string(*version) + " is newer than " +
                        std::to_string(opcode::highestReadVersion));
        return true;
    }

    bool readText(std::size_t lengthBytes) {
        const std::optional<std::uint64_t> length = operand(lengthBytes);
        if (!length)
            return false;
        // Compared as 64-bit numbers before anything is allocated, so a length field claiming
        // gigabytes in a short file costs nothing.
        if (*length > bytesLeft())
            return failAtEnd("a text runs past the end of the data");
        const std::string_view text = bytes_.substr(pos_, std::size_t(*length));
        if (!isValidUtf8(text))
            return fail("a text is not valid UTF-8");
        // Pays for the text object before the copy, and push then pays for the slot: a text of 10
        // bytes costs 64 + 10 + 64 = 138.
        if (!charge(valueCost + text.size()))
            return false;
        pos_ += text.size();
        return push(std::make_shared<const std::string>(text));
    }

    bool readDouble() {
        if (bytesLeft() < 8)
            return failAtEnd("an operand runs past the end of the data");
        std::uint64_t bits = 0;
        // The most significant byte comes first here, unlike the other operands, so operand cannot
        // be used. The bytes 3F F0 followed by six zeros give 1.0.
        for (int i = 0; i < 8; ++i)
            bits = (bits << 8) | std::uint8_t(bytes_[pos_ + i]);
        pos_ += 8;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return push(value);
    }

    bool readUnsigned(std::size_t count) {
        const std::optional<std::uint64_t> value = operand(count);
        return value && push(static_cast<std::int32_t>(*value));
    }

    bool readSigned32() {
        const std::optional<std::uint64_t> value = operand(4);
        // Goes through the unsigned 32-bit type so that the top bit becomes the sign: FF FF FF FF
        // reads as -1.
        return value && push(static_cast<std::int32_t>(static_cast<std::uint32_t>(*value)));
    }

    bool storeTop(std::optional<std::uint64_t> index) {
        if (!index || !needValues(1))
            return false;
        // The value stays on the stack and the memo gets a second reference to it. Overwriting a
        // used slot adds no entry and is therefore not charged.
        const auto [slot, added] = memo_.insert_or_assign(*index, stack_.back());
        return !added || charge(memberCost);
    }

    bool fetch(std::optional<std::uint64_t> index) {
        if (!index)
            return false;
        const auto slot = memo_.find(*index);
        if (slot == memo_.end())
            return fail("memo index " + std::to_string(*index) + " holds nothing");
        // Pushes a reference to the same record or list, so items set or appended through it later
        // show up wherever else it is held.
        return push(slot->second);
    }

    // The container just below the values that start at `start`, which must lie above the
    // topmost mark.
    template <typename Ref> Ref containerBelow(std::size_t start) const {
        // The test for 0 has to come first, since start - 1 would wrap around. A container below
        // the topmost mark counts as none.
        if (start == 0 || start - 1 < fence())
            return nullptr;
        const Ref* container = std::get_if<Ref>(&stack_[start - 1]);
        return container ? *container : nullptr;
    }

    bool appendFrom(std::size_t start) {
        const ListRef list = containerBelow<ListRef>(start);
        if (!list)
            return fail("no list to append to");
        for (std::size_t i = start; i < stack_.size(); ++i) {
            const RecordRef* record = std::get_if<RecordRef>(&stack_[i]);
            if (!record)
                return fail("a list item is not a record");
            if (!(*record)->listed) {
                // Tested before the record is counted, so exactly maxDocumentElements different
                // records pass. The count runs over all lists in the stream; a record appended
                // again is not counted here but in finish.
                if (recordsListed_ == maxDocumentElements) {
                    tooManyRecords_ = true;
                    return fail(tooManyElements(maxDocumentElements + 1));
                }
                (*record)->listed = true;
                ++recordsListed_;
            }
            if (!charge(sizeof(RecordRef)))
                return false;
            list->records.push_back(*record);
        }
        // Drops the appended values and leaves the list itself on top, ready for the next batch.
        stack_.resize(start);
        return true;
    }

    bool setItemsFrom(std::size_t start) {
        const RecordRef record = containerBelow<RecordRef>(start);
        if (!record)
            return fail("no record to set items in");
        // Keys and values alternate from start on, and this check is what lets the loop read
        // stack_[i + 1] without running off the stack.
        if ((stack_.size() - start) % 2 != 0)
            return fail("an odd number of values for keys and values");
        for (std::size_t i = start; i < stack_.size(); i += 2) {
            const Text* key = std::get_if<Text>(&stack_[i]);
            if (!key)
                return fail("a key is not a text");
            const std::optional<MemberValue> value = memberValueOf(stack_[i + 1]);
            if (!value)
                return fail("a record value is a list");
            // Closing a circle would need a value that already holds a record, or the record
            // itself, and both are refused. A table that is given a record after it was set as a
            // member gets past this check and is refused by tableOf.
            if (const RecordRef* table = std::get_if<RecordRef>(&*value);
                table && (*table == record || (*table)->recordsHeld > 0))
                return fail(tableRefusal);
            if (!setMember(*record, *key, *value))
                return false;
        }
        stack_.resize(start);
        return true;
    }

    bool setMember(StreamRecord& record, const Text& key, const MemberValue& value) {
        // Adds the new value first and lets replace take off the old one, so a record replaced by
        // a record leaves the count unchanged.
        record.recordsHeld += std::holds_alternative<RecordRef>(value);
        const auto replace = [&record, &value](MemberValue& held) {
            record.recordsHeld -= std::holds_alternative<RecordRef>(held);
            held = value;
        };
        if (const auto seen = record.placeOfKeyObject.find(key); seen != record.placeOfKeyObject.end()) {
            replace(record.members[seen->second].second);
            return true;
        }
        // Charged for each key object new to this record, even when its text is known, because
        // placeOfKeyObject grows either way.
        if (!charge(memberCost))
            return false;
        // For a known text emplace returns the earlier place, so keys a, b, a give two members, a
        // with its last value and then b.
        const auto [place, added] = record.placeOfKey.emplace(*key, record.members.size());
        record.placeOfKeyObject.emplace(key, place->second);
        if (added)
            record.members.emplace_back(key, value);
        else
            replace(record.members[place->second].second);
        return true;
    }

    // Copies the shared records into values the snapshot owns. A record listed ten times becomes
    // ten elements, and a table used by several records is copied for each, all of it charged.
    // Values below the list on the stack are ignored.
    CavityFileResult finish() {
        const ListRef* list = std::get_if<ListRef>(&stack_.back());
        if (!list)
            return refused("the result is not a list");
        CavitySnapshot snapshot;
        // Charged before reserve, so that a long list is refused before its memory is asked for.
        if (!charge((*list)->records.size() * sizeof(SavedElement)))
            return refused(problem_);
        snapshot.reserve((*list)->records.size());
        for (const RecordRef& streamRecord : (*list)->records) {
            SavedElement& record = snapshot.emplace_back();
            for (const auto& [key, value] : streamRecord->members) {
                std::optional<SavedValue> saved = savedValueOf(value);
                if (!saved || !charge(memberCost + key->size()))
                    return refused(problem_);
                record.members.emplace_back(*key, std::move(*saved));
            }
        }
        // Catches what appendFrom lets through: one record appended many times counts once there
        // but once per copy here.
        if (snapshot.size() > maxDocumentElements)
            return tooMany(snapshot.size());
        return {std::move(snapshot), {}, false, false, 0};
    }

    // A member's value as the snapshot holds it, its text charged; a record becomes a table.
    std::optional<SavedValue> savedValueOf(const MemberValue& value) {
        return std::visit(
            [this](const auto& v) -> std::optional<SavedValue> {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, RecordRef>)
                    return tableOf(*v);
                else if constexpr (std::is_same_v<T, Text>)
                    return charge(v->size()) ? std::optional<SavedValue>(*v) : std::nullopt;
                else
                    return SavedValue(v);
            },
            value);
    }

    // The entries of a record in a record: numbers (a whole number as a double) and texts.
    std::optional<SavedValue> tableOf(const StreamRecord& record) {
        SavedTable table;
        for (const auto& [key, value] : record.members) {
            const Text* text = std::get_if<Text>(&value);
            // Charges entry, name and text together before they are copied; a number adds nothing
            // beyond memberCost.
            if (!charge(memberCost + key->size() + (text ? (*text)->size() : 0)))
                return std::nullopt;
            if (text)
                table.emplace_back(*key, **text);
            else if (const auto* number = std::get_if<double>(&value))
                table.emplace_back(*key, *number);
            else if (const auto* whole = std::get_if<std::int32_t>(&value))
                table.emplace_back(*key, double(*whole));
            else {
                // Reached by a bool, or by a record that was set in this one after it had become a
                // table.
                fail(tableRefusal);
                return std::nullopt;
            }
        }
        return table;
    }

    // The records the rest of the stream makes (its EMPTY_DICT opcodes), found by stepping over
    // the opcodes without executing them; the count ends at STOP, an unknown opcode or the end.
    std::size_t recordsAhead() const {
        // Has to know the operand length of every opcode that step knows: one added there but not
        // here would end the count early. Texts must be skipped by their length because their
        // bytes may equal EMPTY_DICT, which is also the character }.
        std::size_t count = 0;
        std::size_t at = pos_;
        const auto lengthAt = [this](std::size_t offset, std::size_t bytes) {
            std::uint64_t value = 0;
            // Stops at the end of the data, so a length field cut short gives a smaller number
            // instead of a read past the end.
            for (std::size_t i = 0; i < bytes && offset + i < bytes_.size(); ++i)
                value |= std::uint64_t(std::uint8_t(bytes_[offset + i])) << (8 * i);
            return value;
        };
        while (at < bytes_.size()) {
            const std::uint8_t op = std::uint8_t(bytes_[at++]);
            switch (op) {
            case opcode::EMPTY_DICT:
                ++count;
                break;
            case opcode::EMPTY_LIST:
            case opcode::MARK:
            case opcode::NEWFALSE:
            case opcode::NEWTRUE:
            case opcode::MEMOIZE:
            case opcode::APPEND:
            case opcode::APPENDS:
            case opcode::SETITEM:
            case opcode::SETITEMS:
                break;
            case opcode::PROTO:
            case opcode::BININT1:
            case opcode::BINPUT:
            case opcode::BINGET:
                at += 1;
                break;
            case opcode::BININT2:
                at += 2;
                break;
            case opcode::BININT:
            case opcode::LONG_BINPUT:
            case opcode::LONG_BINGET:
                at += 4;
                break;
            case opcode::BINFLOAT:
            case opcode::FRAME:
                at += 8;
                break;
            case opcode::SHORT_BINUNICODE:
                // Skips the length byte and the text: for a text of 3 bytes, at moves on by 4. If
                // that passes the end, the loop condition ends the count.
                at += 1 + lengthAt(at, 1);
                break;
            case opcode::BINUNICODE:
                at += 4 + lengthAt(at, 4);
                break;
            default: // STOP, or a byte that is no opcode
                return count;
            }
        }
        return count;
    }

    // A view into the caller's bytes, which must outlive the reader; the snapshot holds copies and
    // does not depend on them.
    std::string_view bytes_;
    std::size_t pos_ = 0;
    std::size_t opcodeOffset_ = 0;
    bool stopped_ = false;
    std::string problem_;
    bool endsEarly_ = false;
    ReadAllowance allowance_;
    bool tooManyRecords_ = false;
    std::size_t recordsMade_ = 0;
    std::size_t recordsListed_ = 0;

    std::vector<Value> stack_;
    // Stack positions in rising order, equal ones where two marks follow each other directly.
    std::vector<std::size_t> marks_;
    // A map and not a vector, since a stream may name slot 4000000000 without filling those before
    // it. Entries are not removed, so stored values live as long as the reader.
    std::map<std::uint64_t, Value> memo_;
};

} // namespace

CavityFileResult readCavityFile(const QByteArray& bytes, std::size_t allocationLimit) {
    return CavityFileReader(std::string_view(bytes.constData(), std::size_t(bytes.size())), allocationLimit)
        .read();
}

} // namespace orlenz
