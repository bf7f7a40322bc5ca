/*
 * Turns the words of a command line into a verb with its operands, or into an error message, and
 * builds the usage and help texts. Parsing is one pass from left to right: a word is tried as a
 * verb, then as a toolkit option, then as a launch option, and otherwise ends the parse with an
 * error. One verb at most is accepted, and some verbs take words that follow them. Nothing is
 * started or printed here; callers get a result or a string back.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace tavlin {

namespace {

// The whole text must be one decimal int: "12x" stops short of the end, "+5" and " 5" do not begin
// with a digit, and a value too big for int sets the error. A minus sign is accepted, so callers
// check the range themselves.
std::optional<int> number(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Strictly longer than the suffix: a bare "h" or "min" has no number before it and does not match.
bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The toolkit's own options, which it takes from any Qt program's command line (a session
// manager restarts programs with -session ID); with one or two dashes, a value after a space
// or an equals sign.
constexpr std::array toolkitWithValue{
    std::string_view("platform"), std::string_view("platformpluginpath"), std::string_view("platformtheme"),
    std::string_view("plugin"),   std::string_view("qwindowgeometry"),    std::string_view("qwindowicon"),
    std::string_view("qwindowtitle"), std::string_view("session"),        std::string_view("style"),
    std::string_view("stylesheet"), std::string_view("display"),          std::string_view("geometry"),
    std::string_view("qmljsdebugger"), std::string_view("dialogs"),       std::string_view("fontengine"),
};
constexpr std::array toolkitFlags{std::string_view("reverse"), std::string_view("widgetcount"),
                                  std::string_view("nograb"), std::string_view("dograb"), std::string_view("sync")};

// Our own launch options (login item, language relaunch, the command line's own start, the
// session bus's activation).
constexpr std::array launchFlags{std::string_view("--no-window"), std::string_view("--launched-at-login"),
                                 std::string_view("--language-relaunch"), std::string_view("--gapplication-service")};
// Kept apart from the flags above because it takes the word after it as its value.
constexpr std::string_view resumeSession = "--resume-session";

template<typename Names>
bool contains(const Names& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// How many arguments a toolkit option at `i` takes up (0: it is none).
std::size_t toolkitOption(const std::vector<std::string>& arguments, std::size_t i)
{
    std::string_view name = arguments[i];
    if (name.size() < 2 || name[0] != '-')
        return 0;
    // The two-dash prefix is tested first, as one dash would match it too and leave "-style" from
    // "--style".
    name.remove_prefix(name.rfind("--", 0) == 0 ? 2 : 1);
    const auto equals = name.find('=');
    // With an equals sign the value is in the same word: "-style=fusion" takes up 1 argument. A
    // flag written this way, such as "-reverse=1", is not recognised.
    if (equals != std::string_view::npos)
        return contains(toolkitWithValue, name.substr(0, equals)) ? 1 : 0;
    if (contains(toolkitFlags, name))
        return 1;
    // The name and its value: "-style fusion" takes up 2. As the last word, "-style" has no value
    // and gives 0, so parse reports it as unknown.
    if (contains(toolkitWithValue, name) && i + 1 < arguments.size())
        return 2;
    return 0;
}

} // namespace

std::optional<SessionLength> CommandLine::lengthFrom(std::string_view text)
{
    if (text == "unlimited")
        return SessionLength(SessionLength::unlimited);
    // Holds the bare count at first, minutes or hours, and becomes seconds once the unit is
    // applied: "2h" gives 2, then 7200.
    std::optional<int> seconds;
    if (endsWith(text, "min"))
        seconds = number(text.substr(0, text.size() - 3));
    else if (endsWith(text, "m"))
        seconds = number(text.substr(0, text.size() - 1));
    else if (endsWith(text, "h"))
        seconds = number(text.substr(0, text.size() - 1));
    else if (const auto raw = number(text))
        return SessionLength::fromRawValue(*raw); // the settings' own form, in seconds
    else
        return std::nullopt;
    // The limit applies to the count before its unit, which also keeps the multiplication from
    // overflowing: 1440 * 3600 is 5184000. Which of the resulting seconds make a session length is
    // left to fromRawValue.
    if (!seconds || *seconds <= 0 || *seconds > 24 * 60)
        return std::nullopt;
    *seconds *= endsWith(text, "h") ? 3600 : 60;
    return SessionLength::fromRawValue(*seconds);
}

std::string CommandLine::lengthName(SessionLength length)
{
    const int seconds = length.rawValue();
    // Tested before the hours, since 0 % 3600 is 0 as well and would come out as "0h".
    if (seconds == 0)
        return "unlimited";
    // Whole hours are preferred: 7200 becomes "2h", while 5400 is no multiple of 3600 and becomes
    // "90m". Both are forms that lengthFrom can split into count and unit.
    if (seconds % 3600 == 0)
        return std::to_string(seconds / 3600) + "h";
    return std::to_string(seconds / 60) + "m";
}

// Expects the arguments without the program's name, which would be refused as an unexpected
// argument. An empty list yields a line with neither verb nor error.
CommandLine CommandLine::parse(const std::vector<std::string>& arguments)
{
    CommandLine line;
    // Judged only after the loop, so a launch option clashes with a verb whichever of them comes
    // first.
    bool launchOptions = false;
    // Builds a fresh line, so that a verb or operand read before the mistake does not travel with
    // the error.
    const auto fail = [](std::string why) {
        CommandLine failed;
        failed.error = std::move(why);
        return failed;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        Verb verb = Verb::none;
        if (argument == "--start")
            verb = Verb::start;
        else if (argument == "--stop")
            verb = Verb::stop;
        else if (argument == "--status")
            verb = Verb::status;
        else if (argument == "--while")
            verb = Verb::whileRunning;
        else if (argument == "--pid")
            verb = Verb::pid;
        else if (argument == "--diagnose")
            verb = Verb::diagnose;
        else if (argument == "--help" || argument == "-h")
            verb = Verb::help;
        else if (argument == "--version")
            verb = Verb::version;

        if (verb == Verb::none) {
            if (const std::size_t taken = toolkitOption(arguments, i)) {
                // The loop's own increment covers the last word taken: for "-style fusion" i moves
                // by 1 here and by 1 more there.
                i += taken - 1;
                continue;
            }
            if (contains(launchFlags, argument)) {
                launchOptions = true;
                continue;
            }
            // Without a word after it the option falls through and is reported as unknown. The
            // value is skipped, not kept.
            if (argument == resumeSession && i + 1 < arguments.size()) {
                launchOptions = true;
                ++i;
                continue;
            }
            // Operands of verbs are separate words. For "--start=2h" the message spells out the
            // accepted form, '--start 2h'.
            const auto equals = argument.find('=');
            if (argument.rfind("--", 0) == 0 && equals != std::string::npos
                && (argument.substr(0, equals) == "--start" || argument.substr(0, equals) == "--pid"))
                return fail("unknown option '" + argument + "': write '" + argument.substr(0, equals) + " "
                            + argument.substr(equals + 1) + "'");
            // A lone "-" is too short for this and counts as an unexpected argument.
            if (argument.size() > 1 && argument[0] == '-')
                return fail("unknown option '" + argument + "'");
            return fail("unexpected argument '" + argument + "'");
        }
        // Repeating the same verb is refused too, as in "--stop --stop".
        if (line.verb != Verb::none)
            return fail(argument + " cannot be combined with another verb");
        line.verb = verb;
        if (verb == Verb::whileRunning) {
            // Everything after --while belongs to the command, even words that are verbs here:
            // "--while make --stop" runs make with --stop. Just one leading "--" is dropped, and
            // the break below keeps the loop from reading the command's words as options.
            line.command.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
            if (!line.command.empty() && line.command.front() == "--")
                line.command.erase(line.command.begin());
            if (line.command.empty())
                return fail("--while needs a command to run");
            break;
        }
        if (verb == Verb::pid) {
            // A missing operand and one that is no number both end up empty here; the message
            // below tells them apart. Zero and negative ids are refused, so a parsed pid is
            // positive.
            const std::optional<int> pid = i + 1 < arguments.size() ? number(arguments[i + 1]) : std::nullopt;
            if (!pid || *pid <= 0)
                return fail(i + 1 < arguments.size() ? "--pid needs a process id, not '" + arguments[i + 1] + "'"
                                                     : std::string("--pid needs a process id"));
            line.pid = *pid;
            ++i;
        }
        // The length is optional: a next word with a leading dash is left for the loop to read as
        // an option, and the length stays empty. Anything else must be a valid length, so "--start
        // foo" is an error rather than a start with the default.
        if (verb == Verb::start && i + 1 < arguments.size() && arguments[i + 1].rfind("-", 0) != 0) {
            line.length = lengthFrom(arguments[i + 1]);
            if (!line.length)
                return fail("unknown length '" + arguments[i + 1]
                            + "': use 15m, 30m, 1h, 2h, 3h, 4h, 6h, 8h, 12h or unlimited");
            ++i;
        }
    }
    // The launch options are the application's; a verb has no use for them.
    if (launchOptions && line.verb != Verb::none)
        return fail("the launch options of the application cannot be combined with a verb");
    return line;
}

std::string CommandLine::usage(std::string_view program)
{
    std::string text = "Usage: ";
    text += program;
    text += " [--start [LENGTH] | --stop | --status | --while COMMAND [ARG]... |\n";
    // Lines the second row up with the bracket in the first. For "tavlin" the bracket is at index
    // 14, so 13 spaces are added and the blank that opens the next piece makes the fourteenth.
    text += std::string(text.find('[') - 1, ' ');
    text += " --pid PID | --diagnose | --help | --version]\n";
    return text;
}

std::string CommandLine::help(std::string_view program)
{
    std::string text = usage(program);
    // The lengths listed here also stand in parse's message about an unknown length, and the exit
    // statuses are plain text rather than taken from ExitStatus; a change to either has to be
    // carried over by hand.
    text += "Keeps the computer awake for a while, also with the lid closed.\n"
            "Without an option, starts Tavlin in the tray (or brings up its window).\n"
            "\n"
            "  --start [LENGTH]      start a session; LENGTH is 15m, 30m, 1h, 2h, 3h, 4h, 6h,\n"
            "                        8h, 12h or unlimited (default: the length in Settings)\n"
            "  --stop                end the session\n"
            "  --status              print one line about the session and who else keeps\n"
            "                        the computer awake\n"
            "  --while COMMAND [ARG]...\n"
            "                        run COMMAND and keep the computer awake until it ends\n"
            "  --pid PID             keep the computer awake until the running process PID\n"
            "                        ends\n"
            "  --diagnose            print a report on the power state and the service\n"
            "  --help                show this help and exit\n"
            "  --version             show the version and exit\n"
            "\n"
            "Tavlin is started in the tray when it is not running. A command given while a\n"
            "session is stopping waits for the stop, and answers once the closed lid is\n"
            "covered or refused (also after an administrator's password prompt). Several\n"
            "--while and --pid share one session, which ends with the last of them; a\n"
            "session started otherwise goes on.\n"
            "\n"
            "Exit status:\n"
            "  0  as asked: a session runs, with the closed lid covered when that is on\n"
            "     (--start, --status); the process ended while kept awake (--pid); the verb\n"
            "     was done\n"
            "  1  no session (--status); the session ended before the process (--pid)\n"
            "  2  an error: unknown option, bad length or process id, Tavlin unreachable\n"
            "  3  not started: low charge, overheating, or the system refused; nothing runs\n"
            "  4  kept awake, but the closed lid is not covered (the service is missing,\n"
            "     not enabled or not answering); the session runs all the same\n"
            "--while exits with COMMAND's status when COMMAND fails (126 it cannot be run,\n"
            "127 not found), with 3 when nothing started (COMMAND is not run), and else\n"
            "with 0 or 4 as above.\n";
    return text;
}

} // namespace tavlin
