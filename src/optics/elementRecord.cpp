/*
 * Copies calculated fields into a record, and reads or writes the text that identifies an element.
 */
#include "optics/elementRecord.h"

#include <cctype>

namespace orlenz {

void ElementRecord::merge(const ElementFragment& fragment) {
    entry1 = fragment.entry1;
    entry2 = fragment.entry2;
    refr_index = fragment.refr_index;
    // A fragment without a matrix or distance leaves the record's earlier one standing.
    if (fragment.matrix)
        matrix = fragment.matrix;
    if (fragment.distance)
        distance = fragment.distance;
}

// Unlike merge, this copies empty optionals too, so a matrix absent earlier is cleared again.
void ElementRecord::restoreCalculation(const ElementRecord& earlier) {
    entry1 = earlier.entry1;
    entry2 = earlier.entry2;
    refr_index = earlier.refr_index;
    matrix = earlier.matrix;
    distance = earlier.distance;
    incomingIndex = earlier.incomingIndex;
}

bool isEndMirror(const ElementRecord& record) {
    return record.Type.find("Mirror") != std::string::npos;
}

std::string entryText(const ElementRecord& record) {
    return std::to_string(record.Order) + " " + record.Type;
}

std::optional<int> elementNumberOf(const std::string& text) {
    std::size_t end = 0;
    // The cast matters: std::isdigit is undefined for negative char values.
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
        ++end;
    // Nine digits at most, as 999999999 still fits a 32-bit int and std::stoi cannot throw.
    if (end == 0 || end > 9)
        return std::nullopt;
    return std::stoi(text.substr(0, end));
}

} // namespace orlenz
