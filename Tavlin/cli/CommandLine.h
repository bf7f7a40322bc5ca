#pragma once

#include "core/SessionLength.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlin {

// The verbs of the command line for scripts and terminals. Each goes through the running
// instance; --help and --version need none. Plain value logic, no Qt.
struct CommandLine {
    enum class Verb { none, start, stop, status, whileRunning, help, version };

    Verb verb = Verb::none;
    // --start: the length asked for; absent means the settings' length.
    std::optional<SessionLength> length;
    // --while: the command and its arguments.
    std::vector<std::string> command;
    // Why the arguments make no sense; the verb is then `none`.
    std::string error;

    // `arguments` without the program's own name. Arguments that are no verb of ours (the
    // desktop's, Qt's, --launched-at-login) give `none` and no error.
    static CommandLine parse(const std::vector<std::string>& arguments);
    // "15m", "30m", "1h" … "12h", "unlimited" (also "90min", "2h" as "120m", and the seconds
    // the settings store: "3600"). Only the ten lengths of the settings.
    static std::optional<SessionLength> lengthFrom(std::string_view text);
    // The short form of a length: 15m, 1h, unlimited.
    static std::string lengthName(SessionLength length);

    static std::string help(std::string_view program);

    friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

// Exit statuses of the verbs.
namespace ExitStatus {
constexpr int active = 0;  // --start, --status: a session runs; --stop: done
constexpr int none = 1;    // --status: no session
constexpr int error = 2;   // bad arguments, no session bus, Tavlin unreachable
constexpr int refused = 3; // the session did not start, or not with the closed lid
constexpr int notRunnable = 126;
constexpr int notFound = 127;
} // namespace ExitStatus

} // namespace tavlin
