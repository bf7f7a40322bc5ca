#pragma once

#include "core/ThermalLevel.h"

#include <optional>

namespace tavlin {

// One snapshot of the power state. Absent values are what the system could not tell.
struct PowerReading {
    std::optional<int> battery;     // percent, 0 to 100
    bool onBattery = false;
    bool charging = false;
    std::optional<bool> lidClosed;  // absent: no lid, or unreadable
    ThermalLevel thermal = ThermalLevel::nominal;

    friend bool operator==(const PowerReading&, const PowerReading&) = default;
};

} // namespace tavlin
