#pragma once
// A small parser for
// `orlenz-cli COMMAND [SUBCOMMAND] FILE [--option value | --option=value | --flag]...`.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orlenz::cli {

class Arguments {
public:
    // Splits argv into positional words and options. `flags` are options without a value;
    // every other option takes its value after "=" ("--lens=100@0:200") or as the next word,
    // which may be a negative number ("--from -50") but not another option. Repeated options
    // keep every value in order. No value on failure, with the reason in `error`.
    static std::optional<Arguments> parse(int argc, char** argv, const std::vector<std::string>& flags,
                                          std::string& error);

    const std::vector<std::string>& positional() const { return positional_; }
    bool has(const std::string& option) const { return options_.count(option) > 0; }
    // The option's last value.
    std::optional<std::string> value(const std::string& option) const;
    std::vector<std::string> values(const std::string& option) const;
    // Options that are not among `known`.
    std::vector<std::string> unknownOptions(const std::vector<std::string>& known) const;

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::vector<std::string>> options_;
};

// Whole-text conversions; no value when the text is not entirely a number (numbers by the
// numeric-entry rule of the window's fields).
std::optional<double> toDouble(const std::string& text);
std::optional<int> toInt(const std::string& text);

// The fields of a text separated by ':' ("2:entry2:0:20:400"); one empty field for "".
std::vector<std::string> splitFields(const std::string& text);

} // namespace orlenz::cli
