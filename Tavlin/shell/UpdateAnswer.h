#pragma once

#include "updates/AppUpdater.h"

namespace tavlin {

// The answer to a check for updates that the user asked for, in a small dialog.
void showUpdateAnswer(AppUpdater& updater, AppUpdater::Outcome outcome);

} // namespace tavlin
