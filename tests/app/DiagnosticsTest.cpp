#include "EngineFakes.h"

#include "../daemon/FixtureRoot.h"

#include "Diagnostics.h"
#include "power/PowerSource.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using namespace tavlin;
using namespace tavlin::testing;

namespace {

struct Report {
    int status;
    std::string text;
};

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
    root.thermalZone(0, 99000, {{"passive", 95000}});
    root.link("run/systemd/system/sleep.target", "/dev/null");
    FakeService service;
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
    std::filesystem::create_symlink("system", root / "etc/systemd/system");
    FakeService service;
    const Report report = diagnose(root, service);
    EXPECT_EQ(report.status, 1);
    EXPECT_NE(report.text.find("SleepDisabled: unknown\n"), std::string::npos);
}

TEST(Diagnostics, TheProgramReportsWithoutADisplay)
{
    QProcess tavlin;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb"); // a GUI application would fail to start here
    tavlin.setProcessEnvironment(env);
    tavlin.start(TAVLIN_EXECUTABLE, {"--diagnose"});
    ASSERT_TRUE(tavlin.waitForFinished(20000));
    const QStringList lines = QString::fromUtf8(tavlin.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << tavlin.readAllStandardError().toStdString();
    EXPECT_TRUE(lines[0].startsWith("Tavlin: "));
    EXPECT_TRUE(lines[1].startsWith("Power service: "));
    EXPECT_TRUE(lines[2].startsWith("SleepDisabled: "));
    EXPECT_TRUE(lines[5].startsWith("Thermal: "));
    EXPECT_EQ(tavlin.exitCode(), lines[2] == "SleepDisabled: unknown" ? 1 : 0);
}
