/*
 * Runs power assertions, the notifier and the sleep watcher against real D-Bus daemons, with
 * scripted services standing for logind and the desktop. A test starts the services it needs,
 * drives the object under test over the private buses, then asks the services themselves which
 * locks or calls they have recorded. Two kinds of time run side by side: the wait inside hold()
 * follows the fixture's fake clock and runs out when a test advances it, while bus traffic takes
 * real milliseconds and is waited for with eventually(). Calls made through set() are answered
 * later, so a check that depends on an answer has to let the event loop run first.
 */
#include "AwaitTask.h"
#include "EngineFakes.h"
#include "PrivateBuses.h"

#include "desktop/Notifier.h"
#include "desktop/PowerAssertion.h"
#include "SleepWatcher.h"

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <gtest/gtest.h>

using namespace tavlin;
using tavlin::testing::eventually;
using tavlin::testing::FakeClock;
using tavlin::testing::PrivateBuses;

namespace {

const QString python = QStringLiteral("/usr/bin/python3");

// An entry of logind's inhibitor list without its uid and pid, which depend on the run, so whole
// lists can be compared with ==.
struct Lock {
    QString what;
    QString who;
    QString why;
    QString mode;
    bool operator==(const Lock&) const = default;
};

// Asks logind itself rather than the assertion, so the result shows what really arrived. An error
// reply gives an empty list, the same as no locks.
std::vector<Lock> logindLocks(QDBusConnection bus)
{
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                                       "org.freedesktop.login1.Manager", "ListInhibitors");
    const QDBusMessage reply = bus.call(call);
    std::vector<Lock> locks;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return locks;
    const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        Lock lock;
        // These two follow the four strings in the reply's structure; they are read and then
        // dropped.
        uint uid = 0, pid = 0;
        list.beginStructure();
        list >> lock.what >> lock.who >> lock.why >> lock.mode >> uid >> pid;
        list.endStructure();
        locks.push_back(lock);
    }
    list.endArray();
    return locks;
}

// A lock as the session script recorded it. One script plays several services, so the service
// field tells which of them was called.
struct SessionLock {
    QString service;
    QString application;
    QString reason;
    uint flags;
    bool operator==(const SessionLock&) const = default;
};

// Lists the locks of all the session services at once, in the order the script returns them. An
// error reply also gives an empty list.
std::vector<SessionLock> sessionLocks(QDBusConnection bus)
{
    const QDBusMessage reply =
        bus.call(QDBusMessage::createMethodCall("org.tavlin.Test", "/org/tavlin/Test", "org.tavlin.Test", "List"));
    std::vector<SessionLock> locks;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return locks;
    const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        SessionLock lock;
        list.beginStructure();
        list >> lock.service >> lock.application >> lock.reason >> lock.flags;
        list.endStructure();
        locks.push_back(lock);
    }
    list.endArray();
    return locks;
}

// Gives each test a pair of buses with nothing on them, so a test about an absent service simply
// starts none. Objects under test are locals of the test body and are therefore destroyed before
// the buses and the clock they work with.
class DBusServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An address is empty when its daemon did not start or print in time. A fatal failure here
        // keeps the test body from running.
        ASSERT_FALSE(buses.systemAddress().isEmpty());
        ASSERT_FALSE(buses.sessionAddress().isEmpty());
    }
    void startLogind() { ASSERT_TRUE(buses.startService({python, "-m", "dbusmock", "--template", "logind"}, "org.freedesktop.login1", true)); }
    void startSessionServices() { ASSERT_TRUE(buses.startService({python, TAVLIN_INHIBIT_SERVICE}, "org.tavlin.Test", false)); }

    PrivateBuses buses;
    FakeClock clock; // the time hold() waits for answers
};

// The script's expected records. A system assertion leads to the first two, in this order, and a
// display assertion to the third alone.
const SessionLock gnome{"gnome", "Tavlin", "Tavlin: keeping the computer awake", 4};
const SessionLock powerManagement{"powermanagement", "Tavlin", "Tavlin: keeping the computer awake", 0};
const SessionLock screenSaver{"screensaver", "Tavlin", "Tavlin: keeping the display on", 0};
const Lock idle{"idle", "Tavlin", "Tavlin: keeping the computer awake", "block"};

} // namespace

// hold() gives back an optional error, so nullopt means success. One answered lock is enough for
// that, which is why the calls in flight must reach zero before the locks are compared.
TEST_F(DBusServices, SystemAssertionTakesEveryIdleLockOnceAndReleasesThem)
{
    startLogind();
    startSessionServices();
    QDBusConnection system = buses.system();
    QDBusConnection session = buses.session();
    PowerAssertion assertion(PowerAssertion::Type::preventUserIdleSystemSleep, "Tavlin: keeping the computer awake", system,
                             session, clock);
    EXPECT_EQ(QCoro::waitFor(assertion.hold()), std::nullopt);
    ASSERT_TRUE(eventually([&] { return assertion.callsInFlight() == 0; }));
    EXPECT_EQ(QCoro::waitFor(assertion.hold()), std::nullopt) << "a second hold takes nothing";
    EXPECT_TRUE(assertion.set(true));
    // A repeated hold() or set(true) on a held assertion must not send anything; a new call would
    // show here at once, before any answer could hide it.
    EXPECT_EQ(assertion.callsInFlight(), 0);
    EXPECT_EQ(logindLocks(system), std::vector<Lock>{idle}) << "an idle lock, never a sleep lock";
    // Whole lists are compared, so a duplicate or an extra screen saver lock would fail as surely
    // as a missing one.
    EXPECT_EQ(sessionLocks(session), (std::vector<SessionLock>{gnome, powerManagement}));

    // set() returns whether the assertion is held after the call, so false is the expected result
    // of a release, and of a second release too.
    EXPECT_FALSE(assertion.set(false));
    EXPECT_FALSE(assertion.set(false));
    EXPECT_TRUE(eventually([&] { return logindLocks(system).empty() && sessionLocks(session).empty(); }));
}

TEST_F(DBusServices, DisplayAssertionUsesTheScreenSaver)
{
    startSessionServices();
    QDBusConnection system = buses.system();
    QDBusConnection session = buses.session();
    {
        // Lives in a block of its own so that its destructor has run before the last check looks
        // for leftover locks.
        PowerAssertion display(PowerAssertion::Type::preventUserIdleDisplaySleep, "Tavlin: keeping the display on", system,
                           session, clock);
        int changes = 0;
        display.setOnChanged([&] { ++changes; });
        // Only sends the request; the lock counts as held when the answer is processed by the loop
        // inside eventually().
        display.set(true);
        ASSERT_TRUE(eventually([&] { return display.isHeld(); })) << "held once the answer is in";
        EXPECT_EQ(changes, 1);
        EXPECT_TRUE(display.set(true));
        EXPECT_EQ(sessionLocks(session), std::vector<SessionLock>{screenSaver});
    }
    EXPECT_TRUE(eventually([&] { return sessionLocks(session).empty(); })) << "released when destroyed";
}

// Starts with empty buses. Nothing advances the clock, so hold() ends here because its calls
// failed, not because its wait ran out. The same object then succeeds with logind as its only
// service, which shows that one lock is enough and that an earlier failure does not stick.
TEST_F(DBusServices, HoldFailsOnlyWhenNoLockAtAllCouldBeTaken)
{
    QDBusConnection system = buses.system();
    QDBusConnection session = buses.session();
    PowerAssertion nothing(PowerAssertion::Type::preventUserIdleSystemSleep, "Tavlin: keeping the computer awake", system,
                             session, clock);
    const auto error = QCoro::waitFor(nothing.hold());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, "Tavlin.Assertion");
    EXPECT_NE(error->code, 0);
    EXPECT_FALSE(nothing.isHeld());

    startLogind();
    // If the failed hold() had left its wish behind, the arrival of logind's name would trigger a
    // new call. Each round runs the loop and then makes a blocking query, giving such a call time
    // to show.
    for (int round = 0; round < 3; ++round) { // let logind's arrival be seen
        QCoreApplication::processEvents();
        EXPECT_TRUE(logindLocks(system).empty()) << "a hold that failed wants nothing";
    }
    EXPECT_EQ(QCoro::waitFor(nothing.hold()), std::nullopt) << "logind alone is enough";
    EXPECT_EQ(logindLocks(system), std::vector<Lock>{idle});
}

// Unlike a failed hold(), set(true) leaves the wish standing while the service is absent. The
// name's appearance on the bus then starts the call, with no further set() from the test.
TEST_F(DBusServices, AScreenSaverThatAppearsLaterIsUsedAtOnce)
{
    QDBusConnection system = buses.system();
    QDBusConnection session = buses.session();
    PowerAssertion display(PowerAssertion::Type::preventUserIdleDisplaySleep, "Tavlin: keeping the display on", system,
                           session, clock);
    int changes = 0;
    display.setOnChanged([&] { ++changes; });
    EXPECT_FALSE(display.set(true));
    ASSERT_TRUE(eventually([&] { return display.callsInFlight() == 0; })) << "nobody there";
    EXPECT_FALSE(display.set(true));
    // Checked right after set(), before the loop runs: a call sent by that tick would still be
    // counted here.
    EXPECT_EQ(display.callsInFlight(), 0) << "an absent service is not asked on every tick";
    startSessionServices();
    ASSERT_TRUE(eventually([&] { return display.isHeld(); })) << "without waiting for the next tick";
    // The attempt that failed earlier was not reported as a change; only the step from not held to
    // held was.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sessionLocks(session), std::vector<SessionLock>{screenSaver});
}

namespace {

// Reads one of the hung service's counters. A failed query gives 9999, which no test expects, so
// it cannot pass for a real count.
uint hungCount(QDBusConnection bus, const char* method)
{
    const QDBusReply<uint> reply =
        bus.call(QDBusMessage::createMethodCall("org.tavlin.Hung", "/org/tavlin/Hung", "org.tavlin.Hung", method));
    return reply.isValid() ? reply.value() : 9999;
}

} // namespace

// The service leaves calls unanswered until its Answer method is invoked, which separates two
// things: hold() giving up, and the call itself ending. The first happens after two fake seconds,
// the second only when the answer comes, and until then no further call may be sent.
TEST_F(DBusServices, AHungScreenSaverCostsNothingAndIsAskedOnceAtATime)
{
    ASSERT_TRUE(buses.startService({python, TAVLIN_HUNG_SERVICE}, "org.tavlin.Hung", false));
    QDBusConnection system = buses.system();
    QDBusConnection session = buses.session();
    PowerAssertion display(PowerAssertion::Type::preventUserIdleDisplaySleep, "Tavlin: keeping the display on", system,
                           session, clock);
    int changes = 0;
    display.setOnChanged([&] { ++changes; });

    // Two layers: the outer optional stays empty until hold() has ended, and the inner one is its
    // result, empty on success and an error otherwise.
    std::optional<std::optional<AssertionError>> held;
    auto waiting = tavlin::testing::detail::keep(display.hold(), held);
    EXPECT_EQ(display.callsInFlight(), 1) << "the call is under way when hold() suspends";
    // 1.9 seconds is still inside the two-second wait; the next step makes it 1.9 + 0.2 = 2.1 and
    // ends it.
    clock.advance(1.9);
    EXPECT_FALSE(held) << "answers are waited for two seconds";
    clock.advance(0.2);
    ASSERT_TRUE(held);
    ASSERT_TRUE(*held) << "nothing answered in time";
    EXPECT_EQ((*held)->code, int(QDBusError::NoReply));
    EXPECT_EQ(display.callsInFlight(), 1) << "the call itself goes on";

    // The failed hold() no longer wants the lock, so these ticks ask for it anew while the first
    // call is still open. Ten fake seconds pass without a second call.
    for (int tick = 0; tick < 5; ++tick) {
        EXPECT_FALSE(display.set(true));
        clock.advance(2.0);
    }
    // Our queries travel on the same connection, so they come after every call sent before.
    EXPECT_EQ(hungCount(session, "Calls"), 1u) << "one call in flight, however often it is wanted";

    // Its answer, however late, is the held lock.
    QDBusMessage answer = QDBusMessage::createMethodCall("org.tavlin.Hung", "/org/tavlin/Hung", "org.tavlin.Hung", "Answer");
    ASSERT_EQ(session.call(answer).type(), QDBusMessage::ReplyMessage);
    // hold() reported a failure long ago, yet the late answer still counts because the ticks above
    // want the lock.
    ASSERT_TRUE(eventually([&] { return display.isHeld(); }));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(display.set(false));
    // The release needs the cookie from that late answer, so a count of 1 also shows that the
    // cookie was kept.
    EXPECT_TRUE(eventually([&] { return hungCount(session, "Released") == 1; }));
}

namespace {

// Requests the script has received, then requests it has answered. The two differ while a delayed
// answer is pending; a failed query gives 9999 for both.
std::pair<uint, uint> askedAndAnswered(QDBusConnection bus)
{
    const QDBusMessage reply =
        bus.call(QDBusMessage::createMethodCall("org.tavlin.Test", "/org/tavlin/Test", "org.tavlin.Test", "Counts"));
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {9999, 9999};
    return {reply.arguments().value(0).toUInt(), reply.arguments().value(1).toUInt()};
}

} // namespace

// Both halves use the same slow service, so its counters run on: one request asked and answered
// after the first half, two of each after the second. The first half stops wanting the lock before
// the answer comes, the second wants it throughout.
TEST_F(DBusServices, AnAnswerAfterTheWaitIsHandedBackWhenNoLongerWantedAndKeptWhenWanted)
{
    // A screen saver that answers three real seconds late, past hold()'s two.
    ASSERT_TRUE(buses.startService({python, TAVLIN_INHIBIT_SERVICE, "--delay", "3"}, "org.tavlin.Test", false));
    QDBusConnection system = buses.system();
    QDBusConnection session = buses.session();
    {
        PowerAssertion display(PowerAssertion::Type::preventUserIdleDisplaySleep, "Tavlin: keeping the display on", system,
                               session, clock);
        int changes = 0;
        display.setOnChanged([&] { ++changes; });
        std::optional<std::optional<AssertionError>> held;
        auto waiting = tavlin::testing::detail::keep(display.hold(), held);
        // Moves only the fake clock, so hold() gives up here while the service's three real
        // seconds have barely begun.
        clock.advance(2.1);
        ASSERT_TRUE(held);
        EXPECT_TRUE(*held) << "not held within the wait";
        // Five ticks that want it, then a stop.
        for (int tick = 0; tick < 5; ++tick) {
            display.set(true);
            clock.advance(2.0);
        }
        // The ten fake seconds above took almost no real time, so the call is still open and there
        // is no cookie to release yet.
        EXPECT_FALSE(display.set(false));
        // From here real time has to pass. Waiting for the answered count first matters: the list
        // of locks would be empty before the answer as well, and prove nothing.
        ASSERT_TRUE(eventually([&] { return askedAndAnswered(session).second == 1; })) << "the late answer came";
        EXPECT_TRUE(eventually([&] { return sessionLocks(session).empty(); })) << "its cookie went straight back";
        EXPECT_EQ(askedAndAnswered(session).first, 1u) << "asked once";
        EXPECT_FALSE(display.isHeld());
        // The lock was never reported as held, so taking and returning the late cookie is
        // invisible to the callback.
        EXPECT_EQ(changes, 0);
    }
    {
        PowerAssertion display(PowerAssertion::Type::preventUserIdleDisplaySleep, "Tavlin: keeping the display on", system,
                               session, clock);
        int changes = 0;
        display.setOnChanged([&] { ++changes; });
        EXPECT_FALSE(display.set(true));
        // Still wanted on every tick when the answer comes.
        ASSERT_TRUE(eventually([&] {
            // The condition acts as the tick: each poll wants the lock again and moves the clock a
            // little, until the real delay is over.
            display.set(true);
            clock.advance(0.1);
            return display.isHeld();
        }));
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(sessionLocks(session), std::vector<SessionLock>{screenSaver});
        // However many polls that took, they added one request to the one from the first half.
        EXPECT_EQ(askedAndAnswered(session), std::make_pair(2u, 2u));
    }
    EXPECT_TRUE(eventually([&] { return sessionLocks(session).empty(); })) << "released when destroyed";
}

// Follows one assertion through three stages: another process takes over the service's name, the
// service disappears, and it returns. A cookie belongs to the process that gave it out, so a
// change of owner must lead to a new request even though the name never seems to go away.
TEST_F(DBusServices, ARestartedScreenSaverIsAskedAgainAndAGoneOneHoldsNothing)
{
    startSessionServices();
    QDBusConnection system = buses.system();
    QDBusConnection session = buses.session();
    PowerAssertion display(PowerAssertion::Type::preventUserIdleDisplaySleep, "Tavlin: keeping the display on", system,
                           session, clock);
    int changes = 0;
    display.setOnChanged([&] { ++changes; });
    const auto tick = [&] {
        display.set(true);
        clock.advance(2.0);
    };
    display.set(true);
    ASSERT_TRUE(eventually([&] { return display.isHeld(); }));
    // The unique bus name behind the well-known one. It differs for every connection, so it tells
    // the old process from the new, and it is empty when nobody owns the name.
    const auto owner = [&] { return session.interface()->serviceOwner("org.freedesktop.ScreenSaver").value(); };
    const QString first = owner();

    // A new process takes the name over, with none of the old one's cookies.
    ASSERT_TRUE(buses.startService({python, TAVLIN_INHIBIT_SERVICE, "--replace"}, "org.tavlin.Test", false));
    // startService() can return at once here, because the old process already has the name it
    // waits for. Only a new, non-empty owner shows that the takeover has happened.
    ASSERT_TRUE(eventually([&] { return owner() != first && !owner().isEmpty(); }));
    ASSERT_TRUE(eventually([&] {
        tick();
        // isHeld() alone could still speak of the old owner's lock; the list comes from the
        // process that answers now.
        return display.isHeld() && sessionLocks(session) == std::vector<SessionLock>{screenSaver};
    })) << "the new owner holds the lock";

    // Then the service goes.
    ASSERT_TRUE(buses.stopService("org.tavlin.Test", false));
    ASSERT_TRUE(eventually([&] { return !display.isHeld(); })) << "gone with its service";
    // A call that was under way as the name changed hands ends (and is tried once more).
    ASSERT_TRUE(eventually([&] { return display.callsInFlight() == 0; }));
    // Ticks go on wanting the lock, but with no owner on the bus they must neither claim it nor
    // leave a call open.
    for (int round = 0; round < 3; ++round) {
        tick();
        EXPECT_FALSE(display.isHeld());
        EXPECT_EQ(display.callsInFlight(), 0) << "nobody to ask";
    }
    startSessionServices();
    ASSERT_TRUE(eventually([&] {
        tick();
        return display.isHeld();
    })) << "back with its service";
    EXPECT_EQ(sessionLocks(session), std::vector<SessionLock>{screenSaver});
    // Held, gone and back make three. It is a lower bound because the takeover in between may
    // report changes of its own.
    EXPECT_GE(changes, 3) << "told when it went and when it came back";
}

// logind answers while the hung service keeps the two session calls open. hold() must succeed on
// that first lock without waiting for the rest, and without forgetting them: their answers still
// need handling after the assertion is released.
TEST_F(DBusServices, HoldAnswersWithTheFirstLockAndHandsBackLateOnesNoLongerWanted)
{
    startLogind();
    ASSERT_TRUE(buses.startService({python, TAVLIN_HUNG_SERVICE}, "org.tavlin.Hung", false));
    QDBusConnection system = buses.system();
    QDBusConnection session = buses.session();
    PowerAssertion assertion(PowerAssertion::Type::preventUserIdleSystemSleep, "Tavlin: keeping the computer awake", system,
                             session, clock);
    EXPECT_EQ(QCoro::waitFor(assertion.hold()), std::nullopt) << "logind answered";
    EXPECT_TRUE(assertion.isHeld());
    // Three calls went out and logind's is answered, which leaves 3 - 1 = 2.
    EXPECT_EQ(assertion.callsInFlight(), 2) << "GNOME's and PowerManagement's calls are still under way";
    EXPECT_EQ(logindLocks(system), std::vector<Lock>{idle});

    // Releases logind's lock now. The two open calls have no cookies yet, so they can be given
    // back only once they are answered.
    EXPECT_FALSE(assertion.set(false));
    EXPECT_TRUE(eventually([&] { return logindLocks(system).empty(); }));
    QDBusMessage answer = QDBusMessage::createMethodCall("org.tavlin.Hung", "/org/tavlin/Hung", "org.tavlin.Hung", "Answer");
    ASSERT_EQ(session.call(answer).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(eventually([&] { return hungCount(session, "Released") == 2; })) << "late cookies go straight back";
    EXPECT_FALSE(assertion.isHeld());
}

// Uses a separate process because the point is a holder that ends without cleaning up. kill()
// leaves it no chance to run destructors, so the locks have to end through the loss of its bus
// connections.
TEST_F(DBusServices, LocksEndWhenTheHolderDies)
{
    startLogind();
    startSessionServices();
    QProcess holder;
    // Without this the child would look for the machine's own buses instead of the private ones.
    holder.setProcessEnvironment(buses.environment());
    holder.start(TAVLIN_ASSERTION_HOLDER, QStringList());
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    // The child's word that its locks are in. Counting before it would race the child's calls.
    ASSERT_EQ(holder.readLine().trimmed(), "held");
    QDBusConnection system = buses.system();
    QDBusConnection session = buses.session();
    EXPECT_EQ(logindLocks(system).size(), 1u);
    // Three session locks plus logind's one mean that the child holds a system and a display
    // assertion together.
    EXPECT_EQ(sessionLocks(session).size(), 3u);
    holder.kill();
    holder.waitForFinished(5000);
    EXPECT_TRUE(eventually([&] { return logindLocks(system).empty() && sessionLocks(session).empty(); }));
}

// The notifier has to follow a server that starts late, stops and returns, with no call from the
// test to tell it so. The mock server records what it receives, so the fields of each post are
// checked as they arrived.
TEST_F(DBusServices, NotificationsFollowTheServerAndCarryTheirFields)
{
    QDBusConnection session = buses.session();
    Notifier notifier(session, true, "app.tavlin");
    notifier.setUp();
    // With no server on the bus the daemon itself answers a call to it. GetId goes to the same
    // daemon on the same connection, so its reply comes after the earlier ones, and the rounds
    // below let the notifier process them.
    const auto settled = [&] { // a refresh's question has had its answer
        QDBusMessage ping = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                           "org.freedesktop.DBus", "GetId");
        session.call(ping);
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
    };
    settled();
    EXPECT_EQ(notifier.state(), Notifier::State::unavailable) << "no server yet";

    // The desktop's server starts after us, as at a login that races the desktop.
    const QStringList server{python, "-m", "dbusmock", "--template", "notification_daemon"};
    ASSERT_TRUE(buses.startService(server, "org.freedesktop.Notifications", false));
    ASSERT_TRUE(eventually([&] { return notifier.state() == Notifier::State::allowed; }));
    notifier.post("Mac знову може заснути", "Час сеансу минув.");
    // The same text twice on purpose: both posts must arrive, and the second must not replace the
    // first.
    notifier.post("Mac знову може заснути", "Час сеансу минув.");

    // dbusmock keeps a log of the calls made to it; this asks for the Notify entries alone.
    const auto calls = [&] {
        return session.call(QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                           "org.freedesktop.DBus.Mock", "GetMethodCalls")
                            << QStringLiteral("Notify"));
    };
    // Posts are not waited for, so the log is read again until both are in. Each entry is a time
    // and its argument list, and the checks inside run on every reading.
    ASSERT_TRUE(eventually([&] {
        const QDBusMessage reply = calls();
        const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
        int count = 0;
        list.beginArray();
        while (!list.atEnd()) {
            list.beginStructure();
            qulonglong time = 0;
            QVariantList args;
            list >> time >> args;
            list.endStructure();
            // Notify takes eight arguments; an entry of another size is not counted, so it would
            // show as a total that never reaches 2.
            if (args.size() == 8) {
                EXPECT_EQ(args[0].toString(), "Tavlin");
                EXPECT_EQ(args[1].toUInt(), 0u) << "every post is a new notification";
                EXPECT_EQ(args[2].toString(), "tavlin") << "the installed icon's name";
                EXPECT_EQ(args[3].toString(), QString::fromUtf8("Mac знову може заснути"));
                EXPECT_EQ(args[4].toString(), QString::fromUtf8("Час сеансу минув."));
                ++count;
            }
        }
        list.endArray();
        return count == 2;
    }));

    // The server goes away and comes back.
    ASSERT_TRUE(buses.stopService("org.freedesktop.Notifications", false));
    ASSERT_TRUE(eventually([&] { return notifier.state() == Notifier::State::unavailable; }));
    ASSERT_TRUE(buses.startService(server, "org.freedesktop.Notifications", false));
    ASSERT_TRUE(eventually([&] { return notifier.state() == Notifier::State::allowed; }));

    // The server is running and the first notifier is allowed, so the false passed here is what
    // makes this one unavailable.
    Notifier notInstalled(session, false, "app.tavlin");
    notInstalled.setUp();
    EXPECT_EQ(notInstalled.state(), Notifier::State::unavailable) << "a copy that is not installed";
}

// Refreshes made while a question is open are folded into a single later one. Five polls therefore
// lead to 1 + 1 = 2 calls in all, not to one call each.
TEST_F(DBusServices, AHungNotificationServerIsAskedOnceAtATime)
{
    ASSERT_TRUE(buses.startService({python, TAVLIN_HUNG_SERVICE}, "org.tavlin.Hung", false));
    QDBusConnection session = buses.session();
    Notifier notifier(session, true, "app.tavlin", 300);
    notifier.setUp();
    for (int poll = 0; poll < 5; ++poll) // the Permissions pane polls
        notifier.refresh();
    // The first question must still be open at this point, since its timeout would let the second
    // one out.
    EXPECT_EQ(hungCount(session, "Calls"), 1u);
    EXPECT_EQ(notifier.state(), Notifier::State::unavailable);
    // Once the question timed out, the next refresh asks again (the polls above asked for that).
    EXPECT_TRUE(eventually([&] { return hungCount(session, "Calls") == 2u; }));
    // That one times out as well, and nothing asked for a third.
    EXPECT_TRUE(eventually([&] { return !notifier.asking(); }));
    // Read after the notifier has stopped asking, so a third call would already have been counted.
    EXPECT_EQ(hungCount(session, "Calls"), 2u);
}

// logind sends one signal for both events, with true before sleep and false after waking. The
// watcher has to sort them into its two callbacks.
TEST_F(DBusServices, SleepAndWakeFromLogind)
{
    startLogind();
    QDBusConnection system = buses.system();
    int slept = 0;
    int woke = 0;
    SleepWatcher watcher(system, [&] { ++slept; }, [&] { ++woke; });
    // Has the mock logind emit the signal. Its reply only confirms the request, so the callbacks
    // are waited for separately.
    const auto emitPrepare = [&](bool start) {
        QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                                           "org.freedesktop.DBus.Mock", "EmitSignal");
        // EmitSignal takes the interface, the signal's name, its D-Bus signature and a list of
        // variants; the bool is wrapped in QDBusVariant to travel as one of them.
        call << QStringLiteral("org.freedesktop.login1.Manager") << QStringLiteral("PrepareForSleep")
             << QStringLiteral("b") << QVariantList{QVariant::fromValue(QDBusVariant(start))};
        return system.call(call);
    };
    ASSERT_EQ(emitPrepare(true).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(eventually([&] { return slept == 1; }));
    ASSERT_EQ(emitPrepare(false).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(eventually([&] { return woke == 1; }));
    // Checked again after the wake, so that a false signal taken for another sleep would be
    // noticed.
    EXPECT_EQ(slept, 1);
}
