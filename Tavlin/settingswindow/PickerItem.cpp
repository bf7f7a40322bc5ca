/*
 * Builds the rows of a settings picker as plain values, finds a row by its number and turns the
 * rows into what QML can read.
 */
#include "PickerItem.h"

#include "Translations.h"
#include "texts/Texts.h"

#include <QVariantMap>

namespace tavlin {

PickerItems lengthItems()
{
    PickerItems items;
    for (const SessionLength length : SessionLength::allCases()) {
        items.push_back({Texts::length(length), length.rawValue()});
        if (length == SessionLength::unlimited)
            items.push_back({{}, 0, true});
    }
    return items;
}

PickerItems thresholdItems(const std::vector<int>& choices)
{
    PickerItems items{{localized("Ніколи"), 0}, {{}, 0, true}};
    for (const int value : choices)
        if (value > 0)
            items.push_back({Texts::percent(value), value});
    return items;
}

int indexOfValue(const PickerItems& items, int value)
{
    // The separator's 0 is only a filler and must not be found as a choice. For thresholds {10,
    // 20} the rows hold 0, the separator, 10 and 20, so 20 gives index 3 and 0 gives index 0.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!items[i].separator && items[i].value == value)
            return static_cast<int>(i);
    return -1;
}

QVariantList toVariantList(const PickerItems& items)
{
    QVariantList list;
    for (const PickerItem& item : items)
        list.append(QVariantMap{{QStringLiteral("text"), item.title},
                                {QStringLiteral("value"), item.value},
                                {QStringLiteral("separator"), item.separator}});
    return list;
}

} // namespace tavlin
