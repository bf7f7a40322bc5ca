// Takes both assertions on the buses named in the environment and waits to be killed, so that
// the tests can see the locks end with the process.

#include "desktop/PowerAssertion.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    tavlin::PowerAssertion system(tavlin::PowerAssertion::Type::preventUserIdleSystemSleep,
                                  tavlin::PowerAssertion::systemReason(), QDBusConnection::systemBus(),
                                  QDBusConnection::sessionBus());
    tavlin::PowerAssertion display(tavlin::PowerAssertion::Type::preventUserIdleDisplaySleep,
                                   tavlin::PowerAssertion::displayReason(), QDBusConnection::systemBus(),
                                   QDBusConnection::sessionBus());
    const bool held = !system.hold() && !display.hold();
    std::printf("%s\n", held ? "held" : "failed");
    std::fflush(stdout);
    return app.exec();
}
