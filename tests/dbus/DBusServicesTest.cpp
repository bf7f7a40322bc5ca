#include "PrivateBuses.h"

#include "desktop/Notifier.h"
#include "desktop/PowerAssertion.h"
#include "SleepWatcher.h"

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusReply>

#include <gtest/gtest.h>

using namespace tavlin;
using tavlin::testing::eventually;
using tavlin::testing::PrivateBuses;

namespace {

const QString python = QStringLiteral("/usr/bin/python3");

struct Lock {
    QString what;
    QString who;
    QString why;
    QString mode;
    bool operator==(const Lock&) const = default;
};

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
        uint uid = 0, pid = 0;
        list.beginStructure();
        list >> lock.what >> lock.who >> lock.why >> lock.mode >> uid >> pid;
        list.endStructure();
        locks.push_back(lock);
    }
    list.endArray();
    return locks;
}

struct SessionLock {
    QString service;
    QString application;
    QString reason;
    uint flags;
    bool operator==(const SessionLock&) const = default;
};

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

class DBusServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(buses.systemAddress().isEmpty());
        ASSERT_FALSE(buses.sessionAddress().isEmpty());
    }
    void startLogind() { ASSERT_TRUE(buses.startService({python, "-m", "dbusmock", "--template", "logind"}, "org.freedesktop.login1", true)); }
    void startSessionServices() { ASSERT_TRUE(buses.startService({python, TAVLIN_INHIBIT_SERVICE}, "org.tavlin.Test", false)); }

    PrivateBuses buses;
};

const SessionLock gnome{"gnome", "Tavlin", "Tavlin: keeping the computer awake", 4};
const SessionLock powerManagement{"powermanagement", "Tavlin", "Tavlin: keeping the computer awake", 0};
const SessionLock screenSaver{"screensaver", "Tavlin", "Tavlin: keeping the display on", 0};
const Lock idle{"idle", "Tavlin", "Tavlin: keeping the computer awake", "block"};

} // namespace

TEST_F(DBusServices, SystemAssertionTakesEveryIdleLockOnceAndReleasesThem)
{
    startLogind();
    startSessionServices();
    QDBusConnection system = buses.system();
    QDBusConnection session = buses.session();
    PowerAssertion assertion(PowerAssertion::Type::preventUserIdleSystemSleep, "Tavlin: keeping the computer awake", system, session);
    EXPECT_EQ(QCoro::waitFor(assertion.hold()), std::nullopt);
    ASSERT_TRUE(eventually([&] { return assertion.callsInFlight() == 0; }));
    EXPECT_EQ(QCoro::waitFor(assertion.hold()), std::nullopt) << "a second hold takes nothing";
    EXPECT_TRUE(assertion.set(true));
    EXPECT_EQ(assertion.callsInFlight(), 0);
    EXPECT_EQ(logindLocks(system), std::vector<Lock>{idle}) << "an idle lock, never a sleep lock";
    EXPECT_EQ(sessionLocks(session), (std::vector<SessionLock>{gnome, powerManagement}));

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
        PowerAssertion display(PowerAssertion::Type::preventUserIdleDisplaySleep, "Tavlin: keeping the display on", system, session);
        int changes = 0;
        display.setOnChanged([&] { ++changes; });
        display.set(true);
        ASSERT_TRUE(eventually([&] { return display.isHeld(); })) << "held once the answer is in";
        EXPECT_EQ(changes, 1);
        EXPECT_TRUE(display.set(true));
        EXPECT_EQ(sessionLocks(session), std::vector<SessionLock>{screenSaver});
    }
    EXPECT_TRUE(eventually([&] { return sessionLocks(session).empty(); })) << "released when destroyed";
}

TEST_F(DBusServices, HoldFailsOnlyWhenNoLockAtAllCouldBeTaken)
{
    QDBusConnection system = buses.system();
    QDBusConnection session = buses.session();
    PowerAssertion nothing(PowerAssertion::Type::preventUserIdleSystemSleep, "Tavlin: keeping the computer awake", system, session);
    const auto error = QCoro::waitFor(nothing.hold());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, "Tavlin.Assertion");
    EXPECT_NE(error->code, 0);
    EXPECT_FALSE(nothing.isHeld());

    startLogind();
    for (int round = 0; round < 3; ++round) { // let logind's arrival be seen
        QCoreApplication::processEvents();
        EXPECT_TRUE(logindLocks(system).empty()) << "a hold that failed wants nothing";
    }
    EXPECT_EQ(QCoro::waitFor(nothing.hold()), std::nullopt) << "logind alone is enough";
    EXPECT_EQ(logindLocks(system), std::vector<Lock>{idle});
}

TEST_F(DBusServices, AScreenSaverThatAppearsLaterIsUsedAtOnce)
{
    QDBusConnection system = buses.system();
    QDBusConnection session = buses.session();
    PowerAssertion display(PowerAssertion::Type::preventUserIdleDisplaySleep, "Tavlin: keeping the display on", system, session);
    int changes = 0;
    display.setOnChanged([&] { ++changes; });
    EXPECT_FALSE(display.set(true));
    ASSERT_TRUE(eventually([&] { return display.callsInFlight() == 0; })) << "nobody there";
    EXPECT_FALSE(display.set(true));
    EXPECT_EQ(display.callsInFlight(), 0) << "an absent service is not asked on every tick";
    startSessionServices();
    ASSERT_TRUE(eventually([&] { return display.isHeld(); })) << "without waiting for the next tick";
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sessionLocks(session), std::vector<SessionLock>{screenSaver});
}

namespace {

uint hungCount(QDBusConnection bus, const char* method)
{
    const QDBusReply<uint> reply =
        bus.call(QDBusMessage::createMethodCall("org.tavlin.Hung", "/org/tavlin/Hung", "org.tavlin.Hung", method));
    return reply.isValid() ? reply.value() : 9999;
}

} // namespace

TEST_F(DBusServices, AHungScreenSaverCostsNothingAndIsAskedAgainOnlyOnceItsCallEnded)
{
    ASSERT_TRUE(buses.startService({python, TAVLIN_HUNG_SERVICE}, "org.tavlin.Hung", false));
    QDBusConnection system = buses.system();
    QDBusConnection session = buses.session();
    PowerAssertion display(PowerAssertion::Type::preventUserIdleDisplaySleep, "Tavlin: keeping the display on", system,
                           session, 300);
    int changes = 0;
    display.setOnChanged([&] { ++changes; });

    EXPECT_FALSE(display.set(true));
    EXPECT_EQ(display.callsInFlight(), 1) << "the call is under way when set() returns";
    for (int tick = 0; tick < 5; ++tick) {
        EXPECT_FALSE(display.set(true));
        QCoreApplication::processEvents();
    }
    // Our queries travel on the same connection, so they come after every call sent before.
    EXPECT_EQ(hungCount(session, "Calls"), 1u) << "one call in flight, however often it is wanted";

    ASSERT_TRUE(eventually([&] { return display.callsInFlight() == 0; })) << "the call's time-out ends it";
    EXPECT_FALSE(display.isHeld());
    display.set(true);
    EXPECT_EQ(hungCount(session, "Calls"), 2u) << "asked again on a later tick";
    ASSERT_TRUE(eventually([&] { return display.callsInFlight() == 0; }));

    // A slow answer that comes within the time-out is used, and told.
    PowerAssertion patient(PowerAssertion::Type::preventUserIdleDisplaySleep, "Tavlin: keeping the display on", system,
                           session, 20000);
    patient.setOnChanged([&] { ++changes; });
    EXPECT_FALSE(patient.set(true));
    EXPECT_EQ(hungCount(session, "Calls"), 3u);
    QDBusMessage answer = QDBusMessage::createMethodCall("org.tavlin.Hung", "/org/tavlin/Hung", "org.tavlin.Hung", "Answer");
    ASSERT_EQ(session.call(answer).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(eventually([&] { return patient.isHeld(); }));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(display.isHeld()) << "an answer after the time-out is not taken";
    EXPECT_FALSE(patient.set(false));
    EXPECT_TRUE(eventually([&] { return hungCount(session, "Released") == 1; }));

    PowerAssertion another(PowerAssertion::Type::preventUserIdleDisplaySleep, "Tavlin: keeping the display on", system,
                           session, 200);
    const auto error = QCoro::waitFor(another.hold());
    ASSERT_TRUE(error) << "nothing answered within the time-out";
    EXPECT_EQ(error->code, int(QDBusError::NoReply));
}

TEST_F(DBusServices, HoldAnswersWithTheFirstLockAndHandsBackLateOnesNoLongerWanted)
{
    startLogind();
    ASSERT_TRUE(buses.startService({python, TAVLIN_HUNG_SERVICE}, "org.tavlin.Hung", false));
    QDBusConnection system = buses.system();
    QDBusConnection session = buses.session();
    PowerAssertion assertion(PowerAssertion::Type::preventUserIdleSystemSleep, "Tavlin: keeping the computer awake", system,
                             session, 20000);
    EXPECT_EQ(QCoro::waitFor(assertion.hold()), std::nullopt) << "logind answered";
    EXPECT_TRUE(assertion.isHeld());
    EXPECT_EQ(assertion.callsInFlight(), 2) << "GNOME's and PowerManagement's calls are still under way";
    EXPECT_EQ(logindLocks(system), std::vector<Lock>{idle});

    EXPECT_FALSE(assertion.set(false));
    EXPECT_TRUE(eventually([&] { return logindLocks(system).empty(); }));
    QDBusMessage answer = QDBusMessage::createMethodCall("org.tavlin.Hung", "/org/tavlin/Hung", "org.tavlin.Hung", "Answer");
    ASSERT_EQ(session.call(answer).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(eventually([&] { return hungCount(session, "Released") == 2; })) << "late cookies go straight back";
    EXPECT_FALSE(assertion.isHeld());
}

TEST_F(DBusServices, LocksEndWhenTheHolderDies)
{
    startLogind();
    startSessionServices();
    QProcess holder;
    holder.setProcessEnvironment(buses.environment());
    holder.start(TAVLIN_ASSERTION_HOLDER, QStringList());
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), "held");
    QDBusConnection system = buses.system();
    QDBusConnection session = buses.session();
    EXPECT_EQ(logindLocks(system).size(), 1u);
    EXPECT_EQ(sessionLocks(session).size(), 3u);
    holder.kill();
    holder.waitForFinished(5000);
    EXPECT_TRUE(eventually([&] { return logindLocks(system).empty() && sessionLocks(session).empty(); }));
}

TEST_F(DBusServices, NotificationsFollowTheServerAndCarryTheirFields)
{
    QDBusConnection session = buses.session();
    Notifier notifier(session, true, "app.tavlin");
    notifier.setUp();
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
    notifier.post("Mac знову може заснути", "Час сеансу минув.");

    const auto calls = [&] {
        return session.call(QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                           "org.freedesktop.DBus.Mock", "GetMethodCalls")
                            << QStringLiteral("Notify"));
    };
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

    Notifier notInstalled(session, false, "app.tavlin");
    notInstalled.setUp();
    EXPECT_EQ(notInstalled.state(), Notifier::State::unavailable) << "a copy that is not installed";
}

TEST_F(DBusServices, AHungNotificationServerIsAskedOnceAtATime)
{
    ASSERT_TRUE(buses.startService({python, TAVLIN_HUNG_SERVICE}, "org.tavlin.Hung", false));
    QDBusConnection session = buses.session();
    Notifier notifier(session, true, "app.tavlin", 300);
    notifier.setUp();
    for (int poll = 0; poll < 5; ++poll) // the Permissions pane polls
        notifier.refresh();
    EXPECT_EQ(hungCount(session, "Calls"), 1u);
    EXPECT_EQ(notifier.state(), Notifier::State::unavailable);
    // Once the question timed out, the next refresh asks again (the polls above asked for that).
    EXPECT_TRUE(eventually([&] { return hungCount(session, "Calls") == 2u; }));
}

TEST_F(DBusServices, SleepAndWakeFromLogind)
{
    startLogind();
    QDBusConnection system = buses.system();
    int slept = 0;
    int woke = 0;
    SleepWatcher watcher(system, [&] { ++slept; }, [&] { ++woke; });
    const auto emitPrepare = [&](bool start) {
        QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                                           "org.freedesktop.DBus.Mock", "EmitSignal");
        call << QStringLiteral("org.freedesktop.login1.Manager") << QStringLiteral("PrepareForSleep")
             << QStringLiteral("b") << QVariantList{QVariant::fromValue(QDBusVariant(start))};
        return system.call(call);
    };
    ASSERT_EQ(emitPrepare(true).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(eventually([&] { return slept == 1; }));
    ASSERT_EQ(emitPrepare(false).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(eventually([&] { return woke == 1; }));
    EXPECT_EQ(slept, 1);
}
