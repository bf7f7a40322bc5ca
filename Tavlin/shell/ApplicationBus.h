#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace tavlin {

// The running instance on the session bus: one Tavlin per user session.
//
// The application owns the bus name of its client identifier (`app.tavlin` by default) and
// serves `org.freedesktop.Application` at the path derived from it (`/app/tavlin`), so that the
// desktop can activate it and a second launch hands over instead of starting again.
//
// Reaching the running instance:
//   - a simple verb: `ActivateAction(name, parameters, platformData)`, e.g.
//       gdbus call --session --dest app.tavlin --object-path /app/tavlin
//           --method org.freedesktop.Application.ActivateAction window '[]' '{}'
//     or `ApplicationBus::activateAction(bus, clientID, "settings")` from code. The running
//     instance adds its verbs with `addAction()`; an unknown verb is answered with InvalidArgs.
//   - a richer interface: register an object of your own on `connection()` at a sub-path of
//     `path()` (for example `path() + "/Session"`), before `claim()` so that it is there as soon
//     as the name is; or give `host()` a QDBusAbstractAdaptor child to serve it at `path()`.
// Every caller shares the user's session bus, whose policy admits only this user.
class ApplicationBus final : public QObject {
    Q_OBJECT

public:
    using Action = std::function<void(const QVariantList& parameters)>;
    enum class Claim { owned, taken, noBus };

    ApplicationBus(QDBusConnection connection, QString clientID, QObject* parent = nullptr);
    ~ApplicationBus() override;

    // "app.tavlin" gives "/app/tavlin": dots become slashes, other characters that a path may
    // not hold become underscores.
    static QString objectPath(const QString& clientID);
    static constexpr const char* interfaceName = "org.freedesktop.Application";

    QString path() const { return objectPath(clientID_); }
    const QString& clientID() const { return clientID_; }
    QDBusConnection connection() const { return connection_; }
    QObject* host() { return this; }

    // What the instance does when activated (a launch, the desktop's launcher) or asked to open
    // files (Tavlin opens none, so this is an activation too).
    void setActivate(std::function<void()> activate) { activate_ = std::move(activate); }
    // What the activation being handled carried (its startup token), for the focus request.
    const QVariantMap& activationData() const { return activationData_; }
    void addAction(const QString& name, Action action) { actions_.insert(name, std::move(action)); }
    QStringList actions() const { return actions_.keys(); }

    // Exports the object, then asks for the name. `taken`: another process of this user runs.
    Claim claim();

    // The client side, for a second launch and for command-line verbs: false when nobody owns
    // the name or the call failed.
    static bool activate(QDBusConnection connection, const QString& clientID);
    static bool activateAction(QDBusConnection connection, const QString& clientID, const QString& name,
                               const QVariantList& parameters = {});
    // The launch's startup notification token, for the running instance's focus request.
    static QVariantMap platformData();

private:
    friend class ApplicationAdaptor;
    void activated(const QVariantMap& platformData);
    bool actionActivated(const QString& name, const QVariantList& parameters);

    QDBusConnection connection_;
    QString clientID_;
    bool exported_ = false;
    std::function<void()> activate_;
    QVariantMap activationData_;
    QHash<QString, Action> actions_;
};

} // namespace tavlin
