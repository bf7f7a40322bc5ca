#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavlin {

// Opens the application at login through an XDG autostart entry, and tells whether this launch
// came from login.
class LoginItem final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY statusChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)

public:
    enum class Status { notRegistered, enabled, requiresApproval, notFound };

    // `entry` is the autostart file; `executable` the installed program it starts.
    LoginItem(QString entry, QString executable, QObject* parent = nullptr);

    static QString defaultEntry(const QString& clientID);
    static bool launchedAtLogin(const QStringList& arguments);
    static QString launchArgument() { return QStringLiteral("--launched-at-login"); }

    void refresh();
    // On writes the whole entry, also over one the desktop switched off; off removes it.
    Q_INVOKABLE void set(bool on);

    Status status() const { return status_; }
    bool enabled() const { return status_ == Status::enabled; }
    const std::optional<QString>& error() const { return error_; }
    QString errorText() const { return error_.value_or(QString()); }
    QString entryText() const;

signals:
    void statusChanged();
    void errorChanged();

private:
    void setError(std::optional<QString> error);

    QString entry_;
    QString executable_;
    Status status_ = Status::notRegistered;
    std::optional<QString> error_;
};

} // namespace tavlin
