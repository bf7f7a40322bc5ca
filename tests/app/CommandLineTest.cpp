#include "cli/CommandLine.h"

#include <gtest/gtest.h>

using namespace tavlin;

TEST(CommandLine, Lengths)
{
    struct Case {
        const char* text;
        std::optional<SessionLength> length;
    };
    const Case cases[] = {
        {"15m", SessionLength::minutes15}, {"30min", SessionLength::minutes30}, {"60m", SessionLength::hour1},
        {"1h", SessionLength::hour1},      {"12h", SessionLength::hours12},     {"120m", SessionLength::hours2},
        {"unlimited", SessionLength::unlimited}, {"3600", SessionLength::hour1}, {"0", SessionLength::unlimited},
        {"17m", std::nullopt}, {"5h", std::nullopt}, {"24h", std::nullopt}, {"h", std::nullopt}, {"-1h", std::nullopt},
        {"1.5h", std::nullopt}, {"", std::nullopt}, {"99999999999999h", std::nullopt}, {"forever", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandLine::lengthFrom(c.text), c.length) << c.text;
    for (const SessionLength length : SessionLength::allCases())
        EXPECT_EQ(CommandLine::lengthFrom(CommandLine::lengthName(length)), length) << CommandLine::lengthName(length);
}

TEST(CommandLine, Verbs)
{
    using Verb = CommandLine::Verb;
    struct Case {
        std::vector<std::string> arguments;
        Verb verb;
        std::optional<SessionLength> length;
        std::vector<std::string> command;
        bool error;
    };
    const Case cases[] = {
        {{}, Verb::none, {}, {}, false},
        {{"--launched-at-login"}, Verb::none, {}, {}, false},
        {{"--start"}, Verb::start, {}, {}, false},
        {{"--start", "1h"}, Verb::start, SessionLength::hour1, {}, false},
        {{"--start", "2d"}, Verb::none, {}, {}, true},
        {{"--start", "--stop"}, Verb::none, {}, {}, true},
        {{"--stop"}, Verb::stop, {}, {}, false},
        {{"--status"}, Verb::status, {}, {}, false},
        {{"--help"}, Verb::help, {}, {}, false},
        {{"--version"}, Verb::version, {}, {}, false},
        {{"--while"}, Verb::none, {}, {}, true},
        {{"--while", "--"}, Verb::none, {}, {}, true},
        // Everything after --while is the command's, its options too.
        {{"--while", "make", "-j4", "--stop"}, Verb::whileRunning, {}, {"make", "-j4", "--stop"}, false},
        {{"--while", "--", "--odd-name"}, Verb::whileRunning, {}, {"--odd-name"}, false},
    };
    for (const Case& c : cases) {
        const CommandLine line = CommandLine::parse(c.arguments);
        const std::string name = c.arguments.empty() ? "(none)" : c.arguments.front() + "…";
        EXPECT_EQ(line.verb, c.verb) << name;
        EXPECT_EQ(line.length, c.length) << name;
        EXPECT_EQ(line.command, c.command) << name;
        EXPECT_EQ(!line.error.empty(), c.error) << name << ": " << line.error;
    }
}
