#pragma once

#include <string_view>

namespace tavlin {

// The reading of an XDG autostart entry. Plain value logic, no Qt.
struct AutostartEntry {
    // Whether the desktop starts the entry at login: not when its [Desktop Entry] group says
    // Hidden=true (the freedesktop switch, which KDE and Xfce set) or
    // X-GNOME-Autostart-enabled=false (GNOME's). Booleans as GLib reads them.
    static bool enabled(std::string_view text);
};

} // namespace tavlin
