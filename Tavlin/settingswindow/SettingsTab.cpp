/*
 * Maps the tabs to and from their names and indices, and to the titles and symbols shown for them.
 * It all rests on one order, shared by the enum, allSettingsTabs and the infos table.
 */
#include "SettingsTab.h"

#include "Translations.h"

namespace tavlin {

namespace {

struct TabInfo {
    const char* raw;
    const char* title;
    const char* symbol;
};

// Row n belongs to enum value n, and info() looks it up without a check, so a tab added or moved
// needs the same change here. The titles are only marked for translation; title() translates them
// at each call.
constexpr std::array<TabInfo, 5> infos{{
    {"general", QT_TRANSLATE_NOOP("Tavlin", "Загальні"), "gearshape"},
    {"session", QT_TRANSLATE_NOOP("Tavlin", "Сеанс"), "laptopcomputer"},
    {"battery", QT_TRANSLATE_NOOP("Tavlin", "Батарея"), "battery.75percent"},
    {"permissions", QT_TRANSLATE_NOOP("Tavlin", "Дозволи"), "lock.shield"},
    {"about", QT_TRANSLATE_NOOP("Tavlin", "Про програму"), "info.circle"},
}};

const TabInfo& info(SettingsTab tab)
{
    return infos[static_cast<std::size_t>(tab)];
}

} // namespace

QString rawValue(SettingsTab tab)
{
    return QString::fromLatin1(info(tab).raw);
}

std::optional<SettingsTab> settingsTab(const QString& raw)
{
    for (const SettingsTab tab : allSettingsTabs)
        if (raw == QLatin1String(info(tab).raw))
            return tab;
    return std::nullopt;
}

std::optional<SettingsTab> settingsTab(int index)
{
    if (index < 0 || index >= static_cast<int>(allSettingsTabs.size()))
        return std::nullopt;
    return allSettingsTabs[static_cast<std::size_t>(index)];
}

int indexOf(SettingsTab tab)
{
    return static_cast<int>(tab);
}

SettingsTab stepped(SettingsTab tab, int steps)
{
    const int count = static_cast<int>(allSettingsTabs.size());
    // The remainder of a negative number can be negative, hence the added count. One step back
    // from general: (0 - 1) % 5 is -1, and (-1 + 5) % 5 is 4, about.
    const int index = ((indexOf(tab) + steps) % count + count) % count;
    return allSettingsTabs[static_cast<std::size_t>(index)];
}

QString title(SettingsTab tab)
{
    return localized(info(tab).title);
}

QString symbol(SettingsTab tab)
{
    return QString::fromLatin1(info(tab).symbol);
}

} // namespace tavlin
