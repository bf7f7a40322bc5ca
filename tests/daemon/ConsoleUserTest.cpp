/*
 * Checks that consoleUserMayConnect accepts a uid equal to the console user's, and refuses a
 * different uid, a missing console user and uid 0.
 */
#include "ConsoleUser.h"

#include <gtest/gtest.h>

using tavlin::consoleUserMayConnect;

TEST(ConsoleUser, OnlyTheConsoleUserAndNeverRoot)
{
    EXPECT_TRUE(consoleUserMayConnect(1000, 1000u));
    EXPECT_FALSE(consoleUserMayConnect(1001, 1000u)) << "another user";
    EXPECT_FALSE(consoleUserMayConnect(1000, std::nullopt)) << "nobody at the console, or the login screen";
    EXPECT_FALSE(consoleUserMayConnect(0, 0u)) << "root, even at the console";
}
