// The cost of one published change of the engine while a session runs: the panel's model
// derives its values again and the main window's bindings read them, offscreen.

#include "../app/EngineFakes.h"

#include "ControlPanelModel.h"
#include "MainWindowController.h"
#include "Preferences.h"
#include "SessionController.h"
#include "Translations.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tavlin;
using namespace tavlin::testing;

namespace {

struct Running {
    QTemporaryDir dir;
    Preferences preferences{dir.filePath("tavlin.conf")};
    FakeService service;
    FakeAdmin admin;
    FakeNotifier notifier;
    FakeClock clock;
    std::unique_ptr<SessionController> engine;

    Running()
    {
        preferences.setClosedLid(false);
        preferences.setKeepDisplayOn(true);
        preferences.setLength(SessionLength::hours2);
        SessionController::Dependencies d{&preferences, &service, &admin, &notifier, &clock};
        auto reader = std::make_unique<FakeReader>();
        reader->reading = {.battery = 64, .onBattery = true};
        fillWithStandIns(d, std::move(reader), [] { return std::optional<bool>(false); });
        engine = std::make_unique<SessionController>(std::move(d));
        engine->start();
        settle();
    }
};

// Two seconds of virtual time, outside the measurement: the stand-in clock runs the main loop
// to its end after every 50 ms step (2 ms a call), which the program's real timer never does.
void moveOn(benchmark::State& state, Running& run)
{
    state.PauseTiming();
    run.clock.advance(2, 2000);
    state.ResumeTiming();
}

void TickAlone(benchmark::State& state)
{
    Running run;
    for (auto _ : state) {
        moveOn(state, run);
        run.engine->tick();
    }
}

void ModelDerivation(benchmark::State& state)
{
    Running run;
    ControlPanelModel panel(*run.engine, run.preferences);
    for (auto _ : state) {
        emit run.engine->changed();
        // What a view reads after one change.
        benchmark::DoNotOptimize(panel.tileDetail());
        benchmark::DoNotOptimize(panel.lidDetail());
        benchmark::DoNotOptimize(panel.displayDetail());
        benchmark::DoNotOptimize(panel.lengthDetail());
        benchmark::DoNotOptimize(panel.noticeTitle());
        benchmark::DoNotOptimize(panel.batteryText());
        benchmark::DoNotOptimize(panel.powerSourceText());
        benchmark::DoNotOptimize(panel.lengthTitles());
    }
}

void ModelAndMainWindow(benchmark::State& state)
{
    Running run;
    ControlPanelModel panel(*run.engine, run.preferences);
    QQmlEngine views;
    MainWindowController window(views, panel, run.preferences.store());
    for (auto _ : state) {
        moveOn(state, run);
        run.engine->tick(); // publishes `now` and the remaining time: every binding reads again
    }
    state.counters["ticks"] = run.engine->ticks();
}

} // namespace

BENCHMARK(TickAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(ModelDerivation)->Unit(benchmark::kMicrosecond);
BENCHMARK(ModelAndMainWindow)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Translations::install("uk");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
