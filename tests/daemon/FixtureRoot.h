#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tavlin::testing {

// A temporary directory standing in for "/": sysfs, procfs and systemd paths below it.
class FixtureRoot {
public:
    FixtureRoot()
    {
        char name[] = "/tmp/tavlin-root-XXXXXX";
        path_ = mkdtemp(name);
        std::filesystem::permissions(path_, std::filesystem::perms(0755));
    }
    ~FixtureRoot() { std::filesystem::remove_all(path_); }
    FixtureRoot(const FixtureRoot&) = delete;
    FixtureRoot& operator=(const FixtureRoot&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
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
        std::filesystem::remove(file);
        std::filesystem::create_symlink(target, file);
    }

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
