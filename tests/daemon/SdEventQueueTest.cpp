/*
 * Checks on a real sd_event loop that work runs in the order it was queued, including work added
 * by running items or after a delay. Each queue lives in an inner block so that it is destroyed
 * before its loop is released.
 */
#include "SdEventQueue.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavlin;

namespace {

// Runs the loop until `done` holds or nothing is left to run.
void runUntil(sd_event* event, const bool& done)
{
    // A turn waits at most 0.1 s, and the turn limit ends the loop if `done` is not set.
    for (int turns = 0; !done && turns < 100000; ++turns)
        sd_event_run(event, 100000);
}

} // namespace

TEST(SdEventQueue, RunsManyItemsQueuedAtOnceFirstInFirstOut)
{
    sd_event* event = nullptr;
    ASSERT_GE(sd_event_new(&event), 0);
    {
        SdEventQueue queue(event);
        std::vector<int> order;
        bool done = false;
        constexpr int count = 200;
        for (int i = 0; i < count; ++i) {
            queue.async([&, i] {
                order.push_back(i);
                // Work queued while the queue runs goes behind everything queued before it.
                if (i % 50 == 0)
                    queue.async([&, i] { order.push_back(count + i); });
            });
        }
        queue.asyncAfter(0, [&] { done = true; });
        runUntil(event, done);
        std::vector<int> expected;
        for (int i = 0; i < count; ++i)
            expected.push_back(i);
        // Items 0, 50, 100 and 150 each queue one more, so 200, 250, 300 and 350 follow the first
        // 200.
        for (int i = 0; i < count; i += 50)
            expected.push_back(count + i);
        ASSERT_GE(order.size(), expected.size());
        order.resize(expected.size());
        EXPECT_EQ(order, expected);
    }
    sd_event_unref(event);
}

TEST(SdEventQueue, DelayedWorkJoinsTheEndOfTheQueueWhenDue)
{
    sd_event* event = nullptr;
    ASSERT_GE(sd_event_new(&event), 0);
    {
        SdEventQueue queue(event);
        std::vector<int> order;
        bool done = false;
        // Asked for first, yet it runs third: even with no delay it joins the queue only once the
        // loop runs, behind 1 and 2.
        queue.asyncAfter(0, [&] { order.push_back(3); });
        queue.asyncAfter(0.001, [&] {
            order.push_back(4);
            done = true;
        });
        queue.async([&] { order.push_back(1); });
        queue.async([&] { order.push_back(2); });
        runUntil(event, done);
        EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    }
    sd_event_unref(event);
}
