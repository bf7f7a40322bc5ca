/*
 * Runs the switch that masks and unmasks the sleep targets, mostly inside a fixture root instead
 * of the live system. Where masks matter, SystemPower reads the same root afterwards, so the
 * outcome is judged by the unit files and not just by what set returns. The tests that keep the
 * default tool need /usr/bin/systemctl on the machine; others pass in a tool that fails in a
 * chosen way.
 */
#include "FixtureRoot.h"
#include "SleepSwitch.h"

#include "ipc/SystemPower.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace tavlin;
using tavlin::testing::FixtureRoot;

TEST(SleepSwitch, Arguments)
{
    const SleepSwitch production;
    // The list starts with the program itself, which puts the verb at index 2; the next check
    // relies on that.
    EXPECT_EQ(production.arguments(true),
              (std::vector<std::string>{"/usr/bin/systemctl", "--runtime", "mask", "sleep.target",
                                        "suspend.target", "hibernate.target", "hybrid-sleep.target",
                                        "suspend-then-hibernate.target"}));
    EXPECT_EQ(production.arguments(false)[2], "unmask");
    // A root is passed as an option right after the program, where the default list has
    // "--runtime".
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
    // systemd ranks /etc above /run, so a runtime mask cannot take effect on suspend.target while
    // this file exists. One target out of reach makes the whole set fail.
    root.write("etc/systemd/system/suspend.target", "[Unit]\nDescription=admin\n");
    const SleepSwitch sleepSwitch(root.str());
    const SystemPower power(root.str());
    EXPECT_FALSE(sleepSwitch.set(true));
    // sleep.target has no such obstacle, so its mask could have stayed. Finding none shows that a
    // partial success is rolled back.
    EXPECT_EQ(power.unitMaskedAtRuntime("sleep.target"), false) << "our own masks are taken back";
}

TEST(SleepSwitch, FailingToolReportsFailure)
{
    FixtureRoot root;
    root.installSleepTargets();
    // A regular file where the tool needs a directory leaves it nowhere to put the mask links.
    root.write("run/systemd/system", "not a directory");
    EXPECT_FALSE(SleepSwitch(root.str()).set(true));
    // The real root is named here, but the tool does not exist, so nothing is run on it.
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
    // Set in the test's own process, so a tool started with an inherited environment would show
    // it.
    setenv("TAVLIN_SECRET", "must not reach the tool", 1);
    EXPECT_FALSE(SleepSwitch(root.str(), tool).set(true));
    unsetenv("TAVLIN_SECRET");
    // If the tool never ran, this file is missing and the text stays empty. The PATH check then
    // fails, so the two absence checks below cannot pass for want of output.
    std::ifstream in(seen);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("PATH=/usr/bin:/bin:/usr/sbin:/sbin"), std::string::npos);
    EXPECT_EQ(all.find("TAVLIN_SECRET"), std::string::npos);
    EXPECT_EQ(all.find("HOME="), std::string::npos);
}

TEST(SleepSwitch, ManagerThatCannotBeReachedLeavesTheTool)
{
    FixtureRoot root;
    // Nothing listens at that path. The failure comes back as an empty optional, which a caller
    // can test before turning to the tool.
    EXPECT_FALSE(UnitManager::connect("unix:path=" + (root.path() / "no-manager").string()).has_value());
}
