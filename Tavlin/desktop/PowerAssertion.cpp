#include "desktop/PowerAssertion.h"

#include <QDBusMessage>
#include <QDBusReply>

namespace tavlin {

namespace {

constexpr int callTimeoutMs = 2000;
const QString application = QStringLiteral("Tavlin");
constexpr uint gnomeInhibitSuspend = 4;

} // namespace

PowerAssertion::PowerAssertion(Type type, QString name, QDBusConnection system, QDBusConnection session)
    : type_(type), name_(std::move(name)), system_(std::move(system)), session_(std::move(session))
{
}

PowerAssertion::~PowerAssertion()
{
    release();
}

std::optional<int> PowerAssertion::takeLogind()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("idle") << application << name_ << QStringLiteral("block");
    const QDBusReply<QDBusUnixFileDescriptor> reply = system_.call(call, QDBus::Block, callTimeoutMs);
    if (!reply.isValid() || !reply.value().isValid())
        return reply.error().type() == QDBusError::NoError ? QDBusError::Failed : reply.error().type();
    logind_ = reply.value();
    return std::nullopt;
}

std::optional<int> PowerAssertion::takeCookie(const QString& service, const QString& path,
                                              const QString& interface, const QString& method,
                                              const QVariantList& arguments, const QString& releaseMethod)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    const QDBusReply<uint> reply = session_.call(call, QDBus::Block, callTimeoutMs);
    if (!reply.isValid())
        return reply.error().type();
    cookies_.push_back(Cookie{service, path, interface, releaseMethod, reply.value()});
    return std::nullopt;
}

std::optional<AssertionError> PowerAssertion::hold()
{
    if (held_)
        return std::nullopt;
    std::vector<std::optional<int>> failures;
    if (type_ == Type::preventUserIdleSystemSleep) {
        if (system_.isConnected())
            failures.push_back(takeLogind());
        if (session_.isConnected()) {
            failures.push_back(takeCookie(
                QStringLiteral("org.gnome.SessionManager"), QStringLiteral("/org/gnome/SessionManager"),
                QStringLiteral("org.gnome.SessionManager"), QStringLiteral("Inhibit"),
                {application, uint(0), name_, gnomeInhibitSuspend}, QStringLiteral("Uninhibit")));
            failures.push_back(takeCookie(
                QStringLiteral("org.freedesktop.PowerManagement"),
                QStringLiteral("/org/freedesktop/PowerManagement/Inhibit"),
                QStringLiteral("org.freedesktop.PowerManagement.Inhibit"), QStringLiteral("Inhibit"),
                {application, name_}, QStringLiteral("UnInhibit")));
        }
    } else if (session_.isConnected()) {
        failures.push_back(takeCookie(
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Inhibit"), {application, name_},
            QStringLiteral("UnInhibit")));
    }
    held_ = logind_.has_value() || !cookies_.empty();
    if (held_)
        return std::nullopt;
    // Nothing at all could be taken: report the first refusal.
    int code = QDBusError::Disconnected;
    for (const auto& failure : failures) {
        if (failure) {
            code = *failure;
            break;
        }
    }
    return AssertionError{"Tavlin.Assertion", code};
}

bool PowerAssertion::set(bool on)
{
    if (on)
        hold();
    else
        release();
    return held_;
}

void PowerAssertion::release()
{
    if (!held_)
        return;
    logind_.reset(); // closing our copy of the descriptor ends the inhibitor
    for (const Cookie& cookie : cookies_) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(cookie.service, cookie.path, cookie.interface, cookie.release);
        call << cookie.value;
        session_.call(call, QDBus::NoBlock);
    }
    cookies_.clear();
    held_ = false;
}

} // namespace tavlin
