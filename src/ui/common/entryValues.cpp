/*
 * Lists a model's elements by identity and type, leaving out entry values, so changed values alone
 * still compare equal.
 */
#include "ui/common/entryValues.h"

namespace orlenz {

CavityElements elementsOf(const cavity& model) {
    CavityElements elements;
    elements.reserve(model.elementList.size());
    for (const ElementRecord& record : model.elementList)
        elements.emplace_back(record.ID, record.Type);
    return elements;
}

} // namespace orlenz
