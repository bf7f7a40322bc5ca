#pragma once

#include "admin/LegacyService.h"

#include <string>
#include <string_view>

namespace tavlin::admin {

// The helper's exit statuses. None is 126 or 127: pkexec answers with those itself (dismissed,
// not authorised), and the application must be able to tell them from ours.
enum class HelperStatus : int { done = 0, notRoot = 1, usage = 2, failed = 3 };

// What the helper acts on; fixed when the helper is built.
struct HelperEnvironment {
    Installation installation;
    std::string root = "/";                       // below which files are changed
    std::string systemctl = "/usr/bin/systemctl"; // run with a fixed argument list, no shell
};

// Does one of the fixed verbs: enable-service, disable-service, restore-sleep,
// remove-legacy-service. Anything else is `usage`.
HelperStatus runVerb(std::string_view verb, const HelperEnvironment& environment);

} // namespace tavlin::admin
