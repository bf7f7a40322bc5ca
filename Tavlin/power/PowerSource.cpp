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

// The whole first line, trimmed; for attributes that hold several words.
std::optional<std::string> line(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char buffer[256];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (got <= 0)
        return std::nullopt;
    std::string_view text(buffer, static_cast<std::size_t>(got));
    text = text.substr(0, text.find('\n'));
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return std::nullopt;
    const auto end = text.find_last_not_of(" \t");
    return std::string(text.substr(begin, end - begin + 1));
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

// Millidegrees: the band below a trip point in which a zone counts as close to it.
constexpr double closeToTrip = 5000.0;

// One internal battery: its level, and its energies where they can be told.
struct Pack {
    double fraction;                  // now over full
    std::optional<double> energyNow;  // in the same unit for every pack
    std::optional<double> energyFull;
};

// The voltage that turns charge into energy: the design voltage where the driver gives one.
std::optional<double> voltage(const std::string& dir)
{
    for (const char* name : {"voltage_min_design", "voltage_max_design", "voltage_now"}) {
        if (const auto value = number(dir + "/" + name); value && *value > 0)
            return value;
    }
    return std::nullopt;
}

std::optional<Pack> pack(const std::string& dir)
{
    const auto energyNow = number(dir + "/energy_now");
    const auto energyFull = number(dir + "/energy_full");
    // A full of 0 (some firmware before its first calibration) tells nothing: the next reading
    // down, at last the driver's own percentage, still does.
    if (energyNow && energyFull && *energyFull > 0)
        return Pack{*energyNow / *energyFull, *energyNow, *energyFull};
    const auto chargeNow = number(dir + "/charge_now");
    const auto chargeFull = number(dir + "/charge_full");
    if (chargeNow && chargeFull && *chargeFull > 0) {
        Pack result{*chargeNow / *chargeFull, std::nullopt, std::nullopt};
        // µAh × µV / 10^6 gives µWh, the unit of energy_now.
        if (const auto volts = voltage(dir)) {
            result.energyNow = *chargeNow * *volts / 1e6;
            result.energyFull = *chargeFull * *volts / 1e6;
        }
        return result;
    }
    const auto capacity = number(dir + "/capacity");
    if (!capacity)
        return std::nullopt;
    Pack result{*capacity / 100.0, std::nullopt, std::nullopt};
    // A pack that tells only its percentage is weighted by its design energy where known.
    std::optional<double> design = number(dir + "/energy_full_design");
    if (!design) {
        const auto chargeDesign = number(dir + "/charge_full_design");
        const auto volts = voltage(dir);
        if (chargeDesign && volts)
            design = *chargeDesign * *volts / 1e6;
    }
    if (design && *design > 0) {
        result.energyNow = result.fraction * *design;
        result.energyFull = *design;
    }
    return result;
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
        Zone zone{dir + "/temp", {}, {}, {}};
        for (const std::string& trip : entries(dir, "trip_point_")) {
            const auto suffix = trip.rfind("_type");
            if (suffix == std::string::npos || suffix + 5 != trip.size())
                continue;
            const auto type = word(dir + "/" + trip);
            const auto limit = number(dir + "/" + trip.substr(0, suffix) + "_temp");
            if (!type || !limit || *limit <= 0)
                continue;
            if (*type == "critical")
                zone.critical.push_back(*limit);
            else if (*type == "hot")
                zone.hot.push_back(*limit);
            else if (*type == "passive")
                zone.passive.push_back(*limit);
        }
        if (!zone.critical.empty() || !zone.hot.empty() || !zone.passive.empty())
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
        const double t = *temperature;
        // The kernel powers the machine off at a critical trip: the overheat stop must act
        // before it, so being close to that trip, or at a hot one, is already critical.
        const auto reached = [t](const std::vector<double>& trips, double margin) {
            return std::any_of(trips.begin(), trips.end(), [&](double limit) { return t >= limit - margin; });
        };
        ThermalLevel level = ThermalLevel::nominal;
        if (reached(zone.hot, 0) || reached(zone.critical, closeToTrip))
            level = ThermalLevel::critical;
        else if (reached(zone.passive, 0))
            level = ThermalLevel::serious;
        else if (!zone.passive.empty()
                 && t >= *std::min_element(zone.passive.begin(), zone.passive.end()) - closeToTrip)
            level = ThermalLevel::fair;
        highest = std::max(highest, level);
    }
    return highest;
}

std::optional<bool> PowerSource::procLid()
{
    if (lidFile_) {
        if (const auto closed = SystemPower::lidStateIn(*lidFile_))
            return closed;
    }
    lidFile_ = system_.lidStateFile();
    return lidFile_ ? SystemPower::lidStateIn(*lidFile_) : std::nullopt;
}

bool PowerSource::hasLid()
{
    if (!entries(path("/proc/acpi/button/lid")).empty())
        return true;
    if (!inputLid_) {
        // Many laptops expose the lid only as an input switch: SW_LID is bit 0 of the switch
        // bitmap, whose last word holds the lowest bits.
        inputLid_ = false;
        const std::string base = path("/sys/class/input");
        for (const std::string& device : entries(base, "input")) {
            const auto bits = line(base + "/" + device + "/capabilities/sw");
            if (!bits)
                continue;
            const auto blank = bits->find_last_of(' ');
            const std::string last = blank == std::string::npos ? *bits : bits->substr(blank + 1);
            char* end = nullptr;
            const unsigned long long mask = std::strtoull(last.c_str(), &end, 16);
            if (end != last.c_str() && *end == '\0' && (mask & 1u)) {
                inputLid_ = true;
                break;
            }
        }
    }
    return *inputLid_;
}

std::optional<bool> PowerSource::lid()
{
    if (!hasLid())
        return std::nullopt; // a desktop: logind's false would only mean "no lid"
    if (logind_) {
        if (const auto closed = logind_())
            return closed;
    }
    return procLid();
}

PowerReading PowerSource::read()
{
    PowerReading reading;
    reading.lidClosed = lid();
    reading.thermal = thermal();

    const std::string base = path("/sys/class/power_supply");
    bool internalBattery = false;
    bool adapterOnline = false;
    std::vector<Pack> packs;
    for (const std::string& supply : entries(base)) {
        const std::string dir = base + "/" + supply;
        const auto type = word(dir + "/type");
        if (!type)
            continue;
        if (*type == "Mains" || *type == "USB") {
            // 2 is "online, programmable": a USB-PD charger with PPS.
            const auto online = number(dir + "/online");
            adapterOnline = adapterOnline || online == 1.0 || online == 2.0;
            continue;
        }
        // UPS units and the batteries of mice and keyboards are not this machine's battery,
        // nor is an empty bay.
        if (*type != "Battery" || word(dir + "/scope") == "Device" || number(dir + "/present") == 0.0)
            continue;
        internalBattery = true;
        reading.charging = reading.charging || word(dir + "/status") == "Charging";
        if (const auto found = pack(dir))
            packs.push_back(*found);
    }
    // Several packs read as one, as the desktop's battery indicator shows them: their summed
    // energy over their summed full energy, or the mean of their levels where an energy is unknown.
    const bool energies = std::all_of(packs.begin(), packs.end(), [](const Pack& p) { return p.energyFull.has_value(); });
    double now = 0, full = 0;
    for (const Pack& p : packs) {
        now += energies ? *p.energyNow : p.fraction;
        full += energies ? *p.energyFull : 1.0;
    }
    if (!packs.empty())
        reading.battery = percent(now, full);
    reading.onBattery = internalBattery && !adapterOnline;
    return reading;
}

} // namespace tavlin
