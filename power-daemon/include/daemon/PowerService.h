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

namespace tavlin {

class PowerService;

// One accepted connection's end of the protocol.
class Client {
public:
    Client(std::weak_ptr<PowerService> service, int id) : service_(std::move(service)), id_(id) {}

    int id() const { return id_; }
    void ready(const std::function<void(bool)>& reply) const;
    void setSleepDisabled(bool disabled, std::function<void(bool)> reply) const;
    // The connection is gone; the service forgets it on its queue.
    void invalidate() const;

private:
    std::weak_ptr<PowerService> service_;
    int id_;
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
        std::function<bool()> isCurrent;
    };

    static std::shared_ptr<PowerService> create(Environment environment, Queue& queue);

    // Schedules the start-up recovery.
    void start();
    // A connection from `uid` that passed the peer check; null when refused.
    std::shared_ptr<Client> accept(std::uint32_t uid);
    // SIGTERM: give back what is held, then exit.
    void terminate();

    const Environment& environment() const { return env_; }
    std::optional<int> owner() const { return owner_; }
    const std::set<int>& openConnections() const { return open_; }
    bool idleExitPending() const { return idleTimer_ && !idleTimer_->isCancelled(); }

private:
    friend class Client;

    PowerService(Environment environment, Queue& queue) : env_(std::move(environment)), queue_(queue) {}

    void set(bool disabled, int id, std::function<void(bool)> reply);
    void closed(int id);
    void scheduleIdleExit();
    void cancelIdleExit();
    void giveBack();
    // The masks the record names as ours, for a switch-off that adds to them.
    OwnMasks recordedMasks() const;
    void exitIfIdle(bool requireNoConnections);
    void recover();

    Environment env_;
    Queue& queue_;
    int nextID_ = 0;
    std::set<int> open_;
    std::optional<int> owner_;
    std::shared_ptr<WorkItem> idleTimer_;
};

} // namespace tavlin
