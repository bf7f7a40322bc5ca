#pragma once

#include "core/Date.h"
#include "core/PowerReading.h"

#include <optional>

namespace tavlin {

// What the rules remember about the running session. The two flags arm the lid and battery
// stops only after a change of state has been seen, so a session started with the lid open or
// on battery is not ended at once.
struct SessionHistory {
    std::optional<Date> endsAt;
    bool lidWasClosed = false;
    bool wasOnAdapter = false;

    // Only ever sets the flags; an unknown lid changes nothing.
    void observe(const PowerReading& reading)
    {
        if (reading.lidClosed == true)
            lidWasClosed = true;
        if (!reading.onBattery)
            wasOnAdapter = true;
    }

    void restartLid(const PowerReading& reading) { lidWasClosed = reading.lidClosed == true; }
    void restartPower(const PowerReading& reading) { wasOnAdapter = !reading.onBattery; }

    friend bool operator==(const SessionHistory&, const SessionHistory&) = default;
};

} // namespace tavlin
