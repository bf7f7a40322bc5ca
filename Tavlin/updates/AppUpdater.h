#pragma once

#include "updates/UpdateFeed.h"

#include "support/Clock.h"
#include "support/Lifetime.h"

#include <qcoro/qcorotask.h>

#include <QNetworkAccessManager>
#include <QObject>
#include <QSettings>
#include <QUrl>

#include <functional>

namespace tavlin {

// Checks the signed update feed: at launch and once a day while automatic checks are on, and
// whenever the user asks. A newer version makes `updateWaiting` true; acting on it opens the
// release page (packages install updates on Linux: nothing is downloaded or run). A check the
// user asked for always ends in an answer: a newer version, up to date, or could not check.
class AppUpdater final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY changed)
    Q_PROPERTY(bool updateWaiting READ updateWaiting NOTIFY changed)
    Q_PROPERTY(bool automaticallyChecks READ automaticallyChecks WRITE setAutomaticallyChecks NOTIFY changed)
    Q_PROPERTY(int outcome READ outcomeValue NOTIFY outcomeChanged)

public:
    // How a check ended. A feed that does not verify counts as no answer.
    enum class Outcome { newer, upToDate, couldNotCheck };
    Q_ENUM(Outcome)

    struct Environment {
        QString feed;           // the base address of the feed
        QString publicKey;      // base64 of the Ed25519 public key
        QString version;        // the running version
        bool installed = false;
        std::function<QString()> siteLanguage;
        std::function<void(const QUrl&)> openPage;
    };

    AppUpdater(Environment environment, QSettings& settings, Clock& clock, QObject* parent = nullptr);

    bool isSupported() const;
    void start();
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void showUpdate();

    bool canCheckForUpdates() const { return canCheck_; }
    bool updateWaiting() const { return updateWaiting_; }
    bool automaticallyChecks() const { return automatic_; }
    void setAutomaticallyChecks(bool on);
    const std::optional<UpdateFeed>& found() const { return found_; }
    // The last check's outcome; absent before the first check ended.
    std::optional<Outcome> outcome() const { return outcome_; }
    int outcomeValue() const { return outcome_ ? static_cast<int>(*outcome_) : -1; }
    QString feedAddress() const;

signals:
    void changed();
    void checked(); // one check ended, whatever it found
    void outcomeChanged();
    // A check the user asked for ended with this outcome.
    void answered(tavlin::AppUpdater::Outcome outcome);

private:
    QCoro::Task<> check();
    void scheduleDaily();
    Outcome evaluate(const QByteArray& document);
    void finish(Outcome outcome);

    Environment env_;
    QSettings& settings_;
    Clock& clock_;
    QNetworkAccessManager network_;
    bool started_ = false;
    bool canCheck_ = false;
    bool updateWaiting_ = false;
    bool automatic_ = false;
    bool checking_ = false;
    bool userWaiting_ = false; // the user asked and has not had the answer yet
    std::optional<Outcome> outcome_;
    std::optional<UpdateFeed> found_;
    Lifetime lifetime_;
};

} // namespace tavlin
