#pragma once

#include "support/QtClock.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cmath>

namespace tavlin::testing {

// Real time, running `factor` times faster, so that a process test sees many ticks quickly.
class ScaledClock final : public Clock {
public:
    explicit ScaledClock(double factor) : factor_(factor), start_(real_.now()), startUp_(real_.uptime()) {}

    Date now() const override { return start_ + (real_.now() - start_) * factor_; }
    double uptime() const override { return startUp_ + (real_.uptime() - startUp_) * factor_; }
    void after(double seconds, std::function<void()> work) override { real_.after(seconds / factor_, std::move(work)); }

private:
    QtClock real_;
    double factor_;
    Date start_;
    double startUp_;
};

} // namespace tavlin::testing
