#include "daemon/PowerService.h"

namespace tavlin {

void Client::ready(const std::function<void(bool)>& reply) const
{
    const auto service = service_.lock();
    reply(service ? service->env_.isRoot() : false);
}

void Client::setSleepDisabled(bool disabled, std::function<void(bool)> reply) const
{
    const auto service = service_.lock();
    if (!service) {
        reply(false);
        return;
    }
    service->set(disabled, id_, std::move(reply));
}

void Client::invalidate() const
{
    const auto service = service_.lock();
    if (!service)
        return;
    service->queue_.async([weak = service_, id = id_] {
        if (const auto s = weak.lock())
            s->closed(id);
    });
}

std::shared_ptr<PowerService> PowerService::create(Environment environment, Queue& queue)
{
    return std::shared_ptr<PowerService>(new PowerService(std::move(environment), queue));
}

void PowerService::start()
{
    queue_.async([weak = weak_from_this()] {
        if (const auto s = weak.lock())
            s->recover();
    });
}

std::shared_ptr<Client> PowerService::accept(std::uint32_t uid)
{
    if (!env_.authorize(uid))
        return nullptr;
    if (!env_.isCurrent()) {
        // A newer executable is installed: serve no one new, and leave once nothing is held.
        queue_.async([weak = weak_from_this()] {
            if (const auto s = weak.lock())
                s->exitIfIdle(false);
        });
        return nullptr;
    }
    const int id = ++nextID_;
    open_.insert(id);
    cancelIdleExit();
    return std::make_shared<Client>(weak_from_this(), id);
}

void PowerService::set(bool disabled, int id, std::function<void(bool)> reply)
{
    queue_.async([weak = weak_from_this(), disabled, id, reply = std::move(reply)] {
        const auto s = weak.lock();
        if (!s || !s->env_.isRoot()) {
            reply(false);
            return;
        }
        if (!disabled) {
            // The user's own "give sleep back": every runtime mask of the targets goes.
            if (!s->env_.enableSleep(OwnMasks::everything())) {
                reply(false);
                return;
            }
            s->owner_.reset();
            s->env_.record.clear();
            reply(true);
            return;
        }
        const std::optional<OwnMasks> made = s->env_.disableSleep();
        if (!made) {
            reply(false);
            return;
        }
        OwnMasks ours = s->recordedMasks();
        ours.add(*made);
        // Sleep held off without a record would never come back after a crash.
        if (!s->env_.record.save(s->env_.bootID(), ours)) {
            s->env_.enableSleep(*made);
            reply(false);
            return;
        }
        s->owner_ = id;
        reply(true);
    });
}

OwnMasks PowerService::recordedMasks() const
{
    const std::optional<std::string> text = env_.record.load();
    return text ? SessionRecord::parse(*text).masks : OwnMasks{};
}

void PowerService::closed(int id)
{
    open_.erase(id);
    if (owner_ == id) {
        owner_.reset();
        giveBack();
    }
    scheduleIdleExit();
}

void PowerService::cancelIdleExit()
{
    if (idleTimer_)
        idleTimer_->cancel();
    idleTimer_.reset();
}

void PowerService::scheduleIdleExit()
{
    cancelIdleExit();
    if (!env_.idleExit || !open_.empty() || owner_)
        return;
    auto item = std::make_shared<WorkItem>([weak = weak_from_this()] {
        if (const auto s = weak.lock())
            s->exitIfIdle(true);
    });
    idleTimer_ = item;
    queue_.asyncAfter(*env_.idleExit, [item] { item->perform(); });
}

void PowerService::giveBack()
{
    // An unreadable flag counts as possibly off: better to switch once too often.
    const std::optional<bool> off = env_.sleepDisabled();
    // Without a readable record nothing says which masks are ours: take back all of them.
    const std::optional<std::string> text = env_.record.load();
    const OwnMasks ours = text ? SessionRecord::parse(*text).masks : OwnMasks::everything();
    if (off != false && !env_.enableSleep(ours))
        return; // the record stays, and the next start tries again
    env_.record.clear();
}

void PowerService::exitIfIdle(bool requireNoConnections)
{
    if (requireNoConnections && !open_.empty())
        return;
    if (owner_ || env_.record.load())
        return;
    env_.exit();
}

void PowerService::recover()
{
    const std::optional<std::string> stored = env_.record.load();
    if (!stored) {
        scheduleIdleExit();
        return;
    }
    // Exact comparison: a record of another boot, or one that was tampered with, gives sleep
    // back at once.
    if (SessionRecord::parse(*stored).boot != env_.bootID()) {
        giveBack();
        scheduleIdleExit();
        return;
    }
    // Left by an earlier run during this boot: the application has a moment to reclaim it.
    queue_.asyncAfter(env_.grace, [weak = weak_from_this()] {
        const auto s = weak.lock();
        if (!s)
            return;
        if (!s->owner_ && s->env_.record.load())
            s->giveBack();
        s->scheduleIdleExit();
    });
    scheduleIdleExit();
}

void PowerService::terminate()
{
    if (!owner_ && !env_.record.load()) {
        env_.exit();
        return;
    }
    owner_.reset();
    giveBack();
    env_.exit();
}

} // namespace tavlin
