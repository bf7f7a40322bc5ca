/*
 * Runs as root and ties PowerService to Linux: callbacks give it the sleep masks, the session
 * record, the boot ID and the console user, while an sd-event loop drives the socket and SIGTERM.
 * With giveBack set, main() only restores sleep and exits, before signals, socket or loop are set
 * up. Otherwise SIGTERM is blocked, the listener takes the socket systemd passed, recovery is
 * queued, and the loop runs until it is told to exit.
 */
#include "ConsoleUser.h"
#include "DaemonOptions.h"
#include "Listener.h"
#include "ReplacedExecutables.h"
#include "SdEventQueue.h"
#include "SleepSwitch.h"

#include "daemon/PowerService.h"
#include "daemon/RefusalLog.h"
#include "ipc/FileIdentity.h"
#include "ipc/PeerCheck.h"
#include "ipc/PowerIdentity.h"
#include "ipc/SystemPower.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <systemd/sd-daemon.h>
#include <systemd/sd-event.h>
#include <unistd.h>

using namespace tavlin;

namespace {

std::string executablePath()
{
    char path[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

std::string below(const std::string& root, const std::string& path)
{
    // The path must start with a slash: root "/tmp/r" and "/run/x" give "/tmp/r/run/x". A root of
    // "/" is left out, so the result does not start with two slashes.
    return root == "/" ? path : root + path;
}

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Under systemd standard error is the journal; the prefix gives the line its priority.
void journal(const std::string& line)
{
    std::fprintf(stderr, "<4>%s\n", line.c_str());
    std::fflush(stderr);
}

int onTerminate(sd_event_source*, const signalfd_siginfo*, void* data)
{
    static_cast<PowerService*>(data)->terminate();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (geteuid() != 0)
        return 64;
    const auto options = DaemonOptions::parse(argc, argv, TAVLIN_CLIENT_EXECUTABLE);
    if (!options)
        return 2;

    // Read once, at the start: after the file is replaced, /proc/self/exe would read with "
    // (deleted)" appended and no longer name the installed path.
    const std::string executable = executablePath();
    const std::optional<FileIdentity> launchIdentity = fileIdentity(executable);
    const PowerIdentity& identity = PowerIdentity::build();

    sd_event* event = nullptr;
    if (sd_event_default(&event) < 0)
        return 1;
    SdEventQueue queue(event);

    const SystemPower power(options->root);
    const SleepSwitch sleepSwitch(options->root, options->systemctl);
    PowerService::Environment env;
    // A console user given in the options wins. Otherwise the current one is looked up at each
    // call, since PowerService asks again for every switch and not just when a client connects.
    env.authorize = [console = options->consoleUser](std::uint32_t uid) {
        return consoleUserMayConnect(uid, console ? console : consoleUser());
    };
    env.disableSleep = [sleepSwitch]() -> std::optional<OwnMasks> {
        const auto made = sleepSwitch.disable();
        if (!made)
            return std::nullopt;
        // When every target was masked by this call, the record takes its short form, without a
        // list of units.
        if (made->size() == SleepSwitch::targets().size())
            return OwnMasks::everything();
        return OwnMasks{false, {made->begin(), made->end()}};
    };
    env.enableSleep = [sleepSwitch](const OwnMasks& masks) {
        if (masks.all)
            return sleepSwitch.enable();
        // Never a unit but the sleep targets, whoever filled the list.
        std::vector<std::string> units;
        for (const std::string& unit : masks.units) {
            if (isSleepTarget(unit))
                units.push_back(unit);
        }
        return sleepSwitch.enable(units);
    };
    env.sleepDisabled = [power] { return power.sleepDisabled(); };
    env.record = SessionRecord(below(options->root, identity.recordPath()));
    env.bootID = [power] { return power.bootSessionID(); };
    env.isRoot = [] { return geteuid() == 0; };
    env.grace = options->grace;
    env.idleExit = options->idleExit;
    env.exit = [event] { sd_event_exit(event, 0); };
    // Without an identity from the start there is nothing to compare, so the daemon counts as
    // current and never hands over.
    env.isCurrent = [executable, launchIdentity] {
        return !launchIdentity || fileIdentity(executable) == launchIdentity;
    };
    env.runtimeMasks = [power] {
        std::set<std::string> masked;
        for (const std::string& target : SleepSwitch::targets()) {
            // Only a definite false counts as unmasked. A target whose state is unknown is listed
            // too, so ownsMasks() answers no unless the record covers it.
            if (power.unitMaskedAtRuntime(target) != false)
                masked.insert(target);
        }
        return masked;
    };
    // Shared, because the service and the listener each hold a copy of the callback and must draw
    // on one burst.
    auto refusals = std::make_shared<RefusalLog>(journal, monotonicSeconds);
    const auto refused = [refusals](std::uint32_t uid, std::int64_t pid, std::string_view reason) {
        refusals->refused(uid, pid, reason);
    };
    env.refused = refused;
    const auto service = PowerService::create(std::move(env), queue);
    if (options->giveBack)
        return service->restoreOffline() ? 0 : 1;

    // sd-event takes the signal from a signalfd, which needs it blocked. Unblocked, SIGTERM would
    // kill the process before terminate() could give sleep back.
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    sigprocmask(SIG_BLOCK, &terminate, nullptr);
    signal(SIGPIPE, SIG_IGN);
    if (sd_event_add_signal(event, nullptr, SIGTERM, onTerminate, service.get()) < 0)
        return 1;

    // Without a socket from systemd there is no one to serve, but recovery still runs.
    // Read afresh at every connection: the installed file and the list of those an upgrade
    // replaced both change while the daemon runs.
    const auto check = [client = options->clientExecutable, replaced = below(options->root, identity.replacedPath())](int fd) {
        Listener::Peer verdict;
        const auto peer = peerCredentials(fd);
        if (!peer) {
            verdict.refusal = "no peer credentials";
            return verdict;
        }
        verdict.uid = peer->uid;
        verdict.pid = peer->pid;
        if (!peerRunsExecutable(fd, *peer, client, readReplacedExecutables(replaced)))
            verdict.refusal = "not the installed tavlin";
        return verdict;
    };
    Listener::Limits limits;
    limits.helloTimeout = options->helloTimeout;
    Listener listener(event, service, check, limits, refused);
    if (sd_listen_fds(1) == 1 && !listener.listen(SD_LISTEN_FDS_START))
        return 1;

    service->start();
    sd_event_loop(event);
    sd_event_unref(event);
    return 0;
}
