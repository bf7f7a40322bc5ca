/*
 * Checks what SystemPower makes of the files under a root: the sleep mask, the lid state and the
 * boot identifier. FixtureRoot stands in for the real root, and the tests place files in it and
 * then ask. One SystemPower object gives new answers as the files change, so it can be built
 * before they exist. An empty optional means the state is unknown, which is kept apart from false.
 */
#include "FixtureRoot.h"

#include "ipc/SystemPower.h"

#include <gtest/gtest.h>

using namespace tavlin;
using tavlin::testing::FixtureRoot;

TEST(SystemPower, SleepDisabledFlag)
{
    struct Case {
        const char* name;
        const char* etc;  // "link", "file" or nullptr
        const char* run;
        std::optional<bool> expected;
    };
    // /etc is decided first and settles the matter if it has the unit: with a file there and a
    // mask link in /run the answer is false. /run counts only when /etc has nothing, and a plain
    // unit file there is no mask either.
    const Case cases[] = {
        {"neither exists", nullptr, nullptr, false},
        {"runtime mask", nullptr, "link", true},
        {"administrator mask", "link", nullptr, true},
        {"administrator unit beats runtime mask", "file", "link", false},
        {"runtime unit file", nullptr, "file", false},
    };
    for (const Case& c : cases) {
        // A new root for each row, because files left by an earlier row would change the answer.
        FixtureRoot root;
        // A null kind creates nothing. "link" makes what systemd treats as a mask, a link to
        // /dev/null; any other kind writes an ordinary unit file.
        auto place = [&](const char* kind, const std::string& dir) {
            if (!kind)
                return;
            if (std::string(kind) == "link")
                root.link(dir + "/sleep.target", "/dev/null");
            else
                root.write(dir + "/sleep.target", "[Unit]\n");
        };
        place(c.etc, "etc/systemd/system");
        place(c.run, "run/systemd/system");
        EXPECT_EQ(SystemPower(root.str()).sleepDisabled(), c.expected) << c.name;
    }

    FixtureRoot root;
    root.link("run/systemd/system/sleep.target", "/elsewhere");
    EXPECT_EQ(SystemPower(root.str()).sleepDisabled(), false) << "a link elsewhere is no mask";
}

TEST(SystemPower, LidAndOtherKeys)
{
    FixtureRoot root;
    const SystemPower power(root.str());
    EXPECT_EQ(power.lidClosed(), std::nullopt) << "no lid switch";
    root.write("proc/acpi/button/lid/LID0/state", "state:      open\n");
    EXPECT_EQ(power.lidClosed(), false);
    root.write("proc/acpi/button/lid/LID0/state", "state:      closed\n");
    EXPECT_EQ(power.lidClosed(), true);
    // The file exists but its word is unknown, so the answer is nullopt rather than a guess at
    // open or closed.
    root.write("proc/acpi/button/lid/LID0/state", "garbage\n");
    EXPECT_EQ(power.lidClosed(), std::nullopt);
    EXPECT_EQ(power.rootDomainFlag("SomethingElse"), std::nullopt);
}

TEST(SystemPower, BootSessionID)
{
    FixtureRoot root;
    const SystemPower power(root.str());
    EXPECT_EQ(power.bootSessionID(), "") << "unreadable gives empty";
    // The kernel's file ends in a newline, and the identifier must come back without it.
    root.write("proc/sys/kernel/random/boot_id", "6f1b7c0e-1111-2222-3333-444455556666\n");
    EXPECT_EQ(power.bootSessionID(), "6f1b7c0e-1111-2222-3333-444455556666");
    // Without a root it reads the running machine, so this line needs a mounted /proc.
    EXPECT_FALSE(SystemPower().bootSessionID().empty()) << "this machine's own";
}
