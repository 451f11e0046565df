/*
 * Splits the command line into positional words and a map from each option's name to its values,
 * and turns option texts into numbers or fields. parse judges only the form of the words; whether
 * a command knows an option is asked afterwards through unknownOptions, with the command's own
 * list. The conversions give no value instead of a partial one, so the caller can word its own
 * usage error.
 */
#include "cli/cliArguments.h"

#include "common/numericEntry.h"

#include <algorithm>
#include <charconv>

namespace orlenz::cli {

namespace {

// A word that is an option: "--" and a name ("--" alone ends nothing and is a positional word).
bool isOption(const std::string& word) {
    // One dash is not enough, so "-50" can be a value or a positional word.
    return word.rfind("--", 0) == 0 && word.size() > 2;
}

} // namespace

std::optional<Arguments> Arguments::parse(int argc, char** argv, const std::vector<std::string>& flags,
                                          std::string& error) {
    Arguments arguments;
    // argv[0] is the program's name, so the words start at 1.
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (!isOption(word)) {
            arguments.positional_.push_back(word);
            continue;
        }
        // Only the first '=' splits: "--param=R=100" gives the option "--param" and the value
        // "R=100". Without one, substr takes the whole word as the name.
        const std::size_t equals = word.find('=');
        const std::string option = word.substr(0, equals);
        const bool isFlag = std::find(flags.begin(), flags.end(), option) != flags.end();
        // Catches a word such as "--=5", which passes isOption but has no name before its '='.
        if (option.size() <= 2) {
            error = "\"" + word + "\" is not an option";
            return std::nullopt;
        }
        if (equals != std::string::npos) {
            if (isFlag) {
                error = option + " takes no value";
                return std::nullopt;
            }
            arguments.options_[option].push_back(word.substr(equals + 1));
            continue;
        }
        if (isFlag) {
            // A flag stores an empty text, so has() finds it and value() has a last element to
            // return.
            arguments.options_[option].push_back("");
            continue;
        }
        // The next word is the value, a negative number too; an option there means none was given.
        if (i + 1 >= argc || isOption(argv[i + 1])) {
            error = option + " needs a value";
            return std::nullopt;
        }
        arguments.options_[option].push_back(argv[++i]);
    }
    return arguments;
}

std::optional<std::string> Arguments::value(const std::string& option) const {
    const auto found = options_.find(option);
    if (found == options_.end())
        return std::nullopt;
    // back() needs a non-empty list, which holds because parse adds a value whenever it creates an
    // entry.
    return found->second.back();
}

std::vector<std::string> Arguments::values(const std::string& option) const {
    const auto found = options_.find(option);
    return found == options_.end() ? std::vector<std::string>{} : found->second;
}

std::vector<std::string> Arguments::unknownOptions(const std::vector<std::string>& known) const {
    std::vector<std::string> unknown;
    // The map is sorted, so the result is in order of name, not in the order typed.
    for (const auto& [option, values] : options_)
        if (std::find(known.begin(), known.end(), option) == known.end())
            unknown.push_back(option);
    return unknown;
}

std::optional<double> toDouble(const std::string& text) {
    return readNumericText(text).value;
}

std::optional<int> toInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "12x" is caught by the comparison
    // with end; a number too large for int sets ec.
    if (text.empty() || result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

std::vector<std::string> splitFields(const std::string& text) {
    // Starting with one field makes "a:" give "a" and an empty field.
    std::vector<std::string> fields(1);
    for (const char c : text) {
        if (c == ':')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

} // namespace orlenz::cli
