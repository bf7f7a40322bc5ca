#pragma once

#include "core/StopReason.h"

#include <optional>
#include <variant>

namespace tavlin {

// The outcome of one evaluation of the rules: keep going (perhaps letting the display sleep),
// or stop with a reason.
class Verdict {
public:
    static Verdict keep(bool displayMaySleep) { return Verdict(Keep{displayMaySleep}); }
    static Verdict stop(StopReason reason) { return Verdict(Stop{reason}); }

    bool isKeep() const { return std::holds_alternative<Keep>(value_); }
    // Meaningful for a keep verdict; false for a stop.
    bool displayMaySleep() const
    {
        const Keep* keep = std::get_if<Keep>(&value_);
        return keep && keep->displayMaySleep;
    }
    std::optional<StopReason> stopReason() const
    {
        if (const Stop* stop = std::get_if<Stop>(&value_))
            return stop->reason;
        return std::nullopt;
    }

    friend bool operator==(const Verdict&, const Verdict&) = default;

private:
    struct Keep {
        bool displayMaySleep;
        friend bool operator==(const Keep&, const Keep&) = default;
    };
    struct Stop {
        StopReason reason;
        friend bool operator==(const Stop&, const Stop&) = default;
    };

    explicit Verdict(std::variant<Keep, Stop> value) : value_(value) {}

    std::variant<Keep, Stop> value_;
};

} // namespace tavlin
