#pragma once

#include "Session.h"

#include <QString>

#include <optional>

namespace tavlin {

// What the tray item says: the words a screen reader reads for each state, and the remaining
// time beside the paw while a session with an end runs and the setting asks for it.
namespace MenuBarLabel {

const char* accessibleKey(IconState state);
QString accessibleLabel(IconState state);
// The label beside the paw: empty when no time is shown.
QString timeText(std::optional<double> remaining, bool showTimeInMenuBar);
// The tooltip's time, whatever the setting: empty without a session with an end.
QString toolTipTime(std::optional<double> remaining);
// The widest time the label takes in everyday use, so that hosts keep its width steady.
QString timeGuide();

} // namespace MenuBarLabel

} // namespace tavlin
