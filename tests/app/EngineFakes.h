#pragma once

#include "registration/AdminScript.h"
#include "desktop/Assertion.h"
#include "desktop/Notifications.h"
#include "power/PowerReader.h"
#include "registration/ServiceControl.h"
#include "power/SleepService.h"
#include "support/Await.h"
#include "support/Clock.h"
#include "support/Lifetime.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <cmath>

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace tavlin::testing {

// Runs everything the main loop has queued, including what that work queues in turn.
inline void settle()
{
    // One pass is not enough, because finished work may queue more. The fixed number of rounds
    // also keeps work that queues itself forever from hanging the test.
    for (int round = 0; round < 50; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Virtual time in whole milliseconds: timers run only when the test advances the clock.
class FakeClock final : public Clock {
public:
    // Tests can read or set both clocks directly, but a value set by hand lasts only until time
    // next moves, when both are worked out again from the start values.
    Date wall = 1'800'000'000.0;
    double up = 1000.0;

    Date now() const override { return wall; }
    double uptime() const override { return up; }
    void after(double seconds, std::function<void()> work) override
    {
        // Rounded to whole milliseconds, and a negative delay becomes zero. Even then the work
        // does not run here but waits for advance().
        const auto delay = static_cast<long long>(std::llround(seconds * 1000.0));
        // The key is the due time and then a running number, so timers due at the same moment run
        // in the order they were added.
        timers_.emplace(std::pair{elapsed_ + std::max(0LL, delay), sequence_++}, std::move(work));
    }

    // Moves time on in small steps, running due timers and the main loop as it goes.
    void advance(double seconds, long long stepMs = 50)
    {
        // The end point is fixed first. With the default step, 0.12 seconds moves to 50, 100 and
        // then 120 ms, the last step cut short by min. An advance of zero only settles and runs no
        // timers.
        const long long until = elapsed_ + std::llround(seconds * 1000.0);
        // Work already queued may set timers, and those have to be counted from the present moment
        // and not from the end of the first step.
        settle();
        while (elapsed_ < until) {
            runUntil(std::min(until, elapsed_ + stepMs));
            settle();
        }
    }

private:
    void runUntil(long long time)
    {
        // The first timer is looked up anew each time round, so one added by a callback still runs
        // in this call if it falls due by then.
        while (!timers_.empty() && timers_.begin()->first.first <= time) {
            // Taken out of the map before it runs, so the callback is free to add timers,
            // including itself again.
            auto item = timers_.extract(timers_.begin());
            // The clock stands at the timer's own due time while it runs. A timer due at 30 ms in
            // a step to 50 sees 30, and what it schedules is counted from there.
            move(item.key().first);
            item.mapped()();
        }
        move(time);
    }
    void move(long long time)
    {
        // Time never runs backwards, and a timer due at the present moment leaves the clock as it
        // is.
        if (time <= elapsed_)
            return;
        elapsed_ = time;
        // Worked out from the start and not added up step by step, so rounding errors do not pile
        // up over many steps.
        wall = wallStart_ + static_cast<double>(elapsed_) / 1000.0;
        up = upStart_ + static_cast<double>(elapsed_) / 1000.0;
    }

    const Date wallStart_ = 1'800'000'000.0;
    const double upStart_ = 1000.0;
    long long elapsed_ = 0;
    unsigned long sequence_ = 0;
    std::multimap<std::pair<long long, unsigned long>, std::function<void()>> timers_;
};

// The daemon link: answers as scripted, or holds a request until the test answers it.
class FakeSleepService final : public SleepService {
public:
    // Used up from the front, one per request. Requests left pending for answer() take nothing
    // from this list.
    std::deque<bool> answers;     // next answers; empty: `defaultAnswer`
    bool defaultAnswer = true;
    bool manual = false;          // leave requests pending for `answer()`
    std::vector<bool> requests;
    std::deque<std::shared_ptr<Once<bool>>> pending;
    // What the last successful request asked for. A refused one leaves it unchanged.
    bool isHolding = false;
    std::function<void()> interrupted;
    std::function<void(bool)> onSwitched; // the system's switch follows a successful answer
    // A give-back that takes this long on `clock`, as when systemd reloads the sleep targets.
    Clock* clock = nullptr;
    // Applies only to requests for normal sleep, and only if clock is set. Otherwise the answer
    // comes in the next turns of the loop.
    double giveBackSeconds = 0;
    bool manualGiveBack = false; // leave give-backs pending for `answer()`

    QCoro::Task<bool> setSleepDisabled(bool disabled) override
    {
        // Recorded before any answer, so a test also sees requests that are still waiting or will
        // be refused.
        requests.push_back(disabled);
        auto once = std::make_shared<Once<bool>>();
        // Checked first, so holding requests back wins over a slow give-back. manualGiveBack
        // leaves requests to disable sleep on their usual path.
        if (manual || (!disabled && manualGiveBack)) {
            pending.push_back(once);
        } else if (!disabled && giveBackSeconds > 0 && clock) {
            bool value = defaultAnswer;
            if (!answers.empty()) {
                value = answers.front();
                answers.pop_front();
            }
            // The timer shares ownership of once, so it may fire even after the coroutine that
            // waits for it is gone.
            clock->after(giveBackSeconds, [once, value] { once->finish(value); });
        } else {
            bool value = defaultAnswer;
            if (!answers.empty()) {
                value = answers.front();
                answers.pop_front();
            }
            // Like the real link, the answer comes in a later turn of the loop.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [once, value] { once->finish(value); },
                                      Qt::QueuedConnection);
        }
        // Taken before the wait, because the fake may be destroyed during it. The check afterwards
        // returns before isHolding or onSwitched is touched.
        const Lifetime::Token alive = lifetime_.token();
        Once<bool>::Awaiter answer{once};
        const bool ok = co_await answer;
        if (!alive)
            co_return false;
        if (ok) {
            isHolding = disabled;
            // Called before the result is returned, so the system's switch has already changed
            // when the caller goes on.
            if (onSwitched)
                onSwitched(disabled);
        }
        co_return ok;
    }
    void answer(bool value)
    {
        // Answers the oldest request first, and there must be one. It leaves the queue before
        // finish(), so work set off by the answer finds the queue up to date.
        auto once = pending.front();
        pending.pop_front();
        once->finish(value);
    }
    bool holding() const override { return isHolding; }
    void setOnInterrupted(std::function<void()> callback) override { interrupted = std::move(callback); }

private:
    Lifetime lifetime_;
};

class FakeAssertion final : public Assertion {
public:
    bool held = false;
    bool refuse = false;
    bool manual = false; // leave holds pending for `answer()`
    int takes = 0;
    int releases = 0;
    // Counts each call to hold(), while takes and releases count only real changes of state.
    // Comparing them shows calls that had nothing to do.
    int holds = 0;
    std::deque<std::shared_ptr<Once<bool>>> pending;
    // Taking and releasing do not call this. A test calls it to report a change from outside.
    std::function<void()> changed;

    QCoro::Task<std::optional<AssertionError>> hold() override
    {
        ++holds;
        // Already held counts as success and needs no answer, even with manual set.
        if (held)
            co_return std::nullopt;
        bool granted = !refuse;
        if (manual) {
            const Lifetime::Token alive = lifetime_.token();
            auto once = std::make_shared<Once<bool>>();
            pending.push_back(once);
            Once<bool>::Awaiter answer{once};
            // The test's answer replaces the choice made from refuse.
            granted = co_await answer;
            // The fake went away during the wait, so the hold is reported as failed without
            // touching its members.
            if (!alive)
                co_return AssertionError{"Tavlin.Assertion", 7};
        }
        if (!granted)
            co_return AssertionError{"Tavlin.Assertion", 7};
        take();
        co_return std::nullopt;
    }
    void answer(bool granted)
    {
        auto once = pending.front();
        pending.pop_front();
        once->finish(granted);
    }
    // Returns whether the assertion is held afterwards, not whether the call changed anything. A
    // refusal leaves one that is already held in place.
    bool set(bool on) override
    {
        if (on && !refuse)
            take();
        else if (!on && held) {
            held = false;
            ++releases;
        }
        return held;
    }
    bool isHeld() const override { return held; }
    void setOnChanged(std::function<void()> callback) override { changed = std::move(callback); }

private:
    Lifetime lifetime_;

    void take()
    {
        // set(true) may have succeeded while a hold was waiting for its answer. The second take
        // then changes nothing and is not counted.
        if (held)
            return;
        held = true;
        ++takes;
    }
};

class FakeReader final : public PowerReader {
public:
    // A start that stands in the way of nothing: 80% on mains with the lid open. Tests change it
    // between reads.
    PowerReading reading{.battery = 80, .onBattery = false, .charging = false, .lidClosed = false};
    int reads = 0;
    PowerReading read() override
    {
        ++reads;
        return reading;
    }
};

class FakeService final : public ServiceControl {
public:
    State current = State::enabled;
    bool legacy = false;
    int refreshes = 0;
    int approvalsOpened = 0;
    std::optional<ServiceFailure> enableFailure;
    // Set to another state to play an enable that reports no failure yet leaves the service not
    // ready for use.
    State stateAfterEnable = State::enabled;
    int enables = 0;

    std::optional<State> nextRead; // what the next read of the registration finds

    void refresh() override
    {
        ++refreshes;
        // Used once: the exchange empties it, so later refreshes keep the state that this one
        // found.
        if (nextRead)
            current = *std::exchange(nextRead, std::nullopt);
    }
    State state() const override { return current; }
    bool legacyInstalled() const override { return legacy; }
    // With `manualEnable`, the administrator's prompt stays open until `answerPrompt()`.
    bool manualEnable = false;
    std::deque<std::shared_ptr<Once<std::optional<ServiceFailure>>>> prompts;

    QCoro::Task<std::optional<ServiceFailure>> enable() override
    {
        // Counted before the check for the old service, so refused attempts show up too.
        ++enables;
        if (legacy)
            co_return ServiceFailure::legacyService();
        std::optional<ServiceFailure> failure = enableFailure;
        if (manualEnable) {
            auto once = std::make_shared<Once<std::optional<ServiceFailure>>>();
            prompts.push_back(once);
            Once<std::optional<ServiceFailure>>::Awaiter answer{once};
            // What the test passes to answerPrompt() replaces enableFailure, and an empty value
            // means success.
            failure = co_await answer;
        }
        // A failure leaves the state as it was.
        if (!failure)
            current = stateAfterEnable;
        // A copy: QCoro moves from a named value that is co_returned.
        co_return std::optional<ServiceFailure>(failure);
    }
    void answerPrompt(std::optional<ServiceFailure> failure)
    {
        // There must be an open prompt, and the oldest one is answered first.
        auto once = prompts.front();
        prompts.pop_front();
        once->finish(std::move(failure));
    }
    void openApprovalSettings() override { ++approvalsOpened; }
};

class FakeAdmin final : public AdminRunner {
public:
    std::optional<ServiceFailure> result;
    std::vector<AdminAction> actions;
    bool manual = false; // the password prompt stays open until `answer()`
    std::deque<std::shared_ptr<Once<bool>>> pending;
    QCoro::Task<std::optional<ServiceFailure>> run(AdminAction action) override
    {
        actions.push_back(action);
        if (manual) {
            auto once = std::make_shared<Once<bool>>();
            pending.push_back(once);
            Once<bool>::Awaiter answer{once};
            // The value only ends the wait. The outcome is result, read afterwards, so a test can
            // still set it while the prompt is open.
            co_await answer;
        }
        co_return std::optional<ServiceFailure>(result);
    }
    void answer()
    {
        auto once = pending.front();
        pending.pop_front();
        once->finish(true);
    }
};

class FakeNotifier final : public Notifications {
public:
    std::vector<std::pair<QString, QString>> posts;
    void post(const QString& title, const QString& body) override { posts.emplace_back(title, body); }
};

// The engine's dependencies with stand-ins for the daemon link and the assertions; the caller
// names the rest. The stand-ins are reachable through the returned pointers.
struct StandIns {
    // These pointers own nothing. They stay valid only as long as the dependencies keep the fakes
    // alive.
    FakeSleepService* power = nullptr;
    FakeAssertion* system = nullptr;
    FakeAssertion* display = nullptr;
};

// Works for any type with members named power, system, display, source and sleepFlag, so this
// header does not need the engine's own.
template<typename Dependencies>
StandIns fillWithStandIns(Dependencies& d, std::unique_ptr<PowerReader> source,
                          std::function<std::optional<bool>()> sleepFlag)
{
    auto power = std::make_unique<FakeSleepService>();
    auto system = std::make_unique<FakeAssertion>();
    auto display = std::make_unique<FakeAssertion>();
    // The pointers are taken before the moves below, which leave the local owners empty.
    const StandIns standIns{power.get(), system.get(), display.get()};
    d.power = std::move(power);
    d.system = std::move(system);
    d.display = std::move(display);
    d.source = std::move(source);
    d.sleepFlag = std::move(sleepFlag);
    return standIns;
}

} // namespace tavlin::testing
