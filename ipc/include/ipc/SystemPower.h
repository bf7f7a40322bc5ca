#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavlin {

// Reads of the system's power state that both programs need. Every path lies below `root`,
// so that tests can point the reads at a fixture tree. Each call reads afresh.
class SystemPower {
public:
    explicit SystemPower(std::string root = "/") : root_(std::move(root)) {}

    // "SleepDisabled": sleep.target masked in effect. "AppleClamshellState": the lid is closed.
    // Any other key, and anything unreadable, is absent.
    std::optional<bool> rootDomainFlag(std::string_view key) const;
    std::optional<bool> sleepDisabled() const { return rootDomainFlag("SleepDisabled"); }
    std::optional<bool> lidClosed() const { return rootDomainFlag("AppleClamshellState"); }
    // The kernel's boot identifier without its line end; empty when unreadable.
    std::string bootSessionID() const;

    // Whether one unit is masked in effect: the first of /etc and /run that holds it decides.
    std::optional<bool> unitMasked(std::string_view unit) const;
    // Whether one unit is masked at runtime (a /dev/null link in /run).
    std::optional<bool> unitMaskedAtRuntime(std::string_view unit) const;
    // Whether one unit is masked for good (a /dev/null link in /etc, an administrator's).
    std::optional<bool> unitMaskedPersistently(std::string_view unit) const;

    // The lid switch's state file, found by a scan; absent when there is no lid switch.
    std::optional<std::string> lidStateFile() const;
    // The lid state in one such file: absent when it cannot be read or says neither.
    static std::optional<bool> lidStateIn(const std::string& file);

private:
    std::string path(std::string_view relative) const;
    std::optional<bool> maskedIn(std::string_view directory, std::string_view unit) const;
    std::optional<bool> maskedOnlyIn(std::string_view directory, std::string_view unit) const;
    std::optional<bool> lidState() const;

    std::string root_;
};

} // namespace tavlin
