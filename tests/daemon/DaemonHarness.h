#pragma once

#include "FixtureRoot.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tavlin::testing {

inline constexpr uid_t consoleUid = 65534;   // "nobody" stands for the user at the console
inline constexpr uid_t otherUid = 65533;

// Waits for a condition, checking often; false when it did not hold within the limit.
bool waitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds limit = std::chrono::seconds(10));

// A client process: the probe run as some user, fed commands through a pipe.
class Probe {
public:
    Probe(const std::string& executable, const std::string& socket, uid_t uid,
          const std::vector<std::string>& extra = {});
    ~Probe();
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    // The probe's next line of output; empty when it ended, "(no answer)" after 10 s of silence.
    std::string line();
    // Sends a command and gives the answer line.
    std::string ask(const std::string& command);
    // Sends a command without waiting for an answer.
    void send(const std::string& command);
    void kill(int signal);
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    FILE* out_ = nullptr;
};

// The real daemon, started on demand by systemd-socket-activate on a socket in a fixture root,
// with the real systemctl --root as its sleep switch.
class DaemonHarness {
public:
    // `client` is the executable the daemon accepts; a copy of it is made in the fixture root.
    explicit DaemonHarness(const std::string& client = TAVLIN_PROBE);
    ~DaemonHarness();

    FixtureRoot& root() { return root_; }
    const std::string& socket() const { return socket_; }
    std::string probeExecutable() const { return probe_; }
    std::string recordPath() const;
    std::string bootID() const { return "11111111-2222-3333-4444-555555555555"; }

    // Listens; the daemon itself starts with the first connection.
    void start(const std::vector<std::string>& extra = {});
    // The daemons started from now on may hold at most this many descriptors.
    void limitDescriptors(int count) { descriptorLimit_ = count; }
    // Waits for the daemon process to end and gives its exit status (-1 on a signal).
    std::optional<int> wait(std::chrono::milliseconds limit = std::chrono::seconds(10));
    void kill(int signal);
    // Kills and waits for every process the daemons of this harness started.
    void reap();
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    bool masked() const;
    std::optional<std::string> record() const;
    // Masks the targets offline, as a daemon that crashed while holding would leave them.
    void maskOffline() const;

    std::string log() const;

private:
    FixtureRoot root_;
    std::string socket_;
    std::string probe_;
    pid_t pid_ = -1;
    std::vector<pid_t> groups_;
    std::optional<int> descriptorLimit_;
};

} // namespace tavlin::testing
