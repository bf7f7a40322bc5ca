/*
 * Both conversions from an int search the table in allCases(), so a length missing there is
 * refused by fromRawValue() and becomes unlimited in fromStoredValue().
 */
#include "core/SessionLength.h"

namespace tavlin {

const std::array<SessionLength, 10>& SessionLength::allCases()
{
    static const std::array<SessionLength, 10> cases{
        unlimited, minutes15, minutes30, hour1, hours2, hours3, hours4, hours6, hours8, hours12,
    };
    return cases;
}

std::optional<SessionLength> SessionLength::fromRawValue(int raw)
{
    for (SessionLength length : allCases()) {
        if (length.rawValue() == raw)
            return length;
    }
    return std::nullopt;
}

SessionLength SessionLength::fromStoredValue(int raw)
{
    return fromRawValue(raw).value_or(unlimited);
}

std::optional<double> SessionLength::seconds() const
{
    // Absent rather than 0, so that unlimited cannot be taken for a length of no time.
    if (value_ == unlimited)
        return std::nullopt;
    return static_cast<double>(value_);
}

} // namespace tavlin
