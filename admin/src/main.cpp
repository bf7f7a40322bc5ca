// Tavlin's administrator actions, run as root through pkexec under Tavlin's own polkit actions.
// One fixed verb a call; nothing else from the caller is used: no paths, no text, no
// environment. What it acts on is fixed when it is built (HelperValues.h).
#include "admin/AdminVerbs.h"

#include "HelperValues.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    using tavlin::admin::HelperStatus;
    if (::geteuid() != 0) {
        std::fputs("tavlin-admin: must run as root\n", stderr);
        return static_cast<int>(HelperStatus::notRoot);
    }
    if (argc != 2) {
        std::fputs("usage: tavlin-admin enable-service|disable-service|restore-sleep|remove-legacy-service\n", stderr);
        return static_cast<int>(HelperStatus::usage);
    }
    tavlin::admin::HelperEnvironment env;
    env.installation = {tavlin::admin::built::prefix, tavlin::admin::built::service};
    env.root = tavlin::admin::built::root;
    env.systemctl = tavlin::admin::built::systemctl;
    return static_cast<int>(tavlin::admin::runVerb(argv[1], env));
}
