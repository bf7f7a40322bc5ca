#pragma once

#include <optional>

namespace tavlin {

// The machine's thermal pressure, ordered by raw value.
class ThermalLevel {
public:
    enum Case : int { nominal = 0, fair = 1, serious = 2, critical = 3 };

    constexpr ThermalLevel(Case value = nominal) : value_(value) {}

    static constexpr std::optional<ThermalLevel> fromRawValue(int raw)
    {
        if (raw < nominal || raw > critical)
            return std::nullopt;
        return ThermalLevel(static_cast<Case>(raw));
    }

    constexpr int rawValue() const { return value_; }
    constexpr Case value() const { return value_; }

    // Spelled out rather than defaulted: Qt's moc reads these headers and cannot parse <compare>.
    friend constexpr bool operator==(ThermalLevel a, ThermalLevel b) { return a.value_ == b.value_; }
    friend constexpr bool operator!=(ThermalLevel a, ThermalLevel b) { return a.value_ != b.value_; }
    friend constexpr bool operator<(ThermalLevel a, ThermalLevel b) { return a.value_ < b.value_; }
    friend constexpr bool operator<=(ThermalLevel a, ThermalLevel b) { return a.value_ <= b.value_; }
    friend constexpr bool operator>(ThermalLevel a, ThermalLevel b) { return a.value_ > b.value_; }
    friend constexpr bool operator>=(ThermalLevel a, ThermalLevel b) { return a.value_ >= b.value_; }

private:
    Case value_;
};

} // namespace tavlin
