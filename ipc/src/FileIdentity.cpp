/*
 * Turns a path into the four numbers that tell files apart; stat follows symbolic links, so a link
 * gives its target's identity.
 */
#include "ipc/FileIdentity.h"

#include <sys/stat.h>

namespace tavlin {

std::optional<FileIdentity> fileIdentity(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::int64_t>(info.st_dev), static_cast<std::int64_t>(info.st_ino),
                        static_cast<std::int64_t>(info.st_mtim.tv_sec),
                        static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

} // namespace tavlin
