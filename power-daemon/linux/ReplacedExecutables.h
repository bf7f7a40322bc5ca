#pragma once

#include "ipc/FileIdentity.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavlin {

// The file in which the package's preinst writes down the installed tavlin before an upgrade
// replaces it, one line each: "<boot id> <device> <inode> <mtime seconds> <mtime nanoseconds>".
// Only lines of this boot count (an inode of an earlier boot may since belong to anything), and
// only the last few.
std::vector<FileIdentity> replacedExecutables(std::string_view text, std::string_view boot);
std::vector<FileIdentity> readReplacedExecutables(const std::string& path, std::string_view boot);

} // namespace tavlin
