#pragma once

#include <optional>
#include <string>
#include <vector>

struct sd_bus;

namespace tavlin {

// systemd's manager (PID 1) on its private socket: runtime masks and the load state of units,
// without a systemctl process and without a reload of every unit each time.
class UnitManager {
public:
    // Absent when the manager cannot be reached.
    static std::optional<UnitManager> connect(const std::string& address = "unix:path=/run/systemd/private");
    ~UnitManager();
    UnitManager(UnitManager&& other) noexcept;
    UnitManager& operator=(UnitManager&&) = delete;
    UnitManager(const UnitManager&) = delete;

    // False when the manager refused; a refusal for one unit may leave the others done.
    bool maskRuntime(const std::vector<std::string>& units) const;
    bool unmaskRuntime(const std::vector<std::string>& units) const;
    // The manager's load state of a unit ("loaded", "masked", "not-found", ...). `load` loads a
    // unit that is not in memory; without it such a unit has no state.
    std::optional<std::string> loadState(const std::string& unit, bool load) const;
    // Reloads every unit; returns once the manager has finished.
    bool reload() const;

private:
    explicit UnitManager(sd_bus* bus) : bus_(bus) {}
    bool changeMasks(const char* method, const std::vector<std::string>& units, bool withForce) const;

    sd_bus* bus_;
};

} // namespace tavlin
