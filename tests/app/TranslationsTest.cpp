/*
 * Switches the installed language between uk, en and an unknown code and checks what localized
 * returns after the switches; the Ukrainian source text doubles as the lookup key, so under uk it
 * comes back unchanged.
 */
#include "Translations.h"

#include <gtest/gtest.h>

using namespace tavlin;

TEST(Translations, UkrainianIsTheBaseAndEnglishIsBuiltIn)
{
    ASSERT_TRUE(Translations::install("uk"));
    EXPECT_EQ(localized("Сеанс вимкнено."), QString::fromUtf8("Сеанс вимкнено."));
    ASSERT_TRUE(Translations::install("en"));
    EXPECT_EQ(Translations::current(), "en");
    EXPECT_EQ(localized("Сеанс вимкнено."), "Session turned off.");
    EXPECT_EQ(localized("Заряд знизився до %1.").arg("15%"), "The charge fell to 15%.");
    EXPECT_FALSE(Translations::install("xx"));
    ASSERT_TRUE(Translations::install("uk"));
    EXPECT_EQ(localized("Сеанс вимкнено."), QString::fromUtf8("Сеанс вимкнено."));
}
