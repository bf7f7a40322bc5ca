/*
 * Runs the checks of the update feed and publishes their outcome. start(), the daily timer and
 * checkForUpdates() lead to check(), a coroutine that downloads under a size cap and a deadline;
 * evaluate() judges the bytes and finish() tells the listeners. One check runs at a time, and
 * userWaiting_ carries a user's request to whichever check ends next. Until start() has succeeded,
 * a user's request is answered with couldNotCheck.
 */
#include "updates/AppUpdater.h"

#include "support/Await.h"

#include <QNetworkReply>
#include <QPointer>
#include <QNetworkRequest>

namespace tavlin {

namespace {

const QString automaticKey = QStringLiteral("updates.automaticallyChecks");
constexpr qint64 feedLimit = 64 * 1024;
constexpr int feedTimeoutMs = 30000;
constexpr double feedDeadline = 30.0; // seconds for the whole download, also a slow one

// The feed travels over HTTPS; plain HTTP only to this machine (for tests).
bool acceptable(const QUrl& url)
{
    if (url.scheme() == QLatin1String("https"))
        return true;
    const QString host = url.host();
    return url.scheme() == QLatin1String("http")
        && (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1"));
}

} // namespace

AppUpdater::AppUpdater(Environment environment, QSettings& settings, Clock& clock, QObject* parent)
    : QObject(parent), env_(std::move(environment)), settings_(settings), clock_(clock)
{
}

bool AppUpdater::isSupported() const
{
    return !env_.feed.isEmpty() && !env_.publicKey.isEmpty() && env_.installed
        && acceptable(QUrl(env_.feed, QUrl::StrictMode));
}

QString AppUpdater::feedAddress() const
{
    return UpdateFeed::feedURL(env_.feed, env_.siteLanguage ? env_.siteLanguage() : QStringLiteral("en"));
}

void AppUpdater::start()
{
    if (started_ || !isSupported())
        return;
    started_ = true;
    automatic_ = settings_.value(automaticKey, false).toBool();
    canCheck_ = true;
    emit changed();
    if (automatic_)
        detach(check());
    scheduleDaily();
}

void AppUpdater::scheduleDaily()
{
    // Each tick arms the next, also while automatic checks are off, so switching them on takes
    // effect at the next tick without a restart.
    clock_.after(24 * 3600.0, lifetime_.guard([this] {
        if (automatic_)
            detach(check());
        scheduleDaily();
    }));
}

void AppUpdater::setAutomaticallyChecks(bool on)
{
    // Stored before the comparison: until start() has run, automatic_ is false whatever the
    // settings hold, and an early "off" would otherwise not be saved.
    settings_.setValue(automaticKey, on);
    if (on == automatic_)
        return;
    automatic_ = on;
    emit changed();
}

void AppUpdater::checkForUpdates()
{
    userWaiting_ = true;
    if (!started_) {
        finish(Outcome::couldNotCheck);
        return;
    }
    // A check under way answers the user when it ends.
    detach(check());
}

void AppUpdater::showUpdate()
{
    if (found_ && env_.openPage)
        env_.openPage(found_->page);
    // Only the waiting mark is cleared. found_ stays, so a later call can open the page again.
    if (updateWaiting_) {
        updateWaiting_ = false;
        emit changed();
    }
}

QCoro::Task<> AppUpdater::check()
{
    if (checking_)
        co_return;
    const QUrl url(feedAddress(), QUrl::StrictMode);
    if (!url.isValid() || !acceptable(url)) {
        finish(Outcome::couldNotCheck);
        co_return;
    }
    // Set only after the address has passed, so that the early exit above cannot leave later
    // checks blocked.
    checking_ = true;
    QNetworkRequest request(url);
    request.setTransferTimeout(feedTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network_.get(request);

    // The feed is small: the download stops as soon as it grows past the cap, and after the
    // deadline, however slowly it comes.
    auto body = std::make_shared<QByteArray>();
    auto cut = std::make_shared<bool>(false);
    const auto take = [reply, body, cut] {
        // Reads at most one byte past the cap, which is enough to tell a feed of exactly 65536
        // bytes, still accepted, from a longer one.
        body->append(reply->read(feedLimit + 1 - body->size()));
        // The flag is set before abort(), which can emit finished at once, and the code after the
        // await relies on it.
        if (body->size() > feedLimit && !*cut) {
            *cut = true;
            reply->abort();
        }
    };
    // A declared length over the cap ends the download early. Without that header the count in
    // `take` still applies.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cut] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > feedLimit && !*cut) {
            *cut = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, reply, take);
    // The reply may be deleted long before the deadline comes; the pointer is then null and the
    // callback does nothing.
    const QPointer<QNetworkReply> guard(reply);
    clock_.after(feedDeadline, [guard] {
        if (guard)
            guard->abort();
    });
    auto done = std::make_shared<Once<bool>>();
    connect(reply, &QNetworkReply::finished, reply, [done] { done->finish(true); });
    // Taken before the suspension, since the updater may be destroyed during the download. After
    // resuming, no member may be touched until the token has been tested.
    const Lifetime::Token alive = lifetime_.token();
    Once<bool>::Awaiter finished{done};
    co_await finished;
    if (!alive)
        co_return;

    // Cleared before finish() emits its signals, so a slot may start the next check.
    checking_ = false;
    reply->deleteLater();
    Outcome outcome = Outcome::couldNotCheck;
    if (reply->error() == QNetworkReply::NoError && !*cut) {
        // Collects what is still buffered. This last read can itself pass the cap, hence the
        // second look at `cut`.
        take();
        if (!*cut)
            outcome = evaluate(*body);
    }
    finish(outcome);
}

AppUpdater::Outcome AppUpdater::evaluate(const QByteArray& document)
{
    // A feed that fails verification or does not parse is no answer; one that is not newer
    // changes nothing.
    const auto feed = UpdateFeed::verify(document, env_.publicKey.toLatin1());
    if (!feed)
        return Outcome::couldNotCheck;
    // An empty running version counts as "0", so a feed with version 0.1 is newer than it.
    const auto order = UpdateFeed::compareVersions(feed->version, env_.version.isEmpty() ? QStringLiteral("0") : env_.version);
    if (!order)
        return Outcome::couldNotCheck;
    if (*order <= 0)
        return Outcome::upToDate;
    found_ = feed;
    if (!updateWaiting_) {
        updateWaiting_ = true;
        emit changed();
    }
    return Outcome::newer;
}

void AppUpdater::finish(Outcome outcome)
{
    if (outcome_ != outcome) {
        outcome_ = outcome;
        emit outcomeChanged();
    }
    emit checked();
    // The flag is cleared before the signal goes out, so a slot that asks again has its request
    // kept for the next check.
    if (std::exchange(userWaiting_, false))
        emit answered(outcome);
}

} // namespace tavlin
