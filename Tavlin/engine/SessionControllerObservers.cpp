// The settings that matter to a running session, each making the engine look again.

#include "SessionController.h"

#include "support/Await.h"

namespace tavlin {

void SessionController::observePreferences()
{
    // Each subscription skips the value current now and, but for the thresholds, drops
    // repeats. Deliveries come in a later turn of the loop, after the setting has changed.
    lastClosedLid_ = preferences_.closedLid();
    lastKeepDisplayOn_ = preferences_.keepDisplayOn();
    lastLength_ = preferences_.lengthSeconds();
    lastStopWhenLidOpens_ = preferences_.stopWhenLidOpens();
    lastStopOnBattery_ = preferences_.stopOnBattery();
    const auto queued = Qt::QueuedConnection;

    connect(&preferences_, &Preferences::closedLidChanged, this, [this](bool v) {
        if (std::exchange(lastClosedLid_, v) == v || !session_)
            return;
        later([this, v] { detach(v ? applyLid(true) : releaseLid()); });
    }, queued);

    connect(&preferences_, &Preferences::keepDisplayOnChanged, this, [this](bool v) {
        if (std::exchange(lastKeepDisplayOn_, v) == v)
            return;
        tick();
    }, queued);

    connect(&preferences_, &Preferences::lengthChanged, this, [this](int seconds) {
        if (std::exchange(lastLength_, seconds) == seconds || !session_)
            return;
        // A new length counts from the moment it was chosen.
        const auto length = SessionLength::fromStoredValue(seconds).seconds();
        session_->history.endsAt = length ? std::optional<Date>(clock_.now() + *length) : std::nullopt;
        announce(&SessionController::sessionChanged);
        tick();
    }, queued);

    for (auto signal : {&Preferences::stopBelowChanged, &Preferences::displayBelowChanged})
        connect(&preferences_, signal, this, [this] { tick(); }, queued);
    connect(&preferences_, &Preferences::stopOnOverheatChanged, this, [this] { tick(); }, queued);

    connect(&preferences_, &Preferences::stopWhenLidOpensChanged, this, [this](bool v) {
        if (std::exchange(lastStopWhenLidOpens_, v) == v || !session_)
            return;
        refresh();
        if (v)
            session_->history.restartLid(reading_);
        tick();
    }, queued);

    connect(&preferences_, &Preferences::stopOnBatteryChanged, this, [this](bool v) {
        if (std::exchange(lastStopOnBattery_, v) == v || !session_)
            return;
        refresh();
        if (v)
            session_->history.restartPower(reading_);
        tick();
    }, queued);
}

} // namespace tavlin
