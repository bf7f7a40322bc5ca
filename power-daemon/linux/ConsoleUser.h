#pragma once

#include <cstdint>
#include <optional>

namespace tavlin {

// The uid of the user at the console (the active session of seat0), absent when there is none
// or a greeter (the login screen) is active.
std::optional<std::uint32_t> consoleUser();

// Only the console user may connect, and never root.
bool consoleUserMayConnect(std::uint32_t uid, std::optional<std::uint32_t> console);

} // namespace tavlin
