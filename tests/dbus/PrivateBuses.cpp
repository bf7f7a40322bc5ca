#include "PrivateBuses.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QThread>

namespace tavlin::testing {

// The counter keeps connection names apart when a process has several instances: the first makes
// names such as buses1-system-lid, the second buses2-system-lid. Qt would otherwise hand back the
// connection already open under that name.
PrivateBuses::PrivateBuses()
{
    static int instances = 0;
    prefix_ = QStringLiteral("buses%1-").arg(++instances);
    systemAddress_ = startBus(systemBus_);
    sessionAddress_ = startBus(sessionBus_);
}

// Services end first and the daemons last, so the buses outlive everything that was connected to
// them.
PrivateBuses::~PrivateBuses()
{
    for (auto& service : services_) {
        service->kill();
        service->waitForFinished(2000);
    }
    for (const QString& name : names_)
        QDBusConnection::disconnectFromBus(name);
    for (auto* bus : {systemBus_.get(), sessionBus_.get()}) {
        if (bus) {
            bus->kill();
            bus->waitForFinished(2000);
        }
    }
}

// The daemon prints its address on standard output once it is listening, so reading that line also
// waits for readiness. Gives an empty string on failure.
QString PrivateBuses::startBus(std::unique_ptr<QProcess>& process)
{
    process = std::make_unique<QProcess>();
    process->start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!process->waitForStarted(5000) || !process->waitForReadyRead(5000))
        return {};
    return QString::fromUtf8(process->readLine()).trimmed();
}

QDBusConnection PrivateBuses::system(const QString& name)
{
    names_.append(prefix_ + QStringLiteral("system-") + name);
    return QDBusConnection::connectToBus(systemAddress_, names_.last());
}

QDBusConnection PrivateBuses::session(const QString& name)
{
    names_.append(prefix_ + QStringLiteral("session-") + name);
    return QDBusConnection::connectToBus(sessionAddress_, names_.last());
}

// Keeps the rest of the parent's environment, such as the search path, and replaces just the two
// bus addresses.
QProcessEnvironment PrivateBuses::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemAddress_);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionAddress_);
    return env;
}

bool PrivateBuses::startService(const QStringList& arguments, const QString& busName, bool onSystemBus)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(arguments.first(), arguments.mid(1));
    if (!process->waitForStarted(5000))
        return false;
    // Stored before the name is seen, so the destructor also ends a process that never registered.
    services_.push_back(std::move(process));
    serviceNames_.push_back(busName);
    QDBusConnection bus = onSystemBus ? system(QStringLiteral("watch")) : session(QStringLiteral("watch"));
    QElapsedTimer watchdog;
    watchdog.start();
    while (watchdog.elapsed() < 10000) {
        // A blocking query to the daemon, so the loop can sleep without running Qt's events. A
        // name that is already owned succeeds on the first pass.
        if (bus.interface()->isServiceRegistered(busName))
            return true;
        QThread::msleep(10);
    }
    return false;
}

} // namespace tavlin::testing

namespace tavlin::testing {

bool PrivateBuses::stopService(const QString& busName, bool onSystemBus)
{
    // The latest started for the name is the one that owns it now.
    for (std::size_t i = serviceNames_.size(); i-- > 0;) {
        if (serviceNames_[i] != busName)
            continue;
        services_[i]->kill();
        services_[i]->waitForFinished(5000);
        // Both lists lose the same index, because a service and its name are matched by position.
        services_.erase(services_.begin() + static_cast<std::ptrdiff_t>(i));
        serviceNames_.erase(serviceNames_.begin() + static_cast<std::ptrdiff_t>(i));
        QDBusConnection bus = onSystemBus ? system(QStringLiteral("watch")) : session(QStringLiteral("watch"));
        QElapsedTimer watchdog;
        watchdog.start();
        while (watchdog.elapsed() < 10000) {
            if (!bus.interface()->isServiceRegistered(busName))
                return true;
            QThread::msleep(10);
        }
        return false;
    }
    return false;
}

// Tests the condition before the time, so it runs at least once even with a limit of zero. It may
// run many times, so whatever it does besides checking is repeated.
bool eventually(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer watchdog;
    watchdog.start();
    while (!condition()) {
        if (watchdog.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

} // namespace tavlin::testing
