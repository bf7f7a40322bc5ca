#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tavlin {

// Device, inode, and modification time (seconds, nanoseconds) of a file; absent when stat fails.
using FileIdentity = std::array<std::int64_t, 4>;

std::optional<FileIdentity> fileIdentity(const std::string& path);

} // namespace tavlin
