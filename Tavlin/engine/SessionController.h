#pragma once

#include "Session.h"

#include "Preferences.h"
#include "core/LidReport.h"
#include "core/LidTracker.h"
#include "core/PowerReading.h"
#include "desktop/Assertion.h"
#include "desktop/Notifications.h"
#include "power/PowerReader.h"
#include "registration/ServiceControl.h"
#include "registration/AdminScript.h"
#include "power/SleepService.h"
#include "support/Clock.h"
#include "support/Lifetime.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace tavlin {

// The one owner of session state: starts and stops sessions, holds the assertions, asks the
// daemon to switch sleep off and on, ticks the rules, and publishes what the views show. Lives
// on the main thread; asynchronous operations re-read state after every suspension.
class SessionController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY sessionChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool starting READ starting NOTIFY startingChanged)
    Q_PROPERTY(bool enablingService READ enablingService NOTIFY enablingServiceChanged)
    Q_PROPERTY(bool applyingLid READ applyingLid NOTIFY applyingLidChanged)
    Q_PROPERTY(bool releasingLid READ releasingLid NOTIFY releasingLidChanged)
    Q_PROPERTY(bool displayHeld READ displayHeld NOTIFY displayHeldChanged)
    Q_PROPERTY(bool displayLimited READ displayLimited NOTIFY displayLimitedChanged)
    Q_PROPERTY(bool sleepDisabledElsewhere READ sleepDisabledElsewhere NOTIFY changed)
    Q_PROPERTY(bool lidInUse READ lidInUse NOTIFY changed)
    Q_PROPERTY(bool lidPending READ lidPending NOTIFY changed)
    Q_PROPERTY(QVariant remaining READ remainingValue NOTIFY changed)
    Q_PROPERTY(int iconState READ iconStateValue NOTIFY changed)
    Q_PROPERTY(double now READ now NOTIFY nowChanged)

public:
    // Everything the engine touches outside itself.
    struct Dependencies {
        Preferences* preferences = nullptr;
        ServiceControl* service = nullptr;
        AdminRunner* admin = nullptr;
        Notifications* notifier = nullptr;
        Clock* clock = nullptr;
        std::unique_ptr<SleepService> power;
        std::unique_ptr<Assertion> system;  // keeps the machine from idle sleep
        std::unique_ptr<Assertion> display; // keeps the display on
        std::unique_ptr<PowerReader> source;
        std::function<std::optional<bool>()> sleepFlag; // system sleep switched off
    };

    explicit SessionController(Dependencies dependencies, QObject* parent = nullptr);
    ~SessionController() override;

    // The process-wide engine over the real services.
    static SessionController& shared();

    // Absent: the length setting decides; present and empty: no end; present: that end.
    // Suspends only while the idle-sleep assertion is being taken.
    QCoro::Task<> start(std::optional<std::optional<Date>> endingAt = std::nullopt);
    QCoro::Task<> stop(StopReason reason);
    Q_INVOKABLE void toggle();
    void tick();
    Q_INVOKABLE void reapplyLid();
    QCoro::Task<> enableService();
    QCoro::Task<> restoreNormalSleep();
    QCoro::Task<> restoreAsAdministrator();

    // The events that make the engine look again (each runs in a later turn of the loop).
    void powerSourcesChanged();
    void willSleep();
    void didWake();
    void thermalChanged();

    const std::optional<Session>& session() const { return session_; }
    const PowerReading& reading() const { return reading_; }
    std::optional<bool> sleepDisabled() const { return sleepDisabled_; }
    bool displayHeld() const { return displayHeld_; }
    bool displayLimited() const { return displayLimited_; }
    bool busy() const { return busy_; }
    bool starting() const { return starting_; }
    // The service is being enabled: an administrator's password prompt may be open.
    bool enablingService() const { return enablingService_; }
    bool applyingLid() const { return applyingLid_; }
    bool releasingLid() const { return releasingLid_; }
    const std::optional<Problem>& problem() const { return problem_; }
    const std::optional<Stop>& lastStop() const { return lastStop_; }
    const std::optional<LidReport>& lidReport() const { return lidReport_; }
    Date now() const { return now_; }
    int ticks() const { return ticks_; }
    bool disabledSleep() const { return disabledSleep_; }

    bool isActive() const { return session_.has_value(); }
    bool sleepDisabledElsewhere() const;
    bool lidInUse() const;
    bool lidPending() const;
    std::optional<double> remaining() const;
    IconState iconState() const;
    QVariant remainingValue() const;
    int iconStateValue() const { return static_cast<int>(iconState()); }

signals:
    // Each published value announces its own change; `changed` follows every one of them, for
    // the derived values that depend on several.
    void sessionChanged();
    void readingChanged();
    void sleepDisabledChanged();
    void displayHeldChanged();
    void displayLimitedChanged();
    void busyChanged();
    void startingChanged();
    void enablingServiceChanged();
    void applyingLidChanged();
    void releasingLidChanged();
    void problemChanged();
    void lastStopChanged();
    void lidReportChanged();
    void nowChanged();
    void changed();

private:
    void refresh();
    QCoro::Task<> applyLid(bool userInitiated);
    QCoro::Task<bool> giveSleepBack();
    QCoro::Task<> giveSleepBackIgnoringResult();
    QCoro::Task<> releaseLid();
    void serviceInterrupted();
    void observePreferences();
    void scheduleTick();
    void displayAssertionChanged();

    // Runs `work` in a later turn of the main loop, as a task of its own. Tasks are named
    // member coroutines: GCC 12 miscompiles lambda coroutines.
    void later(std::function<void()> work);
    // Assigns a published value only when it changed, and tells the views.
    template<typename T, typename V>
    void assign(T& field, V&& value, void (SessionController::*signal)())
    {
        if (field == value)
            return;
        field = std::forward<V>(value);
        announce(signal);
    }
    void announce(void (SessionController::*signal)());
    void setProblem(std::optional<Problem> problem);
    bool problemIs(std::initializer_list<Problem::Kind> kinds) const;

    Preferences& preferences_;
    ServiceControl& service_;
    AdminRunner& admin_;
    Notifications& notifier_;
    Clock& clock_;
    std::unique_ptr<SleepService> power_;
    std::unique_ptr<Assertion> system_;
    std::unique_ptr<Assertion> display_;
    std::unique_ptr<PowerReader> source_;
    std::function<std::optional<bool>()> sleepFlag_;

    std::optional<Session> session_;
    PowerReading reading_;
    std::optional<bool> sleepDisabled_;
    bool displayHeld_ = false;
    bool displayLimited_ = false;
    bool busy_ = false;
    bool starting_ = false; // a start waits for the idle-sleep assertion
    bool enablingService_ = false;
    int enablings_ = 0; // enableService() calls under way
    bool applyingLid_ = false;
    bool releasingLid_ = false;
    std::optional<Problem> problem_;
    std::optional<Stop> lastStop_;
    std::optional<LidReport> lidReport_;
    Date now_ = 0;

    LidTracker lid_;
    bool activity_ = false; // nothing to hold on Linux; kept to mirror the session's life
    int ticks_ = 0;
    unsigned sessionSerial_ = 0; // counts sessions, so that a late answer knows whose it is
    bool disabledSleep_ = false;
    Date nextAutoApply_ = distantPast;

    // Last values seen by the settings subscriptions, which drop repeats.
    bool lastClosedLid_;
    bool lastKeepDisplayOn_;
    int lastLength_;
    bool lastStopWhenLidOpens_;
    bool lastStopOnBattery_;
    Lifetime lifetime_;
};

QVariant toVariant(std::optional<double> value);

} // namespace tavlin
