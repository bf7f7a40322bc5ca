#include "desktop/Notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QProcess>
#include <QStandardPaths>

namespace tavlin {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

Notifier::Notifier(QDBusConnection session, bool installed, QString desktopEntry, QObject* parent)
    : QObject(parent), session_(std::move(session)), installed_(installed), desktopEntry_(std::move(desktopEntry))
{
}

void Notifier::assign(State state)
{
    if (state == state_)
        return;
    state_ = state;
    emit stateChanged();
}

void Notifier::setUp()
{
    refresh();
}

void Notifier::refresh()
{
    if (!installed_ || !session_.isConnected()) {
        assign(State::unavailable);
        return;
    }
    // Asking the server for its capabilities tells whether one answers, without blocking.
    const QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(session_.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        assign(w->isError() ? State::unavailable : State::allowed);
        w->deleteLater();
    });
}

void Notifier::request()
{
    if (!installed_)
        return;
    refresh();
}

void Notifier::openSystemSettings()
{
    // The desktop's own notification settings, where one is known.
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    if (desktop.contains(QLatin1String("GNOME")) && !QStandardPaths::findExecutable(QStringLiteral("gnome-control-center")).isEmpty())
        QProcess::startDetached(QStringLiteral("gnome-control-center"), {QStringLiteral("notifications")});
    else if (desktop.contains(QLatin1String("KDE")) && !QStandardPaths::findExecutable(QStringLiteral("systemsettings")).isEmpty())
        QProcess::startDetached(QStringLiteral("systemsettings"), {QStringLiteral("kcm_notifications")});
}

void Notifier::post(const QString& title, const QString& body)
{
    if (state_ != State::allowed)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), desktopEntry_},
        {QStringLiteral("sound-name"), QStringLiteral("message-new-instant")},
    };
    // replaces_id 0: every post is a notification of its own.
    call << QStringLiteral("Tavlin") << uint(0) << desktopEntry_ << title << body << QStringList() << hints
         << int(-1);
    session_.call(call, QDBus::NoBlock);
}

} // namespace tavlin
