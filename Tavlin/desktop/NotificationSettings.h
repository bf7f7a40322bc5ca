#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlin {

// Where a desktop keeps its notification settings: the program that opens them and its
// arguments. Plain value logic, no Qt.
struct NotificationSettings {
    std::string program;
    std::vector<std::string> arguments;

    // For the desktops that XDG_CURRENT_DESKTOP names (a list separated by colons, the most
    // specific first, matched without regard to case): GNOME, KDE and Xfce; else nothing.
    static std::optional<NotificationSettings> forDesktop(std::string_view currentDesktop);

    friend bool operator==(const NotificationSettings&, const NotificationSettings&) = default;
};

} // namespace tavlin
