#include "QtClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>

#include <cmath>
#include <ctime>
#include <unordered_map>

namespace tavlin {

namespace {

// One object holds every pending timer: a single-shot QTimer would make (and later delete) an
// object of its own each time, an allocation and a deferred delete per tick at rest.
class TimerHost final : public QObject {
public:
    using QObject::QObject;

    void start(int ms, std::function<void()> work)
    {
        const int id = startTimer(ms, Qt::PreciseTimer);
        if (id != 0)
            work_.emplace(id, std::move(work));
    }

protected:
    void timerEvent(QTimerEvent* event) override
    {
        const int id = event->timerId();
        killTimer(id);
        auto found = work_.find(id);
        if (found == work_.end())
            return;
        std::function<void()> work = std::move(found->second);
        work_.erase(found);
        work();
    }

private:
    std::unordered_map<int, std::function<void()>> work_;
};

TimerHost* host()
{
    // Owned by the application, so that it goes with it (and comes again with a new one).
    static QPointer<TimerHost> shared;
    if (!shared && QCoreApplication::instance())
        shared = new TimerHost(QCoreApplication::instance());
    return shared;
}

} // namespace

Date QtClock::now() const
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

double QtClock::uptime() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void QtClock::after(double seconds, std::function<void()> work)
{
    const int ms = seconds <= 0 ? 0 : static_cast<int>(std::lround(seconds * 1000.0));
    TimerHost* timers = host();
    if (timers && timers->thread() == QThread::currentThread())
        timers->start(ms, std::move(work));
    else
        QTimer::singleShot(ms, Qt::PreciseTimer, QCoreApplication::instance(), std::move(work));
}

QtClock& QtClock::shared()
{
    static QtClock clock;
    return clock;
}

} // namespace tavlin
