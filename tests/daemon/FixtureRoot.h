/*
 * Builds a throw-away directory tree that code taking a root path can be pointed at. The
 * constructor creates the directory and the destructor deletes it with everything below, so the
 * object has to outlive whatever reads the tree. The helpers for hardware go through write, which
 * creates missing parent directories, so they can be called in any order.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <vector>
#include <string>

namespace tavlin::testing {

// A temporary directory standing in for "/": sysfs, procfs and systemd paths below it.
class FixtureRoot {
public:
    FixtureRoot()
    {
        char name[] = "/tmp/tavlin-root-XXXXXX";
        path_ = mkdtemp(name);
        // mkdtemp creates the directory with mode 0700; 0755 lets processes under another uid
        // reach what lies below it.
        std::filesystem::permissions(path_, std::filesystem::perms(0755));
    }
    ~FixtureRoot() { std::filesystem::remove_all(path_); }
    // A copy would delete the same directory while the first object still used it.
    FixtureRoot(const FixtureRoot&) = delete;
    FixtureRoot& operator=(const FixtureRoot&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // A leading slash in the argument would replace path_ altogether, so names are given without
    // one.
    std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }

    void write(const std::string& relative, const std::string& text) const
    {
        const auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    void link(const std::string& relative, const std::string& target) const
    {
        const auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        // create_symlink fails on an existing name. remove takes away a link itself, not its
        // target, and accepts a missing file.
        std::filesystem::remove(file);
        std::filesystem::create_symlink(target, file);
    }

    // A power supply of sysfs: its attribute files, each a line.
    void supply(const std::string& name, const std::map<std::string, std::string>& attributes) const
    {
        for (const auto& [attribute, text] : attributes)
            write("sys/class/power_supply/" + name + "/" + attribute, text + "\n");
    }
    // A thermal zone at a temperature, with its trip points (type, temperature) in order.
    void thermalZone(int index, int temperature, const std::vector<std::pair<std::string, int>>& trips) const
    {
        // thermalZone(0, 45000, {{"passive", 95000}}) writes 45000 to temp, passive to
        // trip_point_0_type and 95000 to trip_point_0_temp.
        const std::string dir = "sys/class/thermal/thermal_zone" + std::to_string(index) + "/";
        write(dir + "temp", std::to_string(temperature) + "\n");
        for (std::size_t i = 0; i < trips.size(); ++i) {
            write(dir + "trip_point_" + std::to_string(i) + "_type", trips[i].first + "\n");
            write(dir + "trip_point_" + std::to_string(i) + "_temp", std::to_string(trips[i].second) + "\n");
        }
    }
    void lid(const std::string& state) const { write("proc/acpi/button/lid/LID0/state", "state:      " + state + "\n"); }

    // A minimal systemd tree: the five sleep targets as vendor units.
    void installSleepTargets() const
    {
        for (const char* target : {"sleep", "suspend", "hibernate", "hybrid-sleep", "suspend-then-hibernate"})
            write(std::string("usr/lib/systemd/system/") + target + ".target", "[Unit]\nDescription=test\n");
        std::filesystem::create_directories(path_ / "etc/systemd/system");
    }

private:
    std::filesystem::path path_;
};

} // namespace tavlin::testing
