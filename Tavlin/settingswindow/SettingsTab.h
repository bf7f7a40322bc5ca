#pragma once

#include <QString>

#include <array>
#include <optional>

namespace tavlin {

// The five tabs of the settings window, in toolbar order.
enum class SettingsTab { general, session, battery, permissions, about };

inline constexpr std::array<SettingsTab, 5> allSettingsTabs{
    SettingsTab::general, SettingsTab::session, SettingsTab::battery, SettingsTab::permissions, SettingsTab::about};

QString rawValue(SettingsTab tab);
std::optional<SettingsTab> settingsTab(const QString& rawValue);
std::optional<SettingsTab> settingsTab(int index);
int indexOf(SettingsTab tab);
// The tab `steps` places on in toolbar order, going round at either end.
SettingsTab stepped(SettingsTab tab, int steps);
// The tab's name in the interface language; the window's title while it is selected.
QString title(SettingsTab tab);
// The symbol of its toolbar item (an icon of the theme, with a bundled fallback).
QString symbol(SettingsTab tab);

} // namespace tavlin
