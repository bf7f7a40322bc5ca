/*
 * Converts reasons to and from their names by searching one shared table, which keeps the two
 * directions in step.
 */
#include "core/StopReason.h"

#include <array>
#include <utility>

namespace tavlin {

namespace {

// A new case needs a row and a larger size. With too few rows the rest is zero-filled, giving a
// second entry for manual with an empty name.
constexpr std::array<std::pair<StopReason::Case, std::string_view>, 7> names{{
    {StopReason::manual, "manual"},
    {StopReason::timer, "timer"},
    {StopReason::lowBattery, "lowBattery"},
    {StopReason::overheat, "overheat"},
    {StopReason::lidOpened, "lidOpened"},
    {StopReason::unplugged, "unplugged"},
    {StopReason::serviceLost, "serviceLost"},
}};

} // namespace

std::string_view StopReason::rawValue() const
{
    for (const auto& [value, name] : names) {
        if (value == value_)
            return name;
    }
    return {};
}

std::optional<StopReason> StopReason::fromRawValue(std::string_view raw)
{
    for (const auto& [value, name] : names) {
        if (name == raw)
            return StopReason(value);
    }
    return std::nullopt;
}

} // namespace tavlin
