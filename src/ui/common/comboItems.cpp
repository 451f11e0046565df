/*
 * Fills combo boxes through a string list model and converts standard strings for it.
 */
#include "ui/common/comboItems.h"

#include <QComboBox>
#include <QStringListModel>

namespace orlenz {

void setComboItems(QComboBox& box, const QStringList& items) {
    // The first call gives the box its list model, owned by the box; later calls find it and only
    // replace the list.
    auto* model = qobject_cast<QStringListModel*>(box.model());
    if (!model) {
        model = new QStringListModel(&box);
        box.setModel(model);
    }
    model->setStringList(items);
    box.setCurrentIndex(items.isEmpty() ? -1 : 0);
}

QStringList comboItemsOf(const std::vector<std::string>& texts) {
    QStringList items;
    items.reserve(static_cast<int>(texts.size()));
    for (const std::string& text : texts)
        items << QString::fromStdString(text);
    return items;
}

} // namespace orlenz
