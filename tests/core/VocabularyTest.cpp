/*
 * Fixes the behaviour of the small value types behind the session rules: conversion from raw
 * values, order, equality, the battery threshold and the memory of past readings. Most checks sit
 * at the edges, where a value is unknown, just out of range or exactly at a limit, because the
 * rules rely on those answers.
 */
#include "core/SafetyPolicy.h"
#include "core/SessionHistory.h"
#include "core/SessionLength.h"
#include "core/StopReason.h"
#include "core/ThermalLevel.h"

#include <gtest/gtest.h>

using namespace tavlin;

TEST(SessionLength, RawAndStoredValues)
{
    // 1234 is no known length. The stored form falls back to unlimited, so a caller gets a length
    // in any case, while the raw form returns nothing and leaves the choice to the caller.
    EXPECT_EQ(SessionLength::fromStoredValue(1234), SessionLength::unlimited);
    EXPECT_EQ(SessionLength::fromRawValue(1234), std::nullopt);
    EXPECT_EQ(SessionLength::fromStoredValue(3600), SessionLength::hour1);
    EXPECT_EQ(SessionLength::fromRawValue(0), SessionLength::unlimited);
    EXPECT_EQ(SessionLength::fromRawValue(-900), std::nullopt);

    // Unlimited has the raw value 0, yet seconds() gives no value rather than 0, which would read
    // as a session that ends at once. Twelve hours are 12 * 3600 = 43200 seconds.
    EXPECT_EQ(SessionLength(SessionLength::unlimited).seconds(), std::nullopt);
    EXPECT_EQ(SessionLength(SessionLength::hours12).seconds(), 43200.0);

    const auto& all = SessionLength::allCases();
    // A length added to the type needs this count raised; the loop below then checks that it
    // survives the way through its raw value.
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(all.front(), SessionLength::unlimited);
    EXPECT_EQ(all.back(), SessionLength::hours12);
    for (SessionLength length : all) {
        EXPECT_EQ(SessionLength::fromRawValue(length.rawValue()), length);
        EXPECT_EQ(length.id(), length.rawValue());
    }
}

TEST(StopReason, StringEncodingRoundTripsAndIsStrict)
{
    // The list is written by hand, so a new reason is covered only once it is added here.
    const StopReason all[] = {StopReason::manual, StopReason::timer, StopReason::lowBattery,
                              StopReason::overheat, StopReason::lidOpened, StopReason::unplugged,
                              StopReason::serviceLost};
    for (StopReason reason : all)
        EXPECT_EQ(StopReason::fromRawValue(reason.rawValue()), reason);

    EXPECT_EQ(StopReason::fromRawValue("lidOpened"), StopReason::lidOpened);
    // The match is exact: different case, a trailing space and the empty string are refused, not
    // folded or trimmed.
    EXPECT_EQ(StopReason::fromRawValue("LidOpened"), std::nullopt);
    EXPECT_EQ(StopReason::fromRawValue("lidOpened "), std::nullopt);
    EXPECT_EQ(StopReason::fromRawValue(""), std::nullopt);
    EXPECT_FALSE(StopReason(StopReason::manual).isAutomatic());
    EXPECT_TRUE(StopReason(StopReason::serviceLost).isAutomatic());
    EXPECT_TRUE(StopReason(StopReason::timer).isAutomatic());
}

TEST(ThermalLevel, RawValuesAndOrder)
{
    // 4 lies just above critical, which is 3, and -1 is negative; both give nothing instead of
    // being moved to the nearest level.
    EXPECT_EQ(ThermalLevel::fromRawValue(4), std::nullopt);
    EXPECT_EQ(ThermalLevel::fromRawValue(-1), std::nullopt);
    EXPECT_EQ(ThermalLevel::fromRawValue(3), ThermalLevel::critical);
    EXPECT_LT(ThermalLevel(ThermalLevel::serious), ThermalLevel(ThermalLevel::critical));
    EXPECT_GE(ThermalLevel(ThermalLevel::fair), ThermalLevel(ThermalLevel::fair));
}

TEST(PowerReading, EqualityCoversEveryField)
{
    PowerReading a{.battery = 50, .onBattery = true, .charging = false, .lidClosed = false};
    PowerReading b = a;
    EXPECT_EQ(a, b);
    b.charging = true;
    EXPECT_NE(a, b);
    // Copying a again undoes the previous change, so each comparison differs in a single field. A
    // lid without a value is also unequal to an open one, since unknown is not false.
    b = a;
    b.lidClosed.reset();
    EXPECT_NE(a, b);
    b = a;
    b.battery.reset();
    EXPECT_NE(a, b);
}

TEST(SafetyPolicy, IsBelow)
{
    struct Case {
        int threshold;
        std::optional<int> battery;
        bool onBattery;
        bool expected;
    };
    // A negative threshold switches the rule off just as 0 does, and an unknown charge does not
    // count as below a threshold of 10.
    const Case cases[] = {
        {10, 10, true, true},   // at the threshold counts
        {10, 11, true, false},
        {0, 0, true, false},    // threshold 0 switches the rule off
        {-5, 0, true, false},
        {10, std::nullopt, true, false},
        {10, 3, false, false},  // on the adapter, whatever the charge
    };
    for (const Case& c : cases) {
        PowerReading reading{.battery = c.battery, .onBattery = c.onBattery};
        EXPECT_EQ(SafetyPolicy::isBelow(c.threshold, reading), c.expected)
            << "threshold " << c.threshold << " battery " << c.battery.value_or(-1);
    }
}

TEST(SessionHistory, ObserveOnlyArmsAndRestartRearmsFromNow)
{
    SessionHistory history;
    // An unknown lid does not count as closed, and running on battery does not count as seen on
    // the adapter, so neither flag is set.
    history.observe(PowerReading{.onBattery = true, .lidClosed = std::nullopt});
    EXPECT_FALSE(history.lidWasClosed);
    EXPECT_FALSE(history.wasOnAdapter);

    history.observe(PowerReading{.onBattery = false, .lidClosed = true});
    EXPECT_TRUE(history.lidWasClosed);
    EXPECT_TRUE(history.wasOnAdapter);

    // Open lid and battery do not clear what was seen.
    history.observe(PowerReading{.onBattery = true, .lidClosed = false});
    EXPECT_TRUE(history.lidWasClosed);
    EXPECT_TRUE(history.wasOnAdapter);

    // A restart forgets the past and takes its flag from the given reading alone: an unknown lid
    // clears it, a closed one sets it again at once. Lid and power restart separately, so one can
    // begin anew without losing the other.
    history.restartLid(PowerReading{.lidClosed = std::nullopt});
    EXPECT_FALSE(history.lidWasClosed);
    history.restartLid(PowerReading{.lidClosed = true});
    EXPECT_TRUE(history.lidWasClosed);
    history.restartPower(PowerReading{.onBattery = true});
    EXPECT_FALSE(history.wasOnAdapter);
    history.restartPower(PowerReading{.onBattery = false});
    EXPECT_TRUE(history.wasOnAdapter);
}
