#include "support/QtClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

using namespace tavlin;

namespace {

// Runs the main loop until `done` holds or 5 s have passed.
bool runUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// Counts what reaches the main loop besides the timers themselves.
class EventCounter final : public QObject {
public:
    int others = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Timer)
            ++others;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

TEST(QtClock, EachWorkRunsOnceInTheOrderItIsDueAlsoWhenScheduledFromWork)
{
    QtClock clock;
    std::vector<int> ran;
    clock.after(0.03, [&] { ran.push_back(3); });
    clock.after(0, [&] { ran.push_back(1); });
    clock.after(0.01, [&] {
        ran.push_back(2);
        clock.after(0.04, [&] { ran.push_back(4); });
    });
    ASSERT_TRUE(runUntil([&] { return ran.size() >= 4; }));
    // Time for a stray second run of any of them.
    QtClock().after(0.06, [&] { ran.push_back(0); });
    ASSERT_TRUE(runUntil([&] { return ran.size() >= 5; }));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4, 0}));
}

// A repeating tick at rest wakes the loop for its timer and for nothing else: no object made
// and deleted later, no event posted to come back.
TEST(QtClock, ARepeatingTimerPostsNothingToTheLoop)
{
    QtClock clock;
    int ticks = 0;
    std::function<void()> tick = [&] {
        if (++ticks < 5)
            clock.after(0.002, tick);
    };
    clock.after(0.002, tick); // the first one may make the clock's timer object
    ASSERT_TRUE(runUntil([&] { return ticks >= 1; }));
    EventCounter counter;
    qApp->installEventFilter(&counter);
    ASSERT_TRUE(runUntil([&] { return ticks >= 5; }));
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(counter.others, 0);
}

TEST(QtClock, WorkScheduledFromAnotherThreadRunsOnTheMainThread)
{
    QtClock clock;
    std::atomic<bool> ran = false;
    QThread* ranOn = nullptr;
    QThread* other = QThread::create([&] {
        clock.after(0.001, [&] {
            ranOn = QThread::currentThread();
            ran = true;
        });
    });
    other->start();
    other->wait();
    ASSERT_TRUE(runUntil([&] { return ran.load(); }));
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
    delete other;
}
