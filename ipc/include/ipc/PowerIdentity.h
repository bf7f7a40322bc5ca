#pragma once

#include <string>
#include <string_view>

namespace tavlin {

// The identifiers that bind the application and the daemon. Both programs are built with
// the same values; everything else is derived from `client`.
struct PowerIdentity {
    std::string client;
    std::string team;

    // The identity this build was configured with.
    static const PowerIdentity& build();

    std::string service() const { return client + ".power"; }
    std::string daemonPlist() const { return service() + ".plist"; }
    std::string requirement(std::string_view identifier) const;

    // Where the daemon listens: a root-owned directory, so only root can bind there.
    std::string socketPath() const { return "/run/" + service() + ".sock"; }
    std::string recordPath() const { return "/var/lib/tavlin/" + service() + ".session"; }
    // The executables an upgrade replaced during this boot, as the package wrote them down; in
    // /run, so that a reboot forgets them (an inode of an earlier boot may belong to anything).
    std::string replacedPath() const { return "/run/tavlin/" + service() + ".replaced"; }
};

} // namespace tavlin
