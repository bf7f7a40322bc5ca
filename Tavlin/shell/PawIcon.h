#pragma once

#include "Session.h"

#include <QIcon>

namespace tavlin {

// The paw of the status icon, drawn for each state: outlined when off, filled while a session
// keeps the machine awake, with a bright pad while the display is held, orange when something
// needs the user.
QIcon pawIcon(IconState state);

} // namespace tavlin
