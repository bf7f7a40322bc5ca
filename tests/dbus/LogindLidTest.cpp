/*
 * Checks how logind's report and the machine's own files combine into the lid state that
 * PowerSource reads. LogindLid supplies its value through a callback, and a fixture root supplies
 * the files. load() is awaited before the first reading, because logind's answer comes over the
 * bus.
 */
#include "BusStandIns.h"

#include "../daemon/FixtureRoot.h"

#include "power/LogindLid.h"
#include "power/PowerSource.h"

#include <gtest/gtest.h>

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

// Closed, closed again, open: the counter goes 1, 1, 2, because a repeated state is not reported.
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

// Without logind closed() is empty, not false, so the procfs file decides. On the desktop it is
// false, but no file shows a lid, so the reading stays empty.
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
    // The laptop fixture has 1 here; with 0 this input offers no lid.
    desktop.write("sys/class/input/input0/capabilities/sw", "0\n");
    EXPECT_EQ(PowerSource(desktop.str(), [&] { return desktopLid.closed(); }).read().lidClosed, std::nullopt)
        << "logind's false on a desktop means no lid";
}
