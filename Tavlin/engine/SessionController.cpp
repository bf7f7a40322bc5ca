/*
 * Runs one keep-awake session at a time: start() takes the system assertion and opens the session,
 * ticks re-read the power state and judge it by the rules, and stop() closes the session and gives
 * sleep back. Callbacks and outside events queue their work through later(), so it runs from the
 * event loop, not inside the caller. starting_ and busy_ keep start() and stop() from overlapping
 * with themselves, and both check a lifetime token after a suspension before they touch members.
 */
#include "SessionController.h"

#include "core/SessionRules.h"
#include "texts/Texts.h"
#include "Translations.h"
#include "support/Await.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace tavlin {

SessionController::SessionController(Dependencies d, QObject* parent)
    : QObject(parent),
      preferences_(*d.preferences),
      service_(*d.service),
      admin_(*d.admin),
      notifier_(*d.notifier),
      clock_(*d.clock),
      power_(std::move(d.power)),
      system_(std::move(d.system)),
      display_(std::move(d.display)),
      source_(std::move(d.source)),
      sleepFlag_(std::move(d.sleepFlag))
{
    now_ = clock_.now();
    refresh();
    power_->setOnInterrupted(lifetime_.guard([this] { later([this] { serviceInterrupted(); }); }));
    // A display lock that was slow to come shows as soon as it is there, not a tick later.
    display_->setOnChanged(lifetime_.guard([this] { later([this] { displayAssertionChanged(); }); }));
    scheduleTick();
    observePreferences();
}

void SessionController::displayAssertionChanged()
{
    // This call was queued, so the session may have ended since; stop() has then already cleared
    // displayHeld_.
    if (session_)
        assign(displayHeld_, display_->isHeld(), &SessionController::displayHeldChanged);
}

SessionController::~SessionController()
{
    // The clock and the service are only referenced here and may still hold guarded callbacks, so
    // these are cut off before the members go.
    lifetime_.end();
}

void SessionController::later(std::function<void()> work)
{
    // Queued even on the same thread, so the caller finishes its own changes before the work runs.
    QMetaObject::invokeMethod(this, lifetime_.guard(std::move(work)), Qt::QueuedConnection);
}

void SessionController::setProblem(std::optional<Problem> problem)
{
    assign(problem_, std::move(problem), &SessionController::problemChanged);
}

void SessionController::announce(void (SessionController::*signal)())
{
    emit(this->*signal)();
    emit changed();
}

bool SessionController::problemIs(std::initializer_list<Problem::Kind> kinds) const
{
    if (!problem_)
        return false;
    for (Problem::Kind kind : kinds) {
        if (problem_->kind() == kind)
            return true;
    }
    return false;
}

void SessionController::scheduleTick()
{
    // Repeats every 2 seconds for the life of the engine; the first comes 2 seconds in.
    clock_.after(2.0, lifetime_.guard([this] {
        // Re-armed before the tick is queued, so the rhythm does not depend on the tick's work.
        scheduleTick();
        later([this] { tick(); });
    }));
}

void SessionController::refresh()
{
    assign(reading_, source_->read(), &SessionController::readingChanged);
    assign(sleepDisabled_, sleepFlag_(), &SessionController::sleepDisabledChanged);
    // Sleep reads as on while nothing of ours is in flight: our own switch-off is over.
    if (sleepDisabled_ == false && !applyingLid_ && !power_->holding())
        disabledSleep_ = false;
}

QCoro::Task<> SessionController::start(std::optional<std::optional<Date>> endingAt)
{
    if (session_ || busy_ || starting_)
        co_return;
    refresh();
    if (const auto reason = SessionRules::blocker(preferences_.policy(), reading_)) {
        setProblem(Problem::cannotStart(*reason));
        co_return;
    }
    // Set before the suspension, so a second start() returns at the top while hold() still waits.
    assign(starting_, true, &SessionController::startingChanged);
    const Lifetime::Token alive = lifetime_.token();
    const std::optional<AssertionError> refused = co_await system_->hold();
    if (!alive)
        co_return;
    assign(starting_, false, &SessionController::startingChanged);
    if (refused) {
        setProblem(Problem::assertionFailed());
        co_return;
    }
    // hold() succeeded, so the assertion has to be let go here; it would otherwise stay on with no
    // session to end it.
    if (busy_) {
        // A restore of sleep began meanwhile; no session starts while it runs.
        system_->set(false);
        co_return;
    }
    // Read after the wait for hold(), so that wait does not shorten the session.
    const Date startedAt = clock_.now();
    // An empty outer endingAt means the preferred length: 3600 seconds from a start at 1000 end at
    // 4600. A set outer value is taken as it is, so one with an empty inner value gives a session
    // without an end time, whatever the preference says.
    std::optional<Date> end;
    if (endingAt)
        end = *endingAt;
    else if (const auto seconds = preferences_.length().seconds())
        end = startedAt + *seconds;
    SessionHistory history{end, false, false};
    history.observe(reading_);
    // All the fields change before the first signal, so a listener does not see the new session
    // beside the old problem or lid report.
    session_ = Session{startedAt, history, false, std::nullopt};
    ++sessionSerial_;
    problem_.reset();
    lidReport_.reset();
    lid_ = LidTracker();
    activity_ = true;
    announce(&SessionController::sessionChanged);
    announce(&SessionController::problemChanged);
    announce(&SessionController::lidReportChanged);
    // The first tick comes at once, so the display lock does not wait for the timer.
    tick();
    if (preferences_.closedLid())
        later([this] { detach(applyLid(true)); });
}

void SessionController::tick()
{
    // Ticks from wake, power and thermal events count too, so the idle look below can come sooner
    // than five timer ticks.
    ++ticks_;
    now_ = clock_.now();
    announce(&SessionController::nowChanged);
    refresh();
    if (!session_) {
        // While idle, look at the daemon's registration every 10 seconds.
        if (ticks_ % 5 == 0)
            service_.refresh();
        return;
    }
    // The changes go into a copy that is stored before the verdict; listeners signalled in between
    // still read the previous session.
    Session s = *session_;
    s.history.observe(reading_);
    if (s.lidApplied) {
        if (reading_.lidClosed) {
            if (const auto report = lid_.sample(*reading_.lidClosed, clock_.uptime())) {
                lidReport_ = report;
                announce(&SessionController::lidReportChanged);
                if (preferences_.notifyLidReport())
                    notifier_.post(localized("Кришку відкрито"), Texts::lidReport(*report));
            }
        }
        // Someone switched sleep back on under us; an apply younger than 4 s is not judged.
        if (sleepDisabled_ == false && !applyingLid_ && !releasingLid_
            && now_ - s.lidAppliedAt.value_or(distantPast) > 4.0) {
            // With the apply at 100, a tick at 104 still waits and one at 106 acts. The problem
            // set here also blocks the automatic apply below, so sleep is not switched off again
            // against whoever restored it.
            s.lidApplied = false;
            setProblem(Problem::sleepRestoredElsewhere());
            later([this] { detach(giveSleepBackIgnoringResult()); });
        }
    }
    session_ = s;
    announce(&SessionController::sessionChanged);

    const Verdict verdict = SessionRules::evaluate(preferences_.policy(), reading_, s.history, now_);
    if (const auto reason = verdict.stopReason()) {
        const StopReason why = *reason;
        // The return that follows keeps this tick from asking for locks that the queued stop is
        // about to release.
        later([this, why] { detach(stop(why)); });
        return;
    }
    // Locks of the session's assertion that did not come at the start are asked for again.
    system_->set(true);
    const bool keep = preferences_.keepDisplayOn();
    const bool displayMaySleep = verdict.displayMaySleep();
    // Limited means wanted but withheld: with keep true and displayMaySleep true the flag is set
    // and the lock is let go; with keep false it is neither limited nor held.
    displayLimited_ = keep && displayMaySleep;
    announce(&SessionController::displayLimitedChanged);
    assign(displayHeld_, display_->set(keep && !displayMaySleep), &SessionController::displayHeldChanged);

    // The automatic closed-lid apply.
    if (preferences_.closedLid() && !s.lidApplied && !applyingLid_ && !releasingLid_
        && !problemIs({Problem::Kind::sleepRestoredElsewhere}) && now_ >= nextAutoApply_) {
        // Refreshed just before its state is read. The approval problem appears only when no other
        // one stands, so it does not hide an earlier message.
        service_.refresh();
        if (service_.state() == ServiceControl::State::enabled && !service_.legacyInstalled())
            later([this] { detach(applyLid(false)); });
        else if (service_.state() == ServiceControl::State::requiresApproval && !problem_)
            setProblem(Problem::needsApproval());
    }
}

QCoro::Task<> SessionController::stop(StopReason reason)
{
    // Several ticks can each queue a stop; the later ones find no session, or a stop under way,
    // and return.
    if (!session_ || busy_)
        co_return;
    busy_ = true;
    // The release further down still needs lidApplied after session_ is reset.
    const Session old = *session_;
    session_.reset();
    system_->set(false);
    display_->set(false);
    displayHeld_ = false;
    displayLimited_ = false;
    activity_ = false;
    announce(&SessionController::busyChanged);
    announce(&SessionController::sessionChanged);
    announce(&SessionController::displayHeldChanged);
    announce(&SessionController::displayLimitedChanged);

    // The closed-lid release: the one suspension of a stop.
    if (problemIs({Problem::Kind::needsApproval, Problem::Kind::serviceUnavailable,
                   Problem::Kind::sleepRestoredElsewhere}))
        setProblem(std::nullopt);
    // Sleep may still be off through us in three cases: the session's own record, a hold that is
    // still open, or an earlier switch-off that the flag still confirms.
    if (old.lidApplied || power_->holding() || (disabledSleep_ && sleepFlag_() == true)) {
        const Lifetime::Token alive = lifetime_.token();
        const bool back = co_await giveSleepBack();
        if (!alive)
            co_return;
        if (back && problemIs({Problem::Kind::restoreFailed}))
            setProblem(std::nullopt);
        else if (!back)
            setProblem(Problem::restoreFailed());
    }

    // The time is taken after sleep was given back, so it marks the end of the whole stop, not the
    // moment it was asked for.
    lastStop_ = Stop{reason, clock_.now(), preferences_.stopBelow()};
    announce(&SessionController::lastStopChanged);
    refresh();
    // This notice goes out for manual stops too and whatever the preferences say, and it replaces
    // the automatic-stop notice, which would claim that sleep works again.
    if (problemIs({Problem::Kind::restoreFailed})) {
        notifier_.post(localized("Не вдалося повернути звичайний сон"),
                       localized("Mac не засне, доки сон не повернуть. Це можна зробити з паролем адміністратора."));
    } else if (reason.isAutomatic() && preferences_.notifyAutoStop()) {
        notifier_.post(localized("Mac знову може заснути"), Texts::reason(reason, preferences_.stopBelow()));
    }
    // Cleared last, so start() refuses a new session until the restore is over.
    assign(busy_, false, &SessionController::busyChanged);
}

QCoro::Task<> SessionController::giveSleepBackIgnoringResult()
{
    co_await giveSleepBack();
}

void SessionController::toggle()
{
    // A start runs at once up to its first suspension, while a stop waits for the event loop.
    if (!isActive())
        detach(start());
    else
        later([this] { detach(stop(StopReason::manual)); });
}

void SessionController::powerSourcesChanged()
{
    // A whole tick, not just refresh(), so the rules judge the new reading without waiting for the
    // timer.
    later([this] { tick(); });
}

void SessionController::willSleep()
{
    // Whenever a closed-lid interval is open, also in a gap of the daemon's hold: a sleep
    // then means the interval did not work.
    later([this] {
        if (session_ && lid_.isClosed())
            lid_.slept();
    });
}

void SessionController::didWake()
{
    // The session's end time may have passed during the sleep; this tick finds that out at once.
    later([this] { tick(); });
}

void SessionController::thermalChanged()
{
    later([this] { tick(); });
}

} // namespace tavlin
