#pragma once

#include "PowerReader.h"

#include "ipc/SystemPower.h"

#include <optional>
#include <string>

namespace tavlin {

// Reads batteries, adapters and thermal zones from sysfs, and the lid from procfs, all below
// `root` so that tests can use fixture trees.
class PowerSource final : public PowerReader {
public:
    explicit PowerSource(std::string root = "/") : root_(std::move(root)), system_(root_) {}

    PowerReading read() override;

    // Charge in percent from the two capacities: halves away from zero, limited to 0..100;
    // absent when the full capacity is not positive.
    static std::optional<int> percent(double current, double full);

private:
    ThermalLevel thermal() const;
    std::string path(const std::string& relative) const;

    std::string root_;
    SystemPower system_;
};

} // namespace tavlin
