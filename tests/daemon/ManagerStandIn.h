/*
 * Answers a small part of systemd's D-Bus interface on a unix socket, from a thread that lives as
 * long as the object. serve accepts connections and lets sd-bus call the handlers, which make or
 * remove mask links on disk and report load states from loaded_. That map is shared with the
 * test's thread under mutex_ and may lag behind the disk: masking does not touch it, a working
 * Reload refreshes it. The root directory must exist before construction, because the socket is
 * created in it.
 */
#pragma once

#include "ipc/SystemPower.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <systemd/sd-bus.h>
#include <systemd/sd-id128.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tavlin::testing {

// systemd's manager as its private socket shows it, over a fixture root: runtime masks are
// links in <root>/run/systemd/system, and like the real one it keeps the load state of a unit
// it has loaded until a reload.
class ManagerStandIn {
public:
    explicit ManagerStandIn(const std::string& root) : root_(root), power_(root)
    {
        socketPath_ = root + "/private";
        listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than fits, so the zero from the initialiser still ends the
        // path.
        socketPath_.copy(address.sun_path, sizeof address.sun_path - 1);
        // A failed socket call ends up here too, since bind rejects -1. Once listen succeeds
        // clients can connect, and the backlog holds them until the thread accepts.
        if (::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listening_, 8) != 0)
            std::abort();
        thread_ = std::thread([this] { serve(); });
    }
    ~ManagerStandIn()
    {
        // The thread polls the listening socket, so it has to be stopped and joined before that is
        // closed.
        stop_ = true;
        thread_.join();
        ::close(listening_);
    }
    ManagerStandIn(const ManagerStandIn&) = delete;
    ManagerStandIn& operator=(const ManagerStandIn&) = delete;

    std::string address() const { return "unix:path=" + socketPath_; }
    // Units in memory before the test begins, as after a start or a status query.
    void load(const std::string& unit)
    {
        const std::lock_guard lock(mutex_);
        // Takes the state as it is now and replaces an earlier one; later changes on disk stay
        // unseen until a reload.
        loaded_[unit] = stateOnDisk(unit);
    }
    // Reload calls are still counted and answered with success, but the remembered states stay
    // stale.
    void breakReload() { reloadWorks_ = false; }
    int reloads() const { return reloads_; }
    std::string state(const std::string& unit)
    {
        const std::lock_guard lock(mutex_);
        const auto found = loaded_.find(unit);
        // For a unit not in memory the disk answers, without the unit becoming loaded.
        return found == loaded_.end() ? stateOnDisk(unit) : found->second;
    }

private:
    static constexpr const char* unitPrefix = "/org/freedesktop/systemd1/unit";

    // Callers hold mutex_. The mask is checked first because a masked vendor unit still has its
    // file, and would otherwise count as loaded.
    std::string stateOnDisk(const std::string& unit) const
    {
        if (power_.unitMasked(unit) == true)
            return "masked";
        return std::filesystem::exists(root_ + "/usr/lib/systemd/system/" + unit) ? "loaded" : "not-found";
    }

    // Masks or unmasks each unit of the list. The booleans that follow it in the message are not
    // read: links go to the runtime directory in any case.
    static int changes(sd_bus_message* call, sd_bus_error* error, bool mask, ManagerStandIn* self)
    {
        // sd-bus allocates the array and each string in it; the loop frees the strings and the
        // array goes after it.
        char** units = nullptr;
        if (sd_bus_message_read_strv(call, &units) < 0)
            return -EINVAL;
        bool failed = false;
        for (char** unit = units; unit && *unit; ++unit) {
            const std::filesystem::path link = self->root_ + "/run/systemd/system/" + *unit;
            std::filesystem::create_directories(link.parent_path());
            std::error_code ignored;
            const bool ours = std::filesystem::is_symlink(link) && std::filesystem::read_symlink(link) == "/dev/null";
            // symlink_status does not follow links, so a dangling one is in the way as well. The
            // loop goes on after a failure: with a unit file for hibernate.target only,
            // sleep.target is still masked although the call returns an error.
            if (mask && !ours && std::filesystem::exists(std::filesystem::symlink_status(link)))
                failed = true;
            else if (mask && !ours)
                std::filesystem::create_symlink("/dev/null", link, ignored);
            else if (!mask && ours)
                std::filesystem::remove(link, ignored);
            std::free(*unit);
        }
        std::free(units);
        if (failed)
            return sd_bus_error_set(error, SD_BUS_ERROR_FILE_EXISTS, "unit file exists");
        // The 0 is the length of the array of changes, which is sent empty even when links were
        // changed.
        return sd_bus_reply_method_return(call, "a(sss)", 0);
    }
    static int onMask(sd_bus_message* call, void* data, sd_bus_error* error)
    {
        return changes(call, error, true, static_cast<ManagerStandIn*>(data));
    }
    static int onUnmask(sd_bus_message* call, void* data, sd_bus_error* error)
    {
        return changes(call, error, false, static_cast<ManagerStandIn*>(data));
    }
    // LoadUnit and GetUnit differ only for a unit not in memory: the first loads it, the second
    // answers with an error.
    static int unitPath(sd_bus_message* call, void* data, sd_bus_error* error, bool load)
    {
        auto* self = static_cast<ManagerStandIn*>(data);
        // Points into the message, which owns the string, so it is not freed here.
        const char* unit = nullptr;
        if (sd_bus_message_read(call, "s", &unit) < 0)
            return -EINVAL;
        {
            const std::lock_guard lock(self->mutex_);
            if (!self->loaded_.count(unit)) {
                if (!load)
                    return sd_bus_error_set(error, "org.freedesktop.systemd1.NoSuchUnit", "not loaded");
                self->loaded_[unit] = self->stateOnDisk(unit);
            }
        }
        char* path = nullptr;
        // Object paths allow few characters, so others are escaped: sleep.target becomes
        // /org/freedesktop/systemd1/unit/sleep_2etarget.
        sd_bus_path_encode(unitPrefix, unit, &path);
        const int r = sd_bus_reply_method_return(call, "o", path);
        std::free(path);
        return r;
    }
    static int onLoadUnit(sd_bus_message* call, void* data, sd_bus_error* error) { return unitPath(call, data, error, true); }
    static int onGetUnit(sd_bus_message* call, void* data, sd_bus_error* error) { return unitPath(call, data, error, false); }
    static int onReload(sd_bus_message* call, void* data, sd_bus_error*)
    {
        auto* self = static_cast<ManagerStandIn*>(data);
        ++self->reloads_;
        if (self->reloadWorks_) {
            const std::lock_guard lock(self->mutex_);
            for (auto& [unit, state] : self->loaded_)
                state = self->stateOnDisk(unit);
        }
        return sd_bus_reply_method_return(call, "");
    }
    // The path is decoded back to the unit's name. A unit that was never loaded reads as
    // not-found, even if its file exists.
    static int onLoadState(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* data,
                           sd_bus_error*)
    {
        auto* self = static_cast<ManagerStandIn*>(data);
        char* unit = nullptr;
        sd_bus_path_decode(path, unitPrefix, &unit);
        std::string state = "not-found";
        {
            const std::lock_guard lock(self->mutex_);
            if (unit && self->loaded_.count(unit))
                state = self->loaded_[unit];
        }
        std::free(unit);
        return sd_bus_message_append(reply, "s", state.c_str());
    }

    void serve()
    {
        // sd-bus keeps pointers to these tables instead of copying them, so they are static.
        static const sd_bus_vtable manager[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("MaskUnitFiles", "asbb", "a(sss)", onMask, 0),
            SD_BUS_METHOD("UnmaskUnitFiles", "asb", "a(sss)", onUnmask, 0),
            SD_BUS_METHOD("LoadUnit", "s", "o", onLoadUnit, 0),
            SD_BUS_METHOD("GetUnit", "s", "o", onGetUnit, 0),
            SD_BUS_METHOD("Reload", "", "", onReload, 0),
            SD_BUS_VTABLE_END,
        };
        static const sd_bus_vtable unit[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_PROPERTY("LoadState", "s", onLoadState, 0, 0),
            SD_BUS_VTABLE_END,
        };
        std::vector<sd_bus*> buses;
        while (!stop_) {
            // Built anew each round, because connections come and go and the events a bus waits
            // for change with its state.
            std::vector<pollfd> fds{{listening_, POLLIN, 0}};
            for (sd_bus* bus : buses)
                fds.push_back({sd_bus_get_fd(bus), static_cast<short>(sd_bus_get_events(bus)), 0});
            ::poll(fds.data(), fds.size(), 10);
            if (fds[0].revents & POLLIN) {
                const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                sd_bus* bus = nullptr;
                sd_id128_t id;
                sd_id128_randomize(&id);
                // A bus needs its descriptor, server role and objects before it starts. The first
                // step that fails ends the chain, and the bus is dropped instead of kept.
                if (fd >= 0 && sd_bus_new(&bus) >= 0 && sd_bus_set_fd(bus, fd, fd) >= 0 && sd_bus_set_server(bus, 1, id) >= 0
                    && sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/systemd1",
                                                "org.freedesktop.systemd1.Manager", manager, this) >= 0
                    && sd_bus_add_fallback_vtable(bus, nullptr, unitPrefix, "org.freedesktop.systemd1.Unit", unit,
                                                  nullptr, this) >= 0
                    && sd_bus_start(bus) >= 0)
                    buses.push_back(bus);
                else if (bus)
                    sd_bus_unref(bus);
            }
            for (auto it = buses.begin(); it != buses.end();) {
                // One read can bring in several messages, and poll would not report those already
                // buffered, so each bus is worked until it has nothing left to do.
                while (sd_bus_process(*it, nullptr) > 0) {
                }
                if (!sd_bus_is_open(*it)) {
                    sd_bus_close_unref(*it);
                    // erase invalidates the iterator and returns the next one, so only the other
                    // branch advances.
                    it = buses.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // Buses are created, used and closed on this thread alone, since sd-bus objects must not
        // be shared between threads.
        for (sd_bus* bus : buses)
            sd_bus_close_unref(bus);
    }

    std::string root_;
    SystemPower power_;
    std::string socketPath_;
    int listening_ = -1;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> reloadWorks_ = true;
    std::atomic<int> reloads_ = 0;
    // Guards loaded_, which the bus handlers and the test both use; the flags and the counter are
    // atomics and need no lock.
    std::mutex mutex_;
    std::map<std::string, std::string> loaded_;
    std::thread thread_;
};

} // namespace tavlin::testing
