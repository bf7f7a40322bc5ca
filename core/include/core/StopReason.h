#pragma once

#include <optional>
#include <string_view>

namespace tavlin {

// Why a session ended, or why it could not start. The raw value is the case name.
class StopReason {
public:
    enum Case { manual, timer, lowBattery, overheat, lidOpened, unplugged, serviceLost };

    constexpr StopReason(Case value) : value_(value) {}

    // Exactly one of the seven names, case-sensitive.
    static std::optional<StopReason> fromRawValue(std::string_view raw);

    std::string_view rawValue() const;
    constexpr Case value() const { return value_; }
    // Every reason but the user's own word ends a session "by itself".
    constexpr bool isAutomatic() const { return value_ != manual; }

    friend constexpr bool operator==(StopReason, StopReason) = default;

private:
    Case value_;
};

} // namespace tavlin
