#pragma once

#include "core/Date.h"
#include "core/PowerReading.h"
#include "core/SafetyPolicy.h"
#include "core/SessionHistory.h"
#include "core/StopReason.h"
#include "core/Verdict.h"

#include <optional>

namespace tavlin::SessionRules {

// Whether a running session goes on; the first stop that applies wins.
Verdict evaluate(const SafetyPolicy& policy, const PowerReading& reading,
                 const SessionHistory& history, Date now);

// Whether a session may start at all.
std::optional<StopReason> blocker(const SafetyPolicy& policy, const PowerReading& reading);

} // namespace tavlin::SessionRules
