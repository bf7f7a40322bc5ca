/*
 * Holds the one identity made from the build's constants and assembles a code-signing requirement
 * text around it.
 */
#include "ipc/PowerIdentity.h"

#include "ipc/BuildIdentity.h"

namespace tavlin {

const PowerIdentity& PowerIdentity::build()
{
    // Made on the first call and kept, so the returned reference stays valid.
    static const PowerIdentity identity{TAVLIN_BUILD_CLIENT_ID, TAVLIN_BUILD_TEAM_ID};
    return identity;
}

std::string PowerIdentity::requirement(std::string_view identifier) const
{
    std::string text = "identifier \"";
    text += identifier;
    text += "\" and anchor apple generic and certificate leaf[subject.OU] = \"";
    text += team;
    text += "\" and certificate leaf[field.1.2.840.113635.100.6.1.13] exists";
    return text;
}

} // namespace tavlin
