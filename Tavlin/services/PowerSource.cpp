/*
 * Builds a power reading from small text files below a root directory. read() takes the lid state
 * from system_, the heat level from thermal(), and then walks the power supplies once to collect
 * the adapter state and the first usable battery charge. Directory and file access here goes
 * through entries(), word() and number(), which answer a missing or unreadable file with an empty
 * result, so absent hardware lowers the detail of a reading instead of failing it.
 */
#include "PowerSource.h"

#include <algorithm>
#include <cmath>
#include <dirent.h>
#include <fstream>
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
    // readdir() promises no order, so the sort makes the choice of battery repeatable: BAT0 comes
    // before BAT1.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> word(const std::string& file)
{
    std::ifstream in(file);
    std::string text;
    if (!(in >> text))
        return std::nullopt;
    return text;
}

std::optional<double> number(const std::string& file)
{
    std::ifstream in(file);
    double value = 0;
    if (!(in >> value) || !std::isfinite(value))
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
    // Written as !(full > 0) so that NaN is refused too. 25 of 200 gives 12.5, hence 13; 105 of
    // 100 is held at 100.
    if (!(full > 0))
        return std::nullopt;
    const double value = std::round(current * 100.0 / full); // halves away from zero
    return static_cast<int>(std::clamp(value, 0.0, 100.0));
}

ThermalLevel PowerSource::thermal() const
{
    const std::string base = path("/sys/class/thermal");
    ThermalLevel highest = ThermalLevel::nominal;
    for (const std::string& zone : entries(base, "thermal_zone")) {
        const std::string dir = base + "/" + zone;
        const auto temperature = number(dir + "/temp");
        if (!temperature)
            continue;
        for (const std::string& trip : entries(dir, "trip_point_")) {
            // For trip_point_0_type the suffix starts at 12, and 12 + 5 is the name's length, 17;
            // the limit is then read from trip_point_0_temp. Other trip_point_ files are skipped.
            const auto suffix = trip.rfind("_type");
            if (suffix == std::string::npos || suffix + 5 != trip.size())
                continue;
            const auto type = word(dir + "/" + trip);
            const auto limit = number(dir + "/" + trip.substr(0, suffix) + "_temp");
            if (!type || !limit || *limit <= 0 || *temperature < *limit)
                continue;
            ThermalLevel level = ThermalLevel::nominal;
            if (*type == "critical")
                level = ThermalLevel::critical;
            else if (*type == "hot")
                level = ThermalLevel::serious;
            else if (*type == "passive")
                level = ThermalLevel::fair;
            // This needs ThermalLevel's enumerators to rise with severity, since std::max compares
            // their values.
            highest = std::max(highest, level);
        }
    }
    return highest;
}

PowerReading PowerSource::read()
{
    PowerReading reading;
    reading.lidClosed = system_.lidClosed();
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
        // Set before the capacities are read, so a battery with an unreadable charge still counts
        // towards onBattery.
        internalBattery = true;
        if (reading.battery)
            continue;
        std::optional<double> current = number(dir + "/energy_now");
        std::optional<double> full = number(dir + "/energy_full");
        // Energy and charge have different units, so the two values are replaced as a pair and
        // never mixed.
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
    // Without an internal battery this is false, even if no adapter reports being online.
    reading.onBattery = internalBattery && !adapterOnline;
    return reading;
}

} // namespace tavlin
