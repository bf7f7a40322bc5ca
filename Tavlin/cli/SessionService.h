#pragma once

#include "Preferences.h"
#include "SessionController.h"
#include "power/SleepHolders.h"
#include "support/Lifetime.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QDBusServiceWatcher;

namespace tavlin {

class ControlPanelModel;

// The running instance's session on the session bus, for the command line: interface
// app.tavlin.Session1 at a sub-path of the instance's object (/app/tavlin/Session).
//
//   Start(s length) -> (i status, s text)   length "" = the settings' length, else 15m … unlimited
//   Stop() -> (i status, s text)
//   Status() -> (i status, s line)
//   Hold() -> (i status, s text)   a session without end that lasts while the caller's bus
//                                  name does, or until Release(); several callers share it
//   Release()
//   signal Ended(s reason, s text)   a session ended: its reason and the sentence saying why
//
// Statuses are those of the command line (ExitStatus): 0 runs, 1 none, 2 error, 3 refused, with
// the texts the control panel shows for a refusal.
//
// The engine, settings and readers are reached on the first call only, so the object can be
// on the bus before the instance's name is and cost nothing in a second launch.
class SessionService final : public QObject {
    Q_OBJECT

public:
    struct Parts {
        std::function<SessionController&()> engine;
        std::function<Preferences&()> preferences;
        std::function<SleepHolders&()> holders;
        std::function<Date()> now;
    };

    SessionService(QDBusConnection connection, QString path, Parts parts, QObject* parent = nullptr);
    ~SessionService() override;

    static constexpr const char* interfaceName = "app.tavlin.Session1";
    bool registered() const { return registered_; }

    // The one line of --status.
    static QString statusLine(const SessionController& engine, const Preferences& preferences, const QString& problem,
                              const QStringList& others);

signals:
    void Ended(const QString& reason, const QString& text);
    // Our own start has come back (the engine's start awaits the system's locks).
    void startSettled();

private:
    friend class SessionAdaptor;
    void start(const QString& length, const QDBusMessage& message);
    void stop(const QDBusMessage& message);
    void status(const QDBusMessage& message);
    void hold(const QDBusMessage& message);
    void release(const QDBusMessage& message);

    void setUp();
    // Starts (when none runs) and replies once the closed-lid work has settled, with
    // `lidStatus` and the panel's texts when the closed lid cannot be kept awake; `hold` makes
    // the caller a holder of the session.
    QCoro::Task<> startThenReply(std::optional<std::optional<Date>> endingAt, QDBusMessage message, int lidStatus,
                                 bool hold);
    void replyWhenSettled(const QDBusMessage& message, int lidStatus);
    void addHolder(const QString& caller);
    void reply(const QDBusMessage& message, int status, const QString& text);
    QString noticeText() const;
    void forget(const QString& holder);
    void endIfUnheld();
    void sessionChanged();
    void stopRecorded();
    QCoro::Task<> stopThenReply(QDBusMessage message);
    QCoro::Task<> statusReply(QDBusMessage message);

    QDBusConnection connection_;
    QString path_;
    Parts parts_;
    bool registered_ = false;
    SessionController* engine_ = nullptr;
    Preferences* preferences_ = nullptr;
    std::unique_ptr<ControlPanelModel> panel_;
    bool wasActive_ = false;
    bool starting_ = false;

    // The callers of Hold() and whether they started the session they hold.
    QSet<QString> holders_;
    QDBusServiceWatcher* watcher_ = nullptr;
    std::optional<Date> heldSession_;
    Lifetime lifetime_;
};

} // namespace tavlin
