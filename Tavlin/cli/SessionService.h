#pragma once

#include "Preferences.h"
#include "SessionController.h"
#include "power/SleepHolders.h"
#include "support/Await.h"
#include "support/Clock.h"
#include "support/Lifetime.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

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
// Statuses are those of the command line (ExitStatus): 0 as asked, 1 none, 3 not started, 4
// kept awake without the closed lid, with the texts the control panel shows.
//
// A call that finds a session stopping or starting waits for that to end, then acts (the
// engine itself refuses a start while it is busy). Start and Hold answer once the outcome is
// settled: the closed lid covered or refused, after any administrator's prompt.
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
        std::function<Clock&()> clock;
    };

    SessionService(QDBusConnection connection, QString path, Parts parts, QObject* parent = nullptr);
    ~SessionService() override;

    static constexpr const char* interfaceName = "app.tavlin.Session1";
    bool registered() const { return registered_; }

    // The desktop entry's actions (`gapplication action app.tavlin start`): the command line's
    // road, with its waits, and nobody to answer. An unknown length does nothing.
    void startFromLauncher(const QString& length);
    void stopFromLauncher();

    // The one line of --status.
    static QString statusLine(const SessionController& engine, const Preferences& preferences, const QString& problem,
                              const QStringList& others);

signals:
    void Ended(const QString& reason, const QString& text);

private:
    friend class SessionAdaptor;
    void start(const QString& length, const QDBusMessage& message);
    void stop(const QDBusMessage& message);
    void status(const QDBusMessage& message);
    void hold(const QDBusMessage& message);
    void release(const QDBusMessage& message);

    void setUp();
    // Starts (when none runs, once any stop or start under way is over) for `length` (absent:
    // the settings') and replies once the closed-lid work has settled; `hold` makes the caller
    // a holder of the session.
    QCoro::Task<> startThenReply(std::optional<SessionLength> length, QDBusMessage message, bool hold);
    QCoro::Task<> replyWhenSettled(QDBusMessage message);
    // The answer to a start once the closed lid has settled; absent while it has not.
    std::optional<std::pair<int, QString>> outcome() const;
    // Resumes once no stop or start runs; false when the service has gone meanwhile.
    QCoro::Task<bool> turn();
    bool idle() const;
    // Resumes in a later turn of the loop once the engine has moved; false when the service is gone.
    Once<bool>::Awaiter change();
    void wake(bool present = true);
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
    bool starting_ = false; // our own call of the engine's start has not come back
    std::vector<std::shared_ptr<Once<bool>>> waiters_;

    // The callers of Hold() and whether they started the session they hold.
    QSet<QString> holders_;
    QDBusServiceWatcher* watcher_ = nullptr;
    std::optional<Date> heldSession_;
    Lifetime lifetime_;
};

} // namespace tavlin
