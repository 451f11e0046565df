#pragma once
// JSON writing shared by the digest text and the JSON form, and strict UTF-8 decoding.

#include "document/snapshot.h"

#include <optional>
#include <string>
#include <string_view>

namespace orlenz {

// Decodes the character starting at `pos` and moves `pos` past it; no value (and `pos` left as
// it was) for bytes that are not well-formed UTF-8: overlong forms, surrogates, and values above
// U+10FFFF are refused.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos);
bool isValidUtf8(std::string_view text);
void appendUtf8(std::string& out, char32_t character);

// Appends `text` as a JSON string in pure ASCII: \" \\ \b \f \n \r \t, every other character
// outside U+0020..U+007E as \uXXXX of its UTF-16 code units. A byte that is not UTF-8 is
// written as U+FFFD.
void appendJsonString(std::string& out, std::string_view text);

// Appends a value: false/true, a whole number's digits, a double by formatNumber (NaN, Infinity
// and -Infinity for the values JSON has no number for), a text, or a table as an object whose
// members keep the table's order ({"name": value, ...}, joined by ", ").
void appendJsonValue(std::string& out, const SavedValue& value);
// Appends one entry of a table: a double or a text, as appendJsonValue writes them.
void appendJsonTableValue(std::string& out, const SavedTableValue& value);

} // namespace orlenz
