#include "ipc/PeerCheck.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef SO_PEERPIDFD
#define SO_PEERPIDFD 77
#endif

namespace tavlin {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The process id a pidfd stands for, from its fdinfo; absent once the process is gone.
std::optional<pid_t> pidOf(int pidfd)
{
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(pidfd));
    std::string key;
    while (info >> key) {
        if (key == "Pid:") {
            long pid = 0;
            if (info >> pid && pid > 0)
                return static_cast<pid_t>(pid);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool alive(int pidfd)
{
    return syscall(SYS_pidfd_send_signal, pidfd, 0, nullptr, 0) == 0;
}

} // namespace

std::optional<PeerCredentials> peerCredentials(int socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || size != sizeof credentials)
        return std::nullopt;
    return PeerCredentials{credentials.pid, credentials.uid, credentials.gid};
}

bool peerRunsExecutable(int socket, const PeerCredentials& peer, const std::string& expected,
                        const std::vector<FileIdentity>& replaced)
{
    struct stat wanted {};
    if (stat(expected.c_str(), &wanted) != 0 || !S_ISREG(wanted.st_mode))
        return false;
    // A file that someone other than root could rewrite proves nothing about its runner.
    if (wanted.st_uid != 0 || (wanted.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return false;
    if (peer.pid <= 0)
        return false;

    int pidfd = -1;
    socklen_t size = sizeof pidfd;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERPIDFD, &pidfd, &size) != 0)
        pidfd = -1;
    const Descriptor guard(pidfd);
    if (pidfd >= 0 && pidOf(pidfd) != peer.pid)
        return false;

    struct stat running {};
    const std::string exe = "/proc/" + std::to_string(peer.pid) + "/exe";
    if (stat(exe.c_str(), &running) != 0)
        return false;
    // Still the same process after the read: the pidfd pins it, so a recycled id fails here.
    if (pidfd >= 0 && !alive(pidfd))
        return false;
    if (running.st_dev == wanted.st_dev && running.st_ino == wanted.st_ino)
        return true;
    // A Tavlin started before an upgrade runs the file the package replaced.
    if (!S_ISREG(running.st_mode) || running.st_nlink != 0 || running.st_uid != 0
        || (running.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return false;
    const FileIdentity identity{static_cast<std::int64_t>(running.st_dev), static_cast<std::int64_t>(running.st_ino),
                                static_cast<std::int64_t>(running.st_mtim.tv_sec),
                                static_cast<std::int64_t>(running.st_mtim.tv_nsec)};
    for (const FileIdentity& old : replaced) {
        if (old == identity)
            return true;
    }
    return false;
}

} // namespace tavlin
