#include "cli/commandSupport.h"

#include "cli/commands.h"

#include <array>
#include <memory>
#include <sstream>

namespace orlenz::cli {

namespace {
// "A,B,C,D" as four numbers.
std::optional<std::array<double, 4>> parseMatrix(const std::string& text) {
    std::array<double, 4> values{};
    std::istringstream parts(text);
    std::string part;
    std::size_t count = 0;
    while (std::getline(parts, part, ',')) {
        const auto number = toDouble(part);
        if (!number || count == 4)
            return std::nullopt;
        values[count++] = *number;
    }
    if (count != 4)
        return std::nullopt;
    return values;
}
} // namespace

std::optional<CavityInput> prepareCavity(const Arguments& arguments, std::size_t fileIndex,
                                         std::vector<std::string> knownOptions, int& status) {
    knownOptions.push_back("--json");
    knownOptions.push_back("--custom");
    const auto unknown = arguments.unknownOptions(knownOptions);
    if (!unknown.empty()) {
        status = usageError("unknown option " + unknown.front());
        return std::nullopt;
    }
    if (arguments.positional().size() != fileIndex + 1) {
        status = usageError(arguments.positional().size() <= fileIndex ? "no cavity file given"
                                                                       : "more than one cavity file given");
        return std::nullopt;
    }
    auto matrices = std::make_shared<std::vector<std::array<double, 4>>>();
    for (const std::string& text : arguments.values("--custom")) {
        const auto matrix = parseMatrix(text);
        if (!matrix) {
            status = usageError("--custom takes four numbers A,B,C,D, not \"" + text + "\"");
            return std::nullopt;
        }
        matrices->push_back(*matrix);
    }
    CavityInput input = readCavityInput(arguments.positional()[fileIndex]);
    if (!input.cavity) {
        std::cerr << input.error << "\n";
        status = UnreadableInput;
        return std::nullopt;
    }
    // Custom elements ask for A, B, C and D in cavity order: hand out the given matrices in turn.
    auto next = std::make_shared<std::size_t>(0);
    input.cavity->model.customEntryPrompt = [matrices, next](char entry) -> std::optional<double> {
        const std::size_t index = *next / 4;
        if (index >= matrices->size())
            return std::nullopt;
        ++*next;
        return (*matrices)[index][static_cast<std::size_t>(entry - 'A')];
    };
    return input;
}

} // namespace orlenz::cli
