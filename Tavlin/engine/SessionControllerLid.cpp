// Closed-lid control: asking the daemon to switch system sleep off for the session and back on.

#include "SessionController.h"

#include "support/Await.h"

namespace tavlin {

QCoro::Task<> SessionController::applyLid(bool userInitiated)
{
    if (!session_)
        co_return;
    if (!preferences_.closedLid() || session_->lidApplied || applyingLid_ || releasingLid_)
        co_return;
    const unsigned serial = sessionSerial_;
    const Lifetime::Token alive = lifetime_.token();
    co_await service_.reload();
    if (!alive)
        co_return;
    // The read took a turn of the main loop: the session or the setting may be gone.
    if (!session_ || sessionSerial_ != serial || !preferences_.closedLid() || session_->lidApplied
        || applyingLid_ || releasingLid_)
        co_return;
    if (service_.legacyInstalled()) {
        setProblem(Problem::legacyService());
        co_return;
    }
    switch (service_.state()) {
    case ServiceControl::State::requiresApproval:
        setProblem(Problem::needsApproval());
        if (userInitiated)
            service_.openApprovalSettings();
        co_return;
    case ServiceControl::State::notRegistered:
        if (!userInitiated) {
            setProblem(Problem::needsApproval());
            co_return;
        }
        co_await enableService();
        if (!alive)
            co_return;
        if (service_.state() != ServiceControl::State::enabled)
            co_return;
        // Registration took a while: the session or the setting may be gone.
        if (!session_ || sessionSerial_ != serial || !preferences_.closedLid() || session_->lidApplied
            || applyingLid_ || releasingLid_)
            co_return;
        break;
    case ServiceControl::State::unavailable:
        setProblem(Problem::serviceUnavailable());
        co_return;
    case ServiceControl::State::enabled:
        break;
    }

    assign(applyingLid_, true, &SessionController::applyingLidChanged);
    const bool ok = co_await power_->setSleepDisabled(true);
    if (!alive)
        co_return;
    if (!ok) {
        // A refusal for a session that has ended since is nobody's problem any more.
        if (session_ && sessionSerial_ == serial) {
            setProblem(Problem::serviceUnavailable());
            nextAutoApply_ = clock_.now() + 15.0;
        }
        assign(applyingLid_, false, &SessionController::applyingLidChanged);
        co_return;
    }
    disabledSleep_ = true;
    nextAutoApply_ = distantPast;

    // Give the switch a moment to show: at most 20 pauses of 50 ms, none once it reads off.
    for (int round = 0; round < 20; ++round) {
        if (sleepFlag_() != true) {
            auto paused = pause(clock_, 0.05);
            co_await paused;
            if (!alive)
                co_return;
        }
    }

    // Still the session that asked, still wanted, and still held: a stop and a new start, or the
    // setting switched off and on, may have come in the wait. What the client still holds goes
    // back; a hold that a stop or a release already gave back, or that ended with a broken
    // connection (the daemon then gives sleep back itself), leaves nothing to give.
    if (!session_ || sessionSerial_ != serial || !preferences_.closedLid() || !power_->holding()) {
        if (power_->holding()) {
            const bool back = co_await giveSleepBack();
            if (!alive)
                co_return;
            if (!back)
                setProblem(Problem::restoreFailed());
        }
        refresh();
        assign(applyingLid_, false, &SessionController::applyingLidChanged);
        co_return;
    }
    session_->lidApplied = true;
    session_->lidAppliedAt = clock_.now();
    announce(&SessionController::sessionChanged);
    if (problemIs({Problem::Kind::registrationFailed, Problem::Kind::needsApproval,
                   Problem::Kind::serviceUnavailable, Problem::Kind::legacyService,
                   Problem::Kind::sleepRestoredElsewhere}))
        setProblem(std::nullopt);
    refresh();
    assign(applyingLid_, false, &SessionController::applyingLidChanged);
}

QCoro::Task<bool> SessionController::giveSleepBack()
{
    assign(releasingLid_, true, &SessionController::releasingLidChanged);
    const Lifetime::Token alive = lifetime_.token();
    bool back = co_await power_->setSleepDisabled(false);
    if (!alive)
        co_return false;
    if (!back) {
        auto paused = pause(clock_, 0.5);
        co_await paused;
        if (!alive)
            co_return false;
        back = co_await power_->setSleepDisabled(false);
        if (!alive)
            co_return false;
    }
    if (back)
        disabledSleep_ = false;
    assign(releasingLid_, false, &SessionController::releasingLidChanged);
    co_return back;
}

QCoro::Task<> SessionController::releaseLid()
{
    if (!session_)
        co_return;
    if (!session_->lidApplied && !power_->holding())
        co_return;
    if (releasingLid_)
        co_return;
    const Lifetime::Token alive = lifetime_.token();
    const bool back = co_await giveSleepBack();
    if (!alive)
        co_return;
    if (back) {
        if (session_) {
            session_->lidApplied = false;
            announce(&SessionController::sessionChanged);
        }
    } else {
        setProblem(Problem::restoreFailed());
    }
    refresh();
}

void SessionController::reapplyLid()
{
    setProblem(std::nullopt);
    later([this] { detach(applyLid(true)); });
}

QCoro::Task<> SessionController::enableService()
{
    ++enablings_;
    assign(enablingService_, true, &SessionController::enablingServiceChanged);
    const Lifetime::Token alive = lifetime_.token();
    const std::optional<ServiceFailure> failure = co_await service_.enable();
    if (!alive)
        co_return;
    if (failure) {
        if (failure->kind() == ServiceFailure::Kind::legacyService)
            setProblem(Problem::legacyService());
        else
            setProblem(Problem::registrationFailed(failure->description()));
    } else {
        switch (service_.state()) {
        case ServiceControl::State::enabled:
            later([this] { detach(applyLid(true)); });
            break;
        case ServiceControl::State::requiresApproval:
            if (session_ && preferences_.closedLid())
                setProblem(Problem::needsApproval());
            break;
        case ServiceControl::State::notRegistered:
        case ServiceControl::State::unavailable:
            break;
        }
    }
    // Cleared once the outcome is published, so that whoever waits for it finds it (and only
    // once the last of several enablings under way has come back).
    --enablings_;
    assign(enablingService_, enablings_ > 0, &SessionController::enablingServiceChanged);
}

void SessionController::serviceInterrupted()
{
    // The daemon gives sleep back by itself once our connection is gone; ask again.
    if (!session_ || !session_->lidApplied)
        return;
    session_->lidApplied = false;
    announce(&SessionController::sessionChanged);
    later([this] { detach(applyLid(false)); });
}

} // namespace tavlin
