#include "cli/CommandLine.h"

#include <charconv>

namespace tavlin {

namespace {

std::optional<int> number(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace

std::optional<SessionLength> CommandLine::lengthFrom(std::string_view text)
{
    if (text == "unlimited")
        return SessionLength(SessionLength::unlimited);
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
    if (!seconds || *seconds <= 0 || *seconds > 24 * 60)
        return std::nullopt;
    *seconds *= endsWith(text, "h") ? 3600 : 60;
    return SessionLength::fromRawValue(*seconds);
}

std::string CommandLine::lengthName(SessionLength length)
{
    const int seconds = length.rawValue();
    if (seconds == 0)
        return "unlimited";
    if (seconds % 3600 == 0)
        return std::to_string(seconds / 3600) + "h";
    return std::to_string(seconds / 60) + "m";
}

CommandLine CommandLine::parse(const std::vector<std::string>& arguments)
{
    CommandLine line;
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
        else if (argument == "--help" || argument == "-h")
            verb = Verb::help;
        else if (argument == "--version")
            verb = Verb::version;
        if (verb == Verb::none)
            continue;
        if (line.verb != Verb::none)
            return fail(argument + " cannot be combined with another verb");
        line.verb = verb;
        if (verb == Verb::whileRunning) {
            line.command.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
            if (!line.command.empty() && line.command.front() == "--")
                line.command.erase(line.command.begin());
            if (line.command.empty())
                return fail("--while needs a command to run");
            break;
        }
        if (verb == Verb::start && i + 1 < arguments.size() && arguments[i + 1].rfind("-", 0) != 0) {
            line.length = lengthFrom(arguments[i + 1]);
            if (!line.length)
                return fail("unknown length '" + arguments[i + 1]
                            + "': use 15m, 30m, 1h, 2h, 3h, 4h, 6h, 8h, 12h or unlimited");
            ++i;
        }
    }
    return line;
}

std::string CommandLine::help(std::string_view program)
{
    std::string text;
    text += "Usage: ";
    text += program;
    text += " [OPTION]\n"
            "Keeps the computer awake for a while, also with the lid closed.\n"
            "Without an option, starts Tavlin in the tray (or brings up its window).\n"
            "\n"
            "  --start [LENGTH]      start a session; LENGTH is 15m, 30m, 1h, 2h, 3h, 4h, 6h,\n"
            "                        8h, 12h or unlimited (default: the length in Settings)\n"
            "  --stop                end the session\n"
            "  --status              print one line about the session and who else keeps\n"
            "                        the computer awake\n"
            "  --while COMMAND [ARG]...\n"
            "                        run COMMAND and keep the computer awake until it ends;\n"
            "                        exits with COMMAND's status\n"
            "  --diagnose            print a report on the power state and the service\n"
            "  --help                show this help and exit\n"
            "  --version             show the version and exit\n"
            "\n"
            "Tavlin is started in the tray when it is not running.\n"
            "Exit status: 0 a session runs (or the verb was done), 1 no session (--status),\n"
            "2 an error, 3 the session was refused (low charge, overheating) or cannot keep\n"
            "the computer awake with the lid closed.\n";
    return text;
}

} // namespace tavlin
