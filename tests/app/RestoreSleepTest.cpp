/*
 * Checks how a session controller gives normal sleep back: through the daemon where that works,
 * through an administrator prompt otherwise, and one restore at a time. Each test starts the
 * restore, keeps what it returns in a local variable, lets pending work run with `settle` or
 * `clock.advance`, and then compares what reached the power and admin fakes.
 */
#include "EngineFixture.h"

using namespace tavlin;
using namespace tavlin::testing;

using RestoreSleep = EngineTest;

TEST_F(RestoreSleep, ThroughTheDaemonWithoutAPrompt)
{
    flag = true;
    SessionController& e = engine();
    auto restore = e.restoreNormalSleep();
    settle();
    EXPECT_EQ(power->requests, std::vector<bool>{false});
    EXPECT_TRUE(admin.actions.empty());
    EXPECT_EQ(e.sleepDisabled(), false);
    EXPECT_FALSE(e.busy());
}

TEST_F(RestoreSleep, AdministratorPromptWhenTheDaemonIsNotThereOrFails)
{
    struct Case {
        const char* name;
        ServiceControl::State state;
        std::deque<bool> daemon;
        std::optional<ServiceFailure> prompt;
        std::optional<Problem> expected;
    };
    const Case cases[] = {
        {"not registered", ServiceControl::State::notRegistered, {}, std::nullopt, std::nullopt},
        {"daemon fails twice", ServiceControl::State::enabled, {false, false}, std::nullopt, std::nullopt},
        {"prompt cancelled", ServiceControl::State::notRegistered, {}, ServiceFailure::cancelled(),
         Problem::restoreFailed()},
        {"command fails", ServiceControl::State::notRegistered, {}, ServiceFailure::failed("no"),
         Problem::restoreFailed()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The service starts out enabled in each case because the setup needs the daemon path to
        // fail first. The state under test is put in only once the problem stands.
        service.current = ServiceControl::State::enabled;
        admin = FakeAdmin();
        admin.result = c.prompt;
        preferences.setClosedLid(true);
        SessionController& e = engine();
        // A standing restoreFailed: cancelling keeps it, a failing command sets it.
        e.start();
        clock.advance(0.1);
        power->answers = {false, false};
        e.toggle();
        clock.advance(1);
        ASSERT_EQ(e.problem(), Problem::restoreFailed());
        service.current = c.state;
        power->answers = c.daemon;
        // The setup has already sent requests, so only the difference counts: 2 where the daemon
        // is enabled and refuses twice, 0 where it is not registered and must not be asked.
        const auto before = power->requests.size();
        auto restore = e.restoreNormalSleep();
        clock.advance(1);
        EXPECT_EQ(admin.actions, std::vector<AdminAction>{AdminAction::restoreSleep});
        EXPECT_EQ(power->requests.size() - before, c.state == ServiceControl::State::enabled ? 2u : 0u);
        EXPECT_EQ(e.problem(), c.expected);
        EXPECT_FALSE(e.busy());
        controller.reset();
        settle();
    }
}

TEST_F(RestoreSleep, SecondRestoreWhileTheFirstRunsDoesNothing)
{
    SessionController& e = engine();
    // Holds the daemon's answer back until `answer(true)`, which keeps the first restore running
    // while the second is tried.
    power->manual = true;
    auto first = e.restoreNormalSleep();
    settle();
    EXPECT_TRUE(e.busy());
    auto second = e.restoreNormalSleep();
    settle();
    EXPECT_EQ(power->requests.size(), 1u);
    power->answer(true);
    settle();
    EXPECT_FALSE(e.busy());
}
