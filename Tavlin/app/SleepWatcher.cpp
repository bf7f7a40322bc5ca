/*
 * Subscribes to a logind signal on the given bus and passes each one to one of two callbacks,
 * chosen by its flag.
 */
#include "SleepWatcher.h"

namespace tavlin {

SleepWatcher::SleepWatcher(QDBusConnection system, std::function<void()> willSleep, std::function<void()> didWake,
                           QObject* parent)
    : QObject(parent), willSleep_(std::move(willSleep)), didWake_(std::move(didWake))
{
    system.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                   QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                   SLOT(prepareForSleep(bool)));
}

void SleepWatcher::prepareForSleep(bool start)
{
    // An empty callback is skipped, so a caller may supply just one.
    if (start && willSleep_)
        willSleep_();
    else if (!start && didWake_)
        didWake_();
}

} // namespace tavlin
