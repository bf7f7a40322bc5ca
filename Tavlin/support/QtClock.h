#pragma once

#include "Clock.h"

namespace tavlin {

// The real clocks, and timers on the Qt main loop.
class QtClock final : public Clock {
public:
    Date now() const override;
    double uptime() const override;
    void after(double seconds, std::function<void()> work) override;

    static QtClock& shared();
};

} // namespace tavlin
