/*
 * Writes a snapshot as JSON text and reads such text back with a recursive reader that knows only
 * this shape. The reader moves one position through the text; each method consumes its part or
 * leaves a problem and returns false, and read adds the line and column where the position then
 * stands. What is kept is charged to an allowance, while records beyond the element limit are
 * still parsed, so that the refusal can tell how many there are.
 */
#include "document/cavityJson.h"

#include "document/jsonText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace orlenz {

// Puts each record on a line of its own. An empty snapshot gives [] and a line end, with no blank
// line between the brackets.
QByteArray cavityJsonText(const CavitySnapshot& snapshot) {
    std::string text = "[";
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        text += i == 0 ? "\n{" : ",\n{";
        const auto& members = snapshot[i].members;
        for (std::size_t m = 0; m < members.size(); ++m) {
            if (m > 0)
                text += ", ";
            appendJsonString(text, members[m].first);
            text += ": ";
            appendJsonValue(text, members[m].second);
        }
        text += '}';
    }
    text += snapshot.empty() ? "]\n" : "\n]\n";
    return QByteArray(text.data(), int(text.size()));
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<unsigned> hexDigit(char c) {
    if (isDigit(c))
        return unsigned(c - '0');
    if (c >= 'a' && c <= 'f')
        return unsigned(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return unsigned(c - 'A' + 10);
    return std::nullopt;
}

// A reader for exactly the JSON form: an array of objects of scalars and tables.
class CavityJsonReader {
public:
    CavityJsonReader(std::string_view text, std::size_t allocationLimit)
        : text_(text), allowance_(allocationLimit) {}

    // The position also tells whether the text ran out: a failure at or past its last byte is
    // reported as such. The record count is checked after the whole text has parsed, so a syntax
    // error in a surplus record is reported first.
    CavityJsonResult read() {
        CavitySnapshot snapshot;
        if (!readSnapshot(snapshot))
            return {std::nullopt, whereFailed() + problem_, pos_ >= text_.size(), allowance_.exceeded(), 0};
        if (records_ > maxDocumentElements)
            return {std::nullopt, tooManyElements(records_), false, false, records_};
        return {std::move(snapshot), {}, false, false, 0};
    }

private:
    bool fail(std::string problem) {
        problem_ = std::move(problem);
        return false;
    }

    std::string whereFailed() const {
        std::size_t line = 1;
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        }
        return "line " + std::to_string(line) + ", column " + std::to_string(pos_ - lineStart + 1) + ": ";
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    // The zero byte given at the end matches none of the characters the callers look for, so they
    // need no end check of their own.
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }

    void skipBlanks() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++pos_;
    }

    bool expect(char c) {
        skipBlanks();
        if (peek() != c)
            return fail(std::string("expected '") + c + "'");
        ++pos_;
        return true;
    }

    // After an item: true when another follows (a comma), false at `close`.
    std::optional<bool> nextItem(char close) {
        // After a comma the callers go straight on to read another item, so a comma before the
        // closing bracket is refused there.
        skipBlanks();
        if (peek() == ',') {
            ++pos_;
            return true;
        }
        if (peek() == close) {
            ++pos_;
            return false;
        }
        fail(std::string("expected ',' or '") + close + "'");
        return std::nullopt;
    }

    bool charge(std::size_t bytes) { return allowance_.take(bytes) || fail(ReadAllowance::refusal); }

    // The records up to the budget are kept; those beyond it are read into one record in turn,
    // only to be counted, and give back what they were charged.
    bool readSnapshot(CavitySnapshot& snapshot) {
        if (!expect('['))
            return false;
        skipBlanks();
        if (peek() == ']') {
            ++pos_;
        } else {
            // Stands in for every record past the limit and is cleared before each one, so a huge
            // file does not grow the snapshot further.
            SavedElement counted;
            for (;;) {
                ++records_;
                const bool kept = records_ <= maxDocumentElements;
                if (kept && !charge(sizeof(SavedElement)))
                    return false;
                SavedElement& record = kept ? snapshot.emplace_back() : counted;
                record.members.clear();
                // Taken after the element's own charge and before its members, so giving back to
                // this mark frees exactly what the surplus record was charged.
                const std::size_t allocatedBefore = allowance_.used();
                if (!readRecord(record))
                    return false;
                if (!kept)
                    allowance_.giveBackTo(allocatedBefore);
                const std::optional<bool> more = nextItem(']');
                if (!more)
                    return false;
                if (!*more)
                    break;
            }
        }
        skipBlanks();
        // Blanks may follow the closing bracket, anything else is refused.
        if (!atEnd())
            return fail("text after the list of records");
        return true;
    }

    bool readRecord(SavedElement& record) {
        return readMembers(record.members, [this](SavedValue& value) { return readValue(value); });
    }

    // "{", then "name": value pairs separated by commas, then "}": each value read by
    // `readOneValue` and charged with its name and text; a later value for a name replaces the
    // earlier one in its place.
    template <typename Members, typename ReadOneValue>
    bool readMembers(Members& members, ReadOneValue readOneValue) {
        if (!expect('{'))
            return false;
        skipBlanks();
        if (peek() == '}') {
            ++pos_;
            return true;
        }
        // Made anew for each object, so the same name in another record or in a table inside this
        // one does not count as a repeat.
        std::unordered_map<std::string, std::size_t> positions;
        for (;;) {
            skipBlanks();
            std::string key;
            // The container decides the type: a SavedValue for a record's members, a
            // SavedTableValue for a table's entries.
            typename Members::value_type::second_type value;
            if (!readString(key) || !expect(':') || !readOneValue(value))
                return false;
            const auto* text = std::get_if<std::string>(&value);
            // Only a value that is itself a text adds its size; the entries of a table were
            // already charged by the nested readMembers call. The key's size is taken here because
            // the key is moved away below.
            if (!charge(readMemberCost + key.size() + (text ? text->size() : 0)))
                return false;
            // The key is copied into positions, so it can still be moved into members. With a: 1,
            // b: 2, a: 3 the result is a: 3, then b: 2.
            const auto [place, added] = positions.emplace(key, members.size());
            if (added)
                members.emplace_back(std::move(key), std::move(value));
            else
                members[place->second].second = std::move(value);
            const std::optional<bool> more = nextItem('}');
            if (!more)
                return false;
            if (!*more)
                return true;
        }
    }

    static bool startsNumber(char c) { return c == '-' || isDigit(c) || c == 'N' || c == 'I'; }

    bool readValue(SavedValue& value) {
        skipBlanks();
        const char c = peek();
        if (c == '"') {
            std::string text;
            if (!readString(text))
                return false;
            value = std::move(text);
            return true;
        }
        if (startsNumber(c))
            return readNumber(value);
        // Nesting ends here, because readTableValue refuses an opening brace. Arrays and null
        // match none of the cases and are refused too.
        if (c == '{') {
            SavedTable table;
            if (!readMembers(table, [this](SavedTableValue& entry) { return readTableValue(entry); }))
                return false;
            value = std::move(table);
            return true;
        }
        if (readWord("true")) {
            value = true;
            return true;
        }
        if (readWord("false")) {
            value = false;
            return true;
        }
        return fail("expected a text, a number, true, false or a table");
    }

    // A table's entry: a text, or a number (a whole number as a double).
    bool readTableValue(SavedTableValue& entry) {
        skipBlanks();
        if (peek() == '"') {
            std::string text;
            if (!readString(text))
                return false;
            entry = std::move(text);
            return true;
        }
        if (!startsNumber(peek()))
            return fail("expected a text or a number in a table");
        SavedValue number;
        if (!readNumber(number))
            return false;
        // readNumber yields either a 32-bit whole number or a double, so once the first is ruled
        // out std::get for the double cannot throw.
        if (const auto* whole = std::get_if<std::int32_t>(&number))
            entry = double(*whole);
        else
            entry = std::get<double>(number);
        return true;
    }

    // Moves on only when the whole word matches. What follows it is not checked here; in trueX the
    // X is refused by nextItem.
    bool readWord(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word)
            return false;
        pos_ += word.size();
        return true;
    }

    bool readNumber(SavedValue& value) {
        const double infinity = std::numeric_limits<double>::infinity();
        if (readWord("NaN")) {
            value = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
        if (readWord("Infinity")) {
            value = infinity;
            return true;
        }
        // Has to be tried before the sign is taken below, where the digits after a minus are
        // required.
        if (readWord("-Infinity")) {
            value = -infinity;
            return true;
        }
        const std::size_t start = pos_;
        bool whole = true;
        if (peek() == '-')
            ++pos_;
        // A leading zero stands alone, as in JSON: 012 is read as 0 and the 1 left over is then
        // refused by nextItem.
        if (peek() == '0') {
            ++pos_;
        } else if (!readDigits()) {
            return fail("malformed number");
        }
        if (peek() == '.') {
            // A point or an exponent makes the number a double even when its value is whole: 3 is
            // read as an integer, 3.0 and 3e0 as doubles.
            whole = false;
            ++pos_;
            if (!readDigits())
                return fail("malformed number");
        }
        if (peek() == 'e' || peek() == 'E') {
            whole = false;
            ++pos_;
            if (peek() == '+' || peek() == '-')
                ++pos_;
            if (!readDigits())
                return fail("malformed number");
        }
        const char* first = text_.data() + start;
        const char* last = text_.data() + pos_;
        if (whole) {
            std::int32_t number = 0;
            // Whole numbers must fit 32 bits: 2147483648 is refused and not turned into a double.
            // The position goes back to the start so that the message points at the number and not
            // behind it.
            const auto [end, error] = std::from_chars(first, last, number);
            if (error != std::errc() || end != last) {
                pos_ = start;
                return fail("a whole number out of range");
            }
            value = number;
            return true;
        }
        double number = 0.0;
        const auto [end, error] = std::from_chars(first, last, number);
        if (error != std::errc() || end != last) {
            pos_ = start;
            return fail("a number out of range");
        }
        value = number;
        return true;
    }

    bool readDigits() {
        const std::size_t start = pos_;
        while (isDigit(peek()))
            ++pos_;
        return pos_ > start;
    }

    // Appends to out, so callers pass an empty string. Stops past the closing quote.
    bool readString(std::string& out) {
        if (peek() != '"')
            return fail("expected a text");
        ++pos_;
        for (;;) {
            if (atEnd())
                return fail("a text without its closing '\"'");
            const char c = peek();
            if (c == '"') {
                ++pos_;
                return true;
            }
            // The cast matters where char is signed: without it, bytes from 0x80 up would be
            // negative and count as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("a control character in a text");
            if (c == '\\') {
                if (!readEscape(out))
                    return false;
                continue;
            }
            const std::size_t start = pos_;
            // Relies on decodeUtf8 to move pos_ past one character; the bytes in between are then
            // copied unchanged.
            if (!decodeUtf8(text_, pos_))
                return fail("a text is not valid UTF-8");
            out.append(text_.substr(start, pos_ - start));
        }
    }

    bool readEscape(std::string& out) {
        ++pos_; // the backslash
        if (atEnd())
            return fail("a text without its closing '\"'");
        const char c = text_[pos_++];
        switch (c) {
        case '"':
        case '\\':
        case '/':
            out += c;
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u':
            return readUnicodeEscape(out);
        default:
            // Steps back onto the letter after the backslash, so the reported column points at it.
            --pos_;
            return fail("an unknown escape in a text");
        }
    }

    std::optional<unsigned> readCodeUnit() {
        unsigned unit = 0;
        for (int i = 0; i < 4; ++i) {
            const std::optional<unsigned> digit = hexDigit(peek());
            if (!digit) {
                fail("expected four hexadecimal digits");
                return std::nullopt;
            }
            // Each digit shifts the earlier ones up by four bits: 0041 becomes 0x41, the letter A.
            unit = unit * 16 + *digit;
            ++pos_;
        }
        return unit;
    }

    bool readUnicodeEscape(std::string& out) {
        const std::size_t escapeStart = pos_ - 2; // at the backslash
        const std::optional<unsigned> unit = readCodeUnit();
        if (!unit)
            return false;
        // Values outside the surrogate range are characters by themselves; those within it need a
        // second escape.
        if (*unit < 0xD800 || *unit > 0xDFFF) {
            appendUtf8(out, *unit);
            return true;
        }
        std::optional<unsigned> low;
        // Only a high surrogate, up to 0xDBFF, looks for a partner. A low one in first place
        // leaves low empty and is refused below.
        if (*unit <= 0xDBFF && readWord("\\u")) {
            low = readCodeUnit();
            if (!low)
                return false;
        }
        if (!low || *low < 0xDC00 || *low > 0xDFFF) {
            pos_ = escapeStart;
            return fail("a lone surrogate in a text");
        }
        // Each half gives ten bits: D83D and DE00 make 0x10000 + 0xF400 + 0x200 = 0x1F600.
        appendUtf8(out, 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
        return true;
    }

    std::string_view text_;
    ReadAllowance allowance_;
    // Counts the records begun, beyond the limit too, and so is the number the refusal reports.
    std::size_t records_ = 0;
    // Stays within the text's size, which substr in readWord depends on: it throws for a start
    // past the end.
    std::size_t pos_ = 0;
    std::string problem_;
};

} // namespace

CavityJsonResult readCavityJson(const QByteArray& text, std::size_t allocationLimit) {
    return CavityJsonReader(std::string_view(text.constData(), std::size_t(text.size())), allocationLimit)
        .read();
}

} // namespace orlenz
