#include "power/PowerSource.h"

#include <algorithm>
#include <cmath>
#include <dirent.h>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace tavlin {

namespace {

std::vector<std::string> entries(const std::string& directory, const std::string& prefix = {})
{
    std::vector<std::string> names;
    DIR* dir = opendir(directory.c_str());
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name.compare(0, prefix.size(), prefix) == 0)
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// sysfs attributes are short: one read of a small buffer, no streams. This runs on every
// tick for the life of the application.
std::optional<std::string> word(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char buffer[64];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (got <= 0)
        return std::nullopt;
    std::string_view text(buffer, static_cast<std::size_t>(got));
    const auto begin = text.find_first_not_of(" \t\n");
    if (begin == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(begin);
    return std::string(text.substr(0, text.find_first_of(" \t\n")));
}

std::optional<double> number(const std::string& file)
{
    const auto text = word(file);
    if (!text)
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text->c_str(), &end);
    if (end == text->c_str() || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::string PowerSource::path(const std::string& relative) const
{
    return root_ == "/" ? relative : root_ + relative;
}

std::optional<int> PowerSource::percent(double current, double full)
{
    if (!(full > 0))
        return std::nullopt;
    const double value = std::round(current * 100.0 / full); // halves away from zero
    return static_cast<int>(std::clamp(value, 0.0, 100.0));
}

void PowerSource::scanZones()
{
    const std::string base = path("/sys/class/thermal");
    std::vector<Zone> zones;
    for (const std::string& name : entries(base, "thermal_zone")) {
        const std::string dir = base + "/" + name;
        Zone zone{dir + "/temp", {}};
        for (const std::string& trip : entries(dir, "trip_point_")) {
            const auto suffix = trip.rfind("_type");
            if (suffix == std::string::npos || suffix + 5 != trip.size())
                continue;
            const auto type = word(dir + "/" + trip);
            const auto limit = number(dir + "/" + trip.substr(0, suffix) + "_temp");
            if (!type || !limit || *limit <= 0)
                continue;
            if (*type == "critical")
                zone.trips.emplace_back(*limit, ThermalLevel::critical);
            else if (*type == "hot")
                zone.trips.emplace_back(*limit, ThermalLevel::serious);
            else if (*type == "passive")
                zone.trips.emplace_back(*limit, ThermalLevel::fair);
        }
        if (!zone.trips.empty())
            zones.push_back(std::move(zone));
    }
    zones_ = std::move(zones);
}

ThermalLevel PowerSource::thermal()
{
    if (!zones_)
        scanZones();
    ThermalLevel highest = ThermalLevel::nominal;
    for (const Zone& zone : *zones_) {
        const auto temperature = number(zone.temperature);
        if (!temperature) {
            zones_.reset(); // the zones changed; look again next time
            continue;
        }
        for (const auto& [limit, level] : zone.trips) {
            if (*temperature >= limit)
                highest = std::max(highest, level);
        }
    }
    return highest;
}

std::optional<bool> PowerSource::lid()
{
    if (lidFile_) {
        if (const auto closed = SystemPower::lidStateIn(*lidFile_))
            return closed;
    }
    lidFile_ = system_.lidStateFile();
    return lidFile_ ? SystemPower::lidStateIn(*lidFile_) : std::nullopt;
}

PowerReading PowerSource::read()
{
    PowerReading reading;
    reading.lidClosed = lid();
    reading.thermal = thermal();

    const std::string base = path("/sys/class/power_supply");
    bool internalBattery = false;
    bool adapterOnline = false;
    for (const std::string& supply : entries(base)) {
        const std::string dir = base + "/" + supply;
        const auto type = word(dir + "/type");
        if (!type)
            continue;
        if (*type == "Mains" || *type == "USB") {
            adapterOnline = adapterOnline || number(dir + "/online") == 1.0;
            continue;
        }
        // UPS units and the batteries of mice and keyboards are not this machine's battery.
        if (*type != "Battery" || word(dir + "/scope") == "Device")
            continue;
        internalBattery = true;
        if (reading.battery)
            continue;
        std::optional<double> current = number(dir + "/energy_now");
        std::optional<double> full = number(dir + "/energy_full");
        if (!current || !full) {
            current = number(dir + "/charge_now");
            full = number(dir + "/charge_full");
        }
        if (!current || !full) {
            current = number(dir + "/capacity");
            full = current ? std::optional<double>(100.0) : std::nullopt;
        }
        if (!current || !full)
            continue;
        const auto charge = percent(*current, *full);
        if (!charge)
            continue; // a full capacity of zero says nothing; try the next battery
        reading.battery = charge;
        reading.charging = word(dir + "/status") == "Charging";
    }
    reading.onBattery = internalBattery && !adapterOnline;
    return reading;
}

} // namespace tavlin
