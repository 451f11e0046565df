#pragma once
// Filling a combo box with many items at once (the element lists of long cavities).

#include <QStringList>

#include <string>
#include <vector>

class QComboBox;

namespace orlenz {

// Makes `items` the items of `box`, the first one current (none when there are none), as
// clearing it and adding them would, but in one step: the box shows a list model whose list is
// replaced whole, instead of making an item object for each text.
void setComboItems(QComboBox& box, const QStringList& items);

// The texts as a list for setComboItems.
QStringList comboItemsOf(const std::vector<std::string>& texts);

} // namespace orlenz
