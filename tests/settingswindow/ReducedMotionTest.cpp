#include "PrivateBuses.h"

#include "ReducedMotion.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

using namespace tavlin;
using tavlin::testing::eventually;
using tavlin::testing::PrivateBuses;

namespace {

// Lets every answer the portal owes arrive.
void settle(PrivateBuses& buses)
{
    QDBusConnection probe = buses.session(QStringLiteral("probe"));
    const QDBusMessage ping = QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                                             "org.freedesktop.DBus.Peer", "Ping");
    // A blocking round trip to the portal's name over a second connection. The reply is ignored,
    // so without a portal this merely ends in an error.
    probe.call(ping);
    // Twenty rounds with a pause of 5 ms take at least 100 ms, which leaves time for follow-up
    // calls and their answers. A single pass would handle just what had arrived already.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

const QString gnome = QStringLiteral("org.gnome.desktop.interface/enable-animations=");
const QString kde = QStringLiteral("org.kde.kdeglobals.KDE/AnimationDurationFactor=");

} // namespace

TEST(ReducedMotion, WhatThePortalSays)
{
    struct Case {
        const char* name;
        QStringList portal; // empty: no portal at all
        bool reduced;
    };
    // GNOME's key says whether animations are on, so b:false means reduced. KDE's key is a factor,
    // so d:0 means reduced and d:1 does not.
    const Case cases[] = {
        {"no portal", {}, false},
        {"GNOME animations on", {gnome + "b:true"}, false},
        {"GNOME animations off", {gnome + "b:false"}, true},
        {"GNOME off through an old portal", {"--no-read-one", gnome + "b:false"}, true},
        {"KDE factor 0", {kde + "d:0"}, true},
        {"KDE factor 0 through an old portal", {"--no-read-one", kde + "d:0"}, true},
        {"KDE factor 1", {kde + "d:1"}, false},
        {"portal without either", {"--no-read-one"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateBuses buses;
        if (!c.portal.isEmpty() || std::string(c.name) == "portal without either") {
            ASSERT_TRUE(buses.startService(QStringList{"/usr/bin/python3", TAVLIN_SETTINGS_PORTAL} + c.portal,
                                           "org.tavlin.Test", false));
        }
        ReducedMotion motion(buses.session());
        motion.start();
        // A true result can be waited for. False is also what holds with no answer at all, so in
        // those cases settle() gives a wrong answer the time to show up.
        if (c.reduced) {
            EXPECT_TRUE(eventually([&] { return motion.reduced(); }));
        }
        settle(buses);
        EXPECT_EQ(motion.reduced(), c.reduced);
    }
}

TEST(ReducedMotion, FollowsAChangeWhileRunning)
{
    PrivateBuses buses;
    ASSERT_TRUE(buses.startService({"/usr/bin/python3", TAVLIN_SETTINGS_PORTAL, gnome + "b:true"}, "org.tavlin.Test", false));
    ReducedMotion motion(buses.session());
    // Attached before start(), so the count of 1 further down also proves that the first reading,
    // animations on, emitted nothing.
    QSignalSpy changed(&motion, &ReducedMotion::changed);
    motion.start();
    settle(buses);
    ASSERT_FALSE(motion.reduced());
    const auto change = [&](const QString& space, const QString& key, const QString& value) {
        QDBusMessage call = QDBusMessage::createMethodCall("org.tavlin.Test", "/org/tavlin/Test", "org.tavlin.Test", "Change");
        call << space << key << value;
        buses.session(QStringLiteral("control")).call(call);
    };
    change("org.gnome.desktop.interface", "enable-animations", "b:false");
    EXPECT_TRUE(eventually([&] { return motion.reduced(); }));
    EXPECT_EQ(changed.count(), 1);
    change("org.gnome.desktop.interface", "clock-format", "s:24h"); // another setting: nothing
    change("org.gnome.desktop.interface", "enable-animations", "b:true");
    EXPECT_TRUE(eventually([&] { return !motion.reduced(); }));
    // 2 and not 3: the clock-format change in between emitted nothing.
    EXPECT_EQ(changed.count(), 2);
}

TEST(ReducedMotion, AnswersOfTheWrongTypeCountForNothing)
{
    EXPECT_EQ(ReducedMotion::gnomeAnimations(QVariant(QStringLiteral("false"))), std::nullopt);
    // A value still wrapped in a QDBusVariant is unwrapped, while the text "false" above is not
    // taken for a boolean.
    EXPECT_EQ(ReducedMotion::gnomeAnimations(QVariant::fromValue(QDBusVariant(QVariant(false)))), false);
    EXPECT_EQ(ReducedMotion::kdeFactor(QVariant(QStringLiteral("slow"))), std::nullopt);
    EXPECT_EQ(ReducedMotion::kdeFactor(QVariant(0.5)), 0.5);
}
