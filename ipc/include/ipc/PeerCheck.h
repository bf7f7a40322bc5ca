#pragma once

#include "ipc/FileIdentity.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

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
//
// `replaced` names executables that were installed at `expected` earlier in this boot and
// replaced since (by an upgrade): a peer still running one of those is accepted too, but only
// while its file is deleted (linked nowhere: the replaced file itself, not one that took its
// inode number since), is a regular file of root's that no one else can write, and matches in
// device, inode and modification time.
bool peerRunsExecutable(int socket, const PeerCredentials& peer, const std::string& expected,
                        const std::vector<FileIdentity>& replaced = {});

} // namespace tavlin
