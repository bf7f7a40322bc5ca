/*
 * Tracks whether a notification server answers on the session bus, and sends notifications only
 * while one does. setUp() installs the watcher and asks first; a later owner change either makes
 * the state unavailable or goes through refresh(), which keeps one question under way and lets
 * ask() repeat it when another was wanted meanwhile. post() relies on the state this leaves, so
 * nothing is sent before the first good answer.
 */
#include "desktop/Notifier.h"

#include "support/Await.h"

#include <qcoro/qcorodbuspendingcall.h>

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QProcess>
#include <QStandardPaths>

namespace tavlin {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

Notifier::Notifier(QDBusConnection session, bool installed, QString desktopEntry, int callTimeoutMs, QObject* parent)
    : QObject(parent), session_(std::move(session)), installed_(installed), desktopEntry_(std::move(desktopEntry)),
      timeout_(callTimeoutMs)
{
    // Looked up once, at construction: settings_ stays empty for an unknown desktop or a program
    // that is not on the PATH, and openSystemSettings() then does nothing.
    const auto known = NotificationSettings::forDesktop(qEnvironmentVariable("XDG_CURRENT_DESKTOP").toStdString());
    if (known && !QStandardPaths::findExecutable(QString::fromStdString(known->program)).isEmpty())
        settings_ = known;
}

Notifier::~Notifier()
{
    // A question still suspended in ask() wakes to a dead token and returns without touching
    // members.
    lifetime_.end();
}

void Notifier::assign(State state)
{
    if (state == state_)
        return;
    state_ = state;
    emit stateChanged();
}

void Notifier::setUp()
{
    // A repeated call adds no second watcher but still asks again.
    if (installed_ && session_.isConnected() && !watcher_) {
        // A server that comes, goes or is replaced: ask the new one, or stop posting.
        watcher_ = new QDBusServiceWatcher(service, session_, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& owner) {
                    if (owner.isEmpty())
                        assign(State::unavailable);
                    else
                        refresh();
                });
    }
    refresh();
}

void Notifier::refresh()
{
    if (!installed_ || !session_.isConnected()) {
        assign(State::unavailable);
        return;
    }
    if (asking_) {
        // The answer under way may be about a server that has changed since.
        askAgain_ = true;
        return;
    }
    detach(ask());
}

QCoro::Task<> Notifier::ask()
{
    // Asking the server for its capabilities tells whether one answers.
    asking_ = true;
    const QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetCapabilities"));
    const Lifetime::Token alive = lifetime_.token();
    const QDBusPendingCall pending = session_.asyncCall(call, timeout_);
    const QDBusMessage reply = co_await pending;
    if (!alive)
        co_return;
    // Cleared before the refresh() below, which would otherwise only set askAgain_ once more and
    // never ask.
    asking_ = false;
    // An error reply, a time-out included, counts as no server.
    assign(reply.type() == QDBusMessage::ReplyMessage ? State::allowed : State::unavailable);
    // However many refreshes came during the question, they make one repeat.
    if (std::exchange(askAgain_, false))
        refresh();
}

void Notifier::request()
{
    if (!installed_)
        return;
    refresh();
}

void Notifier::openSystemSettings()
{
    if (!settings_)
        return;
    QStringList arguments;
    for (const std::string& argument : settings_->arguments)
        arguments << QString::fromStdString(argument);
    QProcess::startDetached(QString::fromStdString(settings_->program), arguments);
}

void Notifier::post(const QString& title, const QString& body)
{
    if (state_ != State::allowed)
        return;
    // The uint and int casts fix the D-Bus types that Notify's signature demands; the final -1
    // leaves the expiry time to the server.
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), desktopEntry_},
        {QStringLiteral("sound-name"), QStringLiteral("message-new-instant")},
    };
    // replaces_id 0: every post is a notification of its own. Sent without waiting for the
    // answer: nothing here needs the notification's number.
    call << QStringLiteral("Tavlin") << uint(0) << iconName() << title << body << QStringList() << hints << int(-1);
    session_.send(call);
}

} // namespace tavlin
