/*
 * Makes text fit for a message: quotedText first cuts it by counting UTF-8 characters, then
 * escapeControls spells out the controls in what remains. The limit therefore counts characters
 * before escaping, and the result may be longer.
 */
#include "common/quotedText.h"

#include <cstdio>

namespace orlenz {

namespace {

constexpr std::size_t quotedCharacters = 80;

bool startsCharacter(unsigned char byte) {
    // Continuation bytes are 10xxxxxx, so é (C3 A9) counts once, at C3.
    return (byte & 0xC0) != 0x80;
}

std::string escaped(const char* format, unsigned code) {
    char text[8];
    std::snprintf(text, sizeof text, format, code);
    return text;
}

} // namespace

std::string escapeControls(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            result += escaped("\\x%02x", byte);
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0 &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80) {
            // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F in UTF-8.
            result += escaped("\\u%04x", static_cast<unsigned char>(text[++i]));
        } else {
            result += text[i];
        }
    }
    return result;
}

std::string quotedText(std::string_view text) {
    std::size_t characters = 0;
    std::size_t end = 0;
    for (; end < text.size(); ++end) {
        // The 81st starting byte stops the loop with end on it, so the 80th character keeps its
        // continuation bytes; a text of exactly 80 is not cut.
        if (startsCharacter(static_cast<unsigned char>(text[end])) && characters++ == quotedCharacters)
            break;
    }
    const bool cut = end < text.size();
    return "\"" + escapeControls(text.substr(0, end)) + (cut ? "…\"" : "\"");
}

} // namespace orlenz
