/*
 * Converts the system's clocks to seconds as doubles, and delays in seconds to the whole
 * milliseconds of Qt's timers.
 */
#include "QtClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <cmath>
#include <ctime>

namespace tavlin {

Date QtClock::now() const
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

double QtClock::uptime() const
{
    // On Linux this clock stands still while the machine is suspended.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void QtClock::after(double seconds, std::function<void()> work)
{
    // 0.0126 s rounds to 13 ms. Zero or less becomes 0, which still waits for the event loop.
    const int ms = seconds <= 0 ? 0 : static_cast<int>(std::lround(seconds * 1000.0));
    QTimer::singleShot(ms, Qt::PreciseTimer, QCoreApplication::instance(), std::move(work));
}

QtClock& QtClock::shared()
{
    static QtClock clock;
    return clock;
}

} // namespace tavlin
