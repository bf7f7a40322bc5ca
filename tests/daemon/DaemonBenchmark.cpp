// Measures the real daemon: the first reply when it is started on demand, the round trip of a
// request, and its peak memory. Run as root: `daemon_bench`. The client side runs in a child
// process as the console user, which the daemon accepts because it is this very executable.

#include "DaemonHarness.h"

#include "ProtocolClient.h"
#include "SleepSwitch.h"

#include "ipc/PowerProtocol.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace tavlin::PowerProtocol;
using namespace tavlin::testing;
using tavlin::testing::ProtocolClient;
using Clock = std::chrono::steady_clock;

namespace {

std::string self()
{
    char path[PATH_MAX] = {};
    // readlink adds no terminator, so one byte is held back and the string's length comes from n;
    // a failed call gives an empty path.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string(path, static_cast<std::size_t>(n > 0 ? n : 0));
}

double microsecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The client side, in the child: prints one line of microsecond figures.
int clientMain(const std::string& mode, const std::string& socketPath, int rounds)
{
    ProtocolClient c;
    // The clock starts before the connection because connecting is what starts the daemon: in
    // "first" mode the figure covers that start, the greeting and one ready request.
    const auto start = Clock::now();
    if (!c.connect(socketPath) || !c.greet())
        return 3;
    // False both when no reply came and when the daemon answered with false, so a refused switch
    // ends the client with 4 instead of being timed.
    const auto succeeds = [&](Selector selector, bool disabled) {
        const auto reply = c.request(selector, disabled);
        return reply && reply->value;
    };
    if (mode == "first") {
        if (!succeeds(Selector::ready, false))
            return 4;
        std::printf("%f\n", microsecondsSince(start));
        return 0;
    }
    std::vector<double> samples;
    for (int i = 0; i < rounds; ++i) {
        const auto t = Clock::now();
        // In "pair" mode one sample covers two requests, sleep off and then on again, so every
        // round starts with sleep allowed. In "ready" mode the second half is skipped and a sample
        // is one request.
        if (!succeeds(mode == "ready" ? Selector::ready : Selector::setSleepDisabled, mode == "pair")
            || (mode == "pair" && !succeeds(Selector::setSleepDisabled, false)))
            return 4;
        samples.push_back(microsecondsSince(t));
    }
    // Sorting puts the smallest sample first and the largest last; the middle index takes the
    // upper median, so 40 samples give element 20. It needs at least one round, since an empty
    // vector has no front.
    std::sort(samples.begin(), samples.end());
    std::printf("%f %f %f\n", samples.front(), samples[samples.size() / 2], samples.back());
    return 0;
}

// Negative means "no figure": callers recognise a failed client by min < 0.
struct Figures {
    double min = -1, median = -1, max = -1;
};

// Runs this executable as the console user in client mode and gives its figures.
Figures runClient(const DaemonHarness& daemon, const std::string& mode, int rounds = 1)
{
    int out[2];
    if (pipe(out) != 0)
        std::abort();
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        // The group is changed first, because after setuid the process is no longer root and may
        // not change it.
        if (setgid(consoleUid) != 0 || setuid(consoleUid) != 0)
            _exit(126);
        // The copy in the fixture root is run, not this file itself, because the copy is the one
        // the daemon was told to accept.
        const std::string exe = daemon.probeExecutable();
        const std::string count = std::to_string(rounds);
        execl(exe.c_str(), exe.c_str(), "--client", mode.c_str(), daemon.socket().c_str(), count.c_str(), nullptr);
        _exit(127);
    }
    // With the parent's write end closed, the read below ends with 0 if the child exits without
    // printing; left open, it would wait forever.
    close(out[1]);
    char buffer[128] = {};
    // One read is enough: the client prints a single short line, which leaves its buffer when it
    // exits. The last byte stays zero, so sscanf gets a terminated string.
    const ssize_t got = read(out[0], buffer, sizeof buffer - 1);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Figures figures;
    // One parsed number is enough, since "first" mode prints only one; a nonzero exit discards
    // whatever was printed.
    if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0
        || std::sscanf(buffer, "%lf %lf %lf", &figures.min, &figures.median, &figures.max) < 1)
        return {};
    // A single figure stands for all three: "812.5" alone fills min, and median and max, still -1,
    // become 812.5 too.
    if (figures.median < 0)
        figures.median = figures.max = figures.min;
    return figures;
}

// Scans the status file word by word up to the kernel's high-water mark of resident memory, given
// in kB; -1 when the file cannot be read, so the process must still exist.
long peakResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = -1;
    while (status >> key) {
        if (key == "VmHWM:") {
            status >> value;
            break;
        }
    }
    return value;
}

// Every iteration builds a new fixture root and a new listening socket, so each client finds no
// daemon running. Manual time keeps that preparation and the teardown out of the figure.
void FirstReplyOnDemand(benchmark::State& state)
{
    for (auto _ : state) {
        DaemonHarness daemon(self());
        daemon.start();
        const double us = runClient(daemon, "first").min;
        if (us < 0) {
            state.SkipWithError("client failed");
            return;
        }
        // The library expects seconds: 25000 µs is passed as 0.025.
        state.SetIterationTime(us / 1e6);
        daemon.kill(SIGKILL);
        daemon.wait();
    }
}

void RoundTrip(benchmark::State& state, const char* mode, int rounds)
{
    DaemonHarness daemon(self());
    daemon.start();
    // One client, many requests: the figures are over single requests.
    for (auto _ : state) {
        const Figures figures = runClient(daemon, mode, rounds);
        if (figures.min < 0) {
            state.SkipWithError("client failed");
            return;
        }
        // The reported time is the client's median, not the whole run, so starting the client
        // process and connecting do not count.
        state.SetIterationTime(figures.median / 1e6);
        state.counters["min_us"] = figures.min;
        state.counters["median_us"] = figures.median;
        state.counters["max_us"] = figures.max;
    }
    // Read before the signal, because the /proc entry goes away with the process.
    state.counters["daemon_peak_rss_KiB"] = static_cast<double>(peakResidentKiB(daemon.pid()));
    daemon.kill(SIGTERM);
    daemon.wait();
}

// The sleep switch alone, as the daemon runs it: to subtract from the pair's round trip.
void SleepToolAlone(benchmark::State& state)
{
    FixtureRoot root;
    root.installSleepTargets();
    const tavlin::SleepSwitch sleepSwitch(root.str());
    for (auto _ : state) {
        const auto t = Clock::now();
        // Both directions are run, as in a "pair" sample, which also leaves the targets unmasked
        // for the next iteration.
        if (!sleepSwitch.set(true) || !sleepSwitch.set(false)) {
            state.SkipWithError("systemctl failed");
            return;
        }
        state.SetIterationTime(microsecondsSince(t) / 1e6);
    }
}

} // namespace

double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double most(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// Each start is one repetition: min, median and max over them.
BENCHMARK(FirstReplyOnDemand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(20)
    ->ComputeStatistics("min", least)->ComputeStatistics("max", most)->ReportAggregatesOnly(true);
// One iteration suffices here, since its client already makes 500 requests.
BENCHMARK_CAPTURE(RoundTrip, ready, "ready", 500)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);
BENCHMARK_CAPTURE(RoundTrip, switchOffAndOn, "pair", 40)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SleepToolAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char** argv)
{
    // Must come before the root check: runClient's child has already become the console user. The
    // five arguments are the program, "--client", the mode, the socket and the rounds.
    if (argc == 5 && std::string(argv[1]) == "--client")
        return clientMain(argv[2], argv[3], std::atoi(argv[4]));
    if (geteuid() != 0) {
        std::fprintf(stderr, "daemon_bench needs root\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
