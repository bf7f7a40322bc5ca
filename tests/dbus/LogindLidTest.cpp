#include "BusStandIns.h"

#include "../daemon/FixtureRoot.h"

#include "power/LogindLid.h"
#include "power/PowerSource.h"

#include <QDBusConnectionInterface>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

using namespace tavlin;
using namespace tavlin::testing;
using namespace tavlin::testing::standIn;

namespace {

// A laptop whose lid shows only as an input switch: no procfs lid at all.
void inputLid(const FixtureRoot& root)
{
    root.write("sys/class/input/input3/capabilities/sw", "1\n");
}

} // namespace

TEST(LogindLid, FollowsLogindsSignal)
{
    PrivateBuses buses;
    ASSERT_TRUE(startLogind(buses, false));
    FixtureRoot root;
    inputLid(root);
    LogindLid lid(buses.system(QStringLiteral("lid")));
    QCoro::waitFor(lid.load());
    PowerSource source(root.str(), [&] { return lid.closed(); });
    EXPECT_EQ(source.read().lidClosed, false);

    int changes = 0;
    QObject::connect(&lid, &LogindLid::changed, [&] { ++changes; });
    ASSERT_TRUE(setLid(buses, true));
    EXPECT_TRUE(eventually([&] { return changes == 1; })) << "the signal is the event";
    EXPECT_EQ(source.read().lidClosed, true);
    ASSERT_TRUE(setLid(buses, true));
    ASSERT_TRUE(setLid(buses, false));
    EXPECT_TRUE(eventually([&] { return changes == 2; })) << "a repeat is no change";
    EXPECT_EQ(source.read().lidClosed, false);

}

TEST(LogindLid, WithoutLogindTheLidIsProcfssAndADesktopHasNone)
{
    PrivateBuses buses; // nothing runs on it
    LogindLid lid(buses.system(QStringLiteral("lid")));
    QCoro::waitFor(lid.load());
    EXPECT_EQ(lid.closed(), std::nullopt);

    FixtureRoot laptop;
    laptop.lid("closed");
    EXPECT_EQ(PowerSource(laptop.str(), [&] { return lid.closed(); }).read().lidClosed, true);

    PrivateBuses withLogind;
    ASSERT_TRUE(startLogind(withLogind, false));
    LogindLid desktopLid(withLogind.system(QStringLiteral("lid")));
    QCoro::waitFor(desktopLid.load());
    EXPECT_EQ(desktopLid.closed(), false);
    FixtureRoot desktop;
    desktop.write("sys/class/input/input0/capabilities/sw", "0\n");
    EXPECT_EQ(PowerSource(desktop.str(), [&] { return desktopLid.closed(); }).read().lidClosed, std::nullopt)
        << "logind's false on a desktop means no lid";
}

TEST(LogindLid, WhileLogindIsGoneTheLidIsProcfssAgain)
{
    PrivateBuses buses;
    QDBusConnection watch = buses.system(QStringLiteral("watch"));
    // A logind of our own to stop and start again.
    const auto startLogind = [&](bool closed) {
        auto logind = std::make_unique<QProcess>();
        logind->setProcessEnvironment(buses.environment());
        logind->start(python, {"-m", "dbusmock", "--template", "logind"});
        EXPECT_TRUE(eventually([&] { return watch.interface()->isServiceRegistered("org.freedesktop.login1").value(); }));
        mock(watch, "org.freedesktop.login1", "/org/freedesktop/login1", "AddProperty",
             {QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("LidClosed"), QVariant::fromValue(QDBusVariant(closed))});
        // A question asked before the property was there is answered by its signal.
        EXPECT_TRUE(setLid(buses, closed));
        return logind;
    };
    FixtureRoot root;
    root.lid("open");
    auto logind = startLogind(true);
    LogindLid lid(buses.system(QStringLiteral("lid")));
    QCoro::waitFor(lid.load());
    PowerSource source(root.str(), [&] { return lid.closed(); });
    EXPECT_EQ(source.read().lidClosed, true) << "logind's word first";

    int changes = 0;
    QObject::connect(&lid, &LogindLid::changed, [&] { ++changes; });
    logind->kill();
    logind->waitForFinished(5000);
    EXPECT_TRUE(eventually([&] { return !lid.closed().has_value(); }));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(source.read().lidClosed, false) << "procfs while logind is gone";

    logind = startLogind(true);
    EXPECT_TRUE(eventually([&] { return lid.closed() == true; })) << "a logind that comes back is heard again";
    EXPECT_EQ(source.read().lidClosed, true);
    logind->kill();
    logind->waitForFinished(5000);
}
