#pragma once

#include "EngineFakes.h"
#include "TempDir.h"

#include "SessionController.h"
#include "Translations.h"

#include <gtest/gtest.h>

namespace tavlin {

// Readable failures.
inline void PrintTo(const Problem& problem, std::ostream* out)
{
    // Indexed by kind(), so the names must keep the order of the enumerators, and a new kind needs
    // its name here.
    static const char* const names[] = {"registrationFailed", "cannotStart", "needsApproval", "serviceUnavailable",
                                        "legacyService", "restoreFailed", "sleepRestoredElsewhere", "assertionFailed"};
    *out << names[static_cast<int>(problem.kind())];
    if (!problem.text().isEmpty())
        *out << "(" << problem.text().toStdString() << ")";
    if (problem.reason())
        *out << "(" << problem.reason()->rawValue() << ")";
}

} // namespace tavlin

namespace tavlin::testing {

// An engine over stand-ins, in virtual time, with its settings in a temporary file.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() : preferences(dir.file("tavlin.conf"))
    {
        Translations::install("uk");
        preferences.setClosedLid(false);
    }

    SessionController& engine()
    {
        if (!controller) {
            auto readerStandIn = std::make_unique<FakeReader>();
            // Taken before the unique_ptr is moved away; from then on this pointer only observes.
            reader = readerStandIn.get();
            reader->reading = initialReading;
            SessionController::Dependencies d{&preferences, &service, &admin, &notifier, &clock};
            const StandIns standIns = fillWithStandIns(d, std::move(readerStandIn), [this] { return flag; });
            power = standIns.power;
            system = standIns.system;
            display = standIns.display;
            power->answers = initialAnswers;
            power->onSwitched = [this](bool disabled) { flag = disabled; };
            power->clock = &clock;
            controller = std::make_unique<SessionController>(std::move(d));
        }
        return *controller;
    }

    ~EngineTest() override
    {
        clock.advance(30); // let every started task finish before the engine goes
        controller.reset();
        settle();
    }

    // Needs engine() to have run, as reader is null until then. Before that, set initialReading.
    void setReading(const PowerReading& r) { reader->reading = r; }

    TempDir dir;
    Preferences preferences;
    FakeClock clock;
    FakeService service;
    FakeAdmin admin;
    FakeNotifier notifier;
    PowerReading initialReading{.battery = 80, .onBattery = false, .charging = false, .lidClosed = false};
    std::deque<bool> initialAnswers;
    std::optional<bool> flag = false;
    FakeSleepService* power = nullptr;
    FakeAssertion* system = nullptr;
    FakeAssertion* display = nullptr;
    FakeReader* reader = nullptr;
    std::unique_ptr<SessionController> controller;
};

} // namespace tavlin::testing
