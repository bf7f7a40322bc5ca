// Measures the sleep switch against the real systemd of the machine it runs on: the masks made
// by the manager directly against those made by systemctl. It switches this machine's sleep off
// and on, so run it by hand, as root, inside a throw-away box: `pid1_switch_bench [rounds]`.

#include "SleepSwitch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using tavlin::SleepSwitch;
using Clock = std::chrono::steady_clock;

namespace {

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void print(const char* what, std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    std::printf("%-26s min %7.2f ms  median %7.2f ms  max %7.2f ms  (%zu)\n", what, samples.front(),
                samples[samples.size() / 2], samples.back(), samples.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (geteuid() != 0 || getpid() == 1) {
        std::fprintf(stderr, "pid1_switch_bench: run as root under a systemd that may be switched\n");
        return 1;
    }
    // One step by the manager, for looking at the manager's view in between.
    if (argc > 1 && (std::string(argv[1]) == "off" || std::string(argv[1]) == "on")) {
        const SleepSwitch sleepSwitch;
        const bool ok = std::string(argv[1]) == "off" ? sleepSwitch.disable().has_value() : sleepSwitch.enable();
        return ok ? 0 : 2;
    }
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    for (const auto via : {SleepSwitch::Via::tool, SleepSwitch::Via::managerOrTool}) {
        const SleepSwitch sleepSwitch("/", "/usr/bin/systemctl", via);
        std::vector<double> off, on;
        for (int i = 0; i < rounds; ++i) {
            auto t = Clock::now();
            if (!sleepSwitch.disable()) {
                std::fprintf(stderr, "switch-off failed\n");
                return 2;
            }
            off.push_back(millisecondsSince(t));
            t = Clock::now();
            if (!sleepSwitch.enable()) {
                std::fprintf(stderr, "switch-on failed\n");
                return 2;
            }
            on.push_back(millisecondsSince(t));
        }
        const bool tool = via == SleepSwitch::Via::tool;
        print(tool ? "systemctl: switch-off" : "manager: switch-off", off);
        print(tool ? "systemctl: switch-on" : "manager: switch-on", on);
    }
    return 0;
}
