/*
 * Walks the colon-separated desktop list from left to right and returns the settings program of
 * the first name in a small fixed table. Unknown names are skipped, so "ubuntu:GNOME" gives
 * GNOME's program.
 */
#include "desktop/NotificationSettings.h"

#include <algorithm>
#include <cctype>

namespace tavlin {

namespace {

bool sameName(std::string_view a, std::string_view b)
{
    // The four-iterator form also compares lengths, so a prefix is no match; the casts keep
    // tolower defined for bytes above 127.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::optional<NotificationSettings> forName(std::string_view name)
{
    if (sameName(name, "GNOME"))
        return NotificationSettings{"gnome-control-center", {"notifications"}};
    if (sameName(name, "KDE"))
        return NotificationSettings{"systemsettings", {"kcm_notifications"}};
    if (sameName(name, "XFCE"))
        return NotificationSettings{"xfce4-notifyd-config", {}};
    return std::nullopt;
}

} // namespace

std::optional<NotificationSettings> NotificationSettings::forDesktop(std::string_view currentDesktop)
{
    while (!currentDesktop.empty()) {
        const std::size_t colon = currentDesktop.find(':');
        if (auto known = forName(currentDesktop.substr(0, colon)))
            return known;
        if (colon == std::string_view::npos)
            break;
        // A trailing colon leaves an empty view here, which ends the loop.
        currentDesktop.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

} // namespace tavlin
