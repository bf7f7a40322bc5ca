/*
 * Keeps the last lid state logind gave in closed_, absent when there is none. It is filled from
 * three sides: the answer to load(), the PropertiesChanged signal, and the service watcher, which
 * clears it when logind goes and asks again when it comes. All of them end in assign(), the one
 * place that emits changed(). Loads started while a question is out wait in waiters_ for its
 * answer instead of sending their own.
 */
#include "power/LogindLid.h"

#include "support/Await.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <qcoro/qcorodbuspendingcall.h>

namespace tavlin {

namespace {

const QString loginService = QStringLiteral("org.freedesktop.login1");
const QString loginObject = QStringLiteral("/org/freedesktop/login1");
const QString loginManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString lidProperty = QStringLiteral("LidClosed");

} // namespace

LogindLid::LogindLid(QDBusConnection system, int timeoutMs, QObject* parent)
    : QObject(parent), bus_(std::move(system)), timeoutMs_(timeoutMs)
{
    bus_.connect(loginService, loginObject, QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("PropertiesChanged"), this,
                 SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    // A logind that starts again later is asked again; while none runs, the lid is procfs's.
    watcher_ = new QDBusServiceWatcher(loginService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                if (owner.isEmpty())
                    assign(std::nullopt);
                else
                    detach(load());
            });
    detach(load());
}

LogindLid::~LogindLid()
{
    lifetime_.end();
    // Loads that joined a question end with it (they find us gone), rather than wait forever.
    for (const auto& waiter : std::exchange(waiters_, {}))
        waiter->finish(false);
}

void LogindLid::assign(std::optional<bool> closed)
{
    // Absent and false are different values here, so a first answer of "open" is still reported as
    // a change.
    if (closed == closed_)
        return;
    closed_ = closed;
    emit changed();
}

QCoro::Task<> LogindLid::load()
{
    const Lifetime::Token alive = lifetime_.token();
    if (loading_) {
        // One question in flight: its answer serves every caller.
        auto waiter = std::make_shared<Once<bool>>();
        waiters_.push_back(waiter);
        Once<bool>::Awaiter joined{waiter};
        co_await joined;
        co_return;
    }
    loading_ = true;
    QDBusMessage call = QDBusMessage::createMethodCall(loginService, loginObject, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << loginManager << lidProperty;
    const QDBusPendingCall pending = bus_.asyncCall(call, timeoutMs_);
    const QDBusMessage reply = co_await pending;
    // The object may have been destroyed during the wait, so the token is checked before any
    // member is touched.
    if (!alive)
        co_return;
    // Cleared before assign() emits changed(), so a handler that calls load() asks anew instead of
    // joining a question already answered.
    loading_ = false;
    // An error, a time-out or a value that is not a bool leaves this absent, which also drops an
    // earlier reading.
    std::optional<bool> closed;
    if (reply.type() == QDBusMessage::ReplyMessage) {
        const QVariant value = reply.arguments().value(0).value<QDBusVariant>().variant();
        if (value.metaType().id() == QMetaType::Bool)
            closed = value.toBool();
    }
    assign(closed);
    // The list is emptied before the waiters are told, so a load that joins a later question lands
    // in a fresh one.
    for (const auto& waiter : std::exchange(waiters_, {}))
        waiter->finish(true);
}

void LogindLid::propertiesChanged(const QString& interface, const QVariantMap& values, const QStringList& invalidated)
{
    // The signal covers every interface of the object, so those of others are passed over.
    if (interface != loginManager)
        return;
    if (const auto found = values.constFind(lidProperty); found != values.constEnd()) {
        if (found->metaType().id() == QMetaType::Bool)
            assign(found->toBool());
    } else if (invalidated.contains(lidProperty)) {
        // An invalidated property comes by name without its value, so it has to be fetched.
        detach(load());
    }
}

} // namespace tavlin
