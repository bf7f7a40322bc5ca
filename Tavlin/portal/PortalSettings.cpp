/*
 * Reads desktop settings from the portal over D-Bus without waiting, and passes on their changes.
 * start() subscribes first and then sends one read per key; replies and change signals both go
 * through unwrap() and leave as setting(). A failed read emits nothing, except that an unknown
 * ReadOne is tried again as Read.
 */
#include "PortalSettings.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace tavlin {

namespace {

const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

} // namespace

PortalSettings::PortalSettings(QDBusConnection session, QObject* parent) : QObject(parent), session_(std::move(session))
{
}

void PortalSettings::start(const std::vector<Key>& keys)
{
    if (!session_.isConnected())
        return;
    // The slot's argument type is found by name, so it must be known before the first connect.
    qRegisterMetaType<QDBusVariant>();
    // Subscribing comes before the reads, so a change made while they are under way is not missed.
    // The subscription names no key: changes to keys outside the list are emitted too.
    session_.connect(portal, path, interface, QStringLiteral("SettingChanged"), this,
                     SLOT(settingChanged(QString, QString, QDBusVariant)));
    for (const auto& [space, key] : keys)
        read(space, key, true);
}

void PortalSettings::read(const QString& space, const QString& key, bool readOne)
{
    QDBusMessage call = QDBusMessage::createMethodCall(portal, path, interface,
                                                       readOne ? QStringLiteral("ReadOne") : QStringLiteral("Read"));
    call << space << key;
    auto* watcher = new QDBusPendingCallWatcher(session_.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, space, key, readOne](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            // Portals before version 2 only know Read.
            if (readOne && reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
                read(space, key, false);
            return;
        }
        if (!reply.arguments().isEmpty())
            emit setting(space, key, unwrap(reply.arguments().constFirst()));
    });
}

void PortalSettings::settingChanged(const QString& space, const QString& key, const QDBusVariant& value)
{
    emit setting(space, key, unwrap(value.variant()));
}

QVariant PortalSettings::unwrap(QVariant value)
{
    // Peels until the content is no longer a D-Bus variant: a number wrapped twice takes two
    // rounds, a bare one none.
    while (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace tavlin
