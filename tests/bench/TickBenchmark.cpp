// The cost of what runs every 2 seconds for the life of the application: one power reading
// with the two flag reads, and a whole engine tick with a running session.

#include "../app/EngineFakes.h"
#include "../daemon/FixtureRoot.h"

#include "power/PowerSource.h"
#include "Preferences.h"
#include "SessionController.h"
#include "ipc/SystemPower.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tavlin;
using namespace tavlin::testing;

namespace {

// A laptop: adapter, battery, lid, three thermal zones, and a runtime mask.
void laptop(const FixtureRoot& root)
{
    // The adapter is online, and energy_now over energy_full is 40000000 / 50000000, a charge of
    // 80 %.
    root.supply("AC", {{"type", "Mains"}, {"online", "1"}});
    root.supply("BAT0", {{"type", "Battery"}, {"energy_now", "40000000"}, {"energy_full", "50000000"}, {"status", "Charging"}});
    root.lid("open");
    // sysfs gives temperatures in thousandths of a degree: 45 °C in each zone, well below the
    // passive trip at 90 °C and the critical one at 105 °C.
    for (int zone = 0; zone < 3; ++zone)
        root.thermalZone(zone, 45000, {{"passive", 90000}, {"critical", 105000}});
    // systemd treats a unit linked to /dev/null as masked.
    root.link("run/systemd/system/sleep.target", "/dev/null");
}

// fixture picks the root that both readers work on: the temporary tree, which has the same content
// everywhere, or "/", where the timing depends on the hardware and files of the machine. The tree
// is built in both cases, before the timed loop.
void ReadingAndFlags(benchmark::State& state, bool fixture)
{
    FixtureRoot root;
    laptop(root);
    const std::string base = fixture ? root.str() : "/";
    PowerSource source(base);
    const SystemPower power(base);
    for (auto _ : state) {
        benchmark::DoNotOptimize(source.read());
        benchmark::DoNotOptimize(power.sleepDisabled());
        benchmark::DoNotOptimize(power.lidClosed());
    }
}

void TickWithASession(benchmark::State& state)
{
    FixtureRoot root;
    laptop(root);
    // Declared before preferences, whose file lies in it, so the directory is removed only after
    // preferences is gone.
    QTemporaryDir dir;
    Preferences preferences(dir.filePath("tavlin.conf"));
    preferences.setClosedLid(false);
    preferences.setKeepDisplayOn(true);
    FakeService service;
    FakeAdmin admin;
    FakeNotifier notifier;
    FakeClock clock;
    // d takes the addresses of the locals above; they are declared before engine and so outlive
    // it.
    SessionController::Dependencies d{&preferences, &service, &admin, &notifier, &clock};
    // The power source and the sleep flag are the real readers over the fixture tree, so a tick
    // includes their file access; the callback holds its own SystemPower by capture.
    fillWithStandIns(d, std::make_unique<PowerSource>(root.str()),
                     [power = SystemPower(root.str())] { return power.sleepDisabled(); });
    SessionController engine(std::move(d));
    engine.start(std::optional<Date>{});
    settle();
    for (auto _ : state)
        engine.tick();
    state.counters["ticks"] = engine.ticks();
}

} // namespace

BENCHMARK_CAPTURE(ReadingAndFlags, fixtureTree, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadingAndFlags, thisMachine, false)->Unit(benchmark::kMicrosecond);
BENCHMARK(TickWithASession)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
