/*
 * Drives a SessionController through starts, ticks, settings changes and stops while fakes supply
 * the time, power readings, locks, daemon and notifications. A test puts initialReading, flag and
 * any early preferences in place before engine(), then changes conditions with setReading and
 * friends. Moving the clock brings on the 2 second ticks that take in new readings, whereas
 * settle() lets queued work finish without the test moving the clock. Fakes set to manual hold
 * their answer back until answer() is called, which freezes a start or stop halfway so that the
 * state in between can be checked.
 */
#include "EngineFixture.h"

#include "texts/Texts.h"

#include <QSignalSpy>

using namespace tavlin;
using namespace tavlin::testing;

using SessionLifecycle = EngineTest;

TEST_F(SessionLifecycle, ConstructionReadsAtOnceButDoesNotTick)
{
    // Both values must be set before engine(), because the checks below expect them while the tick
    // count is still 0.
    initialReading.battery = 55;
    flag = true;
    SessionController& e = engine();
    EXPECT_EQ(e.ticks(), 0);
    EXPECT_EQ(e.now(), clock.wall);
    EXPECT_EQ(e.reading().battery, 55);
    EXPECT_EQ(e.sleepDisabled(), true);
    // A copy taken before time moves, so that the later comparison proves the tick renewed now().
    const Date built = clock.wall;
    clock.advance(1.9);
    EXPECT_EQ(e.ticks(), 0);
    clock.advance(0.2);
    EXPECT_EQ(e.ticks(), 1);
    EXPECT_GT(e.now(), built);
    // The clock has then moved 12.1 seconds in all, which covers the ticks at 2, 4, 6, 8, 10 and
    // 12.
    clock.advance(10);
    EXPECT_EQ(e.ticks(), 6) << "every 2 seconds, session or not";
}

TEST_F(SessionLifecycle, StartRefused)
{
    preferences.setStopBelow(10);
    // Two reasons to refuse hold at once: a charge of 8 under the limit of 10, and critical heat.
    // The expected problem shows that the low battery is reported ahead of overheating.
    initialReading = {.battery = 8, .onBattery = true, .thermal = ThermalLevel::critical};
    SessionController& e = engine();
    e.start();
    EXPECT_FALSE(e.isActive());
    EXPECT_EQ(e.problem(), Problem::cannotStart(StopReason::lowBattery));
    EXPECT_FALSE(system->held);
    EXPECT_EQ(e.iconState(), IconState::off) << "cannotStart does not change the icon";

    // At 90 only the heat is left as a reason. The clock does not move before start(), so a start
    // has to judge the present reading and not wait for a tick to fetch it.
    setReading({.battery = 90, .onBattery = true, .thermal = ThermalLevel::critical});
    e.start();
    EXPECT_EQ(e.problem(), Problem::cannotStart(StopReason::overheat));

    setReading({.battery = 90});
    // The conditions now allow a session, but the system lock is denied. That gives a problem of
    // its own kind, not a stop reason.
    system->refuse = true;
    e.start();
    EXPECT_FALSE(e.isActive());
    EXPECT_EQ(e.problem(), Problem::assertionFailed());

    system->refuse = false;
    e.start();
    EXPECT_TRUE(e.isActive());
    EXPECT_EQ(e.problem(), std::nullopt) << "a successful start clears any problem";
    const Session first = *e.session();
    // Time moves on so that a session begun anew could not equal the copy merely by starting at
    // the same instant.
    clock.advance(1);
    e.start();
    EXPECT_EQ(e.session(), first) << "start while a session runs changes nothing";
}

// Three ways to set the end: without an argument the length setting decides, an empty optional
// means no end, and a date is used as it is. In the last two cases the setting says something
// else, so the argument must win.
TEST_F(SessionLifecycle, EndTimeForms)
{
    preferences.setLength(SessionLength::hour1);
    SessionController& e = engine();
    e.start();
    EXPECT_EQ(e.session()->history.endsAt, clock.wall + 3600);
    e.toggle();
    // Gives the stop time to finish, since a start is refused while a stop is still under way.
    clock.advance(1);

    e.start(std::optional<Date>{});
    ASSERT_TRUE(e.isActive());
    EXPECT_EQ(e.session()->history.endsAt, std::nullopt) << "present but empty: no end";
    EXPECT_EQ(e.remaining(), std::nullopt);
    e.toggle();
    clock.advance(1);

    preferences.setLength(SessionLength::unlimited);
    clock.advance(1);
    // Fifty seconds from now are kept although the setting says unlimited.
    e.start(std::optional<Date>{clock.wall + 50});
    EXPECT_EQ(e.session()->history.endsAt, clock.wall + 50);
}

TEST_F(SessionLifecycle, TimerStopNotifiesAndManualStopDoesNot)
{
    preferences.setLength(SessionLength::minutes15);
    SessionController& e = engine();
    e.start();
    ASSERT_TRUE(system->held);
    // Fifteen minutes are 900 seconds, so this stands half a second before the end. The 3 seconds
    // that follow pass the end by more than one whole tick period.
    clock.advance(900 - 0.5);
    EXPECT_TRUE(e.isActive());
    // A missing remaining time becomes -1 and fails the check, instead of being read from an empty
    // optional.
    EXPECT_GT(e.remaining().value_or(-1), 0);
    clock.advance(3);
    EXPECT_FALSE(e.isActive());
    ASSERT_TRUE(e.lastStop());
    EXPECT_EQ(e.lastStop()->reason, StopReason::timer);
    // The record of a stop carries the threshold as well, even when the timer was the reason.
    EXPECT_EQ(e.lastStop()->threshold, 10);
    EXPECT_FALSE(system->held);
    ASSERT_EQ(notifier.posts.size(), 1u);
    // The title says that the computer may sleep again, the body that the session's time is up.
    EXPECT_EQ(notifier.posts[0].first, QString::fromUtf8("Комп’ютер знову може заснути"));
    EXPECT_EQ(notifier.posts[0].second, QString::fromUtf8("Час сеансу минув."));
    EXPECT_TRUE(power->requests.empty()) << "nothing of the daemon's was involved";

    e.start();
    // Ending the second session by hand replaces lastStop but leaves the one post from the timer
    // stop.
    e.toggle();
    clock.advance(1);
    EXPECT_EQ(e.lastStop()->reason, StopReason::manual);
    EXPECT_EQ(notifier.posts.size(), 1u);
}

TEST_F(SessionLifecycle, AutomaticNotificationFollowsTheSetting)
{
    preferences.setNotifyAutoStop(false);
    preferences.setStopOnBattery(true);
    SessionController& e = engine();
    e.start();
    // A charge of 80 is far above any low limit here, so being on battery is the only cause of the
    // stop. The stop is recorded even though its notification is switched off.
    setReading({.battery = 80, .onBattery = true});
    clock.advance(2.1);
    EXPECT_EQ(e.lastStop()->reason, StopReason::unplugged);
    EXPECT_TRUE(notifier.posts.empty());
}

TEST_F(SessionLifecycle, DisplayHoldAndLimit)
{
    preferences.setKeepDisplayOn(true);
    // The display limit lies above the stop limit, which leaves a range where the display is
    // released and the session goes on.
    preferences.setDisplayBelow(20);
    preferences.setStopBelow(5);
    SessionController& e = engine();
    e.start();
    EXPECT_TRUE(e.displayHeld());
    EXPECT_TRUE(display->held);
    EXPECT_EQ(e.iconState(), IconState::displayOn);

    // The reading equals the limit: 20 with a display threshold of 20 already releases the
    // display, so the limit itself is included.
    setReading({.battery = 20, .onBattery = true});
    clock.advance(2.1);
    EXPECT_FALSE(e.displayHeld());
    EXPECT_TRUE(e.displayLimited());
    EXPECT_EQ(e.iconState(), IconState::awake);

    // The limit does not latch. Once the reading is good again, a tick takes the display lock back
    // within the same session.
    setReading({.battery = 50, .onBattery = false});
    clock.advance(2.1);
    EXPECT_TRUE(e.displayHeld());
    EXPECT_FALSE(e.displayLimited());

    e.toggle();
    settle();
    EXPECT_FALSE(e.isActive());
    EXPECT_FALSE(e.displayHeld());
    EXPECT_FALSE(e.displayLimited());
    EXPECT_FALSE(display->held);
}

TEST_F(SessionLifecycle, StopClearsSessionAndAssertionsBeforeItsSuspension)
{
    preferences.setClosedLid(true);
    preferences.setKeepDisplayOn(true);
    SessionController& e = engine();
    e.start();
    // The closed-lid request must have been applied before the stop, or there would be nothing for
    // the stop to undo through the daemon.
    clock.advance(1.5);
    ASSERT_TRUE(e.session()->lidApplied);
    // From here the daemon's answer is held back, so the stop stays at the point where it waits
    // for it.
    power->manual = true;
    e.toggle();
    settle();
    EXPECT_TRUE(e.busy());
    EXPECT_FALSE(e.isActive());
    EXPECT_FALSE(e.displayHeld());
    EXPECT_FALSE(system->held);
    EXPECT_TRUE(e.releasingLid());
    EXPECT_FALSE(e.sleepDisabledElsewhere()) << "false while busy";
    e.start();
    EXPECT_FALSE(e.isActive()) << "no start while stopping";
    e.toggle(); // a second stop does nothing
    power->answer(true);
    settle();
    EXPECT_FALSE(e.busy());
    // One request came from the start and one from the stop. Neither the refused start nor the
    // second toggle added another.
    EXPECT_EQ(power->requests, (std::vector<bool>{true, false}));
}

TEST_F(SessionLifecycle, ThresholdSettingActsOnTheNextTick)
{
    initialReading = {.battery = 30, .onBattery = true};
    SessionController& e = engine();
    e.start();
    // The first timer tick is still 1.5 seconds away and the clock is not moved again, so only the
    // write of the setting can end the session.
    clock.advance(0.5);
    preferences.setStopBelow(40);
    settle();
    EXPECT_FALSE(e.isActive()) << "without waiting for the timer";
    EXPECT_EQ(e.lastStop()->reason, StopReason::lowBattery);
    // The text names the threshold of 40, not the charge of 30 that was read.
    EXPECT_EQ(notifier.posts.back().second, QString::fromUtf8("Заряд знизився до 40%."));
}

// The three thresholds make one stream that ticks at once on every write, also of the value
// a setting already has (the rules may have changed around it), so that a new threshold acts
// without waiting for the timer.
TEST_F(SessionLifecycle, EveryThresholdWriteTicksAtOnceAlsoARepeat)
{
    struct Case {
        const char* name;
        std::function<void(Preferences&)> write;
    };
    const Case cases[] = {
        {"the stop threshold, the same", [](Preferences& p) { p.setStopBelow(p.stopBelow()); }},
        {"the stop threshold, another", [](Preferences& p) { p.setStopBelow(5); }},
        {"the display threshold, the same", [](Preferences& p) { p.setDisplayBelow(p.displayBelow()); }},
        {"the display threshold, another", [](Preferences& p) { p.setDisplayBelow(20); }},
        {"the overheat stop, the same", [](Preferences& p) { p.setStopOnOverheat(p.stopOnOverheat()); }},
        {"the overheat stop, switched", [](Preferences& p) { p.setStopOnOverheat(!p.stopOnOverheat()); }},
    };
    SessionController& e = engine();
    e.start();
    for (const Case& c : cases) {
        // In the second round the rows that set 5 and 20 repeat a value too, and the switched row
        // flips back. The table therefore leaves the stop threshold at 5, the display threshold at
        // 20 and the overheat stop as it was.
        for (int round = 0; round < 2; ++round) {
            const int before = e.ticks();
            c.write(preferences);
            settle();
            EXPECT_EQ(e.ticks(), before + 1) << c.name << ", write " << round + 1;
        }
    }

    // Each acts on that tick.
    setReading({.battery = 30, .onBattery = true});
    // The charge of 30 lies above both thresholds left by the table, so the display is held until
    // its threshold rises to 40.
    preferences.setKeepDisplayOn(true);
    settle();
    ASSERT_TRUE(e.displayHeld());
    preferences.setDisplayBelow(40);
    settle();
    EXPECT_FALSE(e.displayHeld()) << "the display threshold";
    setReading({.battery = 30, .onBattery = true, .thermal = ThermalLevel::critical});
    // Switched off before a tick can see the critical reading, otherwise the session would end
    // here and the last step would prove nothing.
    preferences.setStopOnOverheat(false);
    settle();
    ASSERT_TRUE(e.isActive());
    preferences.setStopOnOverheat(true);
    settle();
    EXPECT_FALSE(e.isActive()) << "the overheat stop";
    EXPECT_EQ(e.lastStop()->reason, StopReason::overheat);
}

TEST_F(SessionLifecycle, LengthChangeCountsFromTheChange)
{
    SessionController& e = engine();
    preferences.setLength(SessionLength::hour1);
    settle();
    EXPECT_FALSE(e.isActive()) << "without a session nothing happens";
    preferences.setLength(SessionLength::unlimited);
    settle();
    e.start();
    // These 100 seconds tell the two ways of counting apart: an hour from the start would end at
    // clock.wall + 3500.
    clock.advance(100);
    preferences.setLength(SessionLength::hour1);
    settle();
    EXPECT_EQ(e.session()->history.endsAt, clock.wall + 3600);
    preferences.setLength(SessionLength::unlimited);
    settle();
    EXPECT_EQ(e.session()->history.endsAt, std::nullopt);
}

TEST_F(SessionLifecycle, LidStopRearmsFromThePresent)
{
    initialReading = {.battery = 80, .lidClosed = true};
    SessionController& e = engine();
    e.start();
    // The lid closes and opens while the stop is still off, which must leave no trace for the time
    // after it is switched on.
    setReading({.battery = 80, .lidClosed = false});
    clock.advance(2.1);
    ASSERT_TRUE(e.isActive());
    preferences.setStopWhenLidOpens(true);
    clock.advance(4.1);
    EXPECT_TRUE(e.isActive()) << "the lid was closed earlier, but not since the stop was switched on";
    setReading({.battery = 80, .lidClosed = true});
    // A tick has to see the closed lid before it opens again. Without this step only the open
    // state would be read, and no opening noticed.
    clock.advance(2.1);
    setReading({.battery = 80, .lidClosed = false});
    clock.advance(2.1);
    EXPECT_FALSE(e.isActive());
    EXPECT_EQ(e.lastStop()->reason, StopReason::lidOpened);
}

TEST_F(SessionLifecycle, EventsEachGiveOneTick)
{
    SessionController& e = engine();
    // Work left over from the construction finishes first. The clock stands still throughout, so
    // the timer adds nothing to the three ticks.
    settle();
    e.powerSourcesChanged();
    e.didWake();
    e.thermalChanged();
    settle();
    EXPECT_EQ(e.ticks(), 3);
}

TEST_F(SessionLifecycle, DerivedStatus)
{
    flag = true;
    SessionController& e = engine();
    EXPECT_TRUE(e.sleepDisabledElsewhere());
    EXPECT_EQ(e.iconState(), IconState::attention);
    // The switch can no longer be read, which differs from being off; the change shows only after
    // the next tick.
    flag = std::nullopt;
    clock.advance(2.1);
    EXPECT_FALSE(e.sleepDisabledElsewhere()) << "unreadable is not elsewhere";
    EXPECT_EQ(e.iconState(), IconState::off);
    preferences.setLength(SessionLength::minutes15);
    e.start();
    EXPECT_EQ(e.iconState(), IconState::awake);
    EXPECT_FALSE(e.lidInUse());
}

TEST_F(SessionLifecycle, ReadingSleepSwitchNowAndBusyAnnounceOnlyTheirRealChanges)
{
    SessionController& e = engine();
    // The spies are attached after construction, so the first reading is not counted.
    QSignalSpy reading(&e, &SessionController::readingChanged);
    QSignalSpy sleep(&e, &SessionController::sleepDisabledChanged);
    QSignalSpy now(&e, &SessionController::nowChanged);
    QSignalSpy busy(&e, &SessionController::busyChanged);
    clock.advance(6.1);
    EXPECT_EQ(now.count(), 3) << "every tick";
    EXPECT_EQ(reading.count(), 0) << "an equal reading is not reassigned";
    EXPECT_EQ(sleep.count(), 0);
    setReading({.battery = 79});
    flag = true;
    // The clock goes from 6.1 to 8.1 and passes only the tick at 8, so both changes are picked up
    // in one tick.
    clock.advance(2.0);
    EXPECT_EQ(reading.count(), 1);
    EXPECT_EQ(sleep.count(), 1);
    e.start();
    e.toggle();
    settle();
    EXPECT_EQ(busy.count(), 2) << "on for the stop, and off again";
}

TEST_F(SessionLifecycle, StartWaitsForTheIdleLockWithoutBlockingAndTakesNoSecondStart)
{
    SessionController& e = engine();
    // The system lock now waits for answer(), which keeps the start pending.
    system->manual = true;
    e.toggle();
    settle();
    EXPECT_TRUE(e.starting());
    EXPECT_FALSE(e.isActive());
    // Neither a toggle nor another start may disturb the pending one: it is not cancelled, and no
    // second lock is asked for.
    e.toggle();
    detach(e.start());
    clock.advance(2.1); // the ticks go on meanwhile
    EXPECT_EQ(e.ticks(), 1);
    EXPECT_EQ(system->holds, 1) << "one start at a time";
    system->answer(true);
    settle();
    EXPECT_TRUE(e.isActive());
    EXPECT_FALSE(e.starting());

    e.toggle();
    settle();
    detach(e.start());
    // A refusal that comes late ends in the same problem as one given at once.
    system->answer(false);
    settle();
    EXPECT_FALSE(e.isActive());
    EXPECT_EQ(e.problem(), Problem::assertionFailed());

    // A restore of sleep that began during the wait keeps the session from starting.
    flag = true;
    power->manual = true;
    // The order matters: the start is already waiting for its lock when the restore begins, and
    // the lock is granted only after that.
    detach(e.start());
    auto restore = e.restoreNormalSleep();
    settle();
    ASSERT_TRUE(e.busy());
    system->answer(true);
    settle();
    EXPECT_FALSE(e.isActive());
    // The lock was granted to a start that was then called off, so it must not stay held without a
    // session.
    EXPECT_FALSE(system->held);
    power->answer(true);
    settle();
}

TEST_F(SessionLifecycle, ADisplayLockThatCameLateShowsWithoutWaitingForATick)
{
    preferences.setKeepDisplayOn(true);
    SessionController& e = engine();
    display->refuse = true; // the screen saver has not answered yet
    e.start();
    ASSERT_TRUE(e.isActive());
    EXPECT_FALSE(e.displayHeld());
    display->held = true;
    // The lock is set and announced with the clock standing still, so the announcement alone has
    // to update the status.
    display->changed();
    settle();
    EXPECT_TRUE(e.displayHeld());
    EXPECT_EQ(e.iconState(), IconState::displayOn);
}
