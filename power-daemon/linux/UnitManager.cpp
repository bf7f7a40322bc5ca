/*
 * Talks to the systemd manager over one sd-bus connection that the object owns from connect to
 * destruction. Mask changes, state queries and reloads are blocking calls, and a failed one comes
 * back as false or an absent value, with the bus error itself dropped.
 */
#include "UnitManager.h"

#include <cstdlib>
#include <systemd/sd-bus.h>

namespace tavlin {

namespace {

constexpr const char* destination = "org.freedesktop.systemd1";
constexpr const char* managerPath = "/org/freedesktop/systemd1";
constexpr const char* managerInterface = "org.freedesktop.systemd1.Manager";

} // namespace

std::optional<UnitManager> UnitManager::connect(const std::string& address)
{
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0)
        return std::nullopt;
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_start(bus) < 0) {
        sd_bus_flush_close_unref(bus);
        return std::nullopt;
    }
    return UnitManager(bus);
}

UnitManager::~UnitManager()
{
    if (bus_)
        sd_bus_flush_close_unref(bus_);
}

UnitManager::UnitManager(UnitManager&& other) noexcept : bus_(other.bus_)
{
    // Leaves the source empty, so that the connection is released once and not by both
    // destructors.
    other.bus_ = nullptr;
}

// Both methods take the unit names and a runtime flag; withForce adds the third argument that only
// masking has. The arguments must be appended in this order to match the method's signature.
bool UnitManager::changeMasks(const char* method, const std::vector<std::string>& units, bool withForce) const
{
    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(bus_, &call, destination, managerPath, managerInterface, method) < 0)
        return false;
    std::vector<char*> names;
    for (const std::string& unit : units)
        names.push_back(const_cast<char*>(unit.c_str()));
    // The string array is read up to this null.
    names.push_back(nullptr);
    bool ok = sd_bus_message_append_strv(call, names.data()) >= 0 && sd_bus_message_append(call, "b", 1) >= 0
        && (!withForce || sd_bus_message_append(call, "b", 0) >= 0);
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // Skipped if building the message failed; the cleanup below accepts a reply that is still
    // null.
    ok = ok && sd_bus_call(bus_, call, 0, &error, &reply) >= 0;
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    return ok;
}

bool UnitManager::maskRuntime(const std::vector<std::string>& units) const
{
    // MaskUnitFiles(files, runtime, force): never force, so that no unit file is replaced.
    return changeMasks("MaskUnitFiles", units, true);
}

bool UnitManager::unmaskRuntime(const std::vector<std::string>& units) const
{
    return changeMasks("UnmaskUnitFiles", units, false);
}

std::optional<std::string> UnitManager::loadState(const std::string& unit, bool load) const
{
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // GetUnit fails for a unit that is not in memory, which gives an absent state, while LoadUnit
    // brings it in first. So a query with load false does not itself cause loading.
    const int got = sd_bus_call_method(bus_, destination, managerPath, managerInterface, load ? "LoadUnit" : "GetUnit",
                                       &error, &reply, "s", unit.c_str());
    sd_bus_error_free(&error);
    const char* path = nullptr;
    std::optional<std::string> state;
    // The path points into the reply, which therefore is released only after the property has been
    // read.
    if (got >= 0 && sd_bus_message_read(reply, "o", &path) >= 0) {
        char* value = nullptr;
        if (sd_bus_get_property_string(bus_, destination, path, "org.freedesktop.systemd1.Unit", "LoadState",
                                       &error, &value)
            >= 0)
            state = value;
        // The string was allocated for the caller; it is null, and harmless to free, when the read
        // failed.
        std::free(value);
        sd_bus_error_free(&error);
    }
    sd_bus_message_unref(reply);
    return state;
}

bool UnitManager::reload() const
{
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // No reply is asked for beyond success or failure, but the call still waits for the manager's
    // answer, so states can be queried again after it.
    const int got = sd_bus_call_method(bus_, destination, managerPath, managerInterface, "Reload", &error, nullptr, "");
    sd_bus_error_free(&error);
    return got >= 0;
}

} // namespace tavlin
