/*
 * Checks the text report and the exit status of Diagnostics::diagnose. The first tests lay out a
 * machine as files under a temporary root and use a fake service, one runs the built program
 * itself, and the last puts the real ServiceManager and LogindLid on private buses. Power source
 * and sleep switch are read from the same root, so one tree describes the whole machine. Whole
 * reports are compared where the machine is made up, but only labels where the program reads the
 * real one.
 */
#include "EngineFakes.h"

#include "../daemon/FixtureRoot.h"

#include "BusStandIns.h"

#include "Diagnostics.h"
#include "power/LogindLid.h"
#include "power/PowerSource.h"
#include "registration/ServiceManager.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

using namespace tavlin;
using namespace tavlin::testing;
using namespace tavlin::testing::standIn;

namespace {

struct Report {
    int status;
    std::string text;
};

// Both the power source and the sleep switch get the same root. The version defaults to a release
// number, and an empty one is reported as "development".
Report diagnose(const FixtureRoot& root, FakeService& service, const QString& version = "2.0.0")
{
    PowerSource source(root.str());
    std::ostringstream out;
    const int status = Diagnostics::diagnose(version, service, source, SystemPower(root.str()), out);
    return {status, out.str()};
}

} // namespace

TEST(Diagnostics, Desktop)
{
    FixtureRoot root;
    // There is no battery, lid or thermal zone in this tree. The report must say "none" and
    // "unknown" for the first two and "nominal" for the last, and still succeed.
    root.supply("AC", {{"type", "Mains"}, {"online", "1"}});
    FakeService service;
    service.current = ServiceControl::State::notRegistered;
    const Report report = diagnose(root, service, "");
    EXPECT_EQ(report.status, 0);
    EXPECT_EQ(report.text, "Tavlin: development\n"
                           "Power service: notRegistered\n"
                           "SleepDisabled: false\n"
                           "LidClosed: unknown\n"
                           "Battery: none, on battery: false, charging: false\n"
                           "Thermal: nominal\n");
}

TEST(Diagnostics, LaptopOnBatteryWithTheOldServiceLeft)
{
    FixtureRoot root;
    root.supply("AC", {{"type", "Mains"}, {"online", "0"}});
    root.supply("BAT0", {{"type", "Battery"}, {"capacity", "64"}, {"status", "Discharging"}});
    root.lid("closed");
    // Thermal files count in thousandths of a degree: 99 °C is above the passive trip point of 95
    // °C, which is reported as serious.
    root.thermalZone(0, 99000, {{"passive", 95000}});
    // A unit linked to /dev/null is masked in systemd. A masked sleep target is what the report
    // calls SleepDisabled.
    root.link("run/systemd/system/sleep.target", "/dev/null");
    FakeService service;
    // The old service is reported next to the state of the new one, which the fake leaves at
    // enabled.
    service.legacy = true;
    const Report report = diagnose(root, service);
    EXPECT_EQ(report.status, 0);
    EXPECT_EQ(report.text, "Tavlin: 2.0.0\n"
                           "Power service: enabled, legacy 1.x installed\n"
                           "SleepDisabled: true\n"
                           "LidClosed: true\n"
                           "Battery: 64, on battery: true, charging: false\n"
                           "Thermal: serious\n");
}

TEST(Diagnostics, UnreadableSleepSwitchExitsWithOne)
{
    FixtureRoot root;
    // A directory that loops on itself cannot be looked into, not even by root.
    std::filesystem::create_directories(root / "etc/systemd");
    // The target is relative to the link's own directory, so the link resolves to itself and each
    // lookup below it fails. The parent directory has to exist before the link can be made.
    std::filesystem::create_symlink("system", root / "etc/systemd/system");
    FakeService service;
    const Report report = diagnose(root, service);
    EXPECT_EQ(report.status, 1);
    // Only this line is searched for, since the rest of the report is not the subject here.
    EXPECT_NE(report.text.find("SleepDisabled: unknown\n"), std::string::npos);
}

TEST(Diagnostics, TheProgramReportsWithoutADisplay)
{
    QProcess tavlin;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // With both display variables removed, the xcb platform has nothing to connect to, so a
    // finished report shows that this path needs no display.
    env.insert("QT_QPA_PLATFORM", "xcb"); // a GUI application would fail to start here
    tavlin.setProcessEnvironment(env);
    tavlin.start(TAVLIN_EXECUTABLE, {"--diagnose"});
    // The limit is in milliseconds, so a program that hangs fails the test after 20 seconds.
    ASSERT_TRUE(tavlin.waitForFinished(20000));
    // The report ends with a newline, and skipping empty parts keeps that from counting as a
    // seventh line.
    const QStringList lines = QString::fromUtf8(tavlin.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << tavlin.readAllStandardError().toStdString();
    EXPECT_TRUE(lines[0].startsWith("Tavlin: "));
    EXPECT_TRUE(lines[1].startsWith("Power service: "));
    EXPECT_TRUE(lines[2].startsWith("SleepDisabled: "));
    EXPECT_TRUE(lines[5].startsWith("Thermal: "));
    // The values depend on the machine running the test, so the exit code is checked against the
    // line the program itself printed.
    EXPECT_EQ(tavlin.exitCode(), lines[2] == "SleepDisabled: unknown" ? 1 : 0);
}

// The report on the machines whose readings went wrong before: the real registration over a
// stand-in of systemd's manager, logind on a private bus where the machine has it, and the
// power source over a fixture tree.
TEST(Diagnostics, MachinesWhoseReadingsWentWrong)
{
    // make fills the fixture tree, and expected is the complete report for it. logindLid is what
    // logind answers to whether the lid is closed.
    struct Machine {
        const char* name;
        std::function<void(const FixtureRoot&)> make;
        std::optional<bool> logindLid; // absent: no logind
        std::string expected;
    };
    // The charger's online value of 2 counts as mains, and 30 of 60 gives 50%. Two batteries are
    // added up before dividing: 10 + 40 of 24 + 46 is 50 / 70, or 71%, where averaging their own
    // percentages would give 64. On the desktop, zone 1 at 96 °C is past its hot point of 95 but
    // below critical at 110, and the report already says critical; the cool zone 0 does not soften
    // that. Its lid stays unknown although logind answers false.
    const Machine machines[] = {
        {"a PPS charger",
         [](const FixtureRoot& r) {
             r.supply("tcpm-source-psy-4-0022", {{"type", "USB"}, {"online", "2"}});
             r.supply("BAT0", {{"type", "Battery"}, {"energy_now", "30000000"}, {"energy_full", "60000000"}, {"status", "Charging"}});
             r.lid("open");
         },
         std::nullopt,
         "Tavlin: 2.0.0\nPower service: enabled\nSleepDisabled: false\nLidClosed: false\n"
         "Battery: 50, on battery: false, charging: true\nThermal: nominal\n"},
        {"a laptop with two batteries",
         [](const FixtureRoot& r) {
             r.supply("AC", {{"type", "Mains"}, {"online", "0"}});
             r.supply("BAT0", {{"type", "Battery"}, {"energy_now", "10000000"}, {"energy_full", "24000000"}, {"status", "Discharging"}});
             r.supply("BAT1", {{"type", "Battery"}, {"energy_now", "40000000"}, {"energy_full", "46000000"}, {"status", "Discharging"}});
             r.lid("closed");
             r.link("run/systemd/system/sleep.target", "/dev/null");
         },
         std::nullopt,
         "Tavlin: 2.0.0\nPower service: enabled\nSleepDisabled: true\nLidClosed: true\n"
         "Battery: 71, on battery: true, charging: false\nThermal: nominal\n"},
        {"a laptop whose lid only logind shows",
         [](const FixtureRoot& r) {
             r.supply("AC", {{"type", "Mains"}, {"online", "1"}});
             r.supply("BAT0", {{"type", "Battery"}, {"capacity", "90"}, {"status", "Full"}});
             r.write("sys/class/input/input0/capabilities/sw", "0\n");
             r.write("sys/class/input/input5/capabilities/sw", "1\n");
         },
         true,
         "Tavlin: 2.0.0\nPower service: enabled\nSleepDisabled: false\nLidClosed: true\n"
         "Battery: 90, on battery: false, charging: false\nThermal: nominal\n"},
        {"a desktop with a hot zone",
         [](const FixtureRoot& r) {
             r.supply("AC", {{"type", "Mains"}, {"online", "1"}});
             r.thermalZone(0, 45000, {{"passive", 80000}, {"critical", 105000}});
             r.thermalZone(1, 96000, {{"passive", 85000}, {"hot", 95000}, {"critical", 110000}});
         },
         false,
         "Tavlin: 2.0.0\nPower service: enabled\nSleepDisabled: false\nLidClosed: unknown\n"
         "Battery: none, on battery: false, charging: false\nThermal: critical\n"},
    };
    for (const Machine& m : machines) {
        FixtureRoot root;
        m.make(root);
        // Each machine gets its own buses and its own tree, so no state carries over to the next
        // one.
        PrivateBuses buses;
        const QString state = QString::fromStdString((root / "manager.state").string());
        ASSERT_TRUE(startSystemdManager(buses, state)) << m.name;
        root.write("manager.state", "enabled\n");
        if (m.logindLid) {
            ASSERT_TRUE(startLogind(buses, *m.logindLid)) << m.name;
        }
        ServiceManager::Environment env;
        env.service = "app.tavlin.power";
        env.prefix = "/usr";
        env.installed = true;
        env.root = QString::fromStdString(root.str());
        // This path and the one for pkexec do not exist, so the test cannot run the machine's own
        // tools or open a password prompt.
        env.systemctl = "/nonexistent/systemctl";
        env.bus = buses.system(QStringLiteral("tavlin"));
        AdminScript admin(QStringLiteral("/nonexistent/pkexec"));
        ServiceManager manager(env, admin);
        LogindLid lid(buses.system(QStringLiteral("lid")));
        // The lid's state arrives over the bus. Waiting here makes sure it is loaded before the
        // report asks for it.
        QCoro::waitFor(lid.load());
        // The callback refers to lid, which is declared earlier and therefore outlives the source.
        PowerSource source(root.str(), [&] { return lid.closed(); });
        std::ostringstream out;
        EXPECT_EQ(Diagnostics::diagnose("2.0.0", manager, source, SystemPower(root.str()), out), 0) << m.name;
        EXPECT_EQ(out.str(), m.expected) << m.name;
    }
}
