#pragma once

#include <QString>
#include <QVariantList>

#include <vector>

namespace tavlin {

// One entry of a pop-up picker: a choice, or the separator line between choices.
struct PickerItem {
    QString title;
    int value = 0;
    bool separator = false;

    friend bool operator==(const PickerItem&, const PickerItem&) = default;
};

using PickerItems = std::vector<PickerItem>;

// Every session length, the unlimited one first and set apart.
PickerItems lengthItems();
// "Ніколи" (0), set apart, then each threshold above 0 as a percentage.
PickerItems thresholdItems(const std::vector<int>& choices);

// Where `value` stands in `items`, separators counted; -1 when it is not offered.
int indexOfValue(const PickerItems& items, int value);
// For the views: a list of {text, value, separator}.
QVariantList toVariantList(const PickerItems& items);

} // namespace tavlin
