/*
 * Writes saved values as JSON text and converts between UTF-8 and code points. appendJsonValue
 * picks the form by the type held and passes strings and table keys to appendJsonString, which
 * decodes the text one character at a time and escapes each. The output of strings is plain ASCII,
 * whatever the input bytes. Functions named append add to the end of `out` and leave what it
 * holds.
 */
#include "document/jsonText.h"

#include "common/numberText.h"

#include <cmath>
#include <cstdio>
#include <type_traits>
#include <variant>

namespace orlenz {

namespace {

bool isContinuation(unsigned char byte) {
    // Continuation bytes have the top bits 10, that is 0x80 to 0xBF.
    return (byte & 0xC0) == 0x80;
}

void appendUnicodeEscape(std::string& out, unsigned codeUnit) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", codeUnit);
    out += buffer;
}

void appendEscapedCharacter(std::string& out, char32_t c) {
    switch (c) {
    case '"':
        out += "\\\"";
        return;
    case '\\':
        out += "\\\\";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        break;
    }
    // Printable ASCII goes out as it is. Other control characters, 0x7F and everything above it
    // become escapes.
    if (c >= 0x20 && c <= 0x7E) {
        out += static_cast<char>(c);
    } else if (c <= 0xFFFF) {
        appendUnicodeEscape(out, static_cast<unsigned>(c));
    } else {
        const unsigned offset = static_cast<unsigned>(c) - 0x10000;
        appendUnicodeEscape(out, 0xD800 + (offset >> 10));
        appendUnicodeEscape(out, 0xDC00 + (offset & 0x3FF));
    }
}

std::string jsonNumber(double value) {
    // These three words are not standard JSON, so a reader has to accept them as an extension.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    return formatNumber(value);
}

} // namespace

// Needs pos < text.size(). On success pos moves past the character; on failure it stays, so the
// caller decides how far to skip.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length;
    char32_t value;
    char32_t smallest;
    // The lead byte gives the sequence length and the first value bits. `smallest` is the lowest
    // code point that needs this length.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - pos < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!isContinuation(byte))
            return std::nullopt;
        // Each continuation byte adds six bits: E2 82 AC starts at 0x2, becomes 0x82 and ends as
        // 0x20AC.
        value = (value << 6) | (byte & 0x3F);
    }
    // Rejects overlong forms (C0 80 gives 0, below 0x80), values beyond Unicode and encoded
    // surrogates (ED A0 80 gives 0xD800).
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    pos += length;
    return value;
}

bool isValidUtf8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size())
        if (!decodeUtf8(text, pos))
            return false;
    return true;
}

// The inverse of decodeUtf8, but without its range checks: the caller must pass a valid code
// point. U+00E9 becomes C3 A9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::optional<char32_t> c = decodeUtf8(text, pos);
        if (c) {
            appendEscapedCharacter(out, *c);
        } else {
            // A byte that starts no valid sequence becomes U+FFFD and only that byte is skipped,
            // so decoding resumes at the next one. A cut-off E2 82 gives two replacements, and the
            // loop always advances.
            appendEscapedCharacter(out, 0xFFFD);
            ++pos;
        }
    }
    out += '"';
}

void appendJsonTableValue(std::string& out, const SavedTableValue& value) {
    if (const auto* number = std::get_if<double>(&value))
        out += jsonNumber(*number);
    else
        appendJsonString(out, std::get<std::string>(value));
}

void appendJsonValue(std::string& out, const SavedValue& value) {
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The branches test the exact type held, so a bool is not written as a number. What
            // remains is the table, written as an object with its members in stored order; an
            // empty one gives {}.
            if constexpr (std::is_same_v<T, bool>) {
                out += v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                out += std::to_string(v);
            } else if constexpr (std::is_same_v<T, double>) {
                out += jsonNumber(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                appendJsonString(out, v);
            } else {
                out += '{';
                for (std::size_t i = 0; i < v.size(); ++i) {
                    if (i > 0)
                        out += ", ";
                    appendJsonString(out, v[i].first);
                    out += ": ";
                    appendJsonTableValue(out, v[i].second);
                }
                out += '}';
            }
        },
        value);
}

} // namespace orlenz
