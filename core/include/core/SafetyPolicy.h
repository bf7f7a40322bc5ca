#pragma once

#include "core/PowerReading.h"

namespace tavlin {

// The safety stops the user has chosen. Percentages are used as they are, unclamped.
struct SafetyPolicy {
    int stopBelow = 0;
    int displayBelow = 0;
    bool stopOnOverheat = false;
    bool stopWhenLidOpens = false;
    bool stopOnBattery = false;

    // The one battery test: on battery, charge known and at or below a positive threshold.
    static constexpr bool isBelow(int threshold, const PowerReading& reading)
    {
        return threshold > 0 && reading.onBattery && reading.battery.has_value()
            && *reading.battery <= threshold;
    }

    friend bool operator==(const SafetyPolicy&, const SafetyPolicy&) = default;
};

} // namespace tavlin
