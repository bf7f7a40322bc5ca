#include "ReducedMotion.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace tavlin {

namespace {

const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString gnomeSpace = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeKey = QStringLiteral("enable-animations");
const QString kdeSpace = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kdeKey = QStringLiteral("AnimationDurationFactor");

// Read wraps its answer in one variant more than ReadOne.
QVariant unwrap(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

ReducedMotion::ReducedMotion(QDBusConnection session, QObject* parent) : QObject(parent), session_(std::move(session))
{
}

void ReducedMotion::start()
{
    if (!session_.isConnected())
        return;
    // The slot's argument type is found by name, so it must be known before the first connect.
    qRegisterMetaType<QDBusVariant>();
    session_.connect(portal, path, interface, QStringLiteral("SettingChanged"), this,
                     SLOT(settingChanged(QString, QString, QDBusVariant)));
    read(gnomeSpace, gnomeKey, true);
    read(kdeSpace, kdeKey, true);
}

void ReducedMotion::read(const QString& space, const QString& key, bool readOne)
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
            take(space, key, reply.arguments().constFirst());
    });
}

void ReducedMotion::settingChanged(const QString& space, const QString& key, const QDBusVariant& value)
{
    take(space, key, value.variant());
}

void ReducedMotion::take(const QString& space, const QString& key, const QVariant& value)
{
    const bool before = reduced();
    if (space == gnomeSpace && key == gnomeKey)
        animations_ = gnomeAnimations(value);
    else if (space == kdeSpace && key == kdeKey)
        factor_ = kdeFactor(value);
    else
        return;
    if (reduced() != before)
        emit changed();
}

std::optional<bool> ReducedMotion::gnomeAnimations(const QVariant& value)
{
    const QVariant v = unwrap(value);
    if (v.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return v.toBool();
}

std::optional<double> ReducedMotion::kdeFactor(const QVariant& value)
{
    const QVariant v = unwrap(value);
    bool ok = false;
    const double factor = v.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return factor;
}

bool ReducedMotion::reduced() const
{
    return animations_ == false || factor_ == 0.0;
}

} // namespace tavlin
