/*
 * Asks logind who holds the active session of seat0 and admits a connection only from that user,
 * refusing root and an unknown console.
 */
#include "ConsoleUser.h"

#include <cstdlib>
#include <string_view>
#include <systemd/sd-login.h>

namespace tavlin {

std::optional<std::uint32_t> consoleUser()
{
    char* session = nullptr;
    uid_t uid = 0;
    if (sd_seat_get_active("seat0", &session, &uid) < 0 || !session)
        return std::nullopt;
    char* sessionClass = nullptr;
    const int got = sd_session_get_class(session, &sessionClass);
    // A class that cannot be read counts as a greeter. The comparison must come before the free,
    // because it reads that buffer.
    const bool greeter = got < 0 || !sessionClass || std::string_view(sessionClass) == "greeter";
    std::free(sessionClass);
    std::free(session);
    if (greeter)
        return std::nullopt;
    return uid;
}

bool consoleUserMayConnect(std::uint32_t uid, std::optional<std::uint32_t> console)
{
    if (uid == 0 || !console)
        return false;
    return uid == *console;
}

} // namespace tavlin
