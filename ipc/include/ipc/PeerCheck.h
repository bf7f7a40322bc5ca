#pragma once

#include "ipc/FileIdentity.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace tavlin {

// Who is at the other end of a connected Unix socket, as the kernel saw it at connect time.
struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

std::optional<PeerCredentials> peerCredentials(int socket);

// True when the peer's running executable is the file at `expected` (same device and inode),
// and that file is owned by root and writable by nobody else. An executable that cannot be
// read is refused. Where the kernel offers a pidfd for the peer, the answer is checked against
// it so that a recycled process id cannot stand in for the peer.
bool peerRunsExecutable(int socket, const PeerCredentials& peer, const std::string& expected);

} // namespace tavlin
