#pragma once

#include "desktop/Assertion.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QString>

#include <optional>
#include <vector>

namespace tavlin {

// An idle-sleep assertion made of the locks that the common Linux desktops honour. Each lock
// lives on a descriptor or on our own bus connection, so it ends with the process.
//   PreventUserIdleSystemSleep: logind's "idle" block inhibitor (never a "sleep" lock: the
//     user's own suspend keeps working), GNOME's session inhibitor with the suspend flag, and
//     org.freedesktop.PowerManagement's inhibitor (KDE Plasma, XFCE and others).
//   PreventUserIdleDisplaySleep: org.freedesktop.ScreenSaver's inhibitor.
class PowerAssertion final : public Assertion {
public:
    enum class Type { preventUserIdleSystemSleep, preventUserIdleDisplaySleep };

    // The reasons the engine's two assertions give: desktops show them to the user (a logout
    // dialog naming what holds the machine, `systemd-inhibit --list`).
    static QString systemReason() { return QStringLiteral("Tavlin: keeping the computer awake"); }
    static QString displayReason() { return QStringLiteral("Tavlin: keeping the display on"); }

    PowerAssertion(Type type, QString name, QDBusConnection system, QDBusConnection session);
    ~PowerAssertion() override;
    PowerAssertion(const PowerAssertion&) = delete;
    PowerAssertion& operator=(const PowerAssertion&) = delete;

    std::optional<AssertionError> hold() override;
    bool set(bool on) override;
    bool isHeld() const override { return held_; }

    Type type() const { return type_; }
    const QString& name() const { return name_; }

private:
    struct Cookie {
        QString service;
        QString path;
        QString interface;
        QString release;
        uint value;
    };

    void release();
    std::optional<int> takeLogind();
    std::optional<int> takeCookie(const QString& service, const QString& path, const QString& interface,
                                  const QString& method, const QVariantList& arguments, const QString& release);

    Type type_;
    QString name_;
    QDBusConnection system_;
    QDBusConnection session_;
    bool held_ = false;
    std::optional<QDBusUnixFileDescriptor> logind_;
    std::vector<Cookie> cookies_;
};

} // namespace tavlin
