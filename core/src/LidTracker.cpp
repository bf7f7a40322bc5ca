/*
 * Closed samples stretch a span from first_ to last_; the first open sample after them ends it,
 * clears the state and yields the report.
 */
#include "core/LidTracker.h"

#include <cmath>
#include <limits>

namespace tavlin {

std::optional<LidReport> LidTracker::sample(bool closed, double at)
{
    if (closed) {
        if (!first_)
            first_ = at;
        // The opening sample's time is not counted: closed at 10 and 70, open at 75 gives 60.
        last_ = at;
        return std::nullopt;
    }
    if (!first_ || !last_) {
        reset();
        return std::nullopt;
    }
    if (interrupted_) {
        reset();
        return LidReport::slept();
    }
    // A clock that went backwards gives a negative span; count it as nothing measured.
    double span = *last_ - *first_;
    // Negated so that a NaN span also becomes 0.
    if (!(span > 0))
        span = 0;
    span = std::trunc(span);
    const int seconds = span >= static_cast<double>(std::numeric_limits<int>::max())
        ? std::numeric_limits<int>::max()
        : static_cast<int>(span);
    reset();
    if (seconds == 0)
        return LidReport::tooShort();
    return LidReport::worked(seconds);
}

} // namespace tavlin
