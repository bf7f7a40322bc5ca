// Which action sets and which clears each problem, and the status values derived from them.

#include "EngineFixture.h"

using namespace tavlin;
using namespace tavlin::testing;

namespace {

using S = ServiceControl::State;

// A problem made the way users meet it; the world is healthy again afterwards, so that only
// the action under test decides what happens nex
enum class Standing {
    // Makes `produce` return at once, so neither its checks nor its return to health run and `act`
    // begins from the fixture's own defaults.
    none,
    registrationFailed,
    cannotStart,
    needsApproval,
    serviceUnavailable,
    legacyService,
    restoreFailed,           // after a session whose give-back failed
    restoreFailedByRelease,  // the closed-lid setting switched off and the give-back failed
    restoreFailedInSession,  // a session without closed-lid work, and sleep still reads off
    sleepRestoredElsewhere,
    assertionFailed,
};

// The first group runs on a problem that already stands. The second group makes its own trouble,
// and its rows use `Standing::none`, except `tickFindsApprovalPending`, which needs a waiting
// session and so follows three standing problems.
enum class Action {
    nothing,       // the making of the standing problem is the action
    start,         // a start, after stopping a running session
    apply,         // a successful closed-lid apply (the setting switched on)
    reapply,       // the retry of the control panel
    restore,       // restoreNormalSleep with the daemon answering
    stop,          // a stop whose give-back, if any, succeeds
    stopFailing,   // a stop whose give-back fails twice
    // Actions that set a problem from a clean state:
    enableService, enableServiceLegacy, interruptedNotRegistered, tickApprovalPending, enableNeedsApproval,
    tickFindsApprovalPending, // ticks of a waiting closed-lid session find the approval pending
    applyUnavailable, applyNoLongerWantedGiveBackFails, adminFails, adminCancelled, startOverheat,
};

// One row is one test: `produce(standing)`, then `act(action)`, then a comparison with `expected`.
// An empty `expected` means that no problem may be left.
struct Row {
    const char* name;
    Standing standing;
    Action action;
    std::optional<Problem> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of `Row`.
// A failure then prints the row's name and not its raw bytes.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

// The two helpers return void because the ASSERT macros leave the function they stand in with a
// plain return. Such a return ends only the helper, not the test that called it.
class ProblemLifetime : public EngineTest, public ::testing::WithParamInterface<Row> {
protected:
    // Leaves `standing` in place and checks it, with the icon it gives.
    void produce(Standing standing)
    {
        SessionController& e = engine();
        // Each case fills this with the exact problem it means to cause, and one check after the
        // switch compares it. A new standing must set it too, or the check would expect no
        // problem.
        std::optional<Problem> made;
        switch (standing) {
        case Standing::none:
            return;
        case Standing::registrationFailed:
            preferences.setClosedLid(true);
            service.current = S::notRegistered;
            // The text travels into the problem and takes part in the comparison. That is why the
            // rows expect "no" after this set-up but "denied" after `Action::enableService`.
            service.enableFailure = ServiceFailure::failed("no");
            e.start();
            settle();
            made = Problem::registrationFailed("no");
            break;
        case Standing::cannotStart:
            preferences.setStopBelow(10);
            // 8 is under the limit of 10 and the machine runs on battery, so the start is refused.
            // The problem is there as soon as `start` returns, so nothing has to settle first.
            setReading({.battery = 8, .onBattery = true});
            e.start();
            made = Problem::cannotStart(StopReason::lowBattery);
            break;
        case Standing::needsApproval:
            preferences.setClosedLid(true);
            service.current = S::requiresApproval;
            e.start();
            settle();
            made = Problem::needsApproval();
            break;
        case Standing::serviceUnavailable:
            preferences.setClosedLid(true);
            // One queued refusal is enough here, since an apply takes a single answer. The session
            // itself goes on without its closed-lid work.
            power->answers = {false};
            e.start();
            settle();
            made = Problem::serviceUnavailable();
            break;
        case Standing::legacyService:
            preferences.setClosedLid(true);
            service.legacy = true;
            e.start();
            settle();
            made = Problem::legacyService();
            break;
        case Standing::restoreFailed:
            preferences.setClosedLid(true);
            e.start();
            // Lets the apply finish, so that the stop below has sleep to give back.
            clock.advance(0.1);
            // A failed give-back is tried once more, so both tries need a refusal. With only one
            // queued, the second try would succeed and no problem would be left.
            power->answers = {false, false};
            e.toggle();
            clock.advance(1);
            made = Problem::restoreFailed();
            break;
        case Standing::restoreFailedByRelease:
            preferences.setClosedLid(true);
            e.start();
            clock.advance(0.1);
            power->answers = {false, false};
            // Unlike the case above, the session keeps running after the failed give-back. The
            // rows for `stop` and `stopFailing` depend on that, as both assert an active session.
            preferences.setClosedLid(false);
            clock.advance(1);
            made = Problem::restoreFailed();
            break;
        case Standing::restoreFailedInSession:
            // Sleep was off before the session; restoring it with the password fails.
            flag = true;
            e.start();
            // With the daemon not registered, `restoreNormalSleep` goes through the administrator
            // prompt, whose result is set on the next line. Changing this after `start` leaves the
            // running session alone, as it has no closed-lid work.
            service.current = S::notRegistered;
            admin.result = ServiceFailure::failed("no");
            {
                // The named result lives until the work has settled. The braces also end its
                // scope, because a jump to a later case label may not cross its initialization.
                auto restore = e.restoreNormalSleep();
                settle();
            }
            // The prepared result would stay for later prompts, so it is taken back here. The
            // common clean-up at the end of `produce` does not touch `admin`.
            admin.result.reset();
            ASSERT_TRUE(e.isActive());
            made = Problem::restoreFailed();
            break;
        case Standing::sleepRestoredElsewhere:
            preferences.setClosedLid(true);
            e.start();
            clock.advance(0.1);
            // Sleep reads on again although nobody asked the daemon for it. The advance below
            // gives the engine's ticks time to notice and to blame someone else.
            flag = false;
            clock.advance(6);
            made = Problem::sleepRestoredElsewhere();
            break;
        case Standing::assertionFailed:
            system->refuse = true;
            e.start();
            made = Problem::assertionFailed();
            break;
        }
        // Checked before the world is made healthy, so a row cannot pass by starting from the
        // wrong problem.
        ASSERT_EQ(e.problem(), made);
        // Every problem during a session needs the user; without one, only restoreFailed.
        const bool attention = e.isActive() || standing == Standing::restoreFailed;
        // For example, `assertionFailed` leaves no session and gives `off`, while
        // `restoreFailedByRelease` has a running session and gives `attention`.
        EXPECT_EQ(e.iconState(), attention ? IconState::attention : IconState::off);
        // Healthy again.
        service.current = S::enabled;
        service.legacy = false;
        service.enableFailure.reset();
        power->answers.clear();
        system->refuse = false;
        // A fresh reading also puts back the fields it does not name, such as `onBattery` and the
        // thermal level. The limit of 10 from `cannotStart` stays set, and 80 is well above it.
        setReading({.battery = 80});
        // The switch has to agree with the client. If it read on while the client still holds, a
        // later tick could take that for sleep restored elsewhere and set a second problem. In
        // `restoreFailedInSession` it was off before the session, so it stays off.
        flag = power->isHolding || standing == Standing::restoreFailedInSession;
    }

    // Works on the same engine that `produce` left, and its assertions on `isActive` and
    // `lidApplied` state which standings an action can follow.
    void act(Action action)
    {
        SessionController& e = engine();
        switch (action) {
        case Action::nothing:
            break;
        case Action::start:
            // A stop keeps `registrationFailed` and `legacyService`, so in those rows it is the
            // new start that clears the problem and not this toggle.
            if (e.isActive()) {
                e.toggle();
                clock.advance(1);
            }
            e.start();
            settle();
            ASSERT_TRUE(e.isActive());
            break;
        case Action::apply:
            ASSERT_TRUE(e.isActive());
            // Switching off first makes the next line a real change of the setting, and it is this
            // change that brings a new apply.
            preferences.setClosedLid(false);
            settle();
            preferences.setClosedLid(true);
            // Longer than an apply waits for the switch to show: after 1.2 seconds it has been
            // settled either way.
            clock.advance(1.2);
            ASSERT_TRUE(e.session()->lidApplied);
            break;
        case Action::reapply:
            // No session is required, unlike for `apply`. After `cannotStart` and
            // `assertionFailed` none is running, and the retry still has to clear the problem.
            e.reapplyLid();
            clock.advance(1.2);
            break;
        case Action::restore: {
            auto restore = e.restoreNormalSleep();
            clock.advance(1.2);
            // `produce` has set the service back to enabled, so the restore must take the daemon's
            // way. A recorded administrator action would mean that the password way was taken and
            // the row proved something else.
            EXPECT_TRUE(admin.actions.empty()) << "the daemon gave sleep back";
            break;
        }
        case Action::stop:
        case Action::stopFailing:
            ASSERT_TRUE(e.isActive());
            // Queued before the toggle, because the give-back begins with the stop. `produce` has
            // emptied the queue, so a plain `stop` meets no refusal.
            if (action == Action::stopFailing)
                power->answers = {false, false};
            e.toggle();
            clock.advance(1.2);
            break;
        case Action::enableService:
        case Action::enableServiceLegacy: {
            service.current = S::notRegistered;
            service.legacy = action == Action::enableServiceLegacy;
            // Set for the legacy row as well. That row still expects `legacyService`, so it also
            // shows that a legacy service wins over the failure to register.
            service.enableFailure = ServiceFailure::failed("denied");
            auto enable = e.enableService();
            settle();
            EXPECT_EQ(service.current, S::notRegistered) << "nothing was registered";
            break;
        }
        case Action::interruptedNotRegistered:
            // The apply must succeed first: the broken connection is what starts the automatic
            // attempt, and that attempt is under test.
            preferences.setClosedLid(true);
            e.start();
            clock.advance(0.1);
            ASSERT_TRUE(e.session()->lidApplied);
            service.current = S::notRegistered;
            // The client has to have lost its hold before `interrupted` is called, as it would
            // after a real break, so that the engine finds the work undone when it reacts.
            power->isHolding = false;
            power->interrupted();
            settle();
            // The count covers the whole test, so it also shows that the start above found the
            // service already enabled.
            EXPECT_EQ(service.enables, 0) << "an automatic attempt never registers";
            break;
        case Action::tickApprovalPending:
            // A refused apply, then a restore that clears every problem: the tick's own apply
            // finds the approval pending, shows it, and opens nothing.
            preferences.setClosedLid(true);
            power->answers = {false};
            e.start();
            settle();
            ASSERT_EQ(e.problem(), Problem::serviceUnavailable());
            // Set only after the refused apply, so that the first problem comes from the daemon's
            // answer and the approval is left for the tick to find.
            service.current = S::requiresApproval;
            {
                auto restore = e.restoreNormalSleep();
                settle();
            }
            // The tick shows a pending approval only where no problem stands, so without this
            // clean state the row would test nothing.
            ASSERT_EQ(e.problem(), std::nullopt);
            clock.advance(17);
            EXPECT_EQ(service.approvalsOpened, 0);
            break;
        case Action::tickFindsApprovalPending:
            // These three conditions make the tick try an apply by itself: a running session,
            // closed-lid work wanted, and the work not yet done.
            ASSERT_TRUE(e.isActive());
            ASSERT_TRUE(preferences.closedLid());
            ASSERT_FALSE(e.session()->lidApplied);
            service.current = S::requiresApproval;
            clock.advance(17); // past the pause after a refused apply
            EXPECT_EQ(service.approvalsOpened, 0);
            break;
        case Action::enableNeedsApproval:
            preferences.setClosedLid(true);
            service.current = S::notRegistered;
            // Registering succeeds but leaves the service waiting for approval. Here the user's
            // own start registers, once, in contrast to the automatic attempt after a broken
            // connection, which must not.
            service.stateAfterEnable = S::requiresApproval;
            e.start();
            settle();
            EXPECT_EQ(service.enables, 1);
            break;
        case Action::applyUnavailable:
            preferences.setClosedLid(true);
            service.current = S::unavailable;
            e.start();
            settle();
            // An unavailable service is found out from its state alone, before anything is asked
            // of the daemon.
            EXPECT_TRUE(power->requests.empty());
            break;
        case Action::applyNoLongerWantedGiveBackFails:
            // The session ends before the daemon's answer, so its stop has nothing to give back;
            // the apply that then holds sleep off gives it back itself, and that fails.
            preferences.setClosedLid(true);
            // In manual mode a request waits in `pending` until `answer` is called, which leaves
            // room to end the session in between.
            power->manual = true;
            e.start();
            settle();
            e.toggle();
            settle();
            ASSERT_FALSE(e.isActive());
            // In `requests`, true asks to hold sleep off and false gives it back. Only the apply
            // has been asked so far, so the stop sent nothing.
            ASSERT_TRUE(power->requests == std::vector<bool>{true});
            // Manual mode goes off and the refusals are queued before the late answer, because
            // that answer sets off the give-back at once and both of its tries must find a refusal
            // waiting.
            power->manual = false;
            power->answers = {false, false};
            power->answer(true);
            clock.advance(2);
            // The late apply, then the give-back and its one repeat, both refused.
            EXPECT_EQ(power->requests, (std::vector<bool>{true, false, false}));
            break;
        case Action::adminFails:
        case Action::adminCancelled: {
            // Sends the restore to the administrator prompt. The two actions differ only in the
            // result: a failure sets `restoreFailed`, while a cancelled prompt is the user's
            // choice and sets nothing.
            service.current = S::notRegistered;
            admin.result = action == Action::adminFails ? std::optional(ServiceFailure::failed("no"))
                                                        : std::optional(ServiceFailure::cancelled());
            auto restore = e.restoreNormalSleep();
            settle();
            break;
        }
        case Action::startOverheat:
            setReading({.battery = 80, .thermal = ThermalLevel::critical});
            e.start();
            break;
        }
    }
};

// In rows with `Action::nothing` this also shows that making the fakes healthy does not by itself
// clear a problem.
TEST_P(ProblemLifetime, SetOrCleared)
{
    const Row& row = GetParam();
    produce(row.standing);
    act(row.action);
    EXPECT_EQ(engine().problem(), row.expected);
}

// `apply`, `stop` and `stopFailing` need a running session, so they may only follow standings that
// leave one. That is why `restoreFailed` comes in three forms: after a stop there is no session
// left to stop again.
const Row rows[] = {
    // How each problem arises.
    {"registrationFailed_byTheUsersApply", Standing::registrationFailed, Action::nothing, Problem::registrationFailed("no")},
    {"registrationFailed_byEnableService", Standing::none, Action::enableService, Problem::registrationFailed("denied")},
    {"cannotStart_lowBattery_byStart", Standing::cannotStart, Action::nothing, Problem::cannotStart(StopReason::lowBattery)},
    {"cannotStart_overheat_byStart", Standing::none, Action::startOverheat, Problem::cannotStart(StopReason::overheat)},
    {"needsApproval_byTheUsersApply", Standing::needsApproval, Action::nothing, Problem::needsApproval()},
    {"needsApproval_byTheAutomaticApplyNotRegistered", Standing::none, Action::interruptedNotRegistered, Problem::needsApproval()},
    {"needsApproval_byTheTick", Standing::none, Action::tickApprovalPending, Problem::needsApproval()},
    {"needsApproval_byEnableServiceDuringClosedLidWork", Standing::none, Action::enableNeedsApproval, Problem::needsApproval()},
    {"serviceUnavailable_byARefusedApply", Standing::serviceUnavailable, Action::nothing, Problem::serviceUnavailable()},
    {"serviceUnavailable_byApplyWhenUnavailable", Standing::none, Action::applyUnavailable, Problem::serviceUnavailable()},
    {"legacyService_byApply", Standing::legacyService, Action::nothing, Problem::legacyService()},
    {"legacyService_byEnableService", Standing::none, Action::enableServiceLegacy, Problem::legacyService()},
    {"restoreFailed_byStop", Standing::restoreFailed, Action::nothing, Problem::restoreFailed()},
    {"restoreFailed_byReleaseLid", Standing::restoreFailedByRelease, Action::nothing, Problem::restoreFailed()},
    {"restoreFailed_byApplyNoLongerWanted", Standing::none, Action::applyNoLongerWantedGiveBackFails, Problem::restoreFailed()},
    {"restoreFailed_byRestoreAsAdministrator", Standing::none, Action::adminFails, Problem::restoreFailed()},
    {"restoreFailed_notWhenThePromptIsCancelled", Standing::none, Action::adminCancelled, std::nullopt},
    {"sleepRestoredElsewhere_byTheTick", Standing::sleepRestoredElsewhere, Action::nothing, Problem::sleepRestoredElsewhere()},
    {"assertionFailed_byStart", Standing::assertionFailed, Action::nothing, Problem::assertionFailed()},

    // registrationFailed: start, apply, reapply, restore clear it; stop does no
    {"registrationFailed_start", Standing::registrationFailed, Action::start, std::nullopt},
    {"registrationFailed_apply", Standing::registrationFailed, Action::apply, std::nullopt},
    {"registrationFailed_restore", Standing::registrationFailed, Action::restore, std::nullopt},
    {"registrationFailed_stopKeepsIt", Standing::registrationFailed, Action::stop, Problem::registrationFailed("no")},
    // A tick that finds the approval pending shows it only where no other problem stands.
    {"registrationFailed_tickFindingApprovalPendingKeepsIt", Standing::registrationFailed, Action::tickFindsApprovalPending,
     Problem::registrationFailed("no")},
    {"serviceUnavailable_tickFindingApprovalPendingKeepsIt", Standing::serviceUnavailable, Action::tickFindsApprovalPending,
     Problem::serviceUnavailable()},
    {"legacyService_tickFindingApprovalPendingKeepsIt", Standing::legacyService, Action::tickFindsApprovalPending,
     Problem::legacyService()},
    // cannotStart: start, reapply, restore.
    {"cannotStart_start", Standing::cannotStart, Action::start, std::nullopt},
    {"cannotStart_reapply", Standing::cannotStart, Action::reapply, std::nullopt},
    {"cannotStart_restore", Standing::cannotStart, Action::restore, std::nullopt},
    // needsApproval: stop, apply, reapply, restore (and start, which comes after a stop).
    {"needsApproval_stop", Standing::needsApproval, Action::stop, std::nullopt},
    {"needsApproval_apply", Standing::needsApproval, Action::apply, std::nullopt},
    {"needsApproval_reapply", Standing::needsApproval, Action::reapply, std::nullopt},
    {"needsApproval_restore", Standing::needsApproval, Action::restore, std::nullopt},
    // serviceUnavailable: the same.
    {"serviceUnavailable_stop", Standing::serviceUnavailable, Action::stop, std::nullopt},
    {"serviceUnavailable_apply", Standing::serviceUnavailable, Action::apply, std::nullopt},
    {"serviceUnavailable_reapply", Standing::serviceUnavailable, Action::reapply, std::nullopt},
    {"serviceUnavailable_restore", Standing::serviceUnavailable, Action::restore, std::nullopt},
    // legacyService: start, apply, reapply, restore; stop does no
    {"legacyService_start", Standing::legacyService, Action::start, std::nullopt},
    {"legacyService_apply", Standing::legacyService, Action::apply, std::nullopt},
    {"legacyService_reapply", Standing::legacyService, Action::reapply, std::nullopt},
    {"legacyService_restore", Standing::legacyService, Action::restore, std::nullopt},
    {"legacyService_stopKeepsIt", Standing::legacyService, Action::stop, Problem::legacyService()},
    // restoreFailed: a stop whose give-back succeeds, start, reapply, restore; not an apply.
    {"restoreFailed_start", Standing::restoreFailed, Action::start, std::nullopt},
    {"restoreFailed_reapply", Standing::restoreFailed, Action::reapply, std::nullopt},
    {"restoreFailed_restore", Standing::restoreFailed, Action::restore, std::nullopt},
    {"restoreFailed_stopThatGivesBack", Standing::restoreFailedByRelease, Action::stop, std::nullopt},
    {"restoreFailed_stopThatFailsAgain", Standing::restoreFailedByRelease, Action::stopFailing, Problem::restoreFailed()},
    {"restoreFailed_stopWithNothingToGiveBackKeepsIt", Standing::restoreFailedInSession, Action::stop, Problem::restoreFailed()},
    {"restoreFailed_applyKeepsIt", Standing::restoreFailedInSession, Action::apply, Problem::restoreFailed()},
    // sleepRestoredElsewhere: stop, apply, reapply, restore.
    {"sleepRestoredElsewhere_stop", Standing::sleepRestoredElsewhere, Action::stop, std::nullopt},
    {"sleepRestoredElsewhere_apply", Standing::sleepRestoredElsewhere, Action::apply, std::nullopt},
    {"sleepRestoredElsewhere_reapply", Standing::sleepRestoredElsewhere, Action::reapply, std::nullopt},
    {"sleepRestoredElsewhere_restore", Standing::sleepRestoredElsewhere, Action::restore, std::nullopt},
    // assertionFailed: start, reapply, restore.
    {"assertionFailed_start", Standing::assertionFailed, Action::start, std::nullopt},
    {"assertionFailed_reapply", Standing::assertionFailed, Action::reapply, std::nullopt},
    {"assertionFailed_restore", Standing::assertionFailed, Action::restore, std::nullopt},
};

// The name becomes the last part of the test's name, so names must be unique and may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Problems, ProblemLifetime, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

// The status values and the stop's give-back conditions.
using DerivedStatus = EngineTest;

TEST_F(DerivedStatus, SleepDisabledElsewhereIsFalseWhileARestoreHoldsBusy)
{
    // Set before the engine is made: the assertion below follows with no time passing, so the
    // engine's first look must already find sleep off.
    flag = true;
    SessionController& e = engine();
    ASSERT_TRUE(e.sleepDisabledElsewhere());
    // Keeps the daemon's answer back, so that the status can be looked at in the middle of the
    // restore.
    power->manual = true;
    auto restore = e.restoreNormalSleep();
    settle();
    ASSERT_TRUE(e.busy());
    EXPECT_FALSE(e.sleepDisabledElsewhere());
    EXPECT_EQ(e.iconState(), IconState::off);
    power->answer(true);
    settle();
    EXPECT_FALSE(e.sleepDisabledElsewhere());
}

// Without a session the icon asks for the user only when sleep cannot come back: a failed
// restore (whatever the switch reads now), or sleep switched off by someone else while nothing
// of ours is at work on it.
TEST_F(DerivedStatus, TheIconWithoutASession)
{
    // `make` brings a new engine into the state to check and must end without a session, which the
    // loop asserts.
    struct Case {
        const char* name;
        std::function<void(SessionController&)> make;
        IconState expected;
    };
    // Leaves no session, a standing `restoreFailed` and an empty answer queue, since the two
    // refusals are used up by the give-back and its repeat.
    const auto failedRestore = [this](SessionController& e) {
        preferences.setClosedLid(true);
        e.start();
        clock.advance(0.1);
        power->answers = {false, false};
        e.toggle();
        clock.advance(1);
        ASSERT_EQ(e.problem(), Problem::restoreFailed());
    };
    // The advances of 2.1 seconds give the engine time to look at the switch again; changing
    // `flag` alone does not tell it anything.
    const Case cases[] = {
        {"nothing", [](SessionController&) {}, IconState::off},
        {"sleep off elsewhere", [this](SessionController&) { flag = true; clock.advance(2.1); }, IconState::attention},
        {"sleep unreadable", [this](SessionController&) { flag = std::nullopt; clock.advance(2.1); }, IconState::off},
        {"a failed restore, sleep still off", failedRestore, IconState::attention},
        {"a failed restore, sleep reading on again",
         [&](SessionController& e) {
             failedRestore(e);
             // The switch reads on, yet the icon must keep asking: here the standing problem
             // decides and not the reading.
             flag = false;
             clock.advance(2.1);
         },
         IconState::attention},
        {"a failed restore, sleep unreadable",
         [&](SessionController& e) {
             failedRestore(e);
             flag = std::nullopt;
             clock.advance(2.1);
         },
         IconState::attention},
        {"a refused start",
         [this](SessionController& e) {
             // A problem stands here too, but sleep was never touched, so the icon stays off.
             system->refuse = true;
             e.start();
             ASSERT_EQ(e.problem(), Problem::assertionFailed());
         },
         IconState::off},
        {"too hot to start",
         [this](SessionController& e) {
             setReading({.battery = 80, .thermal = ThermalLevel::critical});
             e.start();
             ASSERT_TRUE(e.problem());
         },
         IconState::off},
        {"sleep off elsewhere, the password prompt open",
         [this](SessionController& e) {
             flag = true;
             clock.advance(2.1);
             ASSERT_TRUE(e.sleepDisabledElsewhere());
             service.current = S::notRegistered;
             admin.manual = true;
             // `detach` lets the restore outlive this lambda, since the loop checks the icon after
             // it has returned and while the prompt is still open.
             detach(e.restoreNormalSleep());
             settle();
             ASSERT_TRUE(e.busy());
             // On the password way only `busy` tells that we are at work. The next case covers the
             // daemon's way, where `releasingLid` tells it.
             ASSERT_FALSE(e.releasingLid());
         },
         IconState::off},
        {"sleep off elsewhere, the daemon giving it back",
         [this](SessionController& e) {
             flag = true;
             clock.advance(2.1);
             ASSERT_TRUE(e.sleepDisabledElsewhere());
             power->manual = true;
             detach(e.restoreNormalSleep());
             settle();
             ASSERT_TRUE(e.releasingLid());
         },
         IconState::off},
        {"sleep off by an apply that came after its session, being given back",
         [this](SessionController& e) {
             preferences.setClosedLid(true);
             power->manual = true;
             e.start();
             settle();
             e.toggle();
             settle();
             // The session is over, so the apply's success is no longer wanted and a give-back
             // follows. Manual mode is still on, so that request stays unanswered while the icon
             // is checked.
             power->answer(true);
             clock.advance(2.1);
             ASSERT_EQ(power->requests, (std::vector<bool>{true, false}));
             ASSERT_TRUE(e.releasingLid());
             // No restore by the user is running, so the icon cannot go by `busy` alone;
             // `releasingLid` must count as our own work too.
             ASSERT_FALSE(e.busy());
             ASSERT_EQ(e.sleepDisabled(), true);
         },
         IconState::off},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fakes are shared by all cases, so they are set back before `engine()` makes the
        // controller for this one.
        flag = false;
        service.current = S::enabled;
        preferences.setClosedLid(false);
        SessionController& e = engine();
        c.make(e);
        ASSERT_FALSE(e.isActive());
        EXPECT_EQ(e.iconState(), c.expected);
        EXPECT_EQ(e.iconStateValue(), static_cast<int>(c.expected));
        // Manual mode is still on here, so an answer may bring a further request into the queue;
        // the loops run until none is left. Only then can the controller go, with no detached
        // restore still waiting.
        while (!admin.pending.empty())
            admin.answer();
        while (!power->pending.empty())
            power->answer(true);
        power->manual = false;
        admin.manual = false;
        system->refuse = false;
        setReading({.battery = 80});
        clock.advance(30);
        // The next call of `engine()` then makes a new controller, so no problem or session passes
        // from one case to the next.
        controller.reset();
        settle();
    }
}

// While our own give-back runs, a switch that reads off is not someone else's: here sleep was
// switched on under the session, then off again before our give-back had its answer.
TEST_F(DerivedStatus, SleepOffIsNotElsewhereWhileOurGiveBackRuns)
{
    preferences.setClosedLid(true);
    SessionController& e = engine();
    e.start();
    clock.advance(0.1);
    ASSERT_TRUE(e.session()->lidApplied);
    // Turned on only after the apply is done, so that it is the give-back alone that hangs.
    power->manual = true;
    flag = false;
    clock.advance(6);
    ASSERT_EQ(e.problem(), Problem::sleepRestoredElsewhere());
    ASSERT_TRUE(e.releasingLid());
    // Rules out the other signs of our own work. What is left to keep `sleepDisabledElsewhere`
    // false below is the running give-back.
    ASSERT_FALSE(e.busy() || e.applyingLid() || e.session()->lidApplied);
    flag = true;
    clock.advance(2.1);
    ASSERT_EQ(e.sleepDisabled(), true);
    EXPECT_FALSE(e.sleepDisabledElsewhere());
    // Lets the give-back end before the fixture is taken down, with any further request answered
    // at once.
    power->manual = false;
    power->answer(true);
    settle();
}

TEST_F(DerivedStatus, LidPendingAndRemaining)
{
    SessionController& e = engine();
    EXPECT_FALSE(e.lidPending()) << "no session";
    EXPECT_EQ(e.remaining(), std::nullopt);
    // The clock has not moved when `remaining` is read, so the end at 90 seconds from now gives
    // exactly 90.
    e.start(std::optional<Date>{clock.wall + 90});
    EXPECT_FALSE(e.lidPending()) << "closed-lid mode off";
    EXPECT_EQ(e.remaining(), 90.0);
    // Holds the apply between wanted and done, the only span in which `lidPending` is true here.
    power->manual = true;
    preferences.setClosedLid(true);
    settle();
    EXPECT_TRUE(e.lidPending()) << "wanted, not applied yet";
    power->answer(true);
    settle();
    EXPECT_FALSE(e.lidPending());
    e.toggle();
    settle();
    // The stop's give-back waits as well, since manual mode is still on. It is answered so that
    // the second session starts with nothing under way.
    power->answer(true);
    settle();

    // An end already past, before the tick's stop has run: 0, never negative.
    preferences.setClosedLid(false);
    // An end 5 seconds ago would give -5. The start is still accepted, and the stop by timer comes
    // only when the waiting work runs.
    e.start(std::optional<Date>{clock.wall - 5});
    ASSERT_TRUE(e.isActive());
    EXPECT_EQ(e.remaining(), 0.0);
    settle();
    EXPECT_FALSE(e.isActive());
    EXPECT_EQ(e.lastStop()->reason, StopReason::timer);
}

// The stop reacts to the change from adapter to battery and not to being on battery.
TEST_F(DerivedStatus, TheBatteryStopIsRearmedWhenItsSettingComesBack)
{
    preferences.setStopOnBattery(true);
    SessionController& e = engine();
    e.start();
    preferences.setStopOnBattery(false);
    settle();
    // The plug is pulled while the setting is off. This change must be neither acted on now nor
    // made up for later.
    setReading({.battery = 80, .onBattery = true});
    clock.advance(2.1);
    ASSERT_TRUE(e.isActive()) << "the stop is off";
    preferences.setStopOnBattery(true);
    // The unplugging at the end stops the session within 2.1 seconds, so 4.1 leaves ample time for
    // a stop that should not come.
    clock.advance(4.1);
    EXPECT_TRUE(e.isActive()) << "on battery when it came back: not until seen on the adapter again";
    // Being seen on the adapter arms the stop again; the next change to battery then ends the
    // session.
    setReading({.battery = 80, .onBattery = false});
    clock.advance(2.1);
    EXPECT_TRUE(e.isActive());
    setReading({.battery = 80, .onBattery = true});
    clock.advance(2.1);
    EXPECT_FALSE(e.isActive());
    EXPECT_EQ(e.lastStop()->reason, StopReason::unplugged);
}

TEST_F(DerivedStatus, StopGivesSleepBackExactlyWhenSomethingOfOursMayHoldIt)
{
    // `before` must leave a running session, since the loop toggles once to stop it. `givesBack`
    // tells whether that stop has to send a request to the daemon.
    struct Case {
        const char* name;
        std::function<void(SessionController&)> before; // leads up to the stop
        bool givesBack;
    };
    const Case cases[] = {
        {"closed-lid work applied",
         [this](SessionController& e) {
             preferences.setClosedLid(true);
             e.start();
             clock.advance(0.1);
             ASSERT_TRUE(e.session()->lidApplied);
         },
         true},
        {"the client holds while the apply still waits for the switch",
         [this](SessionController& e) {
             preferences.setClosedLid(true);
             // Without this hook the switch does not follow the daemon, so the client holds while
             // the switch still reads on. A stop that went by the reading alone would leave sleep
             // held.
             power->onSwitched = nullptr;
             e.start();
             clock.advance(0.3);
             ASSERT_TRUE(e.applyingLid());
             ASSERT_TRUE(power->holding());
             ASSERT_FALSE(e.session()->lidApplied);
         },
         true},
        {"sleep left off by us after a broken connection whose re-apply failed",
         [this](SessionController& e) {
             preferences.setClosedLid(true);
             e.start();
             clock.advance(0.1);
             power->isHolding = false; // the daemon keeps sleep off through its grace
             // Refuses the automatic re-apply and is used up by it, so the later give-back is not
             // refused.
             power->answers = {false};
             power->interrupted();
             clock.advance(0.5);
             ASSERT_EQ(e.problem(), Problem::serviceUnavailable());
             ASSERT_FALSE(e.session()->lidApplied);
             // The engine still knows that sleep is off because of us, although neither the client
             // nor the session says so any more.
             ASSERT_TRUE(e.disabledSleep());
             ASSERT_EQ(flag, true);
         },
         true},
        {"the connection broke while the apply waited, and the switch showed off only then",
         [this](SessionController& e) {
             preferences.setClosedLid(true);
             power->onSwitched = nullptr; // slow to show
             e.start();
             clock.advance(0.2);
             ASSERT_TRUE(e.applyingLid());
             power->isHolding = false;
             power->interrupted();
             // This look sees sleep on at a moment when the daemon's change has not shown yet. It
             // must not make the engine forget that it asked for sleep to be off.
             e.powerSourcesChanged(); // a look at the switch during the wait: still on
             settle();
             flag = true; // the daemon's masks show, kept through its grace
             clock.advance(1.2);
             ASSERT_FALSE(e.applyingLid());
             ASSERT_FALSE(e.session()->lidApplied);
         },
         true},
        {"the switch read on while the client held, then the connection broke",
         [this](SessionController& e) {
             preferences.setClosedLid(true);
             power->onSwitched = nullptr;
             e.start();
             // The switch never shows off, yet after the wait the work counts as applied because
             // the client holds.
             clock.advance(1.2);
             ASSERT_TRUE(e.session()->lidApplied);
             clock.advance(1.0); // a tick that reads the switch on while the client holds
             power->isHolding = false;
             power->answers = {false};
             power->interrupted();
             clock.advance(0.5);
             ASSERT_EQ(e.problem(), Problem::serviceUnavailable());
             // Set last with no time passing, so no tick has seen it when the stop comes. The
             // earlier reading of on, taken while the client held, must not have ended our claim.
             flag = true;
         },
         true},
        {"the switch unreadable for a while after a broken connection",
         [this](SessionController& e) {
             preferences.setClosedLid(true);
             e.start();
             clock.advance(0.1);
             power->isHolding = false;
             power->answers = {false};
             power->interrupted();
             clock.advance(0.5);
             // An unreadable switch is not one that reads on, so the tick in between may not drop
             // the claim to sleep being off by us.
             flag = std::nullopt;
             clock.advance(2.1);
             flag = true;
         },
         true},
        {"no closed-lid work", [](SessionController& e) { e.start(); }, false},
        {"sleep off, but not by us",
         [this](SessionController& e) {
             flag = true;
             e.start();
             // Sleep was off before the start and the session asked for nothing, so giving it back
             // would undo someone else's setting.
             ASSERT_FALSE(e.disabledSleep());
         },
         false},
        {"ours once, but the switch reads on again",
         [this](SessionController& e) {
             preferences.setClosedLid(true);
             e.start();
             clock.advance(0.1);
             power->isHolding = false;
             power->answers = {false};
             power->interrupted();
             flag = false; // the daemon gave it back
             // With the client no longer holding, a reading of on does end the claim. The stop
             // then has nothing of ours to give back.
             clock.advance(2.1);
             ASSERT_FALSE(e.disabledSleep()) << "the refresh saw it back";
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flag = false;
        preferences.setClosedLid(false);
        SessionController& e = engine();
        c.before(e);
        // Taken just before the stop, because the applies and re-applies of the case are in the
        // same list. For an applied session the count goes from 1 to at least 2, and the last
        // entry is false.
        const auto asked = power->requests.size();
        e.toggle();
        clock.advance(1.2);
        ASSERT_FALSE(e.isActive());
        EXPECT_EQ(power->requests.size() > asked, c.givesBack);
        if (c.givesBack) {
            EXPECT_EQ(power->requests.back(), false);
        }
        // Gives retries and waits time to run out before the controller goes, so that nothing of
        // this case reaches the next one.
        clock.advance(30);
        controller.reset();
        settle();
    }
}

} // namespace
