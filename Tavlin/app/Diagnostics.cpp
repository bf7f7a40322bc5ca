/*
 * Prints a short power report to a stream and turns one of its answers into an exit status. One
 * function does the printing from a service, a reader and a sleep switch handed to it; the other
 * builds those for the running machine and passes them on. Both block on asynchronous loads first,
 * because the values are read straight afterwards.
 */
#include "Diagnostics.h"
#include "Shared.h"

#include "power/LogindLid.h"
#include "power/PowerSource.h"

#include <qcoro/qcorotask.h>

namespace tavlin {

namespace {

// An absent value prints as "unknown", so a switch that could not be read is not mistaken for
// false.
const char* text(std::optional<bool> value)
{
    return value ? (*value ? "true" : "false") : "unknown";
}

const char* thermalName(ThermalLevel level)
{
    switch (level.value()) {
    case ThermalLevel::nominal:
        return "nominal";
    case ThermalLevel::fair:
        return "fair";
    case ThermalLevel::serious:
        return "serious";
    case ThermalLevel::critical:
        return "critical";
    }
    return "nominal";
}

} // namespace

int Diagnostics::diagnose(const QString& version, ServiceControl& service, PowerReader& source,
                          const SystemPower& power, std::ostream& out)
{
    QCoro::waitFor(service.reload());
    const PowerReading reading = source.read();
    out << "Tavlin: " << (version.isEmpty() ? std::string("development") : version.toStdString()) << '\n';
    out << "Power service: " << caseName(service.state())
        << (service.legacyInstalled() ? ", legacy 1.x installed" : "") << '\n';
    out << "SleepDisabled: " << text(power.sleepDisabled()) << '\n';
    out << "LidClosed: " << text(reading.lidClosed) << '\n';
    out << "Battery: " << (reading.battery ? std::to_string(*reading.battery) : std::string("none"))
        << ", on battery: " << (reading.onBattery ? "true" : "false")
        << ", charging: " << (reading.charging ? "true" : "false") << '\n';
    out << "Thermal: " << thermalName(reading.thermal) << '\n';
    out.flush();
    // Read again for the status: the line may have been printed from an earlier state.
    return power.sleepDisabled() ? 0 : 1;
}

int Diagnostics::diagnoseThisMachine(const QString& version, std::ostream& out)
{
    // Declared before the source, whose callback holds a reference to it, so it is destroyed after
    // the source.
    LogindLid lid(QDBusConnection::systemBus());
    QCoro::waitFor(lid.load());
    PowerSource source("/", [&lid] { return lid.closed(); });
    return diagnose(version, Shared::serviceManager(), source, SystemPower(), out);
}

} // namespace tavlin
