#pragma once
// A cavity model together with the rows it reads, for use without a window: the command-line
// tool, tests and benchmarks build cavities with it.

#include "optics/physics.h"

#include <memory>
#include <vector>

namespace orlenz {

class HeadlessCavity {
public:
    // Adds an element at the end, its entries as a row would show them for these values
    // (zero or no value keep the type's initial text).
    TextElementRow& add(const std::string& type, const EntryValue& entry1 = std::nullopt,
                        const EntryValue& entry2 = std::nullopt);
    // Adds an element with its entries' texts given as typed.
    TextElementRow& addTyped(const std::string& type, const std::string& entry1Text,
                             const std::string& entry2Text);
    TextElementRow& row(int order);

    cavity model;

private:
    TextElementRow& append(TextElementRow row);
    std::vector<std::unique_ptr<TextElementRow>> rows_;
    int nextID_ = 1;
};

} // namespace orlenz
