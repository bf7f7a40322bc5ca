/*
 * Checks, through tables of inputs, how the admin code decides whether an installed systemd unit
 * is an old one to be removed. The tests build up in the order of that decision: taking the
 * program out of an ExecStart value, finding whether a unit's text runs a given program, resolving
 * a link's target, and last the verdict over a described file. None of them touches the disk, so a
 * new case needs only a row with its expected result.
 */
#include "admin/LegacyService.h"

#include <gtest/gtest.h>

using namespace tavlin::admin;

TEST(LegacyService, TheProgramOfAnExecStartAsSystemdReadsIt)
{
    // Prefix characters are dropped on either side of an opening quote, then one word is read with
    // its quotes and escapes undone. "@-:+!/usr/bin/a b" loses five characters and ends at the
    // blank, giving "/usr/bin/a". A quoted part joins its neighbours, so a"b c"d ends as "ab cd",
    // and \x41 becomes "A". A value with no word left gives an empty program.
    const struct {
        const char* value;
        const char* program;
    } cases[] = {
        {"/usr/libexec/tavlin/TavlinPower", "/usr/libexec/tavlin/TavlinPower"},
        {"  /usr/libexec/tavlin/TavlinPower --flag", "/usr/libexec/tavlin/TavlinPower"},
        {"\"/usr/libexec/tavlin/TavlinPower\"", "/usr/libexec/tavlin/TavlinPower"},
        {"'/usr/libexec/tavlin/TavlinPower' -v", "/usr/libexec/tavlin/TavlinPower"},
        {"-/usr/libexec/tavlin/TavlinPower", "/usr/libexec/tavlin/TavlinPower"},
        {"@-:+!/usr/bin/a b", "/usr/bin/a"},
        {"!!/usr/bin/a", "/usr/bin/a"},
        {"-\"/usr/bin/a\"", "/usr/bin/a"},
        {"\"-/usr/bin/a\"", "/usr/bin/a"},
        {"\"/opt/with space/a\" b", "/opt/with space/a"},
        {"/opt/with\\sspace/a", "/opt/with space/a"},
        {"\"/opt/\\x41\\\"q\\\"\"", "/opt/A\"q\""},
        {"/usr/bin/a\"b c\"d", "/usr/bin/ab cd"},
        {"", ""},
        {"   ", ""},
        {"-", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(programOf(c.value), c.program) << c.value;
}

TEST(LegacyService, WhetherAUnitRunsAProgram)
{
    const std::string ours = "/usr/libexec/tavlin/TavlinPower";
    // Only ExecStart lines in [Service] count, and the whole path must match, so TavlinPower2 is
    // another program. An empty ExecStart= discards the commands before it: ours, empty, /old
    // leaves only /old and gives false, while /old, empty, ours gives true. Among several commands
    // one match is enough.
    const struct {
        const char* name;
        const char* text;
        bool runs;
    } cases[] = {
        {"plain", "[Service]\nExecStart=/usr/libexec/tavlin/TavlinPower\n", true},
        {"quoted", "[Service]\nExecStart=\"/usr/libexec/tavlin/TavlinPower\"\n", true},
        {"blanks around '=' and line ends of Windows", "[Service]\r\n  ExecStart =  /usr/libexec/tavlin/TavlinPower\r\n", true},
        {"continued onto the next line", "[Service]\nExecStart=\\\n    /usr/libexec/tavlin/TavlinPower\n", true},
        {"a comment", "[Service]\n#ExecStart=/usr/libexec/tavlin/TavlinPower\nExecStart=/old\n", false},
        {"another section", "[Unit]\nExecStart=/usr/libexec/tavlin/TavlinPower\n[Service]\nExecStart=/old\n", false},
        {"cleared, then another", "[Service]\nExecStart=/usr/libexec/tavlin/TavlinPower\nExecStart=\nExecStart=/old\n", false},
        {"another, then cleared, then ours", "[Service]\nExecStart=/old\nExecStart=\nExecStart=/usr/libexec/tavlin/TavlinPower\n", true},
        {"ours among several", "[Service]\nType=oneshot\nExecStart=/old\nExecStart=-/usr/libexec/tavlin/TavlinPower\n", true},
        {"a longer name", "[Service]\nExecStart=/usr/libexec/tavlin/TavlinPower2\n", false},
        {"another key", "[Service]\nExecStartPre=/usr/libexec/tavlin/TavlinPower\n", false},
        {"no section", "ExecStart=/usr/libexec/tavlin/TavlinPower\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runsProgram(c.text, ours), c.runs) << c.name;
}

TEST(LegacyService, LinksResolvedFromTheirDirectory)
{
    // An absolute target ignores the directory that holds the link.
    EXPECT_EQ(resolveLink("/usr/lib/systemd/system/a.service", "/etc/systemd/system"), "/usr/lib/systemd/system/a.service");
    // Three steps up from /etc/systemd/system reach the root, and the rest of the target is added
    // there.
    EXPECT_EQ(resolveLink("../../../usr/lib/systemd/system/a.service", "/etc/systemd/system"), "/usr/lib/systemd/system/a.service");
    EXPECT_EQ(resolveLink("a.service", "/etc/systemd/system"), "/etc/systemd/system/a.service");
    // Five steps up from a directory three levels deep: the last two stay at the root.
    EXPECT_EQ(resolveLink("../../../../../x", "/etc/systemd/system"), "/x") << "never above the root";
    // Empty and "." components drop out.
    EXPECT_EQ(resolveLink("//usr/./lib//x", "/"), "/usr/lib/x");
}

// The rule over a description of what is on disk; the same table through real files, the
// application and the helper is in the ServiceManager tests.
TEST(LegacyService, WhatCountsAsTheOldUnit)
{
    using K = FileEntry::Kind;
    // Whether this text is ours depends on the prefix: it names the program of the /usr copy, so
    // for /usr/local the same text belongs to another installation and counts as old.
    const std::string ours = "[Service]\nExecStart=/usr/libexec/tavlin/TavlinPower\n";
    const std::string old = "[Service]\nExecStart=/usr/local/libexec/app.tavlin.power\n";
    // An entry holds the kind, the link's target and the text read through it, absent when
    // unreadable or when the link leads nowhere. A file that cannot be read counts as old, since
    // nothing shows it to be ours. A link to /dev/null is a mask and is kept, also when written
    // relative to the unit's directory. /lib stands for /usr/lib only with the prefix /usr. For
    // links to other places the text decides, except in the earlier unit directory, where even the
    // old text is kept.
    const struct {
        const char* name;
        const char* prefix;
        FileEntry entry;
        bool legacy;
    } cases[] = {
        {"nothing there", "/usr", {K::absent, "", std::nullopt}, false},
        {"the old unit", "/usr", {K::file, "", old}, true},
        {"an unreadable file", "/usr", {K::file, "", std::nullopt}, true},
        {"our unit, copied", "/usr", {K::file, "", ours}, false},
        {"our unit, copied, for another prefix", "/usr/local", {K::file, "", ours}, true},
        {"a directory", "/usr", {K::other, "", std::nullopt}, false},
        {"a mask", "/usr", {K::link, "/dev/null", std::nullopt}, false},
        {"a relative mask", "/usr", {K::link, "../../../dev/null", std::nullopt}, false},
        {"into our units", "/usr", {K::link, "/usr/lib/systemd/system/app.tavlin.power.service", ours}, false},
        {"into our units, leading nowhere", "/usr", {K::link, "/usr/lib/systemd/system/app.tavlin.power.service", std::nullopt}, true},
        {"into /lib for /usr", "/usr", {K::link, "/lib/systemd/system/app.tavlin.power.service", ours}, false},
        {"into /lib for /usr/local, leading nowhere", "/usr/local",
         {K::link, "/lib/systemd/system/app.tavlin.power.service", std::nullopt}, true},
        {"into /lib for /usr/local, to the /usr copy's unit", "/usr/local",
         {K::link, "/lib/systemd/system/app.tavlin.power.service", ours}, true},
        {"where earlier copies kept their units", "/usr/local",
         {K::link, "/usr/local/share/tavlin/systemd/app.tavlin.power.service", old}, false},
        {"elsewhere, to the old unit", "/usr", {K::link, "/opt/old/app.tavlin.power.service", old}, true},
        {"elsewhere, to a unit of ours", "/usr", {K::link, "/opt/mine/app.tavlin.power.service", ours}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isLegacyUnit(c.entry, {c.prefix, "app.tavlin.power"}), c.legacy) << c.name;
}
