#pragma once

#include "power/SleepService.h"

#include "support/Clock.h"
#include "support/Lifetime.h"

#include <QString>

#include <memory>
#include <mutex>
#include <sys/types.h>

namespace tavlin {

// One connection to the daemon's socket, made on demand and kept exactly while the daemon holds
// sleep off for us: the daemon takes the end of that connection as the owner going away.
class PowerClient final : public SleepService {
public:
    // `daemonUid` is the only peer accepted at the other end: root, for the installed daemon.
    PowerClient(QString socketPath, Clock& clock, uid_t daemonUid = 0, double timeout = 5.0);
    ~PowerClient() override;

    QCoro::Task<bool> setSleepDisabled(bool disabled) override;
    bool holding() const override;
    void setOnInterrupted(std::function<void()> callback) override;

    // Whether every runtime mask of the sleep targets is the daemon's own (it holds them for a
    // session, or during its grace after a restart); false also when it cannot tell. The
    // connection closes afterwards unless it holds sleep off.
    QCoro::Task<bool> ownsMasks();

    // Whether a connection is open now (for tests and the diagnostics).
    bool connected() const;

private:
    class Connection;

    std::shared_ptr<Connection> connection(); // with lock_ held
    void ended(const std::shared_ptr<Connection>& ended, bool byUs);
    void invalidate(); // with lock_ held

    QString socketPath_;
    Clock& clock_;
    uid_t daemonUid_;
    double timeout_;
    std::function<void()> onInterrupted_;
    // Recursive: a socket may report its end from inside connectToServer, with the lock held.
    mutable std::recursive_mutex lock_;
    std::shared_ptr<Connection> connection_;
    bool holding_ = false;
    Lifetime lifetime_;
};

} // namespace tavlin
