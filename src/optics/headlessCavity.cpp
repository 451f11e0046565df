/*
 * Creates text rows, gives them increasing IDs and registers each with the cavity model as its
 * next element.
 */
#include "optics/headlessCavity.h"

namespace orlenz {

TextElementRow& HeadlessCavity::add(const std::string& type, const EntryValue& entry1,
                                    const EntryValue& entry2) {
    return append(TextElementRow::fromValues(nextID_++, type, model.numberOfElements, entry1, entry2));
}

TextElementRow& HeadlessCavity::addTyped(const std::string& type, const std::string& entry1Text,
                                         const std::string& entry2Text) {
    return append(TextElementRow(nextID_++, type, model.numberOfElements, entry1Text, entry2Text));
}

TextElementRow& HeadlessCavity::append(TextElementRow row) {
    // Each row has its own heap allocation, so the address handed to the model stays valid when
    // rows_ grows.
    rows_.push_back(std::make_unique<TextElementRow>(std::move(row)));
    TextElementRow& added = *rows_.back();
    model.addElement(&added, nullptr, isLengthBearing(added.elementType()));
    // Raised only after the row was built with the old count as its order.
    ++model.numberOfElements;
    return added;
}

TextElementRow& HeadlessCavity::row(int order) {
    return static_cast<TextElementRow&>(*model.findElement_byNumber(order)->Widget);
}

} // namespace orlenz
