#include "desktop/PowerAssertion.h"

#include <qcoro/qcorodbuspendingcall.h>

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>

#include <limits>

namespace tavlin {

namespace {

const QString application = QStringLiteral("Tavlin");
constexpr uint gnomeInhibitSuspend = 4;
// libdbus's "no time-out": a call that timed out would drop its late answer, and with it a
// cookie that the service still holds for us.
constexpr int noTimeout = std::numeric_limits<int>::max();

} // namespace

PowerAssertion::PowerAssertion(Type type, QString name, QDBusConnection system, QDBusConnection session, Clock& clock,
                               double answerSeconds)
    : type_(type), name_(std::move(name)), clock_(clock), answerSeconds_(answerSeconds)
{
    // The session's inhibitors are only worth something from a service that already runs:
    // the bus does not start one for us.
    if (type_ == Type::preventUserIdleSystemSleep) {
        locks_.push_back(Lock{system, QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                              QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"),
                              {QStringLiteral("idle"), application, name_, QStringLiteral("block")}, QString(), true});
        locks_.push_back(Lock{session, QStringLiteral("org.gnome.SessionManager"), QStringLiteral("/org/gnome/SessionManager"),
                              QStringLiteral("org.gnome.SessionManager"), QStringLiteral("Inhibit"),
                              {application, uint(0), name_, gnomeInhibitSuspend}, QStringLiteral("Uninhibit"), false});
        locks_.push_back(Lock{session, QStringLiteral("org.freedesktop.PowerManagement"),
                              QStringLiteral("/org/freedesktop/PowerManagement/Inhibit"),
                              QStringLiteral("org.freedesktop.PowerManagement.Inhibit"), QStringLiteral("Inhibit"),
                              {application, name_}, QStringLiteral("UnInhibit"), false});
    } else {
        locks_.push_back(Lock{session, QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                              QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Inhibit"),
                              {application, name_}, QStringLiteral("UnInhibit"), false});
    }
    for (std::size_t i = 0; i < locks_.size(); ++i) {
        auto watcher = std::make_unique<QDBusServiceWatcher>(locks_[i].service, locks_[i].bus,
                                                             QDBusServiceWatcher::WatchForOwnerChange);
        QObject::connect(watcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, watcher.get(),
                         [this, i](const QString&, const QString& oldOwner, const QString& newOwner) {
                             ownerChanged(i, oldOwner, newOwner);
                         });
        watchers_.push_back(std::move(watcher));
    }
}

PowerAssertion::~PowerAssertion()
{
    lifetime_.end(); // calls still under way find us gone and hand their lock straight back
    release();
    wake();
}

void PowerAssertion::ownerChanged(std::size_t index, const QString& oldOwner, const QString& newOwner)
{
    Lock& lock = locks_[index];
    ++lock.owners;
    const bool wasHeld = isHeld();
    // A cookie lives in the process that gave it: gone with it, and unknown to a new owner.
    // (logind keeps its inhibitors' descriptors across its own restart.)
    if (!oldOwner.isEmpty()) {
        lock.cookie.reset();
        lock.cookieOwner.clear();
    }
    lock.absent = newOwner.isEmpty();
    if (isHeld() != wasHeld) {
        wake();
        if (onChanged_)
            onChanged_();
    }
    // The service is there now: ask it at once while the assertion is wanted. (Last: an answer
    // that is already in finishes the call at once and tells of itself.)
    if (wanted_ && !newOwner.isEmpty())
        request();
}

bool PowerAssertion::isHeld() const
{
    for (const Lock& lock : locks_) {
        if (lock.held())
            return true;
    }
    return false;
}

int PowerAssertion::callsInFlight() const
{
    int count = 0;
    for (const Lock& lock : locks_)
        count += lock.inFlight ? 1 : 0;
    return count;
}

void PowerAssertion::request()
{
    for (std::size_t i = 0; i < locks_.size(); ++i) {
        Lock& lock = locks_[i];
        if (lock.held() || lock.inFlight || lock.absent)
            continue;
        if (!lock.bus.isConnected()) {
            lock.failure = QDBusError::Disconnected;
            continue;
        }
        detach(take(i));
    }
}

void PowerAssertion::handBack(const QDBusConnection& bus, const Lock& lock, const QString& owner, uint cookie)
{
    // To the process that gave it: a new owner of the name may have given that number to another.
    QDBusMessage call = QDBusMessage::createMethodCall(owner.isEmpty() ? lock.service : owner, lock.path,
                                                       lock.interface, lock.release);
    call << cookie;
    call.setAutoStartService(false);
    bus.send(call);
}

QCoro::Task<> PowerAssertion::take(std::size_t index)
{
    locks_[index].inFlight = true;
    const Lock asked = locks_[index]; // what a reply needs, also once we are gone
    const unsigned owners = asked.owners;
    QDBusMessage call = QDBusMessage::createMethodCall(asked.service, asked.path, asked.interface, asked.method);
    call.setArguments(asked.arguments);
    call.setAutoStartService(asked.autoStart);
    const Lifetime::Token alive = lifetime_.token();
    const QDBusPendingCall pending = asked.bus.asyncCall(call, noTimeout);
    const QDBusMessage reply = co_await pending;
    const QString owner = reply.service(); // the unique name that answered

    std::optional<QDBusUnixFileDescriptor> descriptor;
    std::optional<uint> cookie;
    std::optional<int> failure;
    bool absent = false;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        const QDBusError error(reply);
        failure = error.type();
        absent = error.type() == QDBusError::ServiceUnknown
            || error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
    } else if (asked.release.isEmpty()) {
        const auto fd = reply.arguments().value(0).value<QDBusUnixFileDescriptor>();
        if (fd.isValid())
            descriptor = fd;
        else
            failure = QDBusError::InvalidSignature;
    } else {
        const QVariant value = reply.arguments().value(0);
        if (value.metaType() == QMetaType::fromType<uint>())
            cookie = value.toUInt();
        else
            failure = QDBusError::InvalidSignature;
    }

    if (!alive) {
        // Nobody wants it any more: a descriptor closes with this frame, a cookie goes back.
        if (cookie)
            handBack(asked.bus, asked, owner, *cookie);
        co_return;
    }
    Lock& lock = locks_[index];
    lock.inFlight = false;
    lock.failure = failure;
    const bool sameOwner = lock.owners == owners;
    // A name that changed hands while the call was under way is there after all.
    lock.absent = absent && sameOwner;
    if (!failure && (!wanted_ || !sameOwner)) {
        // Released while the call was under way, or given by an owner that has gone since.
        if (cookie)
            handBack(lock.bus, lock, owner, *cookie);
        if (wanted_)
            request();
        wake();
        co_return;
    }
    const bool wasHeld = isHeld();
    lock.descriptor = descriptor;
    lock.cookie = cookie;
    lock.cookieOwner = cookie ? owner : QString();
    wake();
    if (isHeld() != wasHeld && onChanged_)
        onChanged_();
    if (failure && wanted_ && !sameOwner)
        request();
}

void PowerAssertion::wake()
{
    for (const auto& waiter : std::exchange(waiters_, {}))
        waiter->finish(true);
}

QCoro::Task<std::optional<AssertionError>> PowerAssertion::hold()
{
    wanted_ = true;
    // A fresh hold asks every service once more, also those that were not there.
    for (Lock& lock : locks_)
        lock.absent = false;
    request();
    const Lifetime::Token alive = lifetime_.token();
    // The answers are waited for a while; calls still under way then go on by themselves.
    auto late = std::make_shared<bool>(false);
    clock_.after(answerSeconds_, lifetime_.guard([this, late] {
        *late = true;
        wake();
    }));
    // Held as soon as one lock is; the others join when their answers come.
    while (!isHeld() && callsInFlight() > 0 && !*late) {
        auto once = std::make_shared<Once<bool>>();
        waiters_.push_back(once);
        Once<bool>::Awaiter progressed{once};
        co_await progressed;
        if (!alive)
            co_return AssertionError{"Tavlin.Assertion", QDBusError::Disconnected};
    }
    if (isHeld())
        co_return std::nullopt;
    // Nothing at all could be taken in time, and nothing is wanted any more (a late answer goes
    // back, a service that appears later takes nothing): report the first refusal.
    wanted_ = false;
    int code = callsInFlight() > 0 ? int(QDBusError::NoReply) : int(QDBusError::Disconnected);
    for (const Lock& lock : locks_) {
        if (lock.failure) {
            code = *lock.failure;
            break;
        }
    }
    co_return AssertionError{"Tavlin.Assertion", code};
}

bool PowerAssertion::set(bool on)
{
    if (on) {
        wanted_ = true;
        request();
    } else {
        release();
    }
    return isHeld();
}

void PowerAssertion::release()
{
    wanted_ = false;
    for (Lock& lock : locks_) {
        lock.descriptor.reset(); // closing our copy of the descriptor ends the inhibitor
        if (lock.cookie) {
            handBack(lock.bus, lock, lock.cookieOwner, *lock.cookie);
            lock.cookie.reset();
            lock.cookieOwner.clear();
        }
    }
}

} // namespace tavlin
