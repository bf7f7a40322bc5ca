#include "DaemonHarness.h"

#include "daemon/SessionRecord.h"
#include "ipc/PowerIdentity.h"
#include "ipc/SystemPower.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tavlin::testing {

namespace {

// In a forked child: becomes the program of args[0], or ends with 127.
[[noreturn]] void execAll(std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

} // namespace

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

Probe::Probe(const std::string& executable, const std::string& socket, uid_t uid,
             const std::vector<std::string>& extra)
{
    std::vector<std::string> args{executable, socket};
    args.insert(args.end(), extra.begin(), extra.end());
    int input[2];
    int output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
        std::abort();
    pid_ = fork();
    if (pid_ == 0) {
        dup2(input[0], 0);
        dup2(output[1], 1);
        if (uid != 0) {
            setgroups(0, nullptr);
            if (setgid(uid) != 0 || setuid(uid) != 0)
                _exit(126);
        }
        execAll(args);
    }
    close(input[0]);
    close(output[1]);
    in_ = input[1];
    out_ = fdopen(output[0], "r");
}

Probe::~Probe()
{
    if (in_ >= 0)
        close(in_);
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_)
        fclose(out_);
}

std::string Probe::line()
{
    // A probe that hangs fails the test instead of hanging it.
    pollfd ready{fileno(out_), POLLIN, 0};
    if (out_->_IO_read_ptr == out_->_IO_read_end && poll(&ready, 1, 10000) <= 0)
        return "(no answer)";
    char buffer[256];
    if (!fgets(buffer, sizeof buffer, out_))
        return {};
    std::string text(buffer);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

void Probe::send(const std::string& command)
{
    const std::string text = command + "\n";
    if (write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        std::abort();
}

std::string Probe::ask(const std::string& command)
{
    send(command);
    return line();
}

void Probe::kill(int signal)
{
    ::kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

DaemonHarness::DaemonHarness(const std::string& client)
{
    // The daemon's children (systemctl) come back to us when the daemon dies, so that they can
    // be waited for before their files are removed.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    root_.installSleepTargets();
    root_.write("proc/sys/kernel/random/boot_id", bootID() + "\n");
    std::filesystem::create_directories(root_.path() / "var/lib");
    socket_ = (root_.path() / "power.sock").string();
    // The client executable must be root's and writable by no one else, and the console user
    // must be able to run it.
    probe_ = (root_.path() / "tavlin").string();
    std::filesystem::copy_file(client, probe_);
    chmod(probe_.c_str(), 0755);
}

DaemonHarness::~DaemonHarness()
{
    reap();
}

void DaemonHarness::reap()
{
    // Every process of every daemon this harness started, and every tool they ran, ends before
    // the fixture root goes: a systemctl still writing there would race the removal.
    for (const pid_t group : groups_) {
        ::kill(-group, SIGKILL);
        while (waitpid(-group, nullptr, 0) > 0 || errno == EINTR) {
        }
    }
    groups_.clear();
    pid_ = -1;
}

std::string DaemonHarness::recordPath() const
{
    return root_.str() + PowerIdentity::build().recordPath();
}

void DaemonHarness::start(const std::vector<std::string>& extra)
{
    unlink(socket_.c_str());
    std::vector<std::string> args{"/usr/bin/systemd-socket-activate", "-l", socket_, TAVLIN_DAEMON,
                                  "--root", root_.str(), "--client", probe_,
                                  "--console-uid", std::to_string(consoleUid)};
    args.insert(args.end(), extra.begin(), extra.end());
    const std::string logPath = (root_.path() / "daemon.log").string();
    pid_ = fork();
    if (pid_ == 0) {
        setpgid(0, 0);
        if (descriptorLimit_) {
            const rlimit limit{static_cast<rlim_t>(*descriptorLimit_), static_cast<rlim_t>(*descriptorLimit_)};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
                _exit(126);
        }
        // The socket must let the console user connect; the daemon checks every peer itself.
        umask(0);
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(log, 1);
        dup2(log, 2);
        execAll(args);
    }
    setpgid(pid_, pid_);
    groups_.push_back(pid_);
    // The tool reports once it listens; the socket then gets the mode the installed unit gives it.
    const auto before = log().size();
    waitFor([&] { return log().find("Listening on", before) != std::string::npos; });
    chmod(socket_.c_str(), 0666);
}

std::optional<int> DaemonHarness::wait(std::chrono::milliseconds limit)
{
    int status = 0;
    std::optional<int> result;
    const bool ended = waitFor(
        [&] {
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return true;
            }
            return false;
        },
        limit);
    if (ended)
        pid_ = -1;
    return result;
}

void DaemonHarness::kill(int signal)
{
    ::kill(pid_, signal);
}

bool DaemonHarness::masked() const
{
    return SystemPower(root_.str()).sleepDisabled() == true;
}

std::optional<std::string> DaemonHarness::record() const
{
    return SessionRecord(recordPath()).load();
}

void DaemonHarness::maskOffline() const
{
    const std::string command = "/usr/bin/systemctl --root=" + root_.str()
        + " --runtime mask sleep.target suspend.target hibernate.target hybrid-sleep.target"
          " suspend-then-hibernate.target >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        std::abort();
}

std::string DaemonHarness::log() const
{
    std::ifstream in(root_.path() / "daemon.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace tavlin::testing
