#pragma once
// Writes JSON for the command-line tool's output: numbers in their shortest exact text, and
// not-a-number and infinities (which JSON cannot hold) as null.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace orlenz::cli {

class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // The key of the next member of the current object.
    JsonWriter& key(const std::string& name);
    JsonWriter& value(double number);
    JsonWriter& value(int number);
    JsonWriter& value(bool flag);
    JsonWriter& value(const std::string& text);
    JsonWriter& value(const char* text) { return value(std::string(text)); }
    // null for no value.
    JsonWriter& value(const std::optional<double>& number);
    template <typename Container> JsonWriter& array(const Container& values) {
        beginArray();
        for (const auto& v : values)
            value(v);
        return endArray();
    }

private:
    void separate();

    std::ostream& out_;
    std::vector<bool> first_; // per open container: no member written yet
    bool afterKey_ = false;
};

std::string jsonQuoted(const std::string& text);

} // namespace orlenz::cli
