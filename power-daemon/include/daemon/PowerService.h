#pragma once

#include "daemon/OwnMasks.h"
#include "daemon/Queue.h"
#include "daemon/SessionRecord.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tavlin {

class PowerService;

// One accepted connection's end of the protocol.
class Client {
public:
    Client(std::weak_ptr<PowerService> service, int id, std::uint32_t uid = 0, std::int64_t pid = 0)
        : service_(std::move(service)), id_(id), uid_(uid), pid_(pid)
    {
    }

    int id() const { return id_; }
    std::uint32_t uid() const { return uid_; }
    std::int64_t pid() const { return pid_; }
    void ready(const std::function<void(bool)>& reply) const;
    void setSleepDisabled(bool disabled, std::function<void(bool)> reply) const;
    // Whether every runtime mask of the sleep targets is one this daemon holds (for its owner or
    // during its recovery grace), so that the application can tell them from another program's.
    void ownsMasks(std::function<void(bool)> reply) const;
    // The connection is gone; the service forgets it on its queue.
    void invalidate() const;

private:
    std::weak_ptr<PowerService> service_;
    int id_;
    std::uint32_t uid_;
    std::int64_t pid_;
};

// Who owns system sleep being off, and how it always comes back. All state is touched only on
// the queue.
class PowerService : public std::enable_shared_from_this<PowerService> {
public:
    struct Environment {
        std::function<bool(std::uint32_t uid)> authorize;
        // The sleep switch. Switching off gives the masks this call made itself, or nothing
        // when it failed (having undone its own masks); switching on removes the given masks.
        std::function<std::optional<OwnMasks>()> disableSleep;
        std::function<bool(const OwnMasks& masks)> enableSleep;
        std::function<std::optional<bool>()> sleepDisabled;
        SessionRecord record{""};
        std::function<std::string()> bootID;
        std::function<bool()> isRoot;
        double grace = 20.0;
        std::optional<double> idleExit = 60.0;
        std::function<void()> exit;
        // False once the daemon's executable was replaced since it started.
        std::function<bool()> isCurrent;
        // The sleep targets that carry a runtime mask now.
        std::function<std::set<std::string>()> runtimeMasks;
        // Told of every refused request: who, and why (may be empty).
        std::function<void(std::uint32_t uid, std::int64_t pid, std::string_view reason)> refused;
    };

    static std::shared_ptr<PowerService> create(Environment environment, Queue& queue);

    // Schedules the start-up recovery.
    void start();
    // A connection from `uid` (process `pid`) that passed the peer check; null when refused.
    std::shared_ptr<Client> accept(std::uint32_t uid, std::int64_t pid = 0);
    // True when the executable was replaced and nothing is held or open: the daemon then exits
    // without taking a waiting connection, and systemd hands it to the new executable.
    bool handOver();
    // SIGTERM: give back what is held, then exit.
    void terminate();
    // With no daemon running: give back the masks that the record of this boot names (a record
    // of another boot names masks that ended with it) and clear it. False when they stay.
    bool restoreOffline();

    const Environment& environment() const { return env_; }
    std::optional<int> owner() const { return owner_; }
    const std::set<int>& openConnections() const { return open_; }
    bool idleExitPending() const { return idleTimer_ && !idleTimer_->isCancelled(); }

private:
    friend class Client;

    PowerService(Environment environment, Queue& queue) : env_(std::move(environment)), queue_(queue) {}

    void set(bool disabled, const Client& client, std::function<void(bool)> reply);
    void ownsMasks(std::function<void(bool)> reply);
    void refuse(std::uint32_t uid, std::int64_t pid, std::string_view reason) const;
    void closed(int id);
    void scheduleIdleExit();
    void cancelIdleExit();
    void giveBack();
    // The masks the record names as ours, for a switch-off that adds to them.
    OwnMasks recordedMasks() const;
    void exitIfIdle();
    void recover();

    Environment env_;
    Queue& queue_;
    int nextID_ = 0;
    std::set<int> open_;
    std::optional<int> owner_;
    std::shared_ptr<WorkItem> idleTimer_;
};

} // namespace tavlin
