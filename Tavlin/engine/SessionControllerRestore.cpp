// Restoring normal sleep when the daemon cannot, if need be with an administrator password.

#include "SessionController.h"

namespace tavlin {

// Goes through the daemon first and falls back to the administrator route when the service is not
// enabled or giveSleepBack() has failed both its attempts. busy_ stays true for the whole chain,
// so an overlapping call returns at once and sleepDisabledElsewhere() reads false meanwhile.
QCoro::Task<> SessionController::restoreNormalSleep()
{
    if (busy_)
        co_return;
    assign(busy_, true, &SessionController::busyChanged);
    const Lifetime::Token alive = lifetime_.token();
    co_await service_.reload();
    // The controller may be gone after any suspension; then no member may be touched, not even to
    // clear busy_.
    if (!alive)
        co_return;
    if (service_.state() != ServiceControl::State::enabled) {
        co_await restoreAsAdministrator();
        if (!alive)
            co_return;
        assign(busy_, false, &SessionController::busyChanged);
        refresh();
        co_return;
    }
    // Awaited into a variable: GCC 12 mishandles co_await inside a condition.
    const bool back = co_await giveSleepBack();
    if (!alive)
        co_return;
    if (back) {
        setProblem(std::nullopt);
        assign(busy_, false, &SessionController::busyChanged);
        refresh();
        co_return;
    }
    co_await restoreAsAdministrator();
    if (!alive)
        co_return;
    assign(busy_, false, &SessionController::busyChanged);
    refresh();
}

QCoro::Task<> SessionController::restoreAsAdministrator()
{
    const Lifetime::Token alive = lifetime_.token();
    const std::optional<ServiceFailure> failure = co_await admin_.run(AdminAction::restoreSleep);
    if (!alive)
        co_return;
    // A cancelled run leaves the current problem as it was.
    if (!failure)
        setProblem(std::nullopt);
    else if (failure->kind() != ServiceFailure::Kind::cancelled)
        setProblem(Problem::restoreFailed());
    refresh();
}

} // namespace tavlin
