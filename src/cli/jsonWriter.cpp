/*
 * Builds JSON text straight onto a stream, working out the commas from state kept between calls.
 * Each opening bracket, key and value first goes through separate(), which reads a stack with one
 * flag per open container and a flag set by key(). Calls must nest as the JSON does: a key before
 * each value in an object, and an end for each begin.
 */
#include "cli/jsonWriter.h"

#include "common/numberText.h"

#include <cmath>
#include <cstdio>

namespace orlenz::cli {

std::string jsonQuoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\t':
            quoted += "\\t";
            break;
        case '\r':
            quoted += "\\r";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                quoted += escaped;
            } else {
                quoted += c; // UTF-8 passes through
            }
        }
    }
    return quoted + "\"";
}

// A value after a key gets no comma and uses up the key's flag. Otherwise a container's first item
// clears its flag and later ones are preceded by ", ", so 1 and 2 in an array give [1, 2].
void JsonWriter::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back())
            out_ << ", ";
        first_.back() = false;
    }
}

JsonWriter& JsonWriter::beginObject() {
    // Must run before the push, so that the comma is decided by the parent's flag and not by the
    // new object's.
    separate();
    out_ << '{';
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    first_.pop_back();
    out_ << '}';
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    separate();
    out_ << '[';
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    first_.pop_back();
    out_ << ']';
    return *this;
}

JsonWriter& JsonWriter::key(const std::string& name) {
    separate();
    out_ << jsonQuoted(name) << ": ";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(double number) {
    separate();
    out_ << (std::isfinite(number) ? formatNumber(number) : "null");
    return *this;
}

JsonWriter& JsonWriter::value(const std::optional<double>& number) {
    // An empty optional is passed on as NaN, which value(double) writes as null.
    return number ? value(*number) : value(std::nan(""));
}

JsonWriter& JsonWriter::value(int number) {
    separate();
    out_ << number;
    return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
    separate();
    out_ << (flag ? "true" : "false");
    return *this;
}

JsonWriter& JsonWriter::value(const std::string& text) {
    separate();
    out_ << jsonQuoted(text);
    return *this;
}

} // namespace orlenz::cli
