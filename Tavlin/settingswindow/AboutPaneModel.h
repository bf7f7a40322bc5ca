#pragma once

#include "Preferences.h"
#include "updates/AppUpdater.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace tavlin {

// The About pane: the version, the update settings where updates are supported, the author and
// the site, and the reset of every setting.
class AboutPaneModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(bool updatesSupported READ updatesSupported CONSTANT)
    Q_PROPERTY(QString author READ author CONSTANT)
    Q_PROPERTY(QString siteLabel READ siteLabel CONSTANT)
    Q_PROPERTY(QUrl siteAddress READ siteAddress CONSTANT)

public:
    struct Maker {
        QString version;     // empty: unknown
        QString buildNumber; // empty: unknown
        QString author;
        QString site;        // the site's root, "https://host"
    };

    AboutPaneModel(AppUpdater& updater, Preferences& preferences, Maker maker, QString siteLanguage,
                   std::function<void(const QUrl&)> open, QObject* parent = nullptr);

    // The version line of the pane; "—" stands for what the build did not say.
    static QString versionText(const QString& version, const QString& buildNumber);
    // The root page in Ukrainian, the "/en/" page for any other language.
    static QUrl siteAddress(const QString& site, const QString& language);
    // The maker as this build was configured.
    static Maker built();

    QString version() const { return versionText(maker_.version, maker_.buildNumber); }
    bool updatesSupported() const { return updater_.isSupported(); }
    QString author() const;
    QString siteLabel() const { return QUrl(maker_.site).host(); }
    QUrl siteAddress() const { return siteAddress(maker_.site, siteLanguage_); }

    Q_INVOKABLE void openSite();
    Q_INVOKABLE void checkNow();
    Q_INVOKABLE void reset();

private:
    AppUpdater& updater_;
    Preferences& preferences_;
    Maker maker_;
    QString siteLanguage_;
    std::function<void(const QUrl&)> open_;
};

} // namespace tavlin
