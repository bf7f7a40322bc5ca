#pragma once

#include "UnitManager.h"

#include "ipc/SystemPower.h"

#include <optional>
#include <string>
#include <vector>

namespace tavlin {

// Switches system sleep off and on by masking the sleep targets at runtime. A runtime mask ends
// with the boot, so a restart always gives sleep back.
class SleepSwitch {
public:
    // On "/", the masks are made by systemd's manager directly when it answers, else by the tool;
    // `root` other than "/" runs the tool offline on that tree (for tests).
    enum class Via { managerOrTool, tool };
    explicit SleepSwitch(std::string root = "/", std::string systemctl = "/usr/bin/systemctl",
                         Via via = Via::managerOrTool);

    static const std::vector<std::string>& targets();

    // Masks every target. Gives the targets that this call masked itself (a target that already
    // had a runtime mask is not among them), or nothing when the tool failed or a target does not
    // read as masked afterwards; the masks this call made are then taken back.
    std::optional<std::vector<std::string>> disable() const;
    // Removes the runtime masks of `only`, or of every target when absent. True only when the
    // tool exited normally with status 0 and none of them is masked at runtime afterwards.
    bool enable(const std::optional<std::vector<std::string>>& only = std::nullopt) const;
    // disable() or enable() of every target, as a Boolean.
    bool set(bool disableSleep) const;

    std::vector<std::string> arguments(bool disableSleep) const;
    std::vector<std::string> arguments(bool disableSleep, const std::vector<std::string>& units) const;

private:
    bool run(bool disableSleep, const std::vector<std::string>& units) const;
    std::optional<UnitManager> manager() const;
    // Until a reload, the manager keeps the state of a unit it had loaded before the change.
    bool managerSees(const UnitManager& manager, const std::vector<std::string>& units, bool masked) const;
    bool unmask(const std::optional<UnitManager>& manager, const std::vector<std::string>& units) const;

    std::string root_;
    std::string systemctl_;
    Via via_;
    SystemPower power_;
};

} // namespace tavlin
