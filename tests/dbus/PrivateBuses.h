#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace tavlin::testing {

// Two private buses, one standing for the system bus and one for the session bus, each a real
// dbus-daemon, with the stand-in services the tests start on them.
class PrivateBuses {
public:
    PrivateBuses();
    ~PrivateBuses();

    const QString& systemAddress() const { return systemAddress_; }
    const QString& sessionAddress() const { return sessionAddress_; }
    // Connections of this fixture's own (Qt keeps named connections for the whole process).
    QDBusConnection system(const QString& name = QStringLiteral("system"));
    QDBusConnection session(const QString& name = QStringLiteral("session"));

    // Starts a service (dbusmock or a script of ours) and waits until `busName` is on its bus.
    bool startService(const QStringList& arguments, const QString& busName, bool onSystemBus);
    // Ends the latest service started for `busName` and waits until the name is gone.
    bool stopService(const QString& busName, bool onSystemBus);

    // The environment a child process needs to find both buses.
    QProcessEnvironment environment() const;

private:
    static QString startBus(std::unique_ptr<QProcess>& process);

    std::unique_ptr<QProcess> systemBus_;
    std::unique_ptr<QProcess> sessionBus_;
    QString systemAddress_;
    QString sessionAddress_;
    std::vector<std::unique_ptr<QProcess>> services_;
    std::vector<QString> serviceNames_; // the bus name each of services_ was started for
    QString prefix_;
    QStringList names_;
};

// Waits, running the loop, until `condition` holds: answers over the buses, and a window's frame
// requests, take a few real milliseconds to come. False after `ms` milliseconds.
bool eventually(const std::function<bool()>& condition, int ms = 10000);

} // namespace tavlin::testing
