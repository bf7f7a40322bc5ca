#include "PlatformChoice.h"

namespace tavlin {

QByteArray PlatformChoice::platform() const
{
    if (!chosenByUser.isEmpty())
        return {};
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform")
            || argument.startsWith(QLatin1String("-platform=")) || argument.startsWith(QLatin1String("--platform=")))
            return {};
    }
    if (!waylandDisplay.isEmpty() && !x11Display.isEmpty())
        // Wayland still, where Xwayland turns Qt away (it is started on demand and may fail).
        return QByteArrayLiteral("xcb;wayland");
    return {};
}

} // namespace tavlin
