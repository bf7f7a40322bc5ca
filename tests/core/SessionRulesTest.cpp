/*
 * Checks two decisions: evaluate, which tells whether a running session goes on or stops and why,
 * and blocker, which names an obstacle from the policy and the reading alone. Rows name only the
 * fields that matter to them and leave the rest at their defaults. Rows in which several rules
 * apply at once fix the order of precedence, and that order is not the same in the two functions.
 */
#include "core/SessionRules.h"

#include <gtest/gtest.h>

using namespace tavlin;

namespace {

// A fixed time handed to evaluate, so the rows about the end time don't depend on the real clock.
constexpr Date now = 1'000'000.0;

// With the defaults no rule is active, and a row switches on what it tests. The arguments are
// positional: stop limit, display limit, stop on overheating, stop when the lid opens, stop when
// unplugged.
SafetyPolicy policy(int stopBelow = 0, int displayBelow = 0, bool overheat = false,
                    bool lid = false, bool battery = false)
{
    return SafetyPolicy{stopBelow, displayBelow, overheat, lid, battery};
}

} // namespace

TEST(SessionRules, EvaluateTable)
{
    struct Case {
        const char* name;
        SafetyPolicy policy;
        // A battery or lidClosed without a value means unknown, and an unknown value triggers
        // nothing: with a limit of 50 and no known charge the session goes on.
        PowerReading reading;
        SessionHistory history;
        // The flag in keep is true when the display limit applies: at 20 % on battery with a limit
        // of 20 it is keep(true), at 5 % on the adapter keep(false).
        Verdict expected;
    };
    const PowerReading adapter{.battery = 80};
    // The order is timer, overheat, low battery, then unplugged and lid. Limits are inclusive: an
    // end at now stops while now + 1 goes on, and 10 % at a limit of 10 stops while 11 % does not.
    // The unplugged and lid stops also need the earlier state in the history, so a session started
    // on battery, or with a lid that was never closed, goes on.
    const Case cases[] = {
        {"end time reached", policy(), adapter, {.endsAt = now}, Verdict::stop(StopReason::timer)},
        {"one second before the end", policy(), adapter, {.endsAt = now + 1}, Verdict::keep(false)},
        {"timer wins over overheat and battery", policy(50, 0, true),
         {.battery = 5, .onBattery = true, .thermal = ThermalLevel::critical}, {.endsAt = now - 1},
         Verdict::stop(StopReason::timer)},
        {"serious is not overheat", policy(0, 0, true), {.thermal = ThermalLevel::serious}, {},
         Verdict::keep(false)},
        {"overheat wins over low battery", policy(10, 0, true),
         {.battery = 10, .onBattery = true, .thermal = ThermalLevel::critical}, {},
         Verdict::stop(StopReason::overheat)},
        {"critical without the overheat stop", policy(), {.thermal = ThermalLevel::critical}, {},
         Verdict::keep(false)},
        {"battery at the threshold", policy(10), {.battery = 10, .onBattery = true}, {},
         Verdict::stop(StopReason::lowBattery)},
        {"battery above the threshold", policy(10), {.battery = 11, .onBattery = true}, {},
         Verdict::keep(false)},
        {"low charge on the adapter", policy(10), {.battery = 3, .onBattery = false}, {},
         Verdict::keep(false)},
        {"battery unknown", policy(50), {.onBattery = true}, {}, Verdict::keep(false)},
        {"low battery wins over unplugged and lid", policy(10, 0, false, true, true),
         {.battery = 5, .onBattery = true, .lidClosed = false},
         {.lidWasClosed = true, .wasOnAdapter = true}, Verdict::stop(StopReason::lowBattery)},
        {"unplugged after the adapter", policy(0, 0, false, false, true),
         {.battery = 90, .onBattery = true}, {.wasOnAdapter = true},
         Verdict::stop(StopReason::unplugged)},
        {"started on battery", policy(0, 0, false, false, true), {.battery = 90, .onBattery = true},
         {.wasOnAdapter = false}, Verdict::keep(false)},
        {"lid unknown never stops", policy(0, 0, false, true), {.lidClosed = std::nullopt},
         {.lidWasClosed = true}, Verdict::keep(false)},
        {"lid opened after closed", policy(0, 0, false, true), {.lidClosed = false},
         {.lidWasClosed = true}, Verdict::stop(StopReason::lidOpened)},
        {"lid open, never closed", policy(0, 0, false, true), {.lidClosed = false},
         {.lidWasClosed = false}, Verdict::keep(false)},
        {"display limit reached", policy(0, 20), {.battery = 20, .onBattery = true}, {},
         Verdict::keep(true)},
        {"display limit off", policy(0, 0), {.battery = 1, .onBattery = true}, {},
         Verdict::keep(false)},
        {"display limit ignored on the adapter", policy(0, 20), {.battery = 5}, {},
         Verdict::keep(false)},
        {"charging plays no part", policy(10), {.battery = 5, .onBattery = true, .charging = true},
         {}, Verdict::stop(StopReason::lowBattery)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionRules::evaluate(c.policy, c.reading, c.history, now), c.expected) << c.name;
}

TEST(SessionRules, BlockerTable)
{
    struct Case {
        const char* name;
        SafetyPolicy policy;
        PowerReading reading;
        // No value means that nothing stands in the way.
        std::optional<StopReason> expected;
    };
    // Low battery comes before overheat here, the reverse of evaluate: 10 % at a limit of 10 with
    // critical heat gives lowBattery, whereas evaluate gives overheat for the same policy and
    // reading. The second row leaves onBattery unset, so overheating counts on the adapter too.
    const Case cases[] = {
        {"low battery before overheat", policy(10, 0, true),
         {.battery = 10, .onBattery = true, .thermal = ThermalLevel::critical},
         StopReason::lowBattery},
        {"overheat", policy(10, 0, true), {.battery = 90, .thermal = ThermalLevel::critical},
         StopReason::overheat},
        {"overheat stop off", policy(10, 0, false), {.battery = 90, .thermal = ThermalLevel::critical},
         std::nullopt},
        {"8 % on battery", policy(10), {.battery = 8, .onBattery = true}, StopReason::lowBattery},
        {"healthy", policy(10, 0, true), {.battery = 90, .onBattery = true}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionRules::blocker(c.policy, c.reading), c.expected) << c.name;
}
