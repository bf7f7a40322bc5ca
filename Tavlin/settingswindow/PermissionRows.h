#pragma once

#include "desktop/LoginItem.h"
#include "desktop/Notifier.h"
#include "registration/ServiceControl.h"

#include <QString>
#include <QVariantMap>

namespace tavlin {

// What one permission row shows in a state: its state label and its one action.
struct PermissionRowState {
    enum class Tone { good, attention, neutral };
    enum class Action { none, disableService, openServiceSettings, enableService, disableLogin, enableLogin,
                        openLoginSettings, openNotificationSettings, requestNotifications, removeLegacy };

    QString text;
    Tone tone = Tone::neutral;
    QString actionTitle; // empty: no button
    Action action = Action::none;
    bool prominent = false;
    bool enabled = true;

    friend bool operator==(const PermissionRowState&, const PermissionRowState&) = default;
    QVariantMap toVariant() const;
};

PermissionRowState serviceRowState(ServiceControl::State state, bool working, bool lidInUse, bool legacyInstalled);
PermissionRowState loginRowState(LoginItem::Status status);
// `opensSettings`: the desktop's notification settings can be opened.
PermissionRowState notificationsRowState(Notifier::State state, bool opensSettings);
PermissionRowState legacyRowState(bool working);

} // namespace tavlin
