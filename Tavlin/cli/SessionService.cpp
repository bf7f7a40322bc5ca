#include "cli/SessionService.h"

#include "ControlPanelModel.h"
#include "Translations.h"
#include "cli/CommandLine.h"
#include "support/Await.h"
#include "texts/Texts.h"

#include <qcoro/qcorosignal.h>

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDateTime>
#include <QTimer>

namespace tavlin {

namespace {

// How long a reply waits for the closed-lid work to settle: the daemon answers within its own
// 5-second time-out, and an administrator's prompt is never part of a start.
constexpr int settleGuard = 10000;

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
    *alive_ = false;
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
    connection_.send(message.createReply(QVariantList{status, text}));
}

QString SessionService::noticeText() const
{
    if (!panel_->hasNotice())
        return {};
    return panel_->noticeTitle() + QLatin1Char('\n') + panel_->noticeMessage();
}

QCoro::Task<> SessionService::startThenReply(std::optional<std::optional<Date>> endingAt, QDBusMessage message,
                                            int lidStatus, bool hold)
{
    const auto alive = alive_;
    const QString caller = message.service();
    // One start at a time: a second caller waits for the first one's start and joins it.
    while (starting_) {
        co_await qCoro(this, &SessionService::startSettled);
        if (!*alive)
            co_return;
    }
    if (engine_->isActive()) {
        reply(message, ExitStatus::active, {});
        if (hold)
            addHolder(caller);
        co_return;
    }
    starting_ = true;
    co_await engine_->start(endingAt);
    if (!*alive)
        co_return;
    starting_ = false;
    emit startSettled();
    if (!engine_->isActive()) {
        const bool refused = engine_->problem() && engine_->problem()->kind() == Problem::Kind::cannotStart;
        reply(message, refused ? ExitStatus::refused : ExitStatus::error, noticeText());
        co_return;
    }
    if (hold) {
        heldSession_ = engine_->session()->startedAt;
        addHolder(caller);
    }
    replyWhenSettled(message, lidStatus);
}

void SessionService::replyWhenSettled(const QDBusMessage& message, int lidStatus)
{
    // The closed-lid work starts in a later turn of the loop; the reply waits for its outcome.
    if (!preferences_->closedLid()) {
        reply(message, ExitStatus::active, {});
        return;
    }
    struct Wait {
        bool sawApplying = false;
        bool done = false;
        QMetaObject::Connection changes;
    };
    auto wait = std::make_shared<Wait>();
    const auto settle = [this, message, wait, lidStatus](bool guard) {
        if (wait->done)
            return;
        SessionController& engine = *engine_;
        wait->sawApplying = wait->sawApplying || engine.applyingLid();
        const bool lidApplied = engine.session() && engine.session()->lidApplied;
        const bool settled = !engine.isActive() || lidApplied || lidProblem(engine.problem())
                             || (wait->sawApplying && !engine.applyingLid());
        if (!settled && !guard)
            return;
        wait->done = true;
        disconnect(wait->changes);
        if (lidProblem(engine.problem()))
            reply(message, lidStatus, noticeText());
        else
            reply(message, engine.isActive() ? ExitStatus::active : ExitStatus::none, {});
    };
    wait->changes = connect(engine_, &SessionController::changed, this, [settle] { settle(false); });
    QTimer::singleShot(settleGuard, this, [settle] { settle(true); });
}

void SessionService::start(const QString& length, const QDBusMessage& message)
{
    setUp();
    std::optional<std::optional<Date>> endingAt;
    if (!length.isEmpty()) {
        const auto chosen = CommandLine::lengthFrom(length.toStdString());
        if (!chosen) {
            connection_.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("Unknown length ") + length));
            return;
        }
        if (const auto seconds = chosen->seconds())
            endingAt = std::optional<Date>(parts_.now() + *seconds);
        else
            endingAt = std::optional<Date>();
    }
    detach(startThenReply(endingAt, message, ExitStatus::refused, false));
}

void SessionService::stop(const QDBusMessage& message)
{
    setUp();
    detach(stopThenReply(message));
}

QCoro::Task<> SessionService::stopThenReply(QDBusMessage message)
{
    const auto alive = alive_;
    if (engine_->isActive())
        co_await engine_->stop(StopReason::manual);
    if (!*alive)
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
    const auto alive = alive_;
    const SleepHolders::Report report = co_await parts_.holders().read(engine_->lidInUse());
    if (!*alive)
        co_return;
    QString problem = panel_->hasNotice() ? panel_->noticeTitle() : QString();
    // The daemon still holds the masks of an earlier Tavlin or of its grace: not "outside Tavlin".
    const bool onlyTheService = report.maskedByService && report.inhibitors.empty() && !report.maskedByAdministrator;
    if (onlyTheService && problem == localized("Сон вимкнено поза Tavlin"))
        problem = localized("Сон ще вимкнено службою Tavlin");
    const QString line = statusLine(*engine_, *preferences_, problem, SleepHolders::names(report));
    reply(message, engine_->isActive() ? ExitStatus::active : ExitStatus::none, line);
}

void SessionService::hold(const QDBusMessage& message)
{
    setUp();
    // Without the closed lid the session still keeps the machine awake: a warning only.
    detach(startThenReply(std::optional<Date>(), message, ExitStatus::active, true));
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
