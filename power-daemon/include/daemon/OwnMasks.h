#pragma once

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <string_view>

namespace tavlin {

// The only units the daemon ever masks, and so the only ones it ever takes a mask off.
inline constexpr std::array<std::string_view, 5> sleepTargets{
    "sleep.target", "suspend.target", "hibernate.target", "hybrid-sleep.target", "suspend-then-hibernate.target"};

inline bool isSleepTarget(std::string_view unit)
{
    return std::find(sleepTargets.begin(), sleepTargets.end(), unit) != sleepTargets.end();
}

// The sleep targets that this daemon masked itself. A giving back removes only these, so that
// a mask an administrator made before stays; "all" also stands for "not known", as in a record
// written before the daemon kept this list.
struct OwnMasks {
    bool all = false;
    std::set<std::string> units; // when not all

    static OwnMasks everything() { return {true, {}}; }
    bool empty() const { return !all && units.empty(); }
    void add(const OwnMasks& more)
    {
        all = all || more.all;
        units.insert(more.units.begin(), more.units.end());
        if (all)
            units.clear();
    }
    friend bool operator==(const OwnMasks&, const OwnMasks&) = default;
};

} // namespace tavlin
