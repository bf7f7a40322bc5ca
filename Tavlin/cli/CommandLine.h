#pragma once

#include "core/SessionLength.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlin {

// The verbs of the command line for scripts and terminals. Each goes through the running
// instance; --help, --version and --diagnose need none. Plain value logic, no Qt.
struct CommandLine {
    enum class Verb { none, start, stop, status, whileRunning, pid, diagnose, help, version };

    Verb verb = Verb::none;
    // --start: the length asked for; absent means the settings' length.
    std::optional<SessionLength> length;
    // --while: the command and its arguments.
    std::vector<std::string> command;
    // --pid: the process to outlive.
    int pid = 0;
    // Why the arguments make no sense; the verb is then `none`.
    std::string error;

    // `arguments` without the program's own name. Without a verb, only the application's own
    // launch options and the toolkit's standard options (-platform, -session ...) are
    // accepted; anything else is an error, so that a mistyped verb never starts nothing.
    static CommandLine parse(const std::vector<std::string>& arguments);
    // "15m", "30m", "1h" … "12h", "unlimited" (also "90min", "2h" as "120m", and the seconds
    // the settings store: "3600"). Only the ten lengths of the settings.
    static std::optional<SessionLength> lengthFrom(std::string_view text);
    // The short form of a length: 15m, 1h, unlimited.
    static std::string lengthName(SessionLength length);

    // The one usage line printed with a parse error.
    static std::string usage(std::string_view program);
    static std::string help(std::string_view program);

    friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

// Exit statuses of the verbs, the same for --start, --while and --pid.
namespace ExitStatus {
constexpr int active = 0;  // as asked: a session runs (with the closed lid when it is on); a verb done
constexpr int none = 1;    // --status: no session; --pid: the session ended before the process
constexpr int error = 2;   // bad arguments, no session bus, Tavlin unreachable, no such process
constexpr int refused = 3; // not started: low charge, overheating, the system refused
constexpr int lidNotCovered = 4; // kept awake, but the closed lid is not covered
constexpr int notRunnable = 126;
constexpr int notFound = 127;
} // namespace ExitStatus

} // namespace tavlin
