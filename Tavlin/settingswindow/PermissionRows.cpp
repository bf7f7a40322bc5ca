/*
 * Maps the state of a permission to the row shown for it: a label, a tone, a button title, an
 * action and two button flags. These are plain functions of their arguments and keep nothing
 * between calls. The pane model takes the action from the same row that supplies the text, so what
 * a button says and what it does are decided in one place.
 */
#include "PermissionRows.h"

#include "Translations.h"

namespace tavlin {

using Tone = PermissionRowState::Tone;
using Action = PermissionRowState::Action;

// The Action value is left out: "action" carries the button's title, and a press is resolved in
// C++ from a newly computed row.
QVariantMap PermissionRowState::toVariant() const
{
    // Indexed by the enum's number, so the order must match Tone: good is 0, attention 1, neutral
    // 2. A new tone needs an entry here, or the read runs past the array.
    static const char* const tones[] = {"good", "attention", "neutral"};
    return {{QStringLiteral("text"), text},
            {QStringLiteral("tone"), QString::fromLatin1(tones[static_cast<int>(tone)])},
            {QStringLiteral("action"), actionTitle},
            {QStringLiteral("prominent"), prominent},
            {QStringLiteral("enabled"), enabled}};
}

PermissionRowState serviceRowState(ServiceControl::State state, bool working, bool lidInUse, bool legacyInstalled)
{
    switch (state) {
    case ServiceControl::State::enabled:
        // A closed-lid session holds the daemon: switching it off now would strand it.
        return {localized("Увімкнено"), Tone::good, localized("Вимкнути"), Action::disableService, false,
                !working && !lidInUse};
    case ServiceControl::State::requiresApproval:
        return {localized("Чекає на ваше схвалення"), Tone::attention, localized("Відкрити параметри"),
                Action::openServiceSettings, true, true};
    // While the old service is installed the button is shown but disabled, so that one has to be
    // removed first.
    case ServiceControl::State::notRegistered:
        return {localized("Не ввімкнено"), Tone::neutral, localized("Увімкнути…"), Action::enableService, true,
                !working && !legacyInstalled};
    case ServiceControl::State::unavailable:
        break;
    }
    // Reached for unavailable and for a value the cases do not name; the empty title means no
    // button.
    return {localized("Недоступно: відкрийте Tavlin з папки «Програми»"), Tone::attention, {}, Action::none, false, false};
}

PermissionRowState loginRowState(LoginItem::Status status)
{
    switch (status) {
    case LoginItem::Status::enabled:
        return {localized("Увімкнено"), Tone::good, localized("Вимкнути"), Action::disableLogin, false, true};
    case LoginItem::Status::requiresApproval:
        return {localized("Чекає на ваше схвалення"), Tone::attention, localized("Відкрити параметри"),
                Action::openLoginSettings, true, true};
    case LoginItem::Status::notRegistered:
    case LoginItem::Status::notFound:
        return {localized("Вимкнено"), Tone::neutral, localized("Увімкнути"), Action::enableLogin, false, true};
    }
    return {localized("Недоступно"), Tone::neutral, {}, Action::none, false, false};
}

PermissionRowState notificationsRowState(Notifier::State state, bool opensSettings)
{
    // No button that would do nothing where the desktop has no settings to open.
    const QString open = opensSettings ? localized("Відкрити параметри") : QString();
    // Title and action hang on the same flag, so a row without a button has no action to perform
    // either.
    const Action openAction = opensSettings ? Action::openNotificationSettings : Action::none;
    switch (state) {
    case Notifier::State::allowed:
        return {localized("Дозволено"), Tone::good, open, openAction, false, true};
    case Notifier::State::denied:
        return {localized("Заборонено"), Tone::attention, open, openAction, false, true};
    case Notifier::State::notAsked:
        return {localized("Ще не запитано"), Tone::neutral, localized("Дозволити"), Action::requestNotifications, true,
                true};
    case Notifier::State::unavailable:
        break;
    }
    return {localized("Недоступно"), Tone::neutral, {}, Action::none, false, false};
}

// Whether the row is shown at all is the caller's decision.
PermissionRowState legacyRowState(bool working)
{
    return {localized("Треба видалити"), Tone::attention, localized("Видалити…"), Action::removeLegacy, true, !working};
}

} // namespace tavlin
