/*
 * Claims a name on the session bus, serves the desktop's activation interface under it, and sends
 * the same calls as a client. Incoming calls land in the adaptor, which posts them to the event
 * loop; from there they reach the activation callback or an entry in the action table. While such
 * a handler runs, activationData_ holds what the caller sent, and it is emptied afterwards. A
 * process that finds the name taken uses the static functions to reach the owner.
 */
#include "ApplicationBus.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QTimer>

namespace tavlin {

// org.freedesktop.Application on the bus object. Calls are answered at once and handled in a
// later turn of the loop, so that a slow handler never keeps a second launch waiting.
class ApplicationAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationAdaptor(ApplicationBus* bus) : QDBusAbstractAdaptor(bus), bus_(bus) {}

public slots:
    void Activate(const QVariantMap& platformData)
    {
        // With bus_ as the context object, a pending call is dropped if the bus object is
        // destroyed first.
        QTimer::singleShot(0, bus_, [bus = bus_, platformData] { bus->activated(platformData); });
    }

    void Open(const QStringList& uris, const QVariantMap& platformData)
    {
        Q_UNUSED(uris)
        Activate(platformData);
    }

    void ActivateAction(const QString& name, const QVariantList& parameters, const QVariantMap& platformData,
                        const QDBusMessage& message)
    {
        // The name is checked now because an error can only go out in place of the reply; once the
        // slot returns normally, the caller has its success, whatever the action does later.
        if (!bus_->actions_.contains(name)) {
            // Stops Qt from sending its own empty reply on return, which would answer the call a
            // second time.
            message.setDelayedReply(true);
            bus_->connection_.send(
                message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("No action named ") + name));
            return;
        }
        QTimer::singleShot(0, bus_, [bus = bus_, name, parameters, platformData] {
            bus->activationData_ = platformData;
            bus->actionActivated(name, parameters);
            bus->activationData_.clear();
        });
    }

private:
    ApplicationBus* bus_;
};

ApplicationBus::ApplicationBus(QDBusConnection connection, QString clientID, QObject* parent)
    : QObject(parent), connection_(std::move(connection)), clientID_(std::move(clientID))
{
    // The bus owns the adaptor as its child, and ExportAdaptors in claim() finds it through that
    // parentage.
    new ApplicationAdaptor(this);
}

ApplicationBus::~ApplicationBus()
{
    if (exported_) {
        connection_.unregisterObject(path());
        connection_.unregisterService(clientID_);
    }
}

QString ApplicationBus::objectPath(const QString& clientID)
{
    // "app.tavlin-2" becomes "/app/tavlin_2". Only ASCII letters and digits pass, since D-Bus
    // paths allow no others.
    QString path = QStringLiteral("/");
    for (const QChar c : clientID) {
        if (c == QLatin1Char('.'))
            path += QLatin1Char('/');
        else if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                 || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_'))
            path += c;
        else
            path += QLatin1Char('_');
    }
    return path;
}

ApplicationBus::Claim ApplicationBus::claim()
{
    if (!connection_.isConnected())
        return Claim::noBus;
    // Exported before the name is requested, so a caller that sees the name finds the object too.
    // A repeated claim skips this step.
    if (!exported_)
        exported_ = connection_.registerObject(path(), this, QDBusConnection::ExportAdaptors);
    if (!exported_)
        return Claim::noBus;
    // Not queued: a second process that cannot have the name at once hands over and ends.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = connection_.interface()->registerService(
        clientID_, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid())
        return Claim::noBus;
    if (reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return Claim::owned;
    // The name belongs to another process, so the object is withdrawn; with exported_ false, the
    // destructor leaves the bus alone and a later claim exports again.
    connection_.unregisterObject(path());
    exported_ = false;
    return Claim::taken;
}

void ApplicationBus::activated(const QVariantMap& platformData)
{
    // Set before the callback, which takes no arguments and can read the data only through
    // activationData().
    activationData_ = platformData;
    if (activate_)
        activate_();
    // A token is good for one request.
    activationData_.clear();
}

bool ApplicationBus::actionActivated(const QString& name, const QVariantList& parameters)
{
    // Looked up again because this runs a loop turn after the adaptor's check.
    const auto found = actions_.constFind(name);
    if (found == actions_.constEnd())
        return false;
    (*found)(parameters);
    return true;
}

QVariantMap ApplicationBus::platformData()
{
    // An unset or empty variable leaves its key out, so the map may be empty.
    QVariantMap data;
    const QByteArray startup = qgetenv("DESKTOP_STARTUP_ID");
    if (!startup.isEmpty())
        data.insert(QStringLiteral("desktop-startup-id"), QString::fromUtf8(startup));
    const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    if (!token.isEmpty())
        data.insert(QStringLiteral("activation-token"), QString::fromUtf8(token));
    return data;
}

namespace {

bool call(QDBusConnection& connection, const QString& clientID, const QString& method, const QVariantList& arguments)
{
    if (!connection.isConnected())
        return false;
    QDBusMessage message = QDBusMessage::createMethodCall(clientID, ApplicationBus::objectPath(clientID),
                                                          QString::fromLatin1(ApplicationBus::interfaceName), method);
    message.setArguments(arguments);
    // Turning the loop while waiting lets a caller in the same process be answered too.
    const QDBusMessage reply = connection.call(message, QDBus::BlockWithGui, 5000);
    // An error reply, or none within 5 seconds, counts as failure.
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

bool ApplicationBus::activate(QDBusConnection connection, const QString& clientID)
{
    return call(connection, clientID, QStringLiteral("Activate"), {platformData()});
}

bool ApplicationBus::activateAction(QDBusConnection connection, const QString& clientID, const QString& name,
                                    const QVariantList& parameters)
{
    // An empty list must still travel as "av".
    QVariant list = QVariant::fromValue(parameters);
    return call(connection, clientID, QStringLiteral("ActivateAction"), {name, list, platformData()});
}

} // namespace tavlin

#include "ApplicationBus.moc"
