#pragma once

#include "desktop/NotificationSettings.h"
#include "desktop/Notifications.h"
#include "support/Lifetime.h"

#include <qcoro/qcorotask.h>

#include <QDBusConnection>
#include <QObject>

#include <memory>
#include <optional>

class QDBusServiceWatcher;

namespace tavlin {

// The desktop's notification server (org.freedesktop.Notifications). There is no per-program
// permission on Linux: notifications are allowed while a server answers. The server's bus name
// is watched, so one that starts after us or restarts is used, and `state` follows it.
class Notifier final : public QObject, public Notifications {
    Q_OBJECT
    Q_PROPERTY(int state READ stateValue NOTIFY stateChanged)

public:
    enum class State { allowed, denied, notAsked, unavailable };

    // The installed icon the notifications show.
    static QString iconName() { return QStringLiteral("tavlin"); }

    Notifier(QDBusConnection session, bool installed, QString desktopEntry, int callTimeoutMs = 2000,
             QObject* parent = nullptr);
    ~Notifier() override;

    void setUp();
    void refresh();
    void request();
    // The desktop's own notification settings, where it has them and their program is installed.
    bool opensSystemSettings() const { return settings_.has_value(); }
    // A question to the server is under way (it ends with its answer or its time-out).
    bool asking() const { return asking_; }
    void openSystemSettings();
    void post(const QString& title, const QString& body) override;

    State state() const { return state_; }
    int stateValue() const { return static_cast<int>(state_); }

signals:
    void stateChanged();

private:
    void assign(State state);
    QCoro::Task<> ask();

    QDBusConnection session_;
    bool installed_;
    QString desktopEntry_;
    int timeout_;
    std::optional<NotificationSettings> settings_;
    State state_ = State::unavailable;
    QDBusServiceWatcher* watcher_ = nullptr;
    bool asking_ = false; // one question to the server at a time
    bool askAgain_ = false;
    Lifetime lifetime_;
};

} // namespace tavlin
