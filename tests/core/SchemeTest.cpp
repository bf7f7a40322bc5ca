/*
 * Checks the colour arithmetic against known ratios and then applies it to the program's own
 * palettes. The palette tests run once per scheme, with the bool parameter meaning dark, and hold
 * each pair to the minimum the pair itself carries. A pair added to Scheme::pairs is therefore
 * checked without a change here.
 */
#include "core/Scheme.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace tavlin;
using Scheme::Color;

namespace {

constexpr Color black{0, 0, 0, 1.0};
constexpr Color white{255, 255, 255, 1.0};

struct Known {
    const char* name;
    Color foreground;
    Color background;
    double expected;
};

class Contrast : public ::testing::TestWithParam<Known> {};

class SchemePairs : public ::testing::TestWithParam<bool> {};

} // namespace

TEST_P(Contrast, MatchesWcag)
{
    const Known& k = GetParam();
    // The expected ratios are written with two decimals, hence the tolerance of 0.01.
    EXPECT_NEAR(Scheme::contrast(k.foreground, k.background), k.expected, 0.01);
    // A translucent foreground is blended with its background before comparing, so swapping the
    // two would ask a different question.
    if (k.foreground.alpha == 1.0) { // the ratio has no direction
        EXPECT_NEAR(Scheme::contrast(k.background, k.foreground), k.expected, 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Contrast, ::testing::Values(
    Known{"BlackOnWhite", black, white, 21.0},
    Known{"SameColour", Color{0x77, 0x77, 0x77, 1.0}, Color{0x77, 0x77, 0x77, 1.0}, 1.0},
    // The grey that just misses 4.5:1 on white, as WCAG's own examples give it.
    Known{"Grey777OnWhite", Color{0x77, 0x77, 0x77, 1.0}, white, 4.48},
    Known{"Grey767676OnWhite", Color{0x76, 0x76, 0x76, 1.0}, white, 4.54},
    // Half-transparent black over white is the grey between them.
    Known{"TranslucentBlackOnWhite", Color{0, 0, 0, 0.5}, white, 3.95},
    Known{"InvisibleOnWhite", Color{0, 0, 0, 0.0}, white, 1.0}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(SchemeOver, CompositesOverAnOpaqueBackground)
{
    // Each channel is foreground * alpha + background * (1 - alpha), rounded: red 255 * 0.25 =
    // 63.75 gives 64, blue 255 * 0.75 = 191.25 gives 191. The result is opaque.
    EXPECT_EQ(Scheme::over(Color{255, 0, 0, 0.25}, Color{0, 0, 255, 1.0}), (Color{64, 0, 191, 1.0}));
    EXPECT_EQ(Scheme::over(Color{10, 20, 30, 1.0}, white), (Color{10, 20, 30, 1.0}));
}

// Each pair the windows draw holds its minimum in this scheme; the figures are printed for
// the record.
TEST_P(SchemePairs, EveryPairReads)
{
    const bool dark = GetParam();
    const auto pairs = Scheme::pairs(dark);
    // With an empty list the loop below would pass without checking a single pair.
    ASSERT_GT(pairs.size(), 20u);
    for (const Scheme::Pair& pair : pairs) {
        const double ratio = Scheme::contrast(pair.foreground, pair.background);
        // The text is printed with an explicit length, which printf takes as an int, so it need
        // not end in a null character.
        std::printf("%s  %-40.*s %5.2f (at least %.1f)\n", dark ? "dark " : "light", static_cast<int>(pair.what.size()),
                    pair.what.data(), ratio, pair.minimum);
        EXPECT_GE(ratio, pair.minimum) << (dark ? "dark: " : "light: ") << pair.what;
    }
}

TEST_P(SchemePairs, SchemeIsWhatItSays)
{
    const Scheme::Colors& c = Scheme::colors(GetParam());
    // Comparing a truth value with the parameter tests both directions: a dark window must lie
    // below 0.2 and a light one must not, and dark text must lie above 0.5 and light-scheme text
    // must not.
    EXPECT_EQ(Scheme::luminance(c.window) < 0.2, GetParam());
    EXPECT_EQ(Scheme::luminance(c.text) > 0.5, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Schemes, SchemePairs, ::testing::Values(false, true),
                         [](const auto& c) { return std::string(c.param ? "Dark" : "Light"); });
