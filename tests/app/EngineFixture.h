#pragma once

#include "EngineFakes.h"
#include "TempDir.h"

#include "SessionController.h"
#include "Translations.h"

#include <gtest/gtest.h>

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
            auto powerStandIn = std::make_unique<FakeSleepService>();
            auto systemStandIn = std::make_unique<FakeAssertion>();
            auto displayStandIn = std::make_unique<FakeAssertion>();
            auto readerStandIn = std::make_unique<FakeReader>();
            power = powerStandIn.get();
            system = systemStandIn.get();
            display = displayStandIn.get();
            reader = readerStandIn.get();
            reader->reading = initialReading;
            power->answers = initialAnswers;
            power->onSwitched = [this](bool disabled) { flag = disabled; };
            SessionController::Dependencies d;
            d.preferences = &preferences;
            d.service = &service;
            d.admin = &admin;
            d.notifier = &notifier;
            d.clock = &clock;
            d.power = std::move(powerStandIn);
            d.system = std::move(systemStandIn);
            d.display = std::move(displayStandIn);
            d.source = std::move(readerStandIn);
            d.sleepFlag = [this] { return flag; };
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
