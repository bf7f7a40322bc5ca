/*
 * Checks how PowerSource turns the files of sysfs and procfs, and logind's answer about the lid,
 * into one PowerReading. FixtureRoot plays the file system: a test writes supplies, lid switches
 * and thermal zones below a temporary root, and PowerSource reads from that root. Most tests are
 * tables whose rows start from a fresh root, so that no file of one case leaks into the next. One
 * test keeps a single source while the files change, to separate what is looked up once from what
 * is read every time.
 */
#include "power/PowerSource.h"

#include "../daemon/FixtureRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

using namespace tavlin;
using tavlin::testing::FixtureRoot;


TEST(PowerSource, DesktopWithoutBatteryOrLid)
{
    FixtureRoot root;
    root.supply("AC", {{"type", "Mains"}, {"online", "1"}});
    const PowerReading reading = PowerSource(root.str()).read();
    // The fields are battery, on battery, charging, lid closed and thermal level. Without a
    // battery or a lid the two optional ones stay empty, which is not the same as 0 or open.
    EXPECT_EQ(reading, (PowerReading{std::nullopt, false, false, std::nullopt, ThermalLevel::nominal}));
    EXPECT_EQ(PowerSource(root.str() + "/nothing").read(), PowerReading{}) << "no sysfs at all";
}

TEST(PowerSource, LaptopOnBatteryAndCharging)
{
    FixtureRoot root;
    root.supply("AC", {{"type", "Mains"}, {"online", "0"}});
    root.supply("BAT0", {{"type", "Battery"}, {"energy_now", "25000000"}, {"energy_full", "50000000"},
                          {"status", "Discharging"}});
    root.lid("closed");
    PowerReading reading = PowerSource(root.str()).read();
    EXPECT_EQ(reading, (PowerReading{50, true, false, true, ThermalLevel::nominal}));

    // Rewrites only the attributes given; the type and the energies from above stay, so the charge
    // still reads 50.
    root.supply("AC", {{"online", "1"}});
    root.supply("BAT0", {{"status", "Charging"}});
    root.lid("open");
    reading = PowerSource(root.str()).read();
    EXPECT_EQ(reading, (PowerReading{50, false, true, false, ThermalLevel::nominal}));

    // A USB-C adapter counts as the adapter too, also a PPS charger ("online, programmable").
    root.supply("AC", {{"online", "0"}});
    root.supply("ucsi-source-psy-USBC000:001", {{"type", "USB"}, {"online", "1"}});
    EXPECT_FALSE(PowerSource(root.str()).read().onBattery);
    root.supply("ucsi-source-psy-USBC000:001", {{"online", "0"}});
    root.supply("tcpm-source-psy-4-0022", {{"type", "USB"}, {"online", "2"}});
    EXPECT_FALSE(PowerSource(root.str()).read().onBattery) << "a PPS charger is online";
    root.supply("tcpm-source-psy-4-0022", {{"online", "0"}});
    // The three adapters now read 0 while BAT0 still says Charging, so being on battery follows
    // the adapters and not the battery's status.
    EXPECT_TRUE(PowerSource(root.str()).read().onBattery);
}

TEST(PowerSource, SeveralInternalBatteriesReadAsOne)
{
    struct Case {
        const char* name;
        std::function<void(const FixtureRoot&)> make;
        std::optional<int> battery;
        bool charging;
    };
    const Case cases[] = {
        // 10 Wh of 24 in the first pack, 40 of 46 in the second: 50 of 70 in all.
        {"energies summed",
         [](auto& r) {
             // The energies are summed before dividing: 50 / 70 is 71.4 %, read as 71. Averaging
             // the packs' own 41.7 % and 87.0 % would give 64.
             r.supply("BAT0", {{"type", "Battery"}, {"energy_now", "10000000"}, {"energy_full", "24000000"}, {"status", "Discharging"}});
             r.supply("BAT1", {{"type", "Battery"}, {"energy_now", "40000000"}, {"energy_full", "46000000"}, {"status", "Discharging"}});
         },
         71, false},
        // 1 Ah of 2 at 10 V beside 9 Wh of 10: 19 of 30.
        {"charge times voltage",
         [](auto& r) {
             // Charges cannot be added to energies, so they are first multiplied by the design
             // voltage: 1 Ah at 10 V is 10 Wh, of 20 when full. With the other pack that is 19 /
             // 30, or 63. One charging pack is enough for the whole to count as charging.
             r.supply("BAT0", {{"type", "Battery"}, {"charge_now", "1000000"}, {"charge_full", "2000000"}, {"voltage_min_design", "10000000"}});
             r.supply("BAT1", {{"type", "Battery"}, {"energy_now", "9000000"}, {"energy_full", "10000000"}, {"status", "Charging"}});
         },
         63, true},
        // 20 % of a 60 Wh pack beside 80 % of a 20 Wh pack: 28 of 80.
        {"capacities weighted by their design energy",
         [](auto& r) {
             // 20 % of 60 Wh is 12 and 80 % of 20 Wh is 16, so 28 / 80 gives 35. A plain average
             // would give 50.
             r.supply("BAT0", {{"type", "Battery"}, {"capacity", "20"}, {"energy_full_design", "60000000"}});
             r.supply("BAT1", {{"type", "Battery"}, {"capacity", "80"}, {"energy_full_design", "20000000"}});
         },
         35, false},
        {"capacities without design energy averaged",
         [](auto& r) {
             // With no energy to weigh by, the packs count alike: (20 + 70) / 2 is 45.
             r.supply("BAT0", {{"type", "Battery"}, {"capacity", "20"}});
             r.supply("BAT1", {{"type", "Battery"}, {"capacity", "70"}, {"status", "Charging"}});
         },
         45, true},
        {"an empty bay is no battery",
         [](auto& r) {
             // The attributes of an empty bay are ignored altogether: its 0 % would pull the
             // charge down to 32, and its status would report charging.
             r.supply("BAT0", {{"type", "Battery"}, {"present", "0"}, {"capacity", "0"}, {"status", "Charging"}});
             r.supply("BAT1", {{"type", "Battery"}, {"present", "1"}, {"capacity", "64"}});
         },
         64, false},
    };
    for (const Case& c : cases) {
        FixtureRoot root;
        c.make(root);
        const PowerReading reading = PowerSource(root.str()).read();
        EXPECT_EQ(reading.battery, c.battery) << c.name;
        EXPECT_EQ(reading.charging, c.charging) << c.name;
    }
    FixtureRoot bayOnly;
    // The adapter is offline, yet the machine is not on battery, because that takes a battery that
    // is present.
    bayOnly.supply("AC", {{"type", "Mains"}, {"online", "0"}});
    bayOnly.supply("BAT1", {{"type", "Battery"}, {"present", "0"}});
    EXPECT_EQ(PowerSource(bayOnly.str()).read(), PowerReading{}) << "an empty bay alone: no battery, not on battery";
}

TEST(PowerSource, WhichBatteryAndItsCharge)
{
    struct Case {
        const char* name;
        std::function<void(const FixtureRoot&)> make;
        std::optional<int> battery;
    };
    // The first rows fix the rounding and the range: 33.3 gives 33, 66.7 gives 67, 0.5 gives 1,
    // and 110 of 100 is held at 100. A full value of 0 is never divided by; the next source of a
    // percentage is tried, and without one the battery is left out.
    const Case cases[] = {
        {"1 of 3", [](auto& r) { r.supply("BAT0", {{"type", "Battery"}, {"charge_now", "1"}, {"charge_full", "3"}}); }, 33},
        {"2 of 3", [](auto& r) { r.supply("BAT0", {{"type", "Battery"}, {"charge_now", "2"}, {"charge_full", "3"}}); }, 67},
        {"half rounds up", [](auto& r) { r.supply("BAT0", {{"type", "Battery"}, {"charge_now", "1"}, {"charge_full", "200"}}); }, 1},
        {"over full", [](auto& r) { r.supply("BAT0", {{"type", "Battery"}, {"charge_now", "110"}, {"charge_full", "100"}}); }, 100},
        {"capacity only", [](auto& r) { r.supply("BAT0", {{"type", "Battery"}, {"capacity", "42"}}); }, 42},
        {"full of zero skipped", [](auto& r) { r.supply("BAT0", {{"type", "Battery"}, {"energy_now", "5"}, {"energy_full", "0"}}); }, std::nullopt},
        // Firmware that reads a full of 0 still gives the driver's percentage, or its charges.
        {"energy full of zero, capacity present",
         [](auto& r) { r.supply("BAT0", {{"type", "Battery"}, {"energy_now", "5"}, {"energy_full", "0"}, {"capacity", "12"}}); },
         12},
        {"energy full of zero, charges present",
         [](auto& r) {
             // Shows the order of the sources: the energies are unusable, so the charges give 1 /
             // 4 = 25, ahead of the capacity of 90.
             r.supply("BAT0", {{"type", "Battery"}, {"energy_now", "0"}, {"energy_full", "0"}, {"charge_now", "1"},
                               {"charge_full", "4"}, {"capacity", "90"}});
         },
         25},
        {"charge full of zero, capacity present",
         [](auto& r) { r.supply("BAT0", {{"type", "Battery"}, {"charge_now", "5"}, {"charge_full", "0"}, {"capacity", "8"}}); },
         8},
        {"energy full of zero beside a sound battery",
         [](auto& r) {
             // Its energies are unusable, but 10 % of the 40 Wh design energy still counts as 4
             // Wh. With 30 of 40 from the second pack that is 34 / 80, or 42.5, which rounds to
             // 43.
             r.supply("BAT0", {{"type", "Battery"}, {"energy_now", "5"}, {"energy_full", "0"}, {"capacity", "10"},
                               {"energy_full_design", "40000000"}});
             r.supply("BAT1", {{"type", "Battery"}, {"energy_now", "30000000"}, {"energy_full", "40000000"}});
         },
         43},
        {"zero full, then a second battery",
         [](auto& r) {
             // This pack gives no percentage in any way, so it is dropped rather than counted as
             // 0, and the second one alone decides.
             r.supply("BAT0", {{"type", "Battery"}, {"energy_now", "5"}, {"energy_full", "0"}});
             r.supply("BAT1", {{"type", "Battery"}, {"capacity", "70"}});
         },
         70},
        {"UPS listed first is skipped",
         [](auto& r) {
             // Its name sorts before BAT0, so taking the first supply that has a capacity would
             // read 12.
             r.supply("AAA-ups", {{"type", "UPS"}, {"capacity", "12"}});
             r.supply("BAT0", {{"type", "Battery"}, {"capacity", "90"}});
         },
         90},
        {"a mouse is not the battery",
         [](auto& r) { r.supply("hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "5"}}); },
         std::nullopt},
    };
    for (const Case& c : cases) {
        FixtureRoot root;
        c.make(root);
        EXPECT_EQ(PowerSource(root.str()).read().battery, c.battery) << c.name;
    }
    // There is no adapter here either, so a mouse battery taken for the machine's own would show
    // up as being on battery.
    FixtureRoot mouseOnly;
    mouseOnly.supply("hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "5"}});
    EXPECT_FALSE(PowerSource(mouseOnly.str()).read().onBattery) << "a mouse battery does not mean on battery";
}

// Temperatures are in thousandths of a degree. The level is fair from 5 degrees below the lowest
// passive trip, serious from that trip on, and critical from the hot trip or from 5 degrees below
// the critical one. So a critical trip at 100 degrees already acts at 95, while 94 is still
// nominal.
TEST(PowerSource, ThermalLevelActsBeforeTheKernelPowersOff)
{
    using Trips = std::vector<std::pair<std::string, int>>;
    struct Case {
        const char* name;
        std::vector<std::pair<int, Trips>> zones;
        ThermalLevel expected;
    };
    const Trips trips{{"passive", 80000}, {"hot", 95000}, {"critical", 105000}};
    // Trips of the type active set no level, and neither does a zone without trips, however hot it
    // reads: 120 degrees stays nominal. With two zones, the worse level is the one reported.
    const Case cases[] = {
        {"cool", {{50000, trips}}, ThermalLevel::nominal},
        {"just below the band under passive", {{74999, trips}}, ThermalLevel::nominal},
        {"within 5 degrees below passive", {{75000, trips}}, ThermalLevel::fair},
        {"passive reached", {{80000, trips}}, ThermalLevel::serious},
        {"between passive and hot", {{94999, trips}}, ThermalLevel::serious},
        {"hot reached", {{95000, trips}}, ThermalLevel::critical},
        {"critical alone, 6 degrees below", {{94000, {{"critical", 100000}}}}, ThermalLevel::nominal},
        {"critical alone, 5 degrees below", {{95000, {{"critical", 100000}}}}, ThermalLevel::critical},
        {"the lowest passive trip sets the band", {{65000, {{"passive", 90000}, {"passive", 70000}}}}, ThermalLevel::fair},
        {"the lowest passive trip reached", {{70000, {{"passive", 90000}, {"passive", 70000}}}}, ThermalLevel::serious},
        {"hottest zone wins", {{40000, trips}, {97000, trips}}, ThermalLevel::critical},
        {"no trip points", {{120000, {}}}, ThermalLevel::nominal},
        {"active trips do not count", {{70000, {{"active", 60000}}}}, ThermalLevel::nominal},
    };
    for (const Case& c : cases) {
        FixtureRoot root;
        for (std::size_t i = 0; i < c.zones.size(); ++i)
            root.thermalZone(static_cast<int>(i), c.zones[i].first, c.zones[i].second);
        EXPECT_EQ(PowerSource(root.str()).read().thermal, c.expected) << c.name;
    }
}

TEST(PowerSource, ThisMachineReadsWithoutFailing)
{
    // Reads the real machine, whose hardware is unknown, so only the range of a battery that is
    // there can be checked.
    const PowerReading reading = PowerSource().read();
    if (reading.battery) {
        EXPECT_GE(*reading.battery, 0);
        EXPECT_LE(*reading.battery, 100);
    }
}

TEST(PowerSource, OneSourceFollowsTheLidAndThermalZonesAsTheyChange)
{
    FixtureRoot root;
    PowerSource source(root.str());
    EXPECT_EQ(source.read().lidClosed, std::nullopt);
    root.lid("closed");
    EXPECT_EQ(source.read().lidClosed, true) << "a lid switch that appears later is found";
    root.lid("open");
    EXPECT_EQ(source.read().lidClosed, false);
    std::filesystem::remove_all(root / "proc/acpi/button/lid/LID0");
    // The switch moves from LID0 to LID1, so a source that held on to the path it found first
    // would lose the lid.
    root.write("proc/acpi/button/lid/LID1/state", "state:      closed\n");
    EXPECT_EQ(source.read().lidClosed, true) << "a renamed switch is looked for again";

    EXPECT_EQ(source.read().thermal, ThermalLevel::nominal);
    root.thermalZone(0, 50000, {{"critical", 100000}});
    EXPECT_EQ(source.read().thermal, ThermalLevel::nominal) << "zones are scanned once";
    root.thermalZone(0, 100000, {{"critical", 100000}});
    // Created after the zone exists, so its scan finds it, now at its critical trip. The second
    // read must give the same level from the zones already found.
    PowerSource fresh(root.str());
    EXPECT_EQ(fresh.read().thermal, ThermalLevel::critical);
    EXPECT_EQ(fresh.read().thermal, ThermalLevel::critical);
    root.thermalZone(0, 20000, {{"critical", 100000}});
    EXPECT_EQ(fresh.read().thermal, ThermalLevel::nominal) << "temperatures are read every time";
}

// logind's answer counts only where the machine shows a lid, in procfs or as an input switch. It
// then goes before procfs, and procfs is used while logind is silent. An input switch alone tells
// that there is a lid but not its state, so with logind silent the state stays unknown.
TEST(PowerSource, TheLidFromLogindWhereTheMachineHasOne)
{
    struct Case {
        const char* name;
        const char* proc;     // the procfs lid state, or none
        const char* inputSw;  // an input device's switch bitmap, or none
        std::optional<bool> logind;
        std::optional<bool> expected;
    };
    // The bitmaps are hexadecimal words with the lowest last, and bit 0 is the lid. So 1 is a lid,
    // 2 is only the tablet-mode switch at bit 1, and in "20 3" the last word has both.
    const Case cases[] = {
        {"a desktop: logind's false only means no lid", nullptr, nullptr, false, std::nullopt},
        {"a desktop with a tablet-mode switch", nullptr, "2", false, std::nullopt},
        {"the lid only an input switch", nullptr, "1", true, true},
        {"the lid in a wide bitmap", nullptr, "20 3", false, false},
        {"an input switch, logind silent", nullptr, "1", std::nullopt, std::nullopt},
        {"logind before procfs", "closed", nullptr, false, false},
        {"procfs while logind is silent", "closed", nullptr, std::nullopt, true},
    };
    for (const Case& c : cases) {
        FixtureRoot root;
        if (c.proc)
            root.lid(c.proc);
        // A bitmap without bits is present in every case, so the mere existence of the file must
        // not count as a lid.
        root.write("sys/class/input/input0/capabilities/sw", "0\n"); // a keyboard
        if (c.inputSw)
            root.write("sys/class/input/input7/capabilities/sw", std::string(c.inputSw) + "\n");
        // The function passed in stands for logind; an empty optional means that it gives no
        // answer.
        PowerSource source(root.str(), [&] { return c.logind; });
        EXPECT_EQ(source.read().lidClosed, c.expected) << c.name;
    }
}
