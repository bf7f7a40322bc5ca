/*
 * Declares a model that derives its rows from the services' current states when read, and stores
 * only what they cannot tell: whether an operation runs, the last message, visibility and the poll
 * generation. The row properties notify through changed, so one emission makes bindings read them
 * all again. The button methods take no arguments, because the action follows from the state.
 */
#pragma once

#include "PermissionRows.h"

#include "SessionController.h"
#include "desktop/LoginItem.h"
#include "desktop/Notifier.h"
#include "registration/AdminScript.h"
#include "registration/ServiceControl.h"
#include "support/Clock.h"
#include "support/Lifetime.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace tavlin {

// The Permissions pane: the service, the login item, notifications, the old service and the
// manual way back to normal sleep, each with the one action that makes sense in its state.
class PermissionsPaneModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap serviceRow READ serviceRow NOTIFY changed)
    Q_PROPERTY(bool serviceGranted READ serviceGranted NOTIFY changed)
    Q_PROPERTY(QVariantMap loginRow READ loginRow NOTIFY changed)
    Q_PROPERTY(bool loginGranted READ loginGranted NOTIFY changed)
    Q_PROPERTY(QVariantMap notificationsRow READ notificationsRow NOTIFY changed)
    Q_PROPERTY(bool notificationsGranted READ notificationsGranted NOTIFY changed)
    Q_PROPERTY(bool legacyVisible READ legacyVisible NOTIFY changed)
    Q_PROPERTY(QVariantMap legacyRow READ legacyRow NOTIFY changed)
    Q_PROPERTY(QString restoreStatus READ restoreStatus NOTIFY changed)
    Q_PROPERTY(bool working READ working NOTIFY changed)
    Q_PROPERTY(QString message READ messageText NOTIFY changed)
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)

public:
    // The wait between one refresh and the next tick, in seconds.
    static constexpr double pollSeconds = 2.0;

    // The pointers are not owned and are dereferenced directly, so they must be set and must
    // outlive the model.
    struct Dependencies {
        ServiceControl* service = nullptr;
        // Switches the service off with administrator rights.
        std::function<QCoro::Task<std::optional<ServiceFailure>>()> disableService;
        AdminRunner* admin = nullptr;
        LoginItem* loginItem = nullptr;
        Notifier* notifier = nullptr;
        SessionController* engine = nullptr;
        Clock* clock = nullptr;
    };

    explicit PermissionsPaneModel(Dependencies dependencies, QObject* parent = nullptr);
    ~PermissionsPaneModel() override;

    PermissionRowState serviceState() const;
    PermissionRowState loginState() const;
    PermissionRowState notificationsState() const;
    // Depends on working_ alone; whether the old service is there at all is told by
    // legacyVisible().
    PermissionRowState legacyState() const { return legacyRowState(working_); }
    QVariantMap serviceRow() const { return serviceState().toVariant(); }
    QVariantMap loginRow() const { return loginState().toVariant(); }
    QVariantMap notificationsRow() const { return notificationsState().toVariant(); }
    QVariantMap legacyRow() const { return legacyState().toVariant(); }
    bool serviceGranted() const;
    bool loginGranted() const;
    bool notificationsGranted() const;
    bool legacyVisible() const;
    QString restoreStatus() const;
    bool working() const { return working_; }
    const std::optional<QString>& message() const { return message_; }
    // Gives bindings an empty string when there is no message.
    QString messageText() const { return message_.value_or(QString()); }

    // While the pane is shown it re-reads every state at once and then every 2 seconds.
    bool visible() const { return visible_; }
    // Setting the same value again does nothing, so it does not restart the timer chain.
    void setVisible(bool visible);

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void serviceAction();
    Q_INVOKABLE void loginAction();
    Q_INVOKABLE void notificationsAction();
    // Does nothing when the old service is not installed or an operation is running.
    Q_INVOKABLE void removeLegacy();
    Q_INVOKABLE void restoreSleep();

signals:
    void changed();
    void visibleChanged();
    // An operation started by the pane has ended.
    void finished();

private:
    using Operation = std::function<QCoro::Task<std::optional<ServiceFailure>>()>;
    void perform(PermissionRowState::Action action);
    // Callers must have checked that no operation is running; run() starts whatever it is given.
    void run(Operation operation);
    // Awaits the operation and then closes it in a fixed order: message, working_, refresh,
    // finished.
    QCoro::Task<> runTask(Operation operation);
    QCoro::Task<> enableTask();
    QCoro::Task<std::optional<ServiceFailure>> removeLegacyTask();
    QCoro::Task<std::optional<ServiceFailure>> restoreTask();
    void setWorking(bool working);
    // Starting an operation clears the message with nullopt, so a failure text stays until the
    // next attempt.
    void setMessage(std::optional<QString> message);
    void poll(int generation);

    Dependencies deps_;
    // True from run() until runTask() has its result; meanwhile switching the service, removing
    // the old one and restoring sleep are refused.
    bool working_ = false;
    std::optional<QString> message_;
    bool visible_ = false;
    // Lets a pending tick tell whether it still belongs to the current showing of the pane.
    int generation_ = 0;
    // Source of the tokens and guards that coroutines and timer callbacks check; ended in the
    // destructor.
    Lifetime lifetime_;
};

} // namespace tavlin
