/*
 * Masks and unmasks the sleep targets, through the unit manager when it can be reached and through
 * a spawned tool otherwise. Neither route is believed on its word: the unit files are read again
 * after each change, and a connected manager must also agree. Switching off notes which masks
 * existed beforehand, so that an undo, or a later enable with the returned list, touches only the
 * masks this call added.
 */
#include "SleepSwitch.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavlin {

namespace {

// The daemon blocks SIGTERM (it reads it from a signalfd) and ignores SIGPIPE; the tool gets
// neither, so that a stuck one can be ended.
class SpawnAttributes {
public:
    SpawnAttributes()
    {
        posix_spawnattr_init(&attributes_);
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        // An ignored signal stays ignored across exec, so it has to be reset by name; clearing the
        // mask alone would not do it.
        sigaddset(&defaults, SIGTERM);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGHUP);
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        // Without these flags the spawn would disregard both sets.
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

} // namespace

SleepSwitch::SleepSwitch(std::string root, std::string systemctl, Via via)
    : root_(std::move(root)), systemctl_(std::move(systemctl)), via_(via), power_(root_)
{
}

std::optional<UnitManager> SleepSwitch::manager() const
{
    // The manager acts on the running system only, so another root always goes to the tool.
    if (root_ != "/" || via_ != Via::managerOrTool)
        return std::nullopt;
    return UnitManager::connect();
}

bool SleepSwitch::managerSees(const UnitManager& manager, const std::vector<std::string>& units, bool masked) const
{
    const auto stale = [&] {
        for (const std::string& unit : units) {
            // Loading a unit that is not in memory reads its files afresh.
            const std::optional<std::string> state = manager.loadState(unit, masked);
            // An unanswered query counts as stale when masking, but not when unmasking, where a
            // unit that is not loaded has no old state to keep. A unit still masked by its files
            // is rightly reported as masked, so it asks for no reload.
            if (masked ? state != "masked" : state == "masked" && power_.unitMasked(unit) == false)
                return true;
        }
        return false;
    };
    if (!stale())
        return true;
    // One reload at most; if the states are still stale after it, the change counts as failed.
    return manager.reload() && !stale();
}

const std::vector<std::string>& SleepSwitch::targets()
{
    static const std::vector<std::string> names{"sleep.target", "suspend.target", "hibernate.target",
                                                "hybrid-sleep.target", "suspend-then-hibernate.target"};
    return names;
}

std::vector<std::string> SleepSwitch::arguments(bool disableSleep) const
{
    return arguments(disableSleep, targets());
}

std::vector<std::string> SleepSwitch::arguments(bool disableSleep, const std::vector<std::string>& units) const
{
    // The tool's own path comes first, as argv[0]. With root "/tmp/t" and masking this gives
    // --root=/tmp/t --runtime mask, then the units.
    std::vector<std::string> args{systemctl_};
    if (root_ != "/")
        args.push_back("--root=" + root_);
    args.push_back("--runtime");
    args.push_back(disableSleep ? "mask" : "unmask");
    args.insert(args.end(), units.begin(), units.end());
    return args;
}

bool SleepSwitch::run(bool disableSleep, const std::vector<std::string>& units) const
{
    std::vector<std::string> args = arguments(disableSleep, units);
    // These pointers reach into args, which must stay unchanged until the spawn is done.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Nothing of the daemon's own environment reaches the tool.
    std::string path = "PATH=/usr/bin:/bin:/usr/sbin:/sbin";
    char* envp[] = {path.data(), nullptr};

    const SpawnAttributes attributes;
    pid_t child = 0;
    if (posix_spawn(&child, systemctl_.c_str(), nullptr, attributes.get(), argv.data(), envp) != 0)
        return false;
    int status = 0;
    // Blocks the calling thread until the tool ends; a signal arriving meanwhile only restarts the
    // wait.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    // A tool ended by a signal has no exit status and counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<std::vector<std::string>> SleepSwitch::disable() const
{
    std::vector<std::string> before;
    // Must be read before the change, since afterwards old and new masks look alike.
    for (const std::string& target : targets()) {
        if (power_.unitMaskedAtRuntime(target) == true)
            before.push_back(target);
    }
    const std::optional<UnitManager> direct = manager();
    const bool ran = direct ? direct->maskRuntime(targets()) : run(true, targets());
    std::vector<std::string> made;
    bool allMasked = true;
    for (const std::string& target : targets()) {
        const bool had = std::find(before.begin(), before.end(), target) != before.end();
        // Checked even when the run failed, as some targets may have been masked by then. An
        // unreadable state counts as made. If suspend.target was masked before, a full success
        // lists the other four.
        if (!had && power_.unitMaskedAtRuntime(target) != false)
            made.push_back(target);
        allMasked = allMasked && power_.unitMasked(target) == true;
    }
    // The masks count only once the manager itself reads every target as masked.
    if (ran && allMasked && (!direct || managerSees(*direct, targets(), true)))
        return made;
    // A partial switch-off, or one that an administrator's unit in /etc outranks: take back
    // what this call made rather than leave masks nobody owns.
    if (!made.empty())
        unmask(direct, made);
    return std::nullopt;
}

bool SleepSwitch::unmask(const std::optional<UnitManager>& direct, const std::vector<std::string>& units) const
{
    if (units.empty())
        return true;
    if (!(direct ? direct->unmaskRuntime(units) : run(false, units)))
        return false;
    for (const std::string& unit : units) {
        // Unknown is not good enough here: only a definite "not masked" passes.
        if (power_.unitMaskedAtRuntime(unit) != false)
            return false;
    }
    return !direct || managerSees(*direct, units, false);
}

bool SleepSwitch::enable(const std::optional<std::vector<std::string>>& only) const
{
    // An absent list means every target, while an empty one means nothing to do and succeeds.
    return unmask(manager(), only ? *only : targets());
}

bool SleepSwitch::set(bool disableSleep) const
{
    return disableSleep ? disable().has_value() : enable();
}

} // namespace tavlin
