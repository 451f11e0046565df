/*
 * Turns a snapshot into the opcode stream in one pass, appending to a single byte array. The list
 * is opened first, then each record is written as a dictionary and batches are closed with
 * APPENDS. The memo index counts up with every stored value, so the bytes depend on the exact
 * order of the writes, and a change in that order changes the files.
 */
#include "document/cavityFile.h"

#include "document/cavityFileOpcodes.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <type_traits>
#include <variant>

namespace orlenz {

namespace {

// Records are appended in batches of at most this many, each between MARK and APPENDS; a table's
// entries are set in batches as large, each between MARK and SETITEMS.
constexpr std::size_t batchSize = 1000;

// Made for one snapshot: the bytes, the memo counter and the known keys carry on from call to
// call, so a second write would append to the first.
class CavityFileWriter {
public:
    QByteArray write(const CavitySnapshot& snapshot) {
        put(opcode::PROTO);
        put(opcode::writtenVersion);
        put(opcode::EMPTY_LIST);
        storeInMemo();
        // A single record goes without a mark. An empty snapshot writes no batch at all, and 2500
        // records go out as 1000, 1000 and 500. A last batch of one, as with 1001 records, still
        // stands between MARK and APPENDS.
        if (snapshot.size() == 1) {
            writeRecord(snapshot.front());
            put(opcode::APPEND);
        } else {
            for (std::size_t first = 0; first < snapshot.size(); first += batchSize) {
                put(opcode::MARK);
                const std::size_t end = std::min(snapshot.size(), first + batchSize);
                for (std::size_t i = first; i < end; ++i)
                    writeRecord(snapshot[i]);
                put(opcode::APPENDS);
            }
        }
        put(opcode::STOP);
        return bytes_;
    }

private:
    void put(std::uint8_t byte) { bytes_.append(static_cast<char>(byte)); }

    // Puts the low byte first: 0x0102 in two bytes gives 02 01.
    void putLittleEndian(std::uint32_t value, int byteCount) {
        for (int i = 0; i < byteCount; ++i)
            put(static_cast<std::uint8_t>(value >> (8 * i)));
    }

    // Stores the value just written under the next memo index.
    std::uint32_t storeInMemo() {
        // The index advances for each stored value, whether or not anything refers back to it.
        // Indices up to 255 fit the one-byte operand; from 256 on the four-byte form is needed.
        const std::uint32_t index = nextMemoIndex_++;
        if (index < 256) {
            put(opcode::BINPUT);
            putLittleEndian(index, 1);
        } else {
            put(opcode::LONG_BINPUT);
            putLittleEndian(index, 4);
        }
        return index;
    }

    void writeMemoReference(std::uint32_t index) {
        if (index < 256) {
            put(opcode::BINGET);
            putLittleEndian(index, 1);
        } else {
            put(opcode::LONG_BINGET);
            putLittleEndian(index, 4);
        }
    }

    void writeText(const std::string& text) {
        put(opcode::BINUNICODE);
        putLittleEndian(static_cast<std::uint32_t>(text.size()), 4);
        bytes_.append(text.data(), static_cast<int>(text.size()));
    }

    // The first use of a key writes it in full and stores it; later uses refer back to it.
    void writeKey(const std::string& key) {
        const auto known = keyIndices_.find(key);
        if (known != keyIndices_.end()) {
            writeMemoReference(known->second);
            return;
        }
        writeText(key);
        // The text has to be written before storeInMemo runs, since BINPUT stores whatever is on
        // top of the reader's stack.
        keyIndices_.emplace(key, storeInMemo());
    }

    void writeDouble(double value) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        put(opcode::BINFLOAT);
        // Puts the high byte first, the reverse of putLittleEndian and the order in which the
        // reader's readDouble builds its bits.
        for (int shift = 56; shift >= 0; shift -= 8)
            put(static_cast<std::uint8_t>(bits >> shift));
    }

    // Picks the shortest form: 255 takes one byte, 256 is written as BININT2 with 00 01, and 65536
    // takes four bytes. Negative numbers go to BININT as well, -1 as FF FF FF FF, because the
    // short forms are unsigned.
    void writeWholeNumber(std::int32_t value) {
        if (value >= 0 && value < 0x100) {
            put(opcode::BININT1);
            putLittleEndian(static_cast<std::uint32_t>(value), 1);
        } else if (value >= 0 && value < 0x10000) {
            put(opcode::BININT2);
            putLittleEndian(static_cast<std::uint32_t>(value), 2);
        } else {
            put(opcode::BININT);
            putLittleEndian(static_cast<std::uint32_t>(value), 4);
        }
    }

    // A text value is written in full each time, and stored.
    void writeTextValue(const std::string& text) {
        writeText(text);
        // Nothing refers back to this slot, but leaving it out would shift the index of every
        // value stored later.
        storeInMemo();
    }

    void writeTableValue(const SavedTableValue& value) {
        if (const auto* number = std::get_if<double>(&value))
            writeDouble(*number);
        else
            writeTextValue(std::get<std::string>(value));
    }

    // A table is a record of its own, stored; its names are keys like the records' (written in
    // full once, referred back to later). One entry is set with SETITEM, more in batches.
    void writeTable(const SavedTable& table) {
        put(opcode::EMPTY_DICT);
        // Stored before its entries, so the table takes a lower index than the names and texts in
        // it.
        storeInMemo();
        const auto writeEntry = [this](const std::pair<std::string, SavedTableValue>& entry) {
            writeKey(entry.first);
            writeTableValue(entry.second);
        };
        if (table.size() == 1) {
            writeEntry(table.front());
            put(opcode::SETITEM);
            return;
        }
        // An empty table skips this loop and stays a bare stored EMPTY_DICT.
        for (std::size_t first = 0; first < table.size(); first += batchSize) {
            put(opcode::MARK);
            const std::size_t end = std::min(table.size(), first + batchSize);
            for (std::size_t i = first; i < end; ++i)
                writeEntry(table[i]);
            put(opcode::SETITEMS);
        }
    }

    void writeValue(const SavedValue& value) {
        std::visit(
            [this](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>)
                    put(v ? opcode::NEWTRUE : opcode::NEWFALSE);
                else if constexpr (std::is_same_v<T, std::int32_t>)
                    writeWholeNumber(v);
                else if constexpr (std::is_same_v<T, double>)
                    writeDouble(v);
                else if constexpr (std::is_same_v<T, std::string>)
                    writeTextValue(v);
                else
                    writeTable(v);
            },
            value);
    }

    void writeRecord(const SavedElement& record) {
        put(opcode::EMPTY_DICT);
        storeInMemo();
        // Unlike a table, a record gets MARK and SETITEMS however many members it has, even one or
        // none, and is not split into batches.
        put(opcode::MARK);
        for (const auto& [key, value] : record.members) {
            writeKey(key);
            writeValue(value);
        }
        put(opcode::SETITEMS);
    }

    QByteArray bytes_;
    std::uint32_t nextMemoIndex_ = 0;
    // Shared by records and tables, so a name first used in a table is referred back to when a
    // record has the same key.
    std::map<std::string, std::uint32_t> keyIndices_;
};

} // namespace

QByteArray cavityFileBytes(const CavitySnapshot& snapshot) {
    return CavityFileWriter().write(snapshot);
}

} // namespace orlenz
