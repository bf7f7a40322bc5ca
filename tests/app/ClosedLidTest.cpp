#include "EngineFixture.h"

#include "texts/Texts.h"

#include <QSignalSpy>

using namespace tavlin;
using namespace tavlin::testing;

// Switches the setting on before a test body runs, so engine() finds it on at its creation; a test
// that needs it off has to switch it off itself.
class ClosedLid : public EngineTest {
protected:
    ClosedLid() { preferences.setClosedLid(true); }
};

// The manual mode holds back the daemon's answer, which makes the state between request and answer
// visible: the lid counts as pending and in use although nothing is applied yet.
TEST_F(ClosedLid, ApplySucceeds)
{
    SessionController& e = engine();
    power->manual = true;
    e.start();
    settle();
    EXPECT_TRUE(e.applyingLid());
    EXPECT_TRUE(e.lidPending());
    EXPECT_TRUE(e.lidInUse());
    power->answer(true);
    settle();
    EXPECT_TRUE(e.session()->lidApplied);
    // No clock time passes between the answer and this check, so equal times prove that the apply
    // did not wait once the flag showed sleep off.
    EXPECT_EQ(e.session()->lidAppliedAt, clock.wall) << "the flag showed at once: no pause";
    EXPECT_FALSE(e.applyingLid());
    EXPECT_FALSE(e.lidPending());
    EXPECT_TRUE(e.disabledSleep());
    EXPECT_FALSE(e.sleepDisabledElsewhere());

    e.toggle();
    // Manual mode ends before the clock runs, so the give-back is answered without another call to
    // answer().
    power->manual = false;
    clock.advance(1);
    EXPECT_EQ(power->requests, (std::vector<bool>{true, false}));
    EXPECT_FALSE(e.disabledSleep());
    // A flag with no value fails here as well, because value_or turns it into true.
    EXPECT_FALSE(flag.value_or(true));
}

// After a refusal the ticks go on, but they start no apply until 15 s have passed. The first tick
// beyond that comes at 16 s: at 14.5 s there is one request, at 16.6 s there are two.
TEST_F(ClosedLid, RefusedApplyPausesTheAutomaticOneForFifteenSeconds)
{
    // Set before engine() so that it covers the very first request; the later one finds no refusal
    // left and succeeds.
    initialAnswers = {false};
    SessionController& e = engine();
    e.start();
    settle();
    EXPECT_EQ(e.problem(), Problem::serviceUnavailable());
    EXPECT_FALSE(e.session()->lidApplied);
    clock.advance(14.5);
    EXPECT_EQ(power->requests.size(), 1u) << "ticks within 15 s start no apply";
    clock.advance(2.1);
    EXPECT_EQ(power->requests.size(), 2u);
    EXPECT_TRUE(e.session()->lidApplied);
    EXPECT_EQ(e.problem(), std::nullopt) << "a successful apply clears serviceUnavailable";
}

// When the daemon agrees but the flag never follows, the apply stops waiting after a second and
// counts as successful. The checks at 0.5 s and 1.1 s lie on either side of that limit.
TEST_F(ClosedLid, WaitsForTheSwitchToShowAtMostASecond)
{
    SessionController& e = engine();
    power->onSwitched = nullptr; // the flag never shows sleep off
    const Date started = clock.wall;
    e.start();
    clock.advance(0.5);
    EXPECT_TRUE(e.applyingLid());
    clock.advance(0.6);
    EXPECT_FALSE(e.applyingLid());
    EXPECT_TRUE(e.session()->lidApplied);
    // The time of the apply is the end of the wait, not the moment of the request; the tolerance
    // of 0.06 s leaves room for the steps in which the wait looks at the flag.
    EXPECT_NEAR(*e.session()->lidAppliedAt - started, 1.0, 0.06);
}

// Three ways to lose interest in an apply under way. Each has a different place that gives sleep
// back, and the request list must still hold exactly one true and one false, so these places must
// not both act.
TEST_F(ClosedLid, NoLongerWantedDuringTheWaitEndsWithSleepGivenBackOnceAndNothingApplied)
{
    enum class Way { stopped, settingOff, stoppedBeforeTheAnswer };
    const std::pair<Way, const char*> cases[] = {
        {Way::stopped, "session stopped: the stop gives it back"},
        {Way::settingOff, "setting switched off: the release gives it back"},
        {Way::stoppedBeforeTheAnswer, "stopped before the daemon answered: the apply gives it back"},
    };
    for (const auto& [way, name] : cases) {
        SCOPED_TRACE(name);
        SessionController& e = engine();
        power->onSwitched = nullptr; // the switch never shows: the apply waits its full second
        // The pass that switches the setting off leaves it off, so each pass switches it on again
        // before its start.
        preferences.setClosedLid(true);
        if (way == Way::stoppedBeforeTheAnswer)
            power->manual = true;
        e.start();
        // 0.3 s is well inside the one-second wait, so the change that follows meets an apply that
        // is still running.
        clock.advance(0.3);
        ASSERT_TRUE(e.applyingLid());
        if (way == Way::settingOff)
            preferences.setClosedLid(false);
        else
            e.toggle();
        // Here the stop comes first and the daemon's consent second. Manual mode is ended before
        // the answer is delivered, so that the give-back which the answer sets off is itself
        // answered at once.
        if (way == Way::stoppedBeforeTheAnswer) {
            settle();
            power->manual = false;
            power->answer(true);
        }
        // Two seconds outlast the rest of the wait, so a late success of the apply would show up
        // in the checks below.
        clock.advance(2);
        EXPECT_FALSE(e.applyingLid());
        // Only switching the setting off leaves the session running; both stops end it.
        EXPECT_EQ(e.isActive(), way == Way::settingOff);
        if (e.isActive()) {
            EXPECT_FALSE(e.session()->lidApplied);
        }
        EXPECT_EQ(power->requests, (std::vector<bool>{true, false}));
        EXPECT_FALSE(power->holding());
        EXPECT_EQ(e.problem(), std::nullopt);
        clock.advance(30);
        controller.reset();
    }
}

// A registration that cannot be used is reported as a problem without any request to the daemon.
// Of the three, only the missing approval opens the system's settings, and it does so once.
TEST_F(ClosedLid, RegistrationStates)
{
    struct Case {
        const char* name;
        ServiceControl::State state;
        bool legacy;
        std::optional<Problem> expected;
        int approvalsOpened;
    };
    // The legacy case has the state enabled, so the state alone does not decide: the legacy mark
    // has to be looked at too.
    const Case cases[] = {
        {"approval, user", ServiceControl::State::requiresApproval, false, Problem::needsApproval(), 1},
        {"unavailable", ServiceControl::State::unavailable, false, Problem::serviceUnavailable(), 0},
        {"legacy", ServiceControl::State::enabled, true, Problem::legacyService(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service = FakeService();
        service.current = c.state;
        service.legacy = c.legacy;
        SessionController& e = engine();
        e.start();
        settle();
        EXPECT_EQ(e.problem(), c.expected);
        EXPECT_EQ(service.approvalsOpened, c.approvalsOpened);
        EXPECT_TRUE(power->requests.empty());
        e.toggle();
        clock.advance(30);
        controller.reset();
    }
}

// The same problem arises twice, but the settings open only when the user asked. An automatic
// re-apply must not bring up a window by itself, so the count stays 0 after the interruption and
// becomes 1 after reapplyLid().
TEST_F(ClosedLid, ApprovalPendingOpensTheSettingsOnlyForTheUsersApply)
{
    SessionController& e = engine();
    e.start();
    clock.advance(0.1);
    ASSERT_TRUE(e.session()->lidApplied);
    service.current = ServiceControl::State::requiresApproval;
    // The client has to stop holding before the interruption is announced, as it would after a
    // lost connection; otherwise the engine would find sleep still held and have no reason to
    // apply again.
    power->isHolding = false;
    power->interrupted(); // the automatic re-apply
    settle();
    EXPECT_EQ(e.problem(), Problem::needsApproval());
    EXPECT_EQ(service.approvalsOpened, 0);
    e.reapplyLid(); // the user's retry
    settle();
    EXPECT_EQ(e.problem(), Problem::needsApproval());
    EXPECT_EQ(service.approvalsOpened, 1);
}

// Enabling the service (from the settings, or the user's apply) sets a problem only for a
// session that waits for its closed-lid work, and an enabled service is used by that session.
TEST_F(ClosedLid, EnablingTheServiceActsOnlyForAWaitingClosedLidSession)
{
    using S = ServiceControl::State;
    // The last three fields are the expected outcome: the state the service takes on when enabled,
    // then the problem and whether the lid is applied afterwards.
    struct Case {
        const char* name;
        bool session;
        bool closedLid; // the setting
        S after;
        std::optional<Problem> problem;
        bool applied;
    };
    const Case cases[] = {
        {"no session, approval pending", false, false, S::requiresApproval, std::nullopt, false},
        {"no session, the setting on, approval pending", false, true, S::requiresApproval, std::nullopt, false},
        {"a session without closed-lid work, approval pending", true, false, S::requiresApproval, std::nullopt, false},
        {"a waiting closed-lid session, approval pending", true, true, S::requiresApproval, Problem::needsApproval(), false},
        {"no session, the setting on, enabled", false, true, S::enabled, std::nullopt, false},
        {"a session without closed-lid work, enabled", true, false, S::enabled, std::nullopt, false},
        {"a waiting closed-lid session, enabled", true, true, S::enabled, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service = FakeService();
        preferences.setClosedLid(c.closedLid);
        SessionController& e = engine();
        if (c.session) {
            // With the state unavailable the start neither registers nor applies, so the single
            // enable counted below comes from enableService() alone.
            service.current = S::unavailable; // the start's apply cannot use it yet
            e.start();
            settle();
            ASSERT_TRUE(e.isActive());
        }
        service.current = S::notRegistered;
        service.stateAfterEnable = c.after;
        {
            // The task object lives in this block while the clock moves. 1.5 s is enough for the
            // apply's wait of at most a second, yet less than the 2 s to a tick, so an apply seen
            // afterwards comes from the enabling itself.
            auto enable = e.enableService();
            clock.advance(1.5);
        }
        EXPECT_EQ(service.enables, 1);
        EXPECT_EQ(e.problem(), c.problem);
        // isActive() is asked first because the cases without a session have no session to look
        // into.
        EXPECT_EQ(e.isActive() && e.session()->lidApplied, c.applied);
        EXPECT_EQ(power->requests, c.applied ? std::vector<bool>{true} : std::vector<bool>{}) << "the daemon asked only to apply";
        if (e.isActive())
            e.toggle();
        clock.advance(30);
        controller.reset();
        settle();
    }
}

// Starting a session is the user's word, so it may register the service, once per start. A tick
// may not, even while the registration is still missing.
TEST_F(ClosedLid, NotRegisteredRegistersOnTheUsersWordOnly)
{
    service.current = ServiceControl::State::notRegistered;
    SessionController& e = engine();
    e.start();
    clock.advance(1.5);
    EXPECT_EQ(service.enables, 1);
    EXPECT_TRUE(e.session()->lidApplied) << "registered, then applied";

    e.toggle();
    clock.advance(1);
    service.current = ServiceControl::State::notRegistered;
    service.enableFailure = ServiceFailure::cancelled();
    e.start();
    clock.advance(1);
    // The problem carries the text of the failure, so the comparison covers the message for a
    // cancelled action as well as the kind of problem.
    EXPECT_EQ(e.problem(), Problem::registrationFailed(QString::fromUtf8("Дію скасовано.")));
    // This crosses the tick at 4 s: the second start was at 2.5 s and the clock now reaches 5.6 s.
    // The count of 2 is one enable for each start.
    clock.advance(2.1);
    EXPECT_EQ(service.enables, 2) << "the automatic apply never registers";
}

// A flag that shows sleep allowed although the session has applied means that something else
// switched it back. The engine then drops its own hold and reports it instead of fighting over the
// switch.
TEST_F(ClosedLid, SleepRestoredElsewhere)
{
    SessionController& e = engine();
    e.start();
    clock.advance(0.1);
    ASSERT_TRUE(e.session()->lidApplied);
    flag = false; // someone switched sleep back on
    // The clock reaches 4.05 s, so the ticks at 2 s and 4 s have seen the changed flag and left
    // the session alone; the tick at 6 s is the one that judges it.
    clock.advance(3.95);
    EXPECT_TRUE(e.session()->lidApplied) << "an apply younger than 4 s is not judged";
    clock.advance(2.1);
    EXPECT_FALSE(e.session()->lidApplied);
    EXPECT_EQ(e.problem(), Problem::sleepRestoredElsewhere());
    EXPECT_EQ(power->requests.back(), false) << "the daemon's hold is given back";
    const auto asked = power->requests.size();
    // 20 s is longer than the 15 s pause that follows a refused apply, so that pause alone could
    // not explain the missing request.
    clock.advance(20);
    EXPECT_EQ(power->requests.size(), asked) << "no automatic re-apply while that problem stands";
    EXPECT_EQ(e.iconState(), IconState::attention);
}

// A refused give-back is tried a second time half a second later, and the engine stays busy until
// then: still busy at 0.4 s, done at 0.6 s. Only when both tries are refused does the problem
// appear.
TEST_F(ClosedLid, GiveBackRetriesOnceAfterHalfASecond)
{
    SessionController& e = engine();
    e.start();
    clock.advance(0.1);
    power->answers = {false, true};
    e.toggle();
    clock.advance(0.4);
    EXPECT_TRUE(e.busy());
    clock.advance(0.2);
    EXPECT_FALSE(e.busy());
    EXPECT_EQ(e.problem(), std::nullopt);
    EXPECT_FALSE(e.disabledSleep());

    e.start();
    clock.advance(0.1);
    power->answers = {false, false};
    // With these notifications off the failure must still be posted, since the computer is left
    // unable to sleep and the user has to know.
    preferences.setNotifyAutoStop(false);
    e.toggle();
    clock.advance(1);
    EXPECT_EQ(e.problem(), Problem::restoreFailed());
    EXPECT_TRUE(e.disabledSleep());
    EXPECT_EQ(e.iconState(), IconState::attention);
    ASSERT_FALSE(notifier.posts.empty());
    EXPECT_EQ(notifier.posts.back().first, QString::fromUtf8("Не вдалося повернути звичайний сон"));

    e.start();
    EXPECT_EQ(e.problem(), std::nullopt) << "a successful start clears it";
}

// A session that never asked for sleep off has nothing to give back, so its stop sends no request
// at all.
TEST_F(ClosedLid, StopWithoutClosedLidWorkDoesNotContactTheDaemon)
{
    preferences.setClosedLid(false);
    SessionController& e = engine();
    e.start();
    e.toggle();
    clock.advance(1);
    EXPECT_TRUE(power->requests.empty());
}

// During closed-lid work a lost connection leads to a second request for sleep off with no
// give-back between the two. After the stop the same event changes nothing.
TEST_F(ClosedLid, InterruptionReappliesOnlyDuringClosedLidWork)
{
    SessionController& e = engine();
    e.start();
    clock.advance(0.1);
    ASSERT_TRUE(e.session()->lidApplied);
    power->isHolding = false;
    power->interrupted();
    settle();
    EXPECT_EQ(power->requests, (std::vector<bool>{true, true}));
    EXPECT_TRUE(e.session()->lidApplied);

    e.toggle();
    clock.advance(1);
    const auto asked = power->requests.size();
    power->interrupted();
    settle();
    EXPECT_EQ(power->requests.size(), asked);
}

// The report is built from what the ticks read. The lid closes at 0.1 s and is read as closed at
// 2, 4 and 6 s; it opens at 6.1 s, which the tick at 8 s notices. The result is 4 s, from the
// first closed reading to the last, not the 6 s up to the open one.
TEST_F(ClosedLid, LidReportFromTicks)
{
    preferences.setNotifyLidReport(true);
    SessionController& e = engine();
    e.start();
    clock.advance(0.1);
    setReading({.battery = 80, .lidClosed = true});
    clock.advance(2.0);
    clock.advance(2.0);
    clock.advance(2.0);
    setReading({.battery = 80, .lidClosed = false});
    clock.advance(2.0);
    ASSERT_TRUE(e.lidReport());
    EXPECT_EQ(e.lidReport(), LidReport::worked(4));
    ASSERT_FALSE(notifier.posts.empty());
    EXPECT_EQ(notifier.posts.back().first, QString::fromUtf8("Кришку відкрито"));

    setReading({.battery = 80, .lidClosed = true});
    clock.advance(2.0);
    // One announced sleep between two closed readings is enough to turn the whole interval into a
    // report of sleep.
    e.willSleep();
    settle();
    clock.advance(2.0);
    setReading({.battery = 80, .lidClosed = false});
    clock.advance(2.0);
    EXPECT_EQ(e.lidReport(), LidReport::slept());
}

// Without a session the registration matters little, so it is read only at 10 s and 20 s, although
// the setting is on.
TEST_F(ClosedLid, IdleTicksReadTheRegistrationEveryFifthTick)
{
    SessionController& e = engine();
    const int before = service.refreshes;
    clock.advance(8.1);
    EXPECT_EQ(service.refreshes, before) << "ticks 1 to 4";
    clock.advance(2.0);
    EXPECT_EQ(service.refreshes, before + 1) << "tick 5";
    clock.advance(10.0);
    EXPECT_EQ(service.refreshes, before + 2) << "tick 10";
    EXPECT_EQ(e.ticks(), 10);
}

// A session that waits for its closed-lid work reads the registration on every tick, so
// that a service enabled meanwhile (by the administrator, or from the settings) is used.
TEST_F(ClosedLid, AWaitingSessionReadsTheRegistrationOnEveryTick)
{
    preferences.setClosedLid(true);
    service.current = ServiceControl::State::unavailable;
    SessionController& e = engine();
    e.start();
    settle();
    ASSERT_EQ(e.problem(), Problem::serviceUnavailable());
    // Counted from here, so that the reads made by the start do not matter.
    const int before = service.refreshes;
    clock.advance(6.1);
    EXPECT_EQ(service.refreshes - before, 3) << "one read a tick";
    // Takes effect at the next read, that of the tick at 8 s, which must both notice the change
    // and apply in the same go.
    service.nextRead = ServiceControl::State::enabled;
    clock.advance(2.1);
    ASSERT_TRUE(e.isActive());
    EXPECT_TRUE(e.session()->lidApplied) << "the tick's own apply used the new registration";
    EXPECT_EQ(e.problem(), std::nullopt);
    // Holds a number of reads, not a state: once applied, the ticks at 10, 12 and 14 s add none.
    const int applied = service.refreshes;
    clock.advance(6.1);
    EXPECT_EQ(service.refreshes, applied) << "nothing more to wait for";
}

// Switching the setting off gives sleep back; when that fails, what the client holds stays
// the session's: nothing is asked for again, and the stop gives it back.
TEST_F(ClosedLid, AFailedReleaseKeepsWhatTheClientHolds)
{
    SessionController& e = engine();
    e.start();
    clock.advance(0.1);
    ASSERT_TRUE(e.session()->lidApplied);
    // Both tries of one give-back are refused, which makes the release fail for good.
    power->answers = {false, false};
    preferences.setClosedLid(false);
    clock.advance(1);
    EXPECT_EQ(e.problem(), Problem::restoreFailed());
    ASSERT_TRUE(e.isActive());
    EXPECT_TRUE(power->holding());
    EXPECT_TRUE(e.session()->lidApplied) << "sleep is still off for this session";
    EXPECT_TRUE(e.lidInUse());

    // Switching the setting on again finds the hold still there. Asking again would add a true to
    // the list; instead the list stays as it was over the next tick.
    preferences.setClosedLid(true);
    clock.advance(2.1);
    EXPECT_EQ(power->requests, (std::vector<bool>{true, false, false})) << "held already: nothing asked again";
    e.toggle();
    clock.advance(1);
    // The request, the two refused tries of the release, and the stop's give-back, which the
    // daemon accepts.
    EXPECT_EQ(power->requests, (std::vector<bool>{true, false, false, false}));
    EXPECT_FALSE(power->holding());
    EXPECT_EQ(e.problem(), std::nullopt);
}

// One give-back at a time, however often the setting changes while it runs; and a give-back
// also where the client's connection has gone before the engine heard of it.
TEST_F(ClosedLid, ReleasesOneAtATimeAndAlsoWithoutAConnection)
{
    SessionController& e = engine();
    e.start();
    clock.advance(0.1);
    // The first give-back stays unanswered, so the changes of the setting that follow fall into
    // its running time.
    power->manual = true;
    preferences.setClosedLid(false);
    settle();
    ASSERT_TRUE(e.releasingLid());
    preferences.setClosedLid(true);
    settle();
    preferences.setClosedLid(false);
    settle();
    EXPECT_EQ(power->requests, (std::vector<bool>{true, false}));
    power->answer(true);
    settle();
    EXPECT_FALSE(e.session()->lidApplied);
    // The engine goes by the setting as it stands when the answer arrives. It went on and off
    // again meanwhile, so neither a second give-back nor a new apply follows.
    EXPECT_EQ(power->requests, (std::vector<bool>{true, false})) << "the setting ended off";

    power->manual = false;
    preferences.setClosedLid(true);
    clock.advance(1.2);
    ASSERT_TRUE(e.session()->lidApplied);
    // Only the client's state changes and no interruption is announced. The session still counts
    // as applied, so the release has to ask the daemon even though the client no longer holds
    // anything.
    power->isHolding = false; // the connection broke; its news has not come yet
    preferences.setClosedLid(false);
    clock.advance(1);
    EXPECT_EQ(power->requests, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(e.session()->lidApplied);
}

// The lid counts as in use by what the client holds, not by the session's mark alone. Here the
// mark is gone and the give-back was refused, so sleep is still off.
TEST_F(ClosedLid, LidInUseWhileTheClientStillHolds)
{
    SessionController& e = engine();
    e.start();
    clock.advance(0.1);
    power->answers = {false, false}; // the give-back after "restored elsewhere" fails
    flag = false;
    clock.advance(6);
    ASSERT_EQ(e.problem(), Problem::sleepRestoredElsewhere());
    EXPECT_FALSE(e.session()->lidApplied);
    ASSERT_TRUE(power->holding());
    EXPECT_TRUE(e.lidInUse());
}

// A change of the setting acts only when the value differs and a session runs. Setting false twice
// therefore sends nothing, and neither does switching it on before the start.
TEST_F(ClosedLid, SettingSubscriptionsDropRepeatsAndActOnlyDuringASession)
{
    // The fixture has switched the setting on, so it goes off before engine() to give the changes
    // below a known starting value.
    preferences.setClosedLid(false);
    SessionController& e = engine();
    preferences.setClosedLid(true); // no session: nothing to apply
    settle();
    EXPECT_TRUE(power->requests.empty());

    preferences.setClosedLid(false);
    settle();
    e.start();
    clock.advance(0.1);
    EXPECT_TRUE(power->requests.empty());
    preferences.setClosedLid(false); // the value it already has
    settle();
    EXPECT_TRUE(power->requests.empty());
    preferences.setClosedLid(true);
    clock.advance(0.1);
    EXPECT_EQ(power->requests, std::vector<bool>{true});
    EXPECT_TRUE(e.session()->lidApplied);
    preferences.setClosedLid(false);
    clock.advance(0.1);
    EXPECT_EQ(power->requests, (std::vector<bool>{true, false})) << "switched off: sleep is given back";
    EXPECT_FALSE(e.session()->lidApplied);

    // settle() lets no tick interval pass, so the one extra tick can only come from the display
    // setting.
    const int ticks = e.ticks();
    preferences.setKeepDisplayOn(true);
    settle();
    EXPECT_EQ(e.ticks(), ticks + 1) << "the display setting ticks at once";
    EXPECT_TRUE(e.displayHeld());
}

// An apply belongs to the session and the wish it started with. If either is replaced during its
// wait, its success must not be credited to the successor, even though a session is active and the
// setting is on again when the wait ends.
TEST_F(ClosedLid, AnApplyOverTakenInItsWaitMarksNothingAndGivesSleepBack)
{
    // The switch shows half a second after the daemon's answer, so the apply waits for it.
    struct Case {
        const char* name;
        std::function<void(SessionController&)> overtake;
    };
    const Case cases[] = {
        {"stopped and started again", [](SessionController& e) { e.toggle(); }},
        {"setting switched off and on", [this](SessionController&) { preferences.setClosedLid(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preferences.setClosedLid(true);
        SessionController& e = engine();
        // The flag follows every switch half a second late, in both directions, so the give-back
        // also shows late and must not be taken for a change from elsewhere.
        power->onSwitched = [this](bool disabled) { clock.after(0.5, [this, disabled] { flag = disabled; }); };
        e.start();
        clock.advance(0.2);
        ASSERT_TRUE(e.applyingLid());
        c.overtake(e);
        clock.advance(0.1);
        // Tells the two cases apart: after a toggle there is no session and a new one is started;
        // otherwise the session goes on and only the setting returns.
        if (e.isActive())
            preferences.setClosedLid(true);
        else
            e.start();
        // The clock is now at 0.6 s, and the flag showed sleep off at 0.5 s. The old apply has
        // seen its success and given sleep back instead of marking the session.
        clock.advance(0.3); // the old apply's wait ends
        ASSERT_TRUE(e.isActive());
        EXPECT_FALSE(e.session()->lidApplied) << "nothing holds sleep off for this session";
        EXPECT_FALSE(e.applyingLid());
        EXPECT_EQ(power->requests.back(), false);
        clock.advance(10);
        EXPECT_TRUE(e.session()->lidApplied) << "the tick applies for the session itself";
        EXPECT_TRUE(power->holding());
        EXPECT_EQ(e.problem(), std::nullopt) << "our own give-back is not someone else's";
        e.toggle();
        clock.advance(30);
        controller.reset();
    }
}

// The refusal belongs to a session that no longer exists, so it must not leave a problem for the
// user. The start's apply is held unanswered across the stop to get this order.
TEST_F(ClosedLid, ARefusalArrivingAfterTheSessionEndedSetsNoProblem)
{
    SessionController& e = engine();
    power->manual = true;
    e.start();
    settle();
    ASSERT_EQ(power->pending.size(), 1u);
    e.toggle();
    settle();
    ASSERT_FALSE(e.isActive());
    power->answer(false);
    settle();
    EXPECT_EQ(e.problem(), std::nullopt);
    EXPECT_FALSE(e.applyingLid());
}

// The report is always published; it is posted as a notification exactly while its own
// setting is on, whatever the setting of the other notifications, and a change of the
// setting counts from the next report on.
TEST_F(ClosedLid, TheLidNotificationFollowsItsSetting)
{
    // All four combinations, so that a post which depended on the automatic-stop setting would
    // show in one of them.
    const struct {
        bool lidReport;
        bool autoStop;
    } cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "lid report " << c.lidReport << ", automatic stop " << c.autoStop);
        notifier.posts.clear();
        preferences.setNotifyLidReport(c.lidReport);
        preferences.setNotifyAutoStop(c.autoStop);
        SessionController& e = engine();
        e.start();
        clock.advance(0.1);
        // Ends with 2 s of open lid because the report is made only when a tick reads the lid as
        // open. Closing for 6 s gives three closed readings and so a report of 4 s.
        const auto closedFor = [&](double seconds) {
            setReading({.battery = 80, .lidClosed = true});
            clock.advance(seconds);
            setReading({.battery = 80, .lidClosed = false});
            clock.advance(2.0);
        };
        closedFor(6.0);
        ASSERT_EQ(e.lidReport(), LidReport::worked(4));
        const std::vector<std::pair<QString, QString>> post{{QString::fromUtf8("Кришку відкрито"), Texts::lidReport(LidReport::worked(4))}};
        EXPECT_EQ(notifier.posts, c.lidReport ? post : decltype(post){});

        // The setting changes in the middle of the session, so the second report must follow the
        // new value: no post where there was one before, and one where there was none.
        preferences.setNotifyLidReport(!c.lidReport);
        settle();
        notifier.posts.clear();
        closedFor(6.0);
        EXPECT_EQ(notifier.posts.size(), c.lidReport ? 0u : 1u) << "the setting as it is at the report";
        e.toggle();
        clock.advance(30);
        controller.reset();
        settle();
    }
}

// Every session measures its own closed-lid work: the report and the interval of the one
// before go at its start.
TEST_F(ClosedLid, ANewSessionStartsAFreshLidReport)
{
    SessionController& e = engine();
    e.start();
    clock.advance(0.1);
    setReading({.battery = 80, .lidClosed = true});
    clock.advance(4.0);
    setReading({.battery = 80, .lidClosed = false});
    clock.advance(2.0);
    ASSERT_EQ(e.lidReport(), LidReport::worked(2));
    // The clock is at 6.1 s, so the ticks at 8, 10 and 12 s read the lid as closed before the
    // stop. Without a reset at the next start this interval would be reported there.
    setReading({.battery = 80, .lidClosed = true});
    clock.advance(6.0);
    e.toggle(); // ends with the lid closed: that interval is never reported
    clock.advance(1);
    EXPECT_EQ(e.lidReport(), LidReport::worked(2)) << "the last report stays after the stop";

    // Connected before the start, since the old report is cleared during start() itself and the
    // signal is counted without waiting.
    QSignalSpy reports(&e, &SessionController::lidReportChanged);
    e.start();
    EXPECT_EQ(e.lidReport(), std::nullopt);
    EXPECT_EQ(reports.count(), 1);
    clock.advance(0.1);
    ASSERT_TRUE(e.session()->lidApplied);
    setReading({.battery = 80, .lidClosed = false});
    clock.advance(4.0);
    EXPECT_EQ(e.lidReport(), std::nullopt) << "the interval of the last session is not this one's";
    setReading({.battery = 80, .lidClosed = true});
    clock.advance(2.0);
    setReading({.battery = 80, .lidClosed = false});
    clock.advance(2.0);
    // Only one tick reads the lid as closed here, so the interval from first to last closed
    // reading is 0 s, too little to report as work.
    EXPECT_EQ(e.lidReport(), LidReport::tooShort());
}

// The sleep happens while the session is not marked as applied, but the lid was already closed
// during work. The interval goes on through the gap, and the sleep must be remembered until the
// report.
TEST_F(ClosedLid, SleepInTheGapAfterABrokenConnectionIsNotWork)
{
    preferences.setNotifyLidReport(true);
    SessionController& e = engine();
    e.start();
    clock.advance(0.1);
    setReading({.battery = 80, .lidClosed = true});
    clock.advance(2.0);
    ASSERT_TRUE(e.session()->lidApplied);
    // Holds the re-apply's answer back, which keeps the gap open long enough to put a sleep into
    // it.
    power->manual = true;
    power->isHolding = false;
    power->interrupted();
    settle();
    ASSERT_FALSE(e.session()->lidApplied);
    ASSERT_TRUE(e.applyingLid());
    e.willSleep(); // before the re-apply has an answer
    settle();
    power->answer(true);
    clock.advance(2.0);
    ASSERT_TRUE(e.session()->lidApplied);
    setReading({.battery = 80, .lidClosed = false});
    clock.advance(2.0);
    EXPECT_EQ(e.lidReport(), LidReport::slept());
}

// The engine goes while one of its closed-lid waits is under way: what resumes later must not
// touch it (heap-use-after-free under the address sanitizer otherwise).
TEST_F(ClosedLid, AnEngineGoneDuringAWaitIsNotResumedInto)
{
    enum class Wait { daemonAnswer, switchShowing, giveBackRetry };
    for (const Wait wait : {Wait::daemonAnswer, Wait::switchShowing, Wait::giveBackRetry}) {
        SCOPED_TRACE(static_cast<int>(wait));
        controller.reset();
        // A flag left on by the pass before would end the wait for the switch at once, and there
        // would be nothing to interrupt.
        flag = false;
        SessionController& e = engine();
        // Shares ownership of the unanswered requests, so they can still be finished after the
        // engine has gone.
        std::deque<std::shared_ptr<Once<bool>>> answers;
        switch (wait) {
        case Wait::daemonAnswer: // the apply waits for the daemon's switch-off
            power->manual = true;
            e.start();
            settle();
            ASSERT_TRUE(e.applyingLid());
            answers = power->pending;
            break;
        case Wait::switchShowing: // the apply pauses for the switch to show
            power->onSwitched = nullptr;
            e.start();
            clock.advance(0.2);
            ASSERT_TRUE(e.applyingLid());
            break;
        case Wait::giveBackRetry: // the give-back pauses before its second try
            e.start();
            clock.advance(0.1);
            power->answers = {false, true};
            e.toggle();
            // 0.2 s falls inside the half-second pause between the refused first try and the
            // second.
            clock.advance(0.2);
            ASSERT_TRUE(e.releasingLid());
            break;
        }
        // Destroys the engine in the middle of the wait. What follows lets each wait run out: the
        // answers are finished, and 2 s covers both the one-second wait and the half-second pause.
        // There is nothing to expect afterwards; the test is that nothing reaches the destroyed
        // engine.
        controller.reset();
        for (const auto& answer : answers)
            answer->finish(true);
        clock.advance(2);
        settle();
    }
}
