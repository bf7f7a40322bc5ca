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

    root.supply("AC", {{"online", "1"}});
    root.supply("BAT0", {{"status", "Charging"}});
    root.lid("open");
    reading = PowerSource(root.str()).read();
    EXPECT_EQ(reading, (PowerReading{50, false, true, false, ThermalLevel::nominal}));

    // A USB-C adapter counts as the adapter too.
    root.supply("AC", {{"online", "0"}});
    root.supply("ucsi-source-psy-USBC000:001", {{"type", "USB"}, {"online", "1"}});
    EXPECT_FALSE(PowerSource(root.str()).read().onBattery);
}

TEST(PowerSource, WhichBatteryAndItsCharge)
{
    struct Case {
        const char* name;
        std::function<void(const FixtureRoot&)> make;
        std::optional<int> battery;
    };
    const Case cases[] = {
        {"1 of 3", [](auto& r) { r.supply("BAT0", {{"type", "Battery"}, {"charge_now", "1"}, {"charge_full", "3"}}); }, 33},
        {"2 of 3", [](auto& r) { r.supply("BAT0", {{"type", "Battery"}, {"charge_now", "2"}, {"charge_full", "3"}}); }, 67},
        {"half rounds up", [](auto& r) { r.supply("BAT0", {{"type", "Battery"}, {"charge_now", "1"}, {"charge_full", "200"}}); }, 1},
        {"over full", [](auto& r) { r.supply("BAT0", {{"type", "Battery"}, {"charge_now", "110"}, {"charge_full", "100"}}); }, 100},
        {"capacity only", [](auto& r) { r.supply("BAT0", {{"type", "Battery"}, {"capacity", "42"}}); }, 42},
        {"full of zero skipped", [](auto& r) { r.supply("BAT0", {{"type", "Battery"}, {"energy_now", "5"}, {"energy_full", "0"}}); }, std::nullopt},
        {"zero full, then a second battery",
         [](auto& r) {
             r.supply("BAT0", {{"type", "Battery"}, {"energy_now", "5"}, {"energy_full", "0"}});
             r.supply("BAT1", {{"type", "Battery"}, {"capacity", "70"}});
         },
         70},
        {"UPS listed first is skipped",
         [](auto& r) {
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
    FixtureRoot mouseOnly;
    mouseOnly.supply("hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "5"}});
    EXPECT_FALSE(PowerSource(mouseOnly.str()).read().onBattery) << "a mouse battery does not mean on battery";
}

TEST(PowerSource, ThermalLevelIsTheHighestTripReachedOverAllZones)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::vector<std::pair<std::string, int>>>> zones;
        ThermalLevel expected;
    };
    const std::vector<std::pair<std::string, int>> trips{{"passive", 80000}, {"hot", 95000}, {"critical", 105000}};
    const Case cases[] = {
        {"cool", {{50000, trips}}, ThermalLevel::nominal},
        {"passive", {{85000, trips}}, ThermalLevel::fair},
        {"hot", {{96000, trips}}, ThermalLevel::serious},
        {"critical reached", {{105000, trips}}, ThermalLevel::critical},
        {"hottest zone wins", {{40000, trips}, {97000, trips}}, ThermalLevel::serious},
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
    root.write("proc/acpi/button/lid/LID1/state", "state:      closed\n");
    EXPECT_EQ(source.read().lidClosed, true) << "a renamed switch is looked for again";

    EXPECT_EQ(source.read().thermal, ThermalLevel::nominal);
    root.thermalZone(0, 50000, {{"critical", 100000}});
    EXPECT_EQ(source.read().thermal, ThermalLevel::nominal) << "zones are scanned once";
    root.thermalZone(0, 100000, {{"critical", 100000}});
    PowerSource fresh(root.str());
    EXPECT_EQ(fresh.read().thermal, ThermalLevel::critical);
    EXPECT_EQ(fresh.read().thermal, ThermalLevel::critical);
    root.thermalZone(0, 20000, {{"critical", 100000}});
    EXPECT_EQ(fresh.read().thermal, ThermalLevel::nominal) << "temperatures are read every time";
}
