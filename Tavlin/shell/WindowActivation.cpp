#include "WindowActivation.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

namespace tavlin {

std::optional<quint32> WindowActivation::launchTime(const QString& startupId)
{
    const qsizetype at = startupId.lastIndexOf(QLatin1String("_TIME"));
    if (at < 0)
        return std::nullopt;
    bool ok = false;
    const qulonglong time = startupId.mid(at + 5).toULongLong(&ok);
    if (!ok || time == 0 || time > 0xFFFFFFFFULL)
        return std::nullopt;
    return static_cast<quint32>(time);
}

void WindowActivation::bringToFront(QWindow* window, const QVariantMap& platformData)
{
    if (!window)
        return;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        // Qt's activation request carries the connection's time: the launch's, not the time
        // of the last event this process saw (older than the click on the covering window).
        if (const auto time = launchTime(platformData.value(QStringLiteral("desktop-startup-id")).toString())) {
            using SetTime = void (*)(QScreen*, quint32);
            QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
            QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
            for (const char* resource : {"setapptime", "setappusertime"}) {
                auto function = native ? native->nativeResourceFunctionForScreen(resource) : nullptr;
                // Qt hands its functions out under one generic type; void(*)() passes between them.
                if (auto set = reinterpret_cast<SetTime>(reinterpret_cast<void (*)()>(function)))
                    set(screen, *time);
            }
        }
    } else if (platform.startsWith(QLatin1String("wayland"))) {
        // Qt's xdg-activation request takes the token from here, once.
        const QString token = platformData.value(QStringLiteral("activation-token")).toString();
        if (!token.isEmpty())
            qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    }
    window->show();
    window->raise();
    window->requestActivate();
}

} // namespace tavlin
