/*
 * The outcome is one of three private alternatives in a variant, so a report holds exactly one
 * case and a duration exists only for worked time. New values come from the three static makers,
 * as the constructor is private.
 */
#pragma once

#include <optional>
#include <variant>

namespace tavlin {

// The outcome of one closed-lid interval.
class LidReport {
public:
    // Stored as given, with no range check; LidTracker::sample passes only 1 or more and turns 0
    // into tooShort().
    static LidReport worked(int seconds) { return LidReport(Worked{seconds}); }
    static LidReport tooShort() { return LidReport(TooShort{}); }
    static LidReport slept() { return LidReport(Slept{}); }

    bool isWorked() const { return std::holds_alternative<Worked>(value_); }
    bool isTooShort() const { return std::holds_alternative<TooShort>(value_); }
    bool isSlept() const { return std::holds_alternative<Slept>(value_); }
    // Whole seconds of a worked report; absent for the other cases.
    std::optional<int> seconds() const
    {
        if (const Worked* w = std::get_if<Worked>(&value_))
            return w->seconds;
        return std::nullopt;
    }

    // Compares the case first, then its content: worked(5) equals neither worked(6) nor
    // tooShort().
    friend bool operator==(const LidReport&, const LidReport&) = default;

private:
    struct Worked {
        int seconds;
        friend bool operator==(const Worked&, const Worked&) = default;
    };
    struct TooShort {
        friend bool operator==(const TooShort&, const TooShort&) = default;
    };
    struct Slept {
        friend bool operator==(const Slept&, const Slept&) = default;
    };

    explicit LidReport(std::variant<Worked, TooShort, Slept> value) : value_(value) {}

    std::variant<Worked, TooShort, Slept> value_;
};

} // namespace tavlin
