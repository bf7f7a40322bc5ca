#pragma once

#include <array>
#include <optional>

namespace tavlin {

// How long a session runs before the timer ends it; the raw value is in seconds.
class SessionLength {
public:
    enum Case : int {
        unlimited = 0,
        minutes15 = 900,
        minutes30 = 1800,
        hour1 = 3600,
        hours2 = 7200,
        hours3 = 10800,
        hours4 = 14400,
        hours6 = 21600,
        hours8 = 28800,
        hours12 = 43200,
    };

    constexpr SessionLength(Case value = unlimited) : value_(value) {}

    // Exactly the ten raw values; anything else fails.
    static std::optional<SessionLength> fromRawValue(int raw);
    // Never fails: a value that is no raw value is unlimited.
    static SessionLength fromStoredValue(int raw);
    static const std::array<SessionLength, 10>& allCases();

    constexpr int rawValue() const { return value_; }
    constexpr int id() const { return value_; }
    constexpr Case value() const { return value_; }
    std::optional<double> seconds() const;

    friend constexpr bool operator==(SessionLength, SessionLength) = default;

private:
    Case value_;
};

} // namespace tavlin
