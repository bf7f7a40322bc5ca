#pragma once

#include "ipc/FileIdentity.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavlin {

// The file in /run in which the package's preinst writes down the installed tavlin before an
// upgrade replaces it, one line each: "<device> <inode> <mtime seconds> <mtime nanoseconds>".
// Only the last few lines count.
std::vector<FileIdentity> replacedExecutables(std::string_view text);
std::vector<FileIdentity> readReplacedExecutables(const std::string& path);

} // namespace tavlin
