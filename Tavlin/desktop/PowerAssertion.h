#pragma once

#include "desktop/Assertion.h"
#include "support/Await.h"
#include "support/Clock.h"
#include "support/Lifetime.h"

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
// Every lock is asked for with an asynchronous call, never twice at once. hold() waits for the
// answers for a time (on the clock), but a call stays under way until its service answers or
// goes: a late cookie is kept when still wanted and handed back at once when not, never lost.
// A service that is not there is asked again when its name appears, not on every call; a new
// owner of the name (a restart) has none of the old one's cookies, so those are asked again.
class PowerAssertion final : public Assertion {
public:
    enum class Type { preventUserIdleSystemSleep, preventUserIdleDisplaySleep };

    // The reasons the engine's two assertions give: desktops show them to the user (a logout
    // dialog naming what holds the machine, `systemd-inhibit --list`).
    static QString systemReason() { return QStringLiteral("Tavlin: keeping the computer awake"); }
    static QString displayReason() { return QStringLiteral("Tavlin: keeping the display on"); }

    PowerAssertion(Type type, QString name, QDBusConnection system, QDBusConnection session, Clock& clock,
                   double answerSeconds = 2.0);
    ~PowerAssertion() override;
    PowerAssertion(const PowerAssertion&) = delete;
    PowerAssertion& operator=(const PowerAssertion&) = delete;

    QCoro::Task<std::optional<AssertionError>> hold() override;
    bool set(bool on) override;
    bool isHeld() const override;
    void setOnChanged(std::function<void()> callback) override { onChanged_ = std::move(callback); }

    Type type() const { return type_; }
    const QString& name() const { return name_; }
    // Requests sent and not yet answered.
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
        QString cookieOwner;        // the unique name that gave the cookie, and takes it back
        std::optional<int> failure; // the last attempt's error
        bool held() const { return descriptor.has_value() || cookie.has_value(); }
        bool absent = false;        // the last attempt found nobody owning the name
        unsigned owners = 0;        // how often the name has changed hands on the bus
    };

    void request();
    QCoro::Task<> take(std::size_t index);
    void release();
    void wake();
    void ownerChanged(std::size_t index, const QString& oldOwner, const QString& newOwner);
    static void handBack(const QDBusConnection& bus, const Lock& lock, const QString& owner, uint cookie);

    Type type_;
    QString name_;
    Clock& clock_;
    double answerSeconds_;
    std::vector<Lock> locks_; // fixed at construction
    std::vector<std::unique_ptr<QDBusServiceWatcher>> watchers_; // one per lock
    bool wanted_ = false;
    std::function<void()> onChanged_;
    std::vector<std::shared_ptr<Once<bool>>> waiters_;
    Lifetime lifetime_;
};

} // namespace tavlin
