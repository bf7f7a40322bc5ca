#pragma once

#include "power/PowerReader.h"

#include "ipc/SystemPower.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavlin {

// Reads batteries, adapters and thermal zones from sysfs, and the lid from logind or procfs,
// all files below `root` so that tests can use fixture trees.
class PowerSource final : public PowerReader {
public:
    // The lid as logind last reported it; absent while logind has told nothing.
    using LidReport = std::function<std::optional<bool>()>;

    explicit PowerSource(std::string root = "/", LidReport logind = {})
        : root_(std::move(root)), system_(root_), logind_(std::move(logind))
    {
    }

    PowerReading read() override;

    // Charge in percent from the two capacities: halves away from zero, limited to 0..100;
    // absent when the full capacity is not positive.
    static std::optional<int> percent(double current, double full);

private:
    // A thermal zone's trip points are firmware constants: scanned once, then only the
    // temperature is read on each call. A zone that stops answering causes a new scan.
    struct Zone {
        std::string temperature;
        std::vector<double> hot;
        std::vector<double> critical;
        std::vector<double> passive;
    };

    ThermalLevel thermal();
    void scanZones();
    std::optional<bool> lid();
    std::optional<bool> procLid();
    bool hasLid();
    std::string path(const std::string& relative) const;

    std::string root_;
    SystemPower system_;
    LidReport logind_;
    std::optional<std::vector<Zone>> zones_;
    std::optional<std::string> lidFile_; // the lid switch, found once; looked for again when it stops answering
    std::optional<bool> inputLid_;       // an input device reports a lid switch; hardware, so scanned once
};

} // namespace tavlin
