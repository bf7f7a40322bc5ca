// Takes both assertions on the buses named in the environment and waits to be killed, so that
// the tests can see the locks end with the process.

#include "desktop/PowerAssertion.h"
#include "support/QtClock.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    tavlin::PowerAssertion system(tavlin::PowerAssertion::Type::preventUserIdleSystemSleep,
                                  tavlin::PowerAssertion::systemReason(), QDBusConnection::systemBus(),
                                  QDBusConnection::sessionBus(), tavlin::QtClock::shared());
    tavlin::PowerAssertion display(tavlin::PowerAssertion::Type::preventUserIdleDisplaySleep,
                                   tavlin::PowerAssertion::displayReason(), QDBusConnection::systemBus(),
                                   QDBusConnection::sessionBus(), tavlin::QtClock::shared());
    system.set(true);
    display.set(true);
    // Held once every call has its answer.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (system.callsInFlight() + display.callsInFlight() > 0)
            return;
        poll.stop();
        std::printf("%s\n", system.isHeld() && display.isHeld() ? "held" : "failed");
        std::fflush(stdout);
    });
    poll.start(10);
    return app.exec();
}
