/*
 * Checks that reading the list of replaced executables skips malformed lines and keeps a limited
 * number of entries.
 */
#include "ReplacedExecutables.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavlin;

TEST(ReplacedExecutables, OnlyWellFormedLinesAndOnlyTheLastFew)
{
    // 0x801 equals 2049, but only decimal fields count. The last line is accepted without a line
    // end.
    const std::string text = "2049 100 1700000000 5\n"
                             "2049 102 1700000000\n"         // a field short
                             "2049 103 1700000000 0 extra\n" // a field more
                             "2049 -104 1700000000 0\n"      // not a number here
                             "0x801 105 1700000000 0\n"
                             "2049 106 1700000001 999999999";
    EXPECT_EQ(replacedExecutables(text),
              (std::vector<FileIdentity>{{2049, 100, 1700000000, 5}, {2049, 106, 1700000001, 999999999}}));

    std::string many;
    for (int i = 0; i < 20; ++i)
        many += "1 " + std::to_string(i) + " 0 0\n";
    // Of entries 0 to 19 the newest eight stay, 12 to 19, in their order.
    const auto kept = replacedExecutables(many);
    ASSERT_EQ(kept.size(), 8u);
    EXPECT_EQ(kept.front()[1], 12);
    EXPECT_EQ(kept.back()[1], 19);
}
