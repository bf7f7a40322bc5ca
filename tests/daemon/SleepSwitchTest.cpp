#include "FixtureRoot.h"
#include "ManagerStandIn.h"
#include "SleepSwitch.h"

#include "ipc/SystemPower.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace tavlin;
using tavlin::testing::FixtureRoot;
using tavlin::testing::ManagerStandIn;

TEST(SleepSwitch, Arguments)
{
    const SleepSwitch production;
    EXPECT_EQ(production.arguments(true),
              (std::vector<std::string>{"/usr/bin/systemctl", "--runtime", "mask", "sleep.target",
                                        "suspend.target", "hibernate.target", "hybrid-sleep.target",
                                        "suspend-then-hibernate.target"}));
    EXPECT_EQ(production.arguments(false)[2], "unmask");
    EXPECT_EQ(SleepSwitch("/tmp/x").arguments(true)[1], "--root=/tmp/x");
}

TEST(SleepSwitch, MasksAndUnmasksWithTheRealTool)
{
    FixtureRoot root;
    root.installSleepTargets();
    const SleepSwitch sleepSwitch(root.str());
    const SystemPower power(root.str());
    ASSERT_TRUE(sleepSwitch.set(true));
    EXPECT_EQ(power.sleepDisabled(), true);
    for (const std::string& target : SleepSwitch::targets())
        EXPECT_EQ(power.unitMasked(target), true) << target;
    ASSERT_TRUE(sleepSwitch.set(false));
    EXPECT_EQ(power.sleepDisabled(), false);
    EXPECT_TRUE(sleepSwitch.set(false)) << "switching on twice is harmless";
}

TEST(SleepSwitch, AdministratorUnitBeatsTheRuntimeMaskAndOursIsUndone)
{
    FixtureRoot root;
    root.installSleepTargets();
    root.write("etc/systemd/system/suspend.target", "[Unit]\nDescription=admin\n");
    const SleepSwitch sleepSwitch(root.str());
    const SystemPower power(root.str());
    EXPECT_FALSE(sleepSwitch.set(true));
    EXPECT_EQ(power.unitMaskedAtRuntime("sleep.target"), false) << "our own masks are taken back";
}

TEST(SleepSwitch, FailingToolReportsFailure)
{
    FixtureRoot root;
    root.installSleepTargets();
    root.write("run/systemd/system", "not a directory");
    EXPECT_FALSE(SleepSwitch(root.str()).set(true));
    EXPECT_FALSE(SleepSwitch("/", "/nonexistent/systemctl").set(false)) << "tool that cannot start";
    EXPECT_FALSE(SleepSwitch(root.str(), "/bin/false").set(false)) << "non-zero status";
}

TEST(SleepSwitch, TheToolSeesOnlyPath)
{
    FixtureRoot root;
    root.installSleepTargets();
    const std::string tool = (root.path() / "systemctl").string();
    const std::string seen = (root.path() / "environment").string();
    // A stand-in that records its environment, then fails so that nothing else is checked.
    root.write("systemctl", "#!/bin/sh\n/usr/bin/env -0 > '" + seen + "'\nexit 1\n");
    std::filesystem::permissions(tool, std::filesystem::perms(0755));
    setenv("TAVLIN_SECRET", "must not reach the tool", 1);
    EXPECT_FALSE(SleepSwitch(root.str(), tool).set(true));
    unsetenv("TAVLIN_SECRET");
    std::ifstream in(seen);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("PATH=/usr/bin:/bin:/usr/sbin:/sbin"), std::string::npos);
    EXPECT_EQ(all.find("TAVLIN_SECRET"), std::string::npos);
    EXPECT_EQ(all.find("HOME="), std::string::npos);
}


TEST(SleepSwitch, ThroughTheManagerTheMasksAreInEffectBeforeItAnswers)
{
    struct Case {
        const char* name;
        bool loadedBefore;   // the targets were in the manager's memory before the switch-off
        bool reloadWorks;
        bool switchedOff;
        int reloadsToSwitchOff;
    };
    const Case cases[] = {
        {"targets not in memory: no reload", false, true, true, 0},
        {"targets in memory: one reload", true, true, true, 1},
        {"a manager that keeps the old state: refused and undone", true, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureRoot root;
        root.installSleepTargets();
        ManagerStandIn manager(root.str());
        if (c.loadedBefore) {
            for (const std::string& target : SleepSwitch::targets())
                manager.load(target);
        }
        if (!c.reloadWorks)
            manager.breakReload();
        // No tool at all: everything goes through the manager.
        const SleepSwitch sleepSwitch(root.str(), "/nonexistent/systemctl", manager.address());
        const SystemPower power(root.str());
        EXPECT_EQ(sleepSwitch.disable().has_value(), c.switchedOff);
        EXPECT_EQ(manager.reloads(), c.reloadsToSwitchOff);
        for (const std::string& target : SleepSwitch::targets()) {
            EXPECT_EQ(power.unitMaskedAtRuntime(target), c.switchedOff) << target;
            if (c.switchedOff) {
                EXPECT_EQ(manager.state(target), "masked") << target;
            }
        }
        if (!c.switchedOff)
            continue;
        EXPECT_TRUE(sleepSwitch.enable());
        for (const std::string& target : SleepSwitch::targets()) {
            EXPECT_EQ(power.unitMaskedAtRuntime(target), false) << target;
            EXPECT_EQ(manager.state(target), "loaded") << target;
        }
    }
}

TEST(SleepSwitch, ManagerThatRefusesOneTargetLeavesNoMaskOfOurs)
{
    FixtureRoot root;
    root.installSleepTargets();
    root.write("run/systemd/system/hibernate.target", "[Unit]\nDescription=admin\n");
    ManagerStandIn manager(root.str());
    const SleepSwitch sleepSwitch(root.str(), "/nonexistent/systemctl", manager.address());
    EXPECT_FALSE(sleepSwitch.disable().has_value());
    for (const std::string& target : SleepSwitch::targets())
        EXPECT_EQ(SystemPower(root.str()).unitMaskedAtRuntime(target), false) << target;
}

TEST(SleepSwitch, UnreachableManagerFallsBackToTheTool)
{
    FixtureRoot root;
    root.installSleepTargets();
    const SleepSwitch sleepSwitch(root.str(), "/usr/bin/systemctl", "unix:path=" + root.str() + "/no-manager");
    ASSERT_TRUE(sleepSwitch.disable().has_value());
    EXPECT_EQ(SystemPower(root.str()).sleepDisabled(), true);
    EXPECT_TRUE(sleepSwitch.enable());
    EXPECT_EQ(SystemPower(root.str()).sleepDisabled(), false);
}
