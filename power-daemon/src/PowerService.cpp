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
    service->set(disabled, *this, std::move(reply));
}

void Client::ownsMasks(std::function<void(bool)> reply) const
{
    const auto service = service_.lock();
    if (!service) {
        reply(false);
        return;
    }
    service->ownsMasks(std::move(reply));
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

std::shared_ptr<Client> PowerService::accept(std::uint32_t uid, std::int64_t pid)
{
    if (!env_.authorize(uid)) {
        refuse(uid, pid, "not the console user");
        return nullptr;
    }
    // A daemon whose executable was replaced still serves: it may hold sleep off for a session
    // that runs across the upgrade, and refusing would shut out every Tavlin until it is idle.
    const int id = ++nextID_;
    open_.insert(id);
    cancelIdleExit();
    return std::make_shared<Client>(weak_from_this(), id, uid, pid);
}

bool PowerService::handOver()
{
    return open_.empty() && !owner_ && !env_.isCurrent() && !env_.record.load();
}

void PowerService::refuse(std::uint32_t uid, std::int64_t pid, std::string_view reason) const
{
    if (env_.refused)
        env_.refused(uid, pid, reason);
}

void PowerService::set(bool disabled, const Client& client, std::function<void(bool)> reply)
{
    queue_.async([weak = weak_from_this(), disabled, id = client.id(), uid = client.uid(), pid = client.pid(),
                  reply = std::move(reply)] {
        const auto s = weak.lock();
        if (!s || !s->env_.isRoot()) {
            reply(false);
            return;
        }
        // The console may have changed hands since the connection was accepted: only its user
        // switches sleep now. The owner may still give back what it holds.
        if (!s->env_.authorize(uid) && (disabled || s->owner_ != id)) {
            s->refuse(uid, pid, disabled ? "switch-off request, not the console user"
                                         : "switch-on request, not the console user");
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

void PowerService::ownsMasks(std::function<void(bool)> reply)
{
    queue_.async([weak = weak_from_this(), reply = std::move(reply)] {
        const auto s = weak.lock();
        const std::optional<std::string> text = s ? s->env_.record.load() : std::nullopt;
        if (!text) {
            reply(false);
            return;
        }
        // Masks of another boot are gone; a record of one says nothing of the masks now.
        const SessionRecord::Contents contents = SessionRecord::parse(*text);
        const std::set<std::string> masked = s->env_.runtimeMasks ? s->env_.runtimeMasks() : std::set<std::string>{};
        bool ours = contents.boot == s->env_.bootID() && !masked.empty();
        for (const std::string& unit : masked)
            ours = ours && (contents.masks.all || contents.masks.units.count(unit) > 0);
        reply(ours);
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
    // Replaced: leave as soon as nothing is held, so that the next connection meets the new
    // executable.
    if (handOver()) {
        env_.exit();
        return;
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
            s->exitIfIdle();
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

void PowerService::exitIfIdle()
{
    if (!open_.empty())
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

bool PowerService::restoreOffline()
{
    const std::optional<std::string> text = env_.record.load();
    if (!text)
        return true;
    if (SessionRecord::parse(*text).boot != env_.bootID()) {
        env_.record.clear();
        return true;
    }
    giveBack();
    return !env_.record.load();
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
