#pragma once

#include "desktop/Notifications.h"

#include <QDBusConnection>
#include <QObject>

namespace tavlin {

// The desktop's notification server (org.freedesktop.Notifications). There is no per-program
// permission on Linux: notifications are allowed while a server answers.
class Notifier final : public QObject, public Notifications {
    Q_OBJECT
    Q_PROPERTY(int state READ stateValue NOTIFY stateChanged)

public:
    enum class State { allowed, denied, notAsked, unavailable };

    Notifier(QDBusConnection session, bool installed, QString desktopEntry, QObject* parent = nullptr);

    void setUp();
    void refresh();
    void request();
    void openSystemSettings();
    void post(const QString& title, const QString& body) override;

    State state() const { return state_; }
    int stateValue() const { return static_cast<int>(state_); }

signals:
    void stateChanged();

private:
    void assign(State state);

    QDBusConnection session_;
    bool installed_;
    QString desktopEntry_;
    State state_ = State::unavailable;
};

} // namespace tavlin
