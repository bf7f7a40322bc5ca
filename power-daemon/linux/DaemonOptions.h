#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavlin {

// What may differ between the installed daemon and one under test. systemd starts the
// installed daemon without arguments, so only root can ever choose these.
struct DaemonOptions {
    std::string root = "/";
    std::string clientExecutable;
    std::optional<std::uint32_t> consoleUser; // fixed console user instead of sd-login
    std::string systemctl = "/usr/bin/systemctl";
    double grace = 20.0;                      // tests shorten the timers
    std::optional<double> idleExit = 60.0;
    double helloTimeout = 5.0;
    // Run by the package's scripts while the daemon is not running: give back what the record of
    // this boot names, then exit.
    bool giveBack = false;

    // Absent for arguments that are not understood.
    static std::optional<DaemonOptions> parse(int argc, char** argv, std::string defaultClient);
};

} // namespace tavlin
