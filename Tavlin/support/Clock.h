#pragma once

#include "core/Date.h"

#include <functional>

namespace tavlin {

// Time as the engine and the services see it: the wall clock, the uptime that closed-lid
// intervals are measured on, and one-shot timers. Tests replace it with virtual time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
    // Seconds since boot, not counting time asleep.
    virtual double uptime() const = 0;
    // Runs `work` once on the main thread after `seconds`.
    virtual void after(double seconds, std::function<void()> work) = 0;
};

} // namespace tavlin
