/*
 * Checks how arguments become a CommandLine, and that the help text and the manual page agree with
 * the verbs and exit statuses. The parsing tests are tables: each row gives the input and all
 * expected results, so a new option needs a row for its good form and rows for its malformed ones.
 * A rejected input has the verb none together with an error text, while none without an error
 * means that the application is to be launched, so a caller has to look at both.
 */
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace tavlin;

// Lengths are matched by duration, not by spelling: 60m and 1h give the same value, and a bare
// number counts seconds, so 3600 is one hour and 0 is unlimited. A well-formed duration that is
// not on offer, such as 17m or 5h, is refused rather than rounded.
TEST(CommandLine, Lengths)
{
    struct Case {
        const char* text;
        std::optional<SessionLength> length;
    };
    // The very long number of hours checks that a value too large to hold is refused and does not
    // wrap round to a valid length.
    const Case cases[] = {
        {"15m", SessionLength::minutes15}, {"30min", SessionLength::minutes30}, {"60m", SessionLength::hour1},
        {"1h", SessionLength::hour1},      {"12h", SessionLength::hours12},     {"120m", SessionLength::hours2},
        {"unlimited", SessionLength::unlimited}, {"3600", SessionLength::hour1}, {"0", SessionLength::unlimited},
        {"17m", std::nullopt}, {"5h", std::nullopt}, {"24h", std::nullopt}, {"h", std::nullopt}, {"-1h", std::nullopt},
        {"1.5h", std::nullopt}, {"", std::nullopt}, {"99999999999999h", std::nullopt}, {"forever", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandLine::lengthFrom(c.text), c.length) << c.text;
    // Every length must survive the way to its name and back, so a new length whose name cannot be
    // parsed fails here without a new row.
    for (const SessionLength length : SessionLength::allCases())
        EXPECT_EQ(CommandLine::lengthFrom(CommandLine::lengthName(length)), length) << CommandLine::lengthName(length);
}

TEST(CommandLine, Verbs)
{
    using Verb = CommandLine::Verb;
    // The pid is 0 and the command empty wherever they do not apply; since a given pid of 0 is
    // refused, 0 cannot be mistaken for a process.
    struct Case {
        std::vector<std::string> arguments;
        Verb verb;
        std::optional<SessionLength> length;
        std::vector<std::string> command;
        int pid;
        bool error;
    };
    // The rows with toolkit options show that an option's value is skipped with it: after
    // -platform xcb the parser still finds --start. An option that lacks its value is an error, as
    // is one of the application's own launch options combined with a verb.
    const Case cases[] = {
        {{}, Verb::none, {}, {}, 0, false},
        // What starts the application: the login item, a language relaunch, the command line's
        // own start, the session bus's activation, and the toolkit's options (a session
        // manager's restart among them).
        {{"--launched-at-login"}, Verb::none, {}, {}, 0, false},
        {{"--no-window"}, Verb::none, {}, {}, 0, false},
        {{"--gapplication-service"}, Verb::none, {}, {}, 0, false},
        {{"--language-relaunch", "--resume-session", "0"}, Verb::none, {}, {}, 0, false},
        {{"-platform", "offscreen", "-session", "1a2b", "--reverse", "-style=Fusion"}, Verb::none, {}, {}, 0, false},
        {{"--start"}, Verb::start, {}, {}, 0, false},
        {{"--start", "1h"}, Verb::start, SessionLength::hour1, {}, 0, false},
        {{"-platform", "xcb", "--start", "1h"}, Verb::start, SessionLength::hour1, {}, 0, false},
        {{"--stop"}, Verb::stop, {}, {}, 0, false},
        {{"--status"}, Verb::status, {}, {}, 0, false},
        {{"--help"}, Verb::help, {}, {}, 0, false},
        {{"-h"}, Verb::help, {}, {}, 0, false},
        {{"--version"}, Verb::version, {}, {}, 0, false},
        {{"--diagnose"}, Verb::diagnose, {}, {}, 0, false},
        {{"--pid", "4242"}, Verb::pid, {}, {}, 4242, false},
        // Everything after --while is the command's, its options too.
        {{"--while", "make", "-j4", "--stop"}, Verb::whileRunning, {}, {"make", "-j4", "--stop"}, 0, false},
        {{"--while", "grep", "--diagnose"}, Verb::whileRunning, {}, {"grep", "--diagnose"}, 0, false},
        {{"--while", "--", "--odd-name"}, Verb::whileRunning, {}, {"--odd-name"}, 0, false},
        // Malformed: never a silent launch of the application.
        {{"--start=1h"}, Verb::none, {}, {}, 0, true},
        {{"--stat"}, Verb::none, {}, {}, 0, true},
        {{"--starts"}, Verb::none, {}, {}, 0, true},
        {{"-s"}, Verb::none, {}, {}, 0, true},
        {{"start"}, Verb::none, {}, {}, 0, true},
        {{""}, Verb::none, {}, {}, 0, true},
        {{"--start", "2d"}, Verb::none, {}, {}, 0, true},
        {{"--start", "1h", "2h"}, Verb::none, {}, {}, 0, true},
        {{"--start", "--stop"}, Verb::none, {}, {}, 0, true},
        {{"--stop", "now"}, Verb::none, {}, {}, 0, true},
        {{"--status", "-v"}, Verb::none, {}, {}, 0, true},
        {{"--help", "me"}, Verb::none, {}, {}, 0, true},
        {{"--while"}, Verb::none, {}, {}, 0, true},
        {{"--while", "--"}, Verb::none, {}, {}, 0, true},
        {{"--pid"}, Verb::none, {}, {}, 0, true},
        {{"--pid", "x1"}, Verb::none, {}, {}, 0, true},
        {{"--pid", "0"}, Verb::none, {}, {}, 0, true},
        {{"--pid", "-12"}, Verb::none, {}, {}, 0, true},
        {{"--pid", "99999999999"}, Verb::none, {}, {}, 0, true},
        {{"--pid", "12", "13"}, Verb::none, {}, {}, 0, true},
        {{"--pid=12"}, Verb::none, {}, {}, 0, true},
        {{"--pid", "12", "--while", "true"}, Verb::none, {}, {}, 0, true},
        {{"--no-window", "--start"}, Verb::none, {}, {}, 0, true},
        {{"--resume-session"}, Verb::none, {}, {}, 0, true},
        {{"-platform"}, Verb::none, {}, {}, 0, true},
    };
    for (const Case& c : cases) {
        const CommandLine line = CommandLine::parse(c.arguments);
        // Each argument is quoted in the failure message, so that an empty argument can be told
        // from no argument.
        std::string name;
        for (const std::string& argument : c.arguments)
            name += "'" + argument + "' ";
        EXPECT_EQ(line.verb, c.verb) << name;
        EXPECT_EQ(line.length, c.length) << name;
        EXPECT_EQ(line.command, c.command) << name;
        EXPECT_EQ(line.pid, c.pid) << name;
        // Only the presence of an error is compared for the table; the exact wording is checked
        // once below, for the form with an equals sign, where the message tells the user what to
        // write.
        EXPECT_EQ(!line.error.empty(), c.error) << name << ": " << line.error;
    }
    EXPECT_EQ(CommandLine::parse({"--start=1h"}).error, "unknown option '--start=1h': write '--start 1h'");
}

TEST(CommandLine, HelpAndUsageNameEveryVerbAndExitStatus)
{
    const std::string usage = CommandLine::usage("tavlin");
    const std::string help = CommandLine::help("tavlin");
    // Searching backwards from position 0 can match only at the very beginning, so a result of 0
    // means that the help starts with the usage line.
    EXPECT_EQ(help.rfind(usage, 0), 0u) << "the help begins with the usage line";
    for (const char* verb : {"--start", "--stop", "--status", "--while", "--pid", "--diagnose", "--help", "--version"}) {
        EXPECT_NE(usage.find(verb), std::string::npos) << verb;
        // The two spaces tie the match to the indented entry in the list, as the verb also occurs
        // in the usage line at the top of the help.
        EXPECT_NE(help.find(std::string("  ") + verb), std::string::npos) << verb;
    }
    // The manual page says the same: every verb, and every status in its own paragraph.
    std::ifstream file(TAVLIN_MANUAL);
    std::stringstream manual;
    manual << file.rdbuf();
    const std::string page = manual.str();
    // A file that cannot be opened gives an empty page, and the test stops here instead of failing
    // once for each verb and status.
    ASSERT_FALSE(page.empty());
    const std::size_t exitStatus = page.find(".SH EXIT STATUS");
    ASSERT_NE(exitStatus, std::string::npos);
    // The statuses are written out by hand, so a new one is checked only after it is added here.
    // The line break and spaces around the number keep digits elsewhere in the help from matching,
    // and the search in the manual starts at its section on exit statuses for the same reason.
    for (const int status : {ExitStatus::active, ExitStatus::none, ExitStatus::error, ExitStatus::refused, ExitStatus::lidNotCovered}) {
        EXPECT_NE(help.find("\n  " + std::to_string(status) + "  "), std::string::npos) << status;
        EXPECT_NE(page.find(".TP\n.B " + std::to_string(status) + "\n", exitStatus), std::string::npos) << status;
    }
    // The manual's source writes each hyphen of an option with a backslash before it, so the
    // search text needs the same form.
    for (const char* verb : {"start", "stop", "status", "while", "pid", "diagnose"})
        EXPECT_NE(page.find(std::string("\\-\\-") + verb), std::string::npos) << verb;
}
