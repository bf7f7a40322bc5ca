// The values the views read instead of combining the raw state themselves.

#include "SessionController.h"

namespace tavlin {

// An unknown flag (nullopt) does not equal true, so it counts as false here. The in-progress flags
// cover the moments when the system flag and lidApplied can disagree.
bool SessionController::sleepDisabledElsewhere() const
{
    const bool applied = session_ && session_->lidApplied;
    return sleepDisabled_ == true && !applied && !applyingLid_ && !releasingLid_ && !busy_;
}

bool SessionController::lidInUse() const
{
    return applyingLid_ || releasingLid_ || (session_ && session_->lidApplied) || power_->holding();
}

bool SessionController::lidPending() const
{
    return session_ && preferences_.closedLid() && !session_->lidApplied;
}

std::optional<double> SessionController::remaining() const
{
    if (!session_ || !session_->history.endsAt)
        return std::nullopt;
    const double left = *session_->history.endsAt - now_;
    // Never negative: endsAt 100 with now_ 103 gives 0. An empty result is kept for no session or
    // no end.
    return left < 0 ? 0.0 : left;
}

QVariant SessionController::remainingValue() const
{
    return toVariant(remaining());
}

QVariant toVariant(std::optional<double> value)
{
    return value ? QVariant(*value) : QVariant();
}

// The order is the priority: during a session any problem outranks the display state, while
// without one only restoreFailed or sleep disabled elsewhere asks for attention.
IconState SessionController::iconState() const
{
    if (session_ && problem_)
        return IconState::attention;
    if (session_)
        return displayHeld_ ? IconState::displayOn : IconState::awake;
    if (problem_ && problem_->kind() == Problem::Kind::restoreFailed)
        return IconState::attention;
    if (sleepDisabledElsewhere())
        return IconState::attention;
    return IconState::off;
}

} // namespace tavlin
