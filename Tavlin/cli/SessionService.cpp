#include "cli/SessionService.h"

#include "ControlPanelModel.h"
#include "Translations.h"
#include "cli/CommandLine.h"
#include "support/Await.h"
#include "texts/Texts.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDateTime>

namespace tavlin {

namespace {

// How long a reply waits for closed-lid work that does not begin: the apply starts in a later
// turn of the loop and reads the service's registration first. Time spent enabling the
// service (an administrator's prompt) or asking the daemon (its own 5-second time-out) does
// not count.
constexpr double settleGuard = 10.0;

// The problems that leave a running session without the closed lid.
bool lidProblem(const std::optional<Problem>& problem)
{
    using Kind = Problem::Kind;
    if (!problem)
        return false;
    switch (problem->kind()) {
    case Kind::needsApproval:
    case Kind::serviceUnavailable:
    case Kind::legacyService:
    case Kind::registrationFailed:
    case Kind::sleepRestoredElsewhere:
        return true;
    default:
        return false;
    }
}

} // namespace

// Calls are answered later (setDelayedReply), once the engine has done what they ask.
class SessionAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.tavlin.Session1")

public:
    explicit SessionAdaptor(SessionService* service) : QDBusAbstractAdaptor(service), service_(service)
    {
        setAutoRelaySignals(true);
    }

public slots:
    int Start(const QString& length, const QDBusMessage& message, QString& text)
    {
        Q_UNUSED(text)
        message.setDelayedReply(true);
        service_->start(length, message);
        return 0;
    }
    int Stop(const QDBusMessage& message, QString& text)
    {
        Q_UNUSED(text)
        message.setDelayedReply(true);
        service_->stop(message);
        return 0;
    }
    int Status(const QDBusMessage& message, QString& line)
    {
        Q_UNUSED(line)
        message.setDelayedReply(true);
        service_->status(message);
        return 0;
    }
    int Hold(const QDBusMessage& message, QString& text)
    {
        Q_UNUSED(text)
        message.setDelayedReply(true);
        service_->hold(message);
        return 0;
    }
    void Release(const QDBusMessage& message) { service_->release(message); }

signals:
    void Ended(const QString& reason, const QString& text);

private:
    SessionService* service_;
};

SessionService::SessionService(QDBusConnection connection, QString path, Parts parts, QObject* parent)
    : QObject(parent), connection_(std::move(connection)), path_(std::move(path)), parts_(std::move(parts))
{
    new SessionAdaptor(this);
    registered_ = connection_.isConnected() && connection_.registerObject(path_, this, QDBusConnection::ExportAdaptors);
}

SessionService::~SessionService()
{
    lifetime_.end();
    // Waiting calls end in a later turn; they find the service gone and answer nothing.
    wake(false);
    if (registered_)
        connection_.unregisterObject(path_);
}

void SessionService::setUp()
{
    if (engine_)
        return;
    engine_ = &parts_.engine();
    preferences_ = &parts_.preferences();
    panel_ = std::make_unique<ControlPanelModel>(*engine_, *preferences_, ControlPanelModel::Actions{});
    wasActive_ = engine_->isActive();
    connect(engine_, &SessionController::sessionChanged, this, &SessionService::sessionChanged);
    connect(engine_, &SessionController::lastStopChanged, this, &SessionService::stopRecorded);
    connect(engine_, &SessionController::changed, this, [this] { wake(); });
    connect(preferences_, &Preferences::closedLidChanged, this, [this] { wake(); });
    watcher_ = new QDBusServiceWatcher(this);
    watcher_->setConnection(connection_);
    watcher_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& name) {
        forget(name);
        endIfUnheld();
    });
}

void SessionService::reply(const QDBusMessage& message, int status, const QString& text)
{
    // A launcher's action has no caller waiting.
    if (message.type() != QDBusMessage::MethodCallMessage)
        return;
    connection_.send(message.createReply(QVariantList{status, text}));
}

QString SessionService::noticeText() const
{
    if (!panel_->hasNotice())
        return {};
    return panel_->noticeTitle() + QLatin1Char('\n') + panel_->noticeMessage();
}

Once<bool>::Awaiter SessionService::change()
{
    auto once = std::make_shared<Once<bool>>();
    waiters_.push_back(once);
    return Once<bool>::Awaiter{once};
}

void SessionService::wake(bool present)
{
    for (const auto& waiter : std::exchange(waiters_, {}))
        waiter->finish(present);
}

bool SessionService::idle() const
{
    return !starting_ && !engine_->starting() && !engine_->busy();
}

QCoro::Task<bool> SessionService::turn()
{
    const Lifetime::Token alive = lifetime_.token();
    while (alive && !idle()) {
        auto next = change();
        co_await next;
    }
    co_return static_cast<bool>(alive);
}

QCoro::Task<> SessionService::startThenReply(std::optional<SessionLength> length, QDBusMessage message, bool hold)
{
    const Lifetime::Token alive = lifetime_.token();
    const QString caller = message.service();
    // A stop under way (the last holder's, say) gives sleep back first; a start under way is
    // joined once it is done.
    const bool present = co_await turn();
    if (!present)
        co_return;
    if (!engine_->isActive()) {
        // The length counts from the start, after any wait.
        std::optional<std::optional<Date>> endingAt;
        if (length) {
            const auto seconds = length->seconds();
            endingAt = seconds ? std::optional<Date>(parts_.clock().now() + *seconds) : std::optional<Date>();
        }
        starting_ = true;
        co_await engine_->start(endingAt);
        if (!alive)
            co_return;
        starting_ = false;
        wake();
        if (!engine_->isActive()) {
            reply(message, ExitStatus::refused, noticeText());
            co_return;
        }
        if (hold)
            heldSession_ = engine_->session()->startedAt;
    }
    if (hold)
        addHolder(caller);
    co_await replyWhenSettled(message);
}

std::optional<std::pair<int, QString>> SessionService::outcome() const
{
    const SessionController& engine = *engine_;
    if (!engine.isActive())
        return std::pair{ExitStatus::refused, noticeText()};
    if (!preferences_->closedLid() || engine.session()->lidApplied)
        return std::pair{ExitStatus::active, QString()};
    // A prompt or the daemon's answer is awaited; what they set meanwhile is not the outcome.
    if (engine.enablingService() || engine.applyingLid())
        return std::nullopt;
    if (lidProblem(engine.problem()))
        return std::pair{ExitStatus::lidNotCovered, noticeText()};
    return std::nullopt;
}

QCoro::Task<> SessionService::replyWhenSettled(QDBusMessage message)
{
    const Lifetime::Token alive = lifetime_.token();
    Clock& clock = parts_.clock();
    // Set once closed-lid work has not been under way for the whole guard.
    std::shared_ptr<bool> quietTooLong;
    for (;;) {
        if (const auto answer = outcome()) {
            reply(message, answer->first, answer->second);
            co_return;
        }
        const bool working = engine_->enablingService() || engine_->applyingLid() || engine_->releasingLid();
        if (working) {
            quietTooLong.reset();
        } else if (!quietTooLong) {
            quietTooLong = std::make_shared<bool>(false);
            clock.after(settleGuard, [this, alive, expired = quietTooLong] {
                *expired = true;
                if (alive)
                    wake();
            });
        } else if (*quietTooLong) {
            // Closed-lid work that never began: the session runs without it.
            const QString text = noticeText();
            reply(message, ExitStatus::lidNotCovered,
                  text.isEmpty() ? localized("Закрита кришка не діє: із закритою кришкою комп’ютер засне.") : text);
            co_return;
        }
        auto next = change();
        const bool present = co_await next;
        if (!present || !alive)
            co_return;
    }
}

void SessionService::start(const QString& length, const QDBusMessage& message)
{
    setUp();
    std::optional<SessionLength> chosen;
    if (!length.isEmpty()) {
        chosen = CommandLine::lengthFrom(length.toStdString());
        if (!chosen) {
            connection_.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("Unknown length ") + length));
            return;
        }
    }
    detach(startThenReply(chosen, message, false));
}

void SessionService::startFromLauncher(const QString& length)
{
    setUp();
    std::optional<SessionLength> chosen;
    if (!length.isEmpty()) {
        chosen = CommandLine::lengthFrom(length.toStdString());
        if (!chosen)
            return;
    }
    detach(startThenReply(chosen, QDBusMessage(), false));
}

void SessionService::stopFromLauncher()
{
    setUp();
    detach(stopThenReply(QDBusMessage()));
}

void SessionService::stop(const QDBusMessage& message)
{
    setUp();
    detach(stopThenReply(message));
}

QCoro::Task<> SessionService::stopThenReply(QDBusMessage message)
{
    const Lifetime::Token alive = lifetime_.token();
    // A session that is starting is stopped once it runs; one that is stopping is done with.
    const bool present = co_await turn();
    if (!present)
        co_return;
    if (engine_->isActive())
        co_await engine_->stop(StopReason::manual);
    if (!alive)
        co_return;
    reply(message, ExitStatus::active, {});
}

void SessionService::status(const QDBusMessage& message)
{
    setUp();
    detach(statusReply(message));
}

QCoro::Task<> SessionService::statusReply(QDBusMessage message)
{
    const Lifetime::Token alive = lifetime_.token();
    const SleepHolders::Report report = co_await parts_.holders().read(engine_->lidInUse());
    if (!alive)
        co_return;
    QString problem = panel_->hasNotice() ? panel_->noticeTitle() : QString();
    // The daemon still holds the masks of an earlier Tavlin or of its grace: not "outside Tavlin".
    const bool onlyTheService = report.maskedByService && report.inhibitors.empty() && !report.maskedByAdministrator;
    if (onlyTheService && problem == localized("Сон вимкнено поза Tavlin"))
        problem = localized("Сон ще вимкнено службою Tavlin");
    const QString line = statusLine(*engine_, *preferences_, problem, SleepHolders::names(report));
    const int status = !engine_->isActive()  ? ExitStatus::none
                       : engine_->lidPending() ? ExitStatus::lidNotCovered
                                               : ExitStatus::active;
    reply(message, status, line);
}

void SessionService::hold(const QDBusMessage& message)
{
    setUp();
    detach(startThenReply(SessionLength(SessionLength::unlimited), message, true));
}

void SessionService::addHolder(const QString& caller)
{
    if (!holders_.contains(caller)) {
        holders_.insert(caller);
        watcher_->addWatchedService(caller);
    }
    // The caller may have gone already, before the watch began.
    if (!connection_.interface()->isServiceRegistered(caller)) {
        forget(caller);
        endIfUnheld();
    }
}

void SessionService::release(const QDBusMessage& message)
{
    setUp();
    forget(message.service());
    endIfUnheld();
}

void SessionService::forget(const QString& holder)
{
    if (holders_.remove(holder))
        watcher_->removeWatchedService(holder);
}

void SessionService::endIfUnheld()
{
    // Only a session the holders started ends with them; one the user started goes on.
    if (!holders_.isEmpty() || !heldSession_)
        return;
    const bool same = engine_->session() && engine_->session()->startedAt == *heldSession_;
    heldSession_.reset();
    if (same)
        detach(engine_->stop(StopReason::manual));
}

void SessionService::sessionChanged()
{
    const bool active = engine_->isActive();
    if (active == wasActive_)
        return;
    wasActive_ = active;
    if (active)
        return;
    // The session is over, whoever ended it: holders hold nothing any more.
    for (const QString& holder : std::as_const(holders_))
        watcher_->removeWatchedService(holder);
    holders_.clear();
    heldSession_.reset();
}

void SessionService::stopRecorded()
{
    // Told once the stop is complete: sleep is back (or the failure is known) and its reason kept.
    if (engine_->isActive())
        return;
    const auto& last = engine_->lastStop();
    emit Ended(last ? QString::fromUtf8(last->reason.rawValue().data(), static_cast<qsizetype>(last->reason.rawValue().size()))
                    : QString(),
               last ? Texts::reason(last->reason, last->threshold) : QString());
}

QString SessionService::statusLine(const SessionController& engine, const Preferences& preferences,
                                   const QString& problem, const QStringList& others)
{
    QStringList parts;
    if (const auto& session = engine.session()) {
        parts << QStringLiteral("active");
        if (const auto end = session->history.endsAt)
            parts << QStringLiteral("ends at ")
                         + QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(*end * 1000)).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        else
            parts << QStringLiteral("no end");
        parts << QStringLiteral("closed lid: ")
                     + (!preferences.closedLid() ? QStringLiteral("off")
                        : session->lidApplied   ? QStringLiteral("applied")
                                                : QStringLiteral("pending"));
        parts << QStringLiteral("display: ") + (engine.displayHeld() ? QStringLiteral("held") : QStringLiteral("not held"));
    } else {
        parts << QStringLiteral("inactive");
    }
    if (!problem.isEmpty())
        parts << QStringLiteral("problem: ") + problem;
    if (!others.isEmpty())
        parts << QStringLiteral("others: ") + others.join(QStringLiteral(", "));
    return parts.join(QStringLiteral("; "));
}

} // namespace tavlin

#include "SessionService.moc"
