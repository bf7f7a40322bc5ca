#include "updates/AppUpdater.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace tavlin {

namespace {

const QString automaticKey = QStringLiteral("updates.automaticallyChecks");
constexpr qint64 feedLimit = 64 * 1024;
constexpr int feedTimeoutMs = 30000;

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
        check();
    scheduleDaily();
}

void AppUpdater::scheduleDaily()
{
    const std::weak_ptr<bool> alive = alive_;
    clock_.after(24 * 3600.0, [this, alive] {
        if (alive.expired())
            return;
        if (automatic_)
            check();
        scheduleDaily();
    });
}

void AppUpdater::setAutomaticallyChecks(bool on)
{
    settings_.setValue(automaticKey, on);
    if (on == automatic_)
        return;
    automatic_ = on;
    emit changed();
}

void AppUpdater::checkForUpdates()
{
    if (started_)
        check();
}

void AppUpdater::showUpdate()
{
    if (found_ && env_.openPage)
        env_.openPage(found_->page);
    if (updateWaiting_) {
        updateWaiting_ = false;
        emit changed();
    }
}

void AppUpdater::check()
{
    if (checking_)
        return;
    const QUrl url(feedAddress(), QUrl::StrictMode);
    if (!url.isValid() || !acceptable(url))
        return;
    checking_ = true;
    QNetworkRequest request(url);
    request.setTransferTimeout(feedTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network_.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        checking_ = false;
        if (reply->error() == QNetworkReply::NoError)
            evaluate(reply->read(feedLimit));
        emit checked();
    });
}

void AppUpdater::evaluate(const QByteArray& document)
{
    // A feed that fails verification, does not parse or is not newer changes nothing.
    const auto feed = UpdateFeed::verify(document, env_.publicKey.toLatin1());
    if (!feed)
        return;
    const auto order = UpdateFeed::compareVersions(feed->version, env_.version.isEmpty() ? QStringLiteral("0") : env_.version);
    if (!order || *order <= 0)
        return;
    found_ = feed;
    if (!updateWaiting_) {
        updateWaiting_ = true;
        emit changed();
    }
}

} // namespace tavlin
