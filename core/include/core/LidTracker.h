#pragma once

#include "core/LidReport.h"

#include <optional>

namespace tavlin {

// Measures one closed-lid interval from lid samples on one clock (the system uptime).
class LidTracker {
public:
    bool isClosed() const { return first_.has_value(); }

    // The system is going to sleep: this interval says nothing about closed-lid work.
    void slept() { interrupted_ = true; }

    // Feeds one sample; gives a report when an open lid ends a closed interval.
    std::optional<LidReport> sample(bool closed, double at);

    friend bool operator==(const LidTracker&, const LidTracker&) = default;

private:
    void reset() { *this = LidTracker(); }

    std::optional<double> first_;
    std::optional<double> last_;
    bool interrupted_ = false;
};

} // namespace tavlin
