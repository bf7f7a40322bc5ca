/*
 * Builds the texts and the site address from a maker record, and passes button presses on to the
 * updater, the preferences and an opener callback. Nothing here emits a signal: the maker record
 * and the site language are not changed after construction.
 */
#include "AboutPaneModel.h"

#include "Translations.h"
#include "support/BuildInfo.h"

namespace tavlin {

AboutPaneModel::AboutPaneModel(AppUpdater& updater, Preferences& preferences, Maker maker, QString siteLanguage,
                               std::function<void(const QUrl&)> open, QObject* parent)
    : QObject(parent), updater_(updater), preferences_(preferences), maker_(std::move(maker)),
      siteLanguage_(std::move(siteLanguage)), open_(std::move(open))
{
}

QString AboutPaneModel::versionText(const QString& version, const QString& buildNumber)
{
    const QString dash = QStringLiteral("—");
    // Both values go in with one arg() call, so a "%2" inside the version text is not taken for a
    // place marker.
    return localized("Версія %1 (%2)").arg(version.isEmpty() ? dash : version, buildNumber.isEmpty() ? dash : buildNumber);
}

QUrl AboutPaneModel::siteAddress(const QString& site, const QString& language)
{
    QUrl url(site);
    url.setPath(language == QLatin1String("uk") ? QStringLiteral("/") : QStringLiteral("/en/"));
    return url;
}

AboutPaneModel::Maker AboutPaneModel::built()
{
    const BuildInfo& info = BuildInfo::current();
    return {info.version, info.buildNumber, QStringLiteral(TAVLIN_AUTHOR), QStringLiteral(TAVLIN_SITE)};
}

QString AboutPaneModel::author() const
{
    // The name may have a translation (the project's own default has one).
    return localized(maker_.author.toUtf8().constData());
}

void AboutPaneModel::openSite()
{
    // An empty std::function throws when called, so without an opener the press does nothing.
    if (open_)
        open_(siteAddress());
}

void AboutPaneModel::checkNow()
{
    if (!updater_.canCheckForUpdates())
        return;
    updater_.checkForUpdates();
}

void AboutPaneModel::reset()
{
    preferences_.reset();
}

} // namespace tavlin
