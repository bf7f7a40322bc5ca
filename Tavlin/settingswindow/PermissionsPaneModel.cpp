/*
 * Reads row states from the services and turns button presses into operations on them. A press
 * recomputes its row and hands the action to perform(), which calls a service directly or starts a
 * coroutine. Operations given to run() keep working_ set until runTask() has the result, stores
 * any failure text, refreshes and emits finished; enabling the service has its own coroutine.
 * While the pane is visible, a timer chain repeats refresh(). Code resumed after a wait checks a
 * lifetime token before it touches the model.
 */
#include "PermissionsPaneModel.h"

#include "Translations.h"
#include "support/Await.h"

namespace tavlin {

using Action = PermissionRowState::Action;

PermissionsPaneModel::PermissionsPaneModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies))
{
    // What the pane shows follows every service it reads.
    if (auto* service = dynamic_cast<QObject*>(deps_.service)) {
        // The service is known here only through its interface, so its signals are connected by
        // name at run time; a service that is no QObject is simply not followed.
        connect(service, SIGNAL(stateChanged()), this, SIGNAL(changed()));
        connect(service, SIGNAL(legacyInstalledChanged()), this, SIGNAL(changed()));
    }
    connect(deps_.loginItem, &LoginItem::statusChanged, this, &PermissionsPaneModel::changed);
    connect(deps_.notifier, &Notifier::stateChanged, this, &PermissionsPaneModel::changed);
    connect(deps_.engine, &SessionController::changed, this, &PermissionsPaneModel::changed);
}

PermissionsPaneModel::~PermissionsPaneModel()
{
    // Ended explicitly, so a timer or coroutine that resumes later finds the model gone.
    lifetime_.end();
}

PermissionRowState PermissionsPaneModel::serviceState() const
{
    return serviceRowState(deps_.service->state(), working_, deps_.engine->lidInUse(), deps_.service->legacyInstalled());
}

PermissionRowState PermissionsPaneModel::loginState() const
{
    return loginRowState(deps_.loginItem->status());
}

PermissionRowState PermissionsPaneModel::notificationsState() const
{
    return notificationsRowState(deps_.notifier->state(), deps_.notifier->opensSystemSettings());
}

bool PermissionsPaneModel::serviceGranted() const
{
    return deps_.service->state() == ServiceControl::State::enabled;
}

bool PermissionsPaneModel::loginGranted() const
{
    return deps_.loginItem->status() == LoginItem::Status::enabled;
}

bool PermissionsPaneModel::notificationsGranted() const
{
    return deps_.notifier->state() == Notifier::State::allowed;
}

bool PermissionsPaneModel::legacyVisible() const
{
    return deps_.service->legacyInstalled();
}

QString PermissionsPaneModel::restoreStatus() const
{
    return deps_.engine->sleepDisabled() == true ? localized("Системний сон зараз вимкнено")
                                                 : localized("Системний сон зараз увімкнено");
}

void PermissionsPaneModel::setVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    // Raised on hiding as well as on showing, which cuts off the old timer chain. Shown, hidden
    // and shown again gives generations 1, 2 and 3: a tick still waiting with 1 finds 3 and stops,
    // so two chains do not run side by side.
    ++generation_;
    emit visibleChanged();
    if (visible_) {
        refresh();
        poll(generation_);
    }
}

void PermissionsPaneModel::poll(int generation)
{
    // Each tick sets the next one after its refresh, so a chain has one wait pending at a time.
    // The guard ties the callback to the model's lifetime.
    deps_.clock->after(pollSeconds, lifetime_.guard([this, generation] {
        if (generation != generation_)
            return;
        refresh();
        poll(generation);
    }));
}

void PermissionsPaneModel::refresh()
{
    deps_.service->refresh();
    deps_.loginItem->refresh();
    deps_.notifier->refresh();
    emit changed();
}

void PermissionsPaneModel::serviceAction()
{
    perform(serviceState().action);
}

void PermissionsPaneModel::loginAction()
{
    perform(loginState().action);
}

void PermissionsPaneModel::notificationsAction()
{
    perform(notificationsState().action);
}

void PermissionsPaneModel::removeLegacy()
{
    if (legacyVisible())
        perform(legacyState().action);
}

void PermissionsPaneModel::restoreSleep()
{
    if (!working_)
        run([this] { return restoreTask(); });
}

void PermissionsPaneModel::perform(Action action)
{
    switch (action) {
    case Action::none:
        return;
    case Action::disableService:
        // Tested again here, as the flag last shown may be out of date: the service is not
        // switched off while an operation runs or a closed-lid session needs it.
        if (serviceState().enabled)
            run(deps_.disableService);
        return;
    case Action::openServiceSettings:
    // Both approvals are opened through the service control.
    case Action::openLoginSettings:
        deps_.service->openApprovalSettings();
        return;
    case Action::enableService:
        if (serviceState().enabled)
            detach(enableTask());
        return;
    case Action::disableLogin:
        deps_.loginItem->set(false);
        return;
    case Action::enableLogin:
        deps_.loginItem->set(true);
        return;
    case Action::openNotificationSettings:
        deps_.notifier->openSystemSettings();
        return;
    case Action::requestNotifications:
        deps_.notifier->request();
        return;
    case Action::removeLegacy:
        if (!working_)
            run([this] { return removeLegacyTask(); });
        return;
    }
}

void PermissionsPaneModel::run(Operation operation)
{
    // Set before the task starts, so a second operation is refused from this point on.
    setWorking(true);
    setMessage(std::nullopt);
    detach(runTask(std::move(operation)));
}

QCoro::Task<> PermissionsPaneModel::runTask(Operation operation)
{
    const Lifetime::Token alive = lifetime_.token();
    // The operation is a by-value parameter, so it lives in the coroutine's frame with its
    // captures until the wait is over.
    const std::optional<ServiceFailure> failure = co_await operation();
    if (!alive)
        co_return;
    // A dismissed password prompt is the user's own choice: nothing to tell.
    if (failure && failure->kind() != ServiceFailure::Kind::cancelled)
        setMessage(failure->description());
    // Cleared before finished is emitted, so listeners find the pane ready for another operation.
    setWorking(false);
    refresh();
    emit finished();
}

QCoro::Task<> PermissionsPaneModel::enableTask()
{
    const Lifetime::Token alive = lifetime_.token();
    setMessage(std::nullopt);
    co_await deps_.engine->enableService();
    if (!alive)
        co_return;
    // The engine keeps an earlier registration failure as its problem after a success; a
    // service that is now enabled has nothing to report.
    const auto& problem = deps_.engine->problem();
    if (problem && problem->kind() == Problem::Kind::registrationFailed && !problem->text().isEmpty()
        && deps_.service->state() != ServiceControl::State::enabled)
        setMessage(problem->text());
    refresh();
    emit finished();
}

QCoro::Task<std::optional<ServiceFailure>> PermissionsPaneModel::removeLegacyTask()
{
    const Lifetime::Token alive = lifetime_.token();
    const std::optional<ServiceFailure> failure = co_await deps_.admin->run(AdminAction::removeLegacyService);
    // deps_ belongs to the model and may be read after the wait only while the model lives; the
    // failure is local and can be returned either way.
    if (alive && !failure)
        deps_.service->refresh();
    co_return failure;
}

QCoro::Task<std::optional<ServiceFailure>> PermissionsPaneModel::restoreTask()
{
    // The engine tells its own outcome; the pane only waits for it.
    co_await deps_.engine->restoreAsAdministrator();
    // An empty result counts as success in runTask(), so no message is set from here.
    co_return std::nullopt;
}

void PermissionsPaneModel::setWorking(bool working)
{
    if (working == working_)
        return;
    working_ = working;
    emit changed();
}

void PermissionsPaneModel::setMessage(std::optional<QString> message)
{
    if (message == message_)
        return;
    message_ = std::move(message);
    emit changed();
}

} // namespace tavlin
