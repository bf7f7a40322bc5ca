#include "core/SessionRules.h"

namespace tavlin::SessionRules {

Verdict evaluate(const SafetyPolicy& policy, const PowerReading& reading,
                 const SessionHistory& history, Date now)
{
    if (history.endsAt && now >= *history.endsAt)
        return Verdict::stop(StopReason::timer);
    if (policy.stopOnOverheat && reading.thermal == ThermalLevel::critical)
        return Verdict::stop(StopReason::overheat);
    if (SafetyPolicy::isBelow(policy.stopBelow, reading))
        return Verdict::stop(StopReason::lowBattery);
    if (reading.onBattery && policy.stopOnBattery && history.wasOnAdapter)
        return Verdict::stop(StopReason::unplugged);
    // An unknown lid never stops a session: only a lid read as open does.
    if (policy.stopWhenLidOpens && history.lidWasClosed && reading.lidClosed == false)
        return Verdict::stop(StopReason::lidOpened);
    return Verdict::keep(SafetyPolicy::isBelow(policy.displayBelow, reading));
}

std::optional<StopReason> blocker(const SafetyPolicy& policy, const PowerReading& reading)
{
    // Low battery is checked first here, unlike evaluate: the user is told about the charge
    // before the temperature when both would refuse the start.
    if (SafetyPolicy::isBelow(policy.stopBelow, reading))
        return StopReason::lowBattery;
    if (policy.stopOnOverheat && reading.thermal == ThermalLevel::critical)
        return StopReason::overheat;
    return std::nullopt;
}

} // namespace tavlin::SessionRules
