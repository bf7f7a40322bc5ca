/*
 * Plays the watcher's side of the StatusNotifierItem protocol on the bus connection it is given.
 * An adaptor, exported with the object, takes registrations from the bus and hands each one, with
 * its sender's bus name, to registered(). In the other direction the class calls an item by bus
 * name: properties() fetches the whole property map, from which pixmaps() and toolTip() cast one
 * value each, and call() invokes a method at a point.
 */
#include "WatcherStandIn.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>

namespace tavlin::testing {

class WatcherAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    explicit WatcherAdaptor(WatcherStandIn* watcher) : QDBusAbstractAdaptor(watcher), watcher_(watcher) {}
    QStringList items() const { return watcher_->items; }
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
    {
        // QtDBus fills in the trailing message itself, so callers on the bus pass one string. The
        // message's service is the sender's name on the bus, which may differ from the string
        // sent.
        watcher_->registered(service, message.service());
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    WatcherStandIn* watcher_;
};

WatcherStandIn::WatcherStandIn(QDBusConnection connection) : connection_(std::move(connection))
{
    qDBusRegisterMetaType<SniPixmap>();
    qDBusRegisterMetaType<SniPixmaps>();
    qDBusRegisterMetaType<SniToolTip>();
    // QtDBus finds adaptors among the object's children, so this must exist for ExportAdaptors to
    // have anything to export. The parent deletes it.
    new WatcherAdaptor(this);
    // The object comes before the name: a client that sees the name appear can call at once. If
    // the object fails, the name is not requested.
    started_ = connection_.registerObject(QStringLiteral("/StatusNotifierWatcher"), this, QDBusConnection::ExportAdaptors)
        && connection_.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

WatcherStandIn::~WatcherStandIn()
{
    connection_.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    connection_.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
}

void WatcherStandIn::registered(const QString& service, const QString& sender)
{
    // Both lists grow together, so one index names the same registration in each. Repeats are
    // kept.
    items.append(service);
    senders.append(sender);
}

QVariantMap WatcherStandIn::properties(const QString& item) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    call.setArguments({QStringLiteral("org.kde.StatusNotifierItem")});
    // BlockWithGui keeps the event loop running during the wait, so an item in this same process
    // can still answer.
    const QDBusMessage reply = connection_.call(call, QDBus::BlockWithGui, 5000);
    // An error, a timeout or an empty reply gives an empty map; pixmaps() and toolTip() then
    // return default-made values.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qdbus_cast<QVariantMap>(reply.arguments().first());
}

SniPixmaps WatcherStandIn::pixmaps(const QString& item) const
{
    return qdbus_cast<SniPixmaps>(properties(item).value(QStringLiteral("IconPixmap")));
}

SniToolTip WatcherStandIn::toolTip(const QString& item) const
{
    return qdbus_cast<SniToolTip>(properties(item).value(QStringLiteral("ToolTip")));
}

bool WatcherStandIn::call(const QString& item, const QString& method, QPoint at) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                                          QStringLiteral("org.kde.StatusNotifierItem"), method);
    message.setArguments({at.x(), at.y()});
    // True says only that the item replied without an error within five seconds.
    return connection_.call(message, QDBus::BlockWithGui, 5000).type() == QDBusMessage::ReplyMessage;
}

} // namespace tavlin::testing

#include "WatcherStandIn.moc"
