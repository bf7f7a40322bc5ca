/*
 * Supplies the values compiled in through macros and works out from the executable's path whether
 * this copy is installed. Both current() functions fill a local static on their first call and
 * return that same object from then on.
 */
#include "BuildInfo.h"

#include "support/BuildInfoValues.h"
#include "ipc/PowerIdentity.h"

#include <QDir>
#include <QFileInfo>

namespace tavlin {

const BuildInfo& BuildInfo::current()
{
    static const BuildInfo info{
        QStringLiteral(TAVLIN_BUILD_VERSION),
        QStringLiteral(TAVLIN_BUILD_NUMBER),
        {QStringLiteral("en"), QStringLiteral("uk")},
        QStringLiteral(TAVLIN_BUILD_FEED),
        QStringLiteral(TAVLIN_BUILD_FEED_KEY),
        QString::fromStdString(PowerIdentity::build().client),
    };
    return info;
}

// For /usr/bin/tavlin the prefix is /usr, provided that /usr/share/tavlin is a directory.
// Otherwise the prefix stays empty, which installed() reads as false.
Installation Installation::of(const QString& executable)
{
    const QFileInfo file(executable);
    const QDir bin = file.absoluteDir();
    if (file.fileName() != QLatin1String("tavlin") || bin.dirName() != QLatin1String("bin"))
        return {executable, {}};
    QDir prefix = bin;
    prefix.cdUp();
    if (!QFileInfo(prefix.filePath(QStringLiteral("share/tavlin"))).isDir())
        return {executable, {}};
    return {executable, prefix.absolutePath()};
}

const Installation& Installation::current()
{
    static const Installation installation = [] {
        // After an upgrade the link names the replaced file: "/usr/bin/tavlin (deleted)".
        QString path = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        const QLatin1String deleted(" (deleted)");
        if (path.endsWith(deleted))
            path.chop(deleted.size());
        // When nothing exists at that path any more, this passes on an empty string, and of() then
        // finds no prefix.
        return of(QFileInfo(path).canonicalFilePath());
    }();
    return installation;
}

} // namespace tavlin
