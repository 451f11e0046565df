#include "cli/cliArguments.h"

#include "common/numericEntry.h"

#include <algorithm>
#include <charconv>

namespace orlenz::cli {

std::optional<Arguments> Arguments::parse(int argc, char** argv, const std::vector<std::string>& flags,
                                          std::string& error) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.rfind("--", 0) != 0 || word.size() == 2) {
            arguments.positional_.push_back(word);
            continue;
        }
        if (std::find(flags.begin(), flags.end(), word) != flags.end()) {
            arguments.options_[word].push_back("");
            continue;
        }
        if (i + 1 >= argc) {
            error = word + " needs a value";
            return std::nullopt;
        }
        arguments.options_[word].push_back(argv[++i]);
    }
    return arguments;
}

std::optional<std::string> Arguments::value(const std::string& option) const {
    const auto found = options_.find(option);
    if (found == options_.end())
        return std::nullopt;
    return found->second.back();
}

std::vector<std::string> Arguments::values(const std::string& option) const {
    const auto found = options_.find(option);
    return found == options_.end() ? std::vector<std::string>{} : found->second;
}

std::vector<std::string> Arguments::unknownOptions(const std::vector<std::string>& known) const {
    std::vector<std::string> unknown;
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
    if (text.empty() || result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

} // namespace orlenz::cli
