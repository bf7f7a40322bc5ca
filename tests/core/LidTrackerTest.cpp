/*
 * Feeds scripted lists of lid samples and sleep marks to a tracker and checks the report of the
 * last step. In these cases a report comes with the open sample that ends a closed interval, and
 * the tracker must then equal a newly made one, so nothing carries over into the next interval.
 */
#include "core/LidTracker.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

using namespace tavlin;

namespace {

// Stands for a call of slept() in a list of steps; the other alternative holds the closed flag and
// the time of one sample.
struct Slept {};
using Step = std::variant<std::pair<bool, double>, Slept>;

// Runs the steps and gives the report of the last one.
std::optional<LidReport> run(LidTracker& tracker, const std::vector<Step>& steps)
{
    std::optional<LidReport> last;
    for (const Step& step : steps) {
        if (std::holds_alternative<Slept>(step)) {
            tracker.slept();
            // A sleep mark gives no report, so an earlier one is dropped and a list that ends with
            // Slept returns nothing.
            last.reset();
        } else {
            const auto& [closed, at] = std::get<std::pair<bool, double>>(step);
            last = tracker.sample(closed, at);
        }
    }
    return last;
}

} // namespace

TEST(LidTracker, Reports)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::optional<LidReport> expected;
    };
    // The length runs from the first to the last closed sample, not to the open one: 100 and 102
    // give worked(2) although the lid is seen open at 104. A length of 0.9 is cut to 0 and is too
    // short. A sleep mark outranks the length, so 100 to 160 reports slept.
    const Case cases[] = {
        {"two closed samples", {std::pair{true, 100.0}, std::pair{true, 102.0}, std::pair{false, 104.0}},
         LidReport::worked(2)},
        {"one closed sample", {std::pair{true, 100.0}, std::pair{false, 101.0}}, LidReport::tooShort()},
        {"fraction cut", {std::pair{true, 100.0}, std::pair{true, 100.9}, std::pair{false, 101.0}},
         LidReport::tooShort()},
        {"slept during the interval",
         {std::pair{true, 100.0}, Slept{}, std::pair{true, 160.0}, std::pair{false, 161.0}},
         LidReport::slept()},
        {"slept mark before the interval stays",
         {Slept{}, std::pair{true, 10.0}, std::pair{true, 20.0}, std::pair{false, 21.0}},
         LidReport::slept()},
        {"clock went backwards", {std::pair{true, 100.0}, std::pair{true, 50.0}, std::pair{false, 101.0}},
         LidReport::tooShort()},
        {"open without an interval", {std::pair{false, 1.0}, std::pair{false, 2.0}, std::pair{false, 3.0}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        LidTracker tracker;
        EXPECT_EQ(run(tracker, c.steps), c.expected) << c.name;
        EXPECT_EQ(tracker, LidTracker()) << c.name << ": not empty afterwards";
    }
}

TEST(LidTracker, OpenLidWithoutIntervalClearsSleptMarkAndIsClosedFollowsTheInterval)
{
    LidTracker tracker;
    EXPECT_FALSE(tracker.isClosed());
    // An open sample clears the mark even with no interval running. Otherwise the interval that
    // starts at 5 would report slept instead of too short.
    tracker.slept();
    EXPECT_EQ(tracker.sample(false, 1.0), std::nullopt);
    EXPECT_EQ(tracker, LidTracker());

    EXPECT_EQ(tracker.sample(true, 5.0), std::nullopt);
    EXPECT_TRUE(tracker.isClosed());
    EXPECT_EQ(tracker.sample(false, 9.0), LidReport::tooShort());
    EXPECT_FALSE(tracker.isClosed());
}
