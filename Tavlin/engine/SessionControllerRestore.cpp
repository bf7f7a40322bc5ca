// Restoring normal sleep when the daemon cannot, if need be with an administrator password.

#include "SessionController.h"

namespace tavlin {

namespace {

// A fixed text: nothing from the user or the settings goes into it.
const QString restoreCommand = QStringLiteral(
    "/usr/bin/systemctl --runtime unmask sleep.target suspend.target hibernate.target "
    "hybrid-sleep.target suspend-then-hibernate.target");

} // namespace

QCoro::Task<> SessionController::restoreNormalSleep()
{
    if (busy_)
        co_return;
    assign(busy_, true, &SessionController::busyChanged);
    co_await service_.reload();
    if (service_.state() != ServiceControl::State::enabled) {
        co_await restoreAsAdministrator();
        assign(busy_, false, &SessionController::busyChanged);
        refresh();
        co_return;
    }
    // Awaited into a variable: GCC 12 mishandles co_await inside a condition.
    const bool back = co_await giveSleepBack();
    if (back) {
        setProblem(std::nullopt);
        assign(busy_, false, &SessionController::busyChanged);
        refresh();
        co_return;
    }
    co_await restoreAsAdministrator();
    assign(busy_, false, &SessionController::busyChanged);
    refresh();
}

QCoro::Task<> SessionController::restoreAsAdministrator()
{
    const std::optional<ServiceFailure> failure = co_await admin_.run(restoreCommand);
    if (!failure)
        setProblem(std::nullopt);
    else if (failure->kind() != ServiceFailure::Kind::cancelled)
        setProblem(Problem::restoreFailed());
    refresh();
}

} // namespace tavlin
