#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>

namespace tavlin {

// Follows logind's PrepareForSleep: true before the system sleeps, false once it woke.
class SleepWatcher final : public QObject {
    Q_OBJECT

public:
    SleepWatcher(QDBusConnection system, std::function<void()> willSleep, std::function<void()> didWake,
                 QObject* parent = nullptr);

private slots:
    void prepareForSleep(bool start);

private:
    std::function<void()> willSleep_;
    std::function<void()> didWake_;
};

} // namespace tavlin
