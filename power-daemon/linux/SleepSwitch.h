#pragma once

#include "ipc/SystemPower.h"

#include <string>
#include <vector>

namespace tavlin {

// Switches system sleep off and on by masking the sleep targets at runtime. A runtime mask ends
// with the boot, so a restart always gives sleep back.
class SleepSwitch {
public:
    // `root` other than "/" runs the tool offline on that tree (for tests).
    explicit SleepSwitch(std::string root = "/", std::string systemctl = "/usr/bin/systemctl");

    static const std::vector<std::string>& targets();

    // True only when the tool exited normally with status 0 and every target now reads as
    // asked. A switch-off that an administrator's unit overrides is undone and reported false.
    bool set(bool disableSleep) const;

    std::vector<std::string> arguments(bool disableSleep) const;

private:
    bool run(bool disableSleep) const;
    bool allMasked() const;
    bool noneMaskedAtRuntime() const;

    std::string root_;
    std::string systemctl_;
    SystemPower power_;
};

} // namespace tavlin
