#pragma once

#include <QVariantMap>

#include <optional>

class QWindow;

namespace tavlin {

// Brings a window of Tavlin to the front for a launch that the desktop's launcher (or a second
// `tavlin`) handed over, with what the launch carried so that the compositor grants it: the
// activation token on Wayland ("activation-token"), the launch's time on X11 (the _TIME part
// of "desktop-startup-id"). Without either, the window manager may only mark it as wanting
// attention, as it should for a request nobody made.
class WindowActivation final {
public:
    static void bringToFront(QWindow* window, const QVariantMap& platformData);

    // "launcher-1234-host-tavlin-0_TIME5678" gives 5678.
    static std::optional<quint32> launchTime(const QString& startupId);
};

} // namespace tavlin
