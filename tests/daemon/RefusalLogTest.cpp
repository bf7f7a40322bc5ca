/*
 * Checks, with a clock set by hand, that a refusal log writes at most three lines per ten seconds
 * and counts the rest.
 */
#include "daemon/RefusalLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavlin;

TEST(RefusalLog, LinesAreRateLimitedAndTheHeldBackOnesCounted)
{
    std::vector<std::string> lines;
    double now = 100;
    RefusalLog log([&](const std::string& line) { lines.push_back(line); }, [&] { return now; }, 3, 10.0);
    for (int i = 0; i < 50; ++i)
        log.refused(1000, 4000 + i, "not the console user");
    EXPECT_EQ(lines, (std::vector<std::string>{"refused uid=1000 pid=4000: not the console user",
                                               "refused uid=1000 pid=4001: not the console user",
                                               "refused uid=1000 pid=4002: not the console user"}));
    // The window opened at 100, so 109.9 still falls in it and 110 starts the next. Of the 50
    // refusals 47 were held back, and the one at 109.9 makes 48.
    now += 9.9;
    log.refused(1001, 5, "not the installed tavlin");
    EXPECT_EQ(lines.size(), 3u) << "still the same window";
    now += 0.1;
    log.refused(1002, 6, "too many connections of this user");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines.back(), "refused uid=1002 pid=6: too many connections of this user (48 more refusals not logged)");
    log.refused(1002, 7, "x");
    EXPECT_EQ(lines.back(), "refused uid=1002 pid=7: x") << "the count was told once";
}
