#pragma once

#include <qcoro/qcorotask.h>

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tavlin {

// Who else keeps the machine from sleeping: programs holding a logind block lock on sleep or
// idle, an administrator's mask of a sleep target in /etc, and a runtime mask in /run that is
// not ours.
class SleepHolders {
public:
    // One logind inhibitor, as ListInhibitors gives it.
    struct Inhibitor {
        QString what;
        QString who;
        QString why;
        QString mode;
        quint32 uid = 0;
        quint32 pid = 0;
        friend bool operator==(const Inhibitor&, const Inhibitor&) = default;
    };
    struct Report {
        std::vector<Inhibitor> inhibitors; // only the ones that keep the machine awake
        bool maskedByAdministrator = false;
        bool maskedAtRuntime = false;      // by someone else than our own daemon's hold for us
        bool maskedByService = false;      // by our daemon, not for this client (its grace)
        friend bool operator==(const Report&, const Report&) = default;
    };

    // Asks the daemon whether the runtime masks are its own.
    using ServiceQuery = std::function<QCoro::Task<bool>()>;

    // `root` moves the unit directories (tests); `ownPid` is the process whose locks are ours.
    SleepHolders(QDBusConnection system, std::string root = "/", quint32 ownPid = 0, ServiceQuery service = {});

    // `oursAtRuntime`: our own client holds sleep off, so a runtime mask is ours.
    QCoro::Task<Report> read(bool oursAtRuntime) const;
    // The masks alone, read at once.
    Report masks(bool oursAtRuntime) const;

    // The locks that keep the machine awake, without our own: block locks on sleep or idle.
    std::vector<Inhibitor> holding(const std::vector<Inhibitor>& all) const;
    // The names to show, in the interface language: "Firefox (Playing video)", ...
    static QStringList names(const Report& report);

private:
    QDBusConnection system_;
    std::string root_;
    quint32 ownPid_;
    ServiceQuery service_;
};

} // namespace tavlin
