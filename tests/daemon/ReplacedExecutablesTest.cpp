#include "ReplacedExecutables.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavlin;

TEST(ReplacedExecutables, OnlyWellFormedLinesOfThisBootAndOnlyTheLastFew)
{
    const std::string text = "boot-1 2049 100 1700000000 5\n"
                             "boot-0 2049 101 1700000000 0\n"       // an earlier boot
                             "boot-1 2049 102 1700000000\n"         // a field short
                             "boot-1 2049 103 1700000000 0 extra\n" // a field more
                             "boot-1 2049 -104 1700000000 0\n"      // not a number here
                             "boot-1 0x801 105 1700000000 0\n"
                             "boot-1 2049 106 1700000001 999999999";
    EXPECT_EQ(replacedExecutables(text, "boot-1"),
              (std::vector<FileIdentity>{{2049, 100, 1700000000, 5}, {2049, 106, 1700000001, 999999999}}));
    EXPECT_TRUE(replacedExecutables(text, "").empty()) << "an unreadable boot matches nothing";

    std::string many;
    for (int i = 0; i < 20; ++i)
        many += "b 1 " + std::to_string(i) + " 0 0\n";
    const auto kept = replacedExecutables(many, "b");
    ASSERT_EQ(kept.size(), 8u);
    EXPECT_EQ(kept.front()[1], 12);
    EXPECT_EQ(kept.back()[1], 19);
}
