#pragma once

#include <QByteArray>
#include <QStringList>

namespace tavlin {

// The Qt platform Tavlin asks for before its application object exists. On a Wayland session
// that also offers Xwayland it asks for X11: Qt 6.4 on Wayland cannot place a window, so the
// tray's panel would land wherever the compositor puts new windows (a tile on sway, beside
// the main window on GNOME), and a fixed-size window would gain a maximize button. A platform
// the user chose (QT_QPA_PLATFORM, -platform) is left alone. Empty: Qt's own choice.
struct PlatformChoice {
    QByteArray chosenByUser; // QT_QPA_PLATFORM
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    QByteArray x11Display; // DISPLAY
    QStringList arguments;

    QByteArray platform() const;
};

} // namespace tavlin
