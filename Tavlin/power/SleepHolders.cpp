#include "power/SleepHolders.h"

#include "Translations.h"
#include "ipc/SystemPower.h"

#include <qcoro/qcorodbuspendingreply.h>

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusPendingReply>

#include <unistd.h>

Q_DECLARE_METATYPE(tavlin::SleepHolders::Inhibitor)

namespace tavlin {

namespace {

constexpr const char* sleepTargets[] = {"sleep.target", "suspend.target", "hibernate.target", "hybrid-sleep.target",
                                        "suspend-then-hibernate.target"};

// logind answers slowly only when it is stuck; the notice then names nobody.
constexpr int logindTimeout = 2000;

} // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const SleepHolders::Inhibitor& lock)
{
    argument.beginStructure();
    argument << lock.what << lock.who << lock.why << lock.mode << lock.uid << lock.pid;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SleepHolders::Inhibitor& lock)
{
    argument.beginStructure();
    argument >> lock.what >> lock.who >> lock.why >> lock.mode >> lock.uid >> lock.pid;
    argument.endStructure();
    return argument;
}

SleepHolders::SleepHolders(QDBusConnection system, std::string root, quint32 ownPid, ServiceQuery service)
    : system_(std::move(system)), root_(std::move(root)), ownPid_(ownPid ? ownPid : static_cast<quint32>(::getpid())),
      service_(std::move(service))
{
    qDBusRegisterMetaType<Inhibitor>();
    qDBusRegisterMetaType<QList<Inhibitor>>();
}

SleepHolders::Report SleepHolders::masks(bool oursAtRuntime) const
{
    Report report;
    const SystemPower power(root_);
    for (const char* target : sleepTargets) {
        report.maskedByAdministrator = report.maskedByAdministrator || power.unitMaskedPersistently(target) == true;
        report.maskedAtRuntime = report.maskedAtRuntime || (!oursAtRuntime && power.unitMaskedAtRuntime(target) == true);
    }
    return report;
}

std::vector<SleepHolders::Inhibitor> SleepHolders::holding(const std::vector<Inhibitor>& all) const
{
    std::vector<Inhibitor> found;
    for (const Inhibitor& lock : all) {
        const QStringList what = lock.what.split(QLatin1Char(':'));
        const bool keepsAwake = what.contains(QLatin1String("sleep")) || what.contains(QLatin1String("idle"));
        // Ours: taken by this process, or by Tavlin as this user (logind names the caller's pid;
        // a stand-in may not).
        const bool ours = lock.pid == ownPid_ || (lock.who == QLatin1String("Tavlin") && lock.uid == ::getuid());
        if (keepsAwake && lock.mode == QLatin1String("block") && !ours)
            found.push_back(lock);
    }
    return found;
}

QCoro::Task<SleepHolders::Report> SleepHolders::read(bool oursAtRuntime) const
{
    // The reader may be gone when an answer comes: what this read needs is kept here.
    const SleepHolders self = *this;
    Report report = self.masks(oursAtRuntime);
    // Runtime masks while we hold nothing may still be Tavlin's: the daemon keeps them during its
    // grace after a restart, or for a Tavlin that ran before. Only it can tell.
    if (report.maskedAtRuntime && self.service_) {
        const bool ours = co_await self.service_();
        if (ours) {
            report.maskedAtRuntime = false;
            report.maskedByService = true;
        }
    }
    if (!self.system_.isConnected())
        co_return report;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors"));
    QDBusPendingReply<QList<Inhibitor>> reply = self.system_.asyncCall(call, logindTimeout);
    co_await reply;
    if (reply.isValid()) {
        const QList<Inhibitor> all = reply.value();
        report.inhibitors = self.holding(std::vector<Inhibitor>(all.begin(), all.end()));
    }
    co_return report;
}

QStringList SleepHolders::names(const Report& report)
{
    QStringList names;
    for (const Inhibitor& lock : report.inhibitors) {
        const QString name = lock.who.isEmpty() ? QStringLiteral("pid %1").arg(lock.pid) : lock.who;
        const QString text = lock.why.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, lock.why);
        if (!names.contains(text))
            names << text;
    }
    if (report.maskedByAdministrator)
        names << localized("адміністратор (маска в /etc)");
    if (report.maskedAtRuntime)
        names << localized("інша програма (маска в /run)");
    if (report.maskedByService)
        names << localized("служба Tavlin (маска в /run)");
    return names;
}

} // namespace tavlin
