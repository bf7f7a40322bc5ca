#pragma once

#include "desktop/Assertion.h"
#include "support/Await.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

class QDBusServiceWatcher;

namespace tavlin {

// An idle-sleep assertion made of the locks that the common Linux desktops honour. Each lock
// lives on a descriptor or on our own bus connection, so it ends with the process.
//   PreventUserIdleSystemSleep: logind's "idle" block inhibitor (never a "sleep" lock: the
//     user's own suspend keeps working), GNOME's session inhibitor with the suspend flag, and
//     org.freedesktop.PowerManagement's inhibitor (KDE Plasma, XFCE and others).
//   PreventUserIdleDisplaySleep: org.freedesktop.ScreenSaver's inhibitor.
// Every lock is asked for with an asynchronous call that has a time-out, and never twice at
// once: a service that hangs costs its callers nothing and is asked again once its call ended.
// A service that is not there is asked again when its name appears, not on every call.
class PowerAssertion final : public Assertion {
public:
    enum class Type { preventUserIdleSystemSleep, preventUserIdleDisplaySleep };

    // The reasons the engine's two assertions give: desktops show them to the user (a logout
    // dialog naming what holds the machine, `systemd-inhibit --list`).
    static QString systemReason() { return QStringLiteral("Tavlin: keeping the computer awake"); }
    static QString displayReason() { return QStringLiteral("Tavlin: keeping the display on"); }

    PowerAssertion(Type type, QString name, QDBusConnection system, QDBusConnection session,
                   int callTimeoutMs = 2000);
    ~PowerAssertion() override;
    PowerAssertion(const PowerAssertion&) = delete;
    PowerAssertion& operator=(const PowerAssertion&) = delete;

    QCoro::Task<std::optional<AssertionError>> hold() override;
    bool set(bool on) override;
    bool isHeld() const override;
    void setOnChanged(std::function<void()> callback) override { onChanged_ = std::move(callback); }

    Type type() const { return type_; }
    const QString& name() const { return name_; }
    // Requests sent and not yet answered or timed out.
    int callsInFlight() const;

private:
    struct Lock {
        QDBusConnection bus;
        QString service;
        QString path;
        QString interface;
        QString method;
        QVariantList arguments;
        QString release;   // the method that hands a cookie back; empty for a descriptor
        bool autoStart;    // may the bus start the service for this call
        bool inFlight = false;
        std::optional<QDBusUnixFileDescriptor> descriptor;
        std::optional<uint> cookie;
        std::optional<int> failure; // the last attempt's error
        bool held() const { return descriptor.has_value() || cookie.has_value(); }
        bool absent = false;        // the last attempt found nobody owning the name
        unsigned appeared = 0;      // how often the name has appeared on the bus
    };

    void request();
    QCoro::Task<> take(std::size_t index);
    void release();
    void wake();
    static void handBack(const QDBusConnection& bus, const Lock& lock, uint cookie);

    Type type_;
    QString name_;
    int timeout_;
    std::vector<Lock> locks_; // fixed at construction
    std::vector<std::unique_ptr<QDBusServiceWatcher>> watchers_; // one per lock
    bool wanted_ = false;
    std::function<void()> onChanged_;
    std::vector<std::shared_ptr<Once<bool>>> waiters_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tavlin
