#include "desktop/LoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace tavlin {

namespace {

// Exec keys quote arguments with double quotes and escape these characters inside them.
QString execQuoted(QString text)
{
    for (const char* c : {"\\", "\"", "`", "$"})
        text.replace(QLatin1String(c), QLatin1String("\\") + QLatin1String(c));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

LoginItem::LoginItem(QString entry, QString executable, QObject* parent)
    : QObject(parent), entry_(std::move(entry)), executable_(std::move(executable))
{
    refresh();
}

QString LoginItem::defaultEntry(const QString& clientID)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/")
        + clientID + QStringLiteral(".desktop");
}

bool LoginItem::launchedAtLogin(const QStringList& arguments)
{
    return arguments.contains(launchArgument());
}

QString LoginItem::entryText() const
{
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=Tavlin\nComment=Keeps the computer awake\n"
                          "Exec=%1 %2\nIcon=tavlin\nTerminal=false\nX-GNOME-Autostart-enabled=true\n")
        .arg(execQuoted(executable_), launchArgument());
}

void LoginItem::refresh()
{
    const Status next = QFileInfo::exists(entry_) ? Status::enabled : Status::notRegistered;
    if (next != status_) {
        status_ = next;
        emit statusChanged();
    }
}

void LoginItem::setError(std::optional<QString> error)
{
    if (error == error_)
        return;
    error_ = std::move(error);
    emit errorChanged();
}

void LoginItem::set(bool on)
{
    setError(std::nullopt);
    if (on) {
        QDir().mkpath(QFileInfo(entry_).absolutePath());
        QSaveFile file(entry_);
        if (!file.open(QIODevice::WriteOnly) || file.write(entryText().toUtf8()) < 0 || !file.commit())
            setError(file.errorString());
    } else if (QFileInfo::exists(entry_)) {
        QFile file(entry_);
        if (!file.remove())
            setError(file.errorString());
    }
    refresh();
}

} // namespace tavlin
