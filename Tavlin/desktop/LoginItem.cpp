#include "desktop/LoginItem.h"

#include "desktop/AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace tavlin {

namespace {

// One argument of an Exec key, by the Desktop Entry rules: quoted whole, with `"`, `` ` ``, `$`
// and `\` escaped inside the quotes, and `%` doubled so that it is no field code.
QString execArgument(const QString& argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    return quoted + u'"';
}

// The program part of the Exec key. GLib checks that the program exists before it undoes the
// doubled `%`, so a path with a `%` is started through the shell, which takes it as an argument.
QString execCommand(const QString& executable)
{
    if (!executable.contains(u'%'))
        return execArgument(executable);
    return QStringList{execArgument(QStringLiteral("/bin/sh")), execArgument(QStringLiteral("-c")),
                       execArgument(QStringLiteral("exec \"$0\" \"$@\"")), execArgument(executable)}
        .join(u' ');
}

// A value of the string type in a desktop file: backslashes and line breaks escaped. The Exec
// key's own quoting comes first; readers undo this layer before it.
QString stringValue(const QString& value)
{
    QString escaped;
    for (const QChar c : value) {
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    return escaped;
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
        .arg(stringValue(execCommand(executable_)), launchArgument());
}

void LoginItem::refresh()
{
    // An entry the desktop's own autostart settings switched off does not start at login.
    QFile file(entry_);
    const bool on = file.open(QIODevice::ReadOnly) && AutostartEntry::enabled(file.read(64 * 1024).toStdString());
    const Status next = on ? Status::enabled : Status::notRegistered;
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
