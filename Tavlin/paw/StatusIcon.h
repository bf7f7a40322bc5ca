#pragma once

#include "engine/Session.h"

#include <QColor>
#include <QIcon>
#include <QImage>

namespace tavlin {

// The tray's paw for each state. The icon draws itself from the vectors at whatever size the
// tray asks for (crisp at 16, 22, 24, 32, 48 px and their 2x forms, never a scaled bitmap),
// in the colours of the current palette, so it follows a change to dark or light.
namespace StatusIcon {

// The same icon object for the same state, for the life of the process.
const QIcon& icon(IconState state);

// The one-colour paw (off) is a mask: trays that recolour masks draw it in the panel's colour.
bool isMask(IconState state);

// The pad's colour in the coloured states (and the badge's circle); invalid for off.
QColor stateColor(IconState state);

// One square image of the icon, `devicePixels` wide, the 19x18 design box fitted into it and
// centred; `ink` is the colour of the off paw and of the toes (the palette's window text).
QImage draw(IconState state, int devicePixels, qreal devicePixelRatio, const QColor& ink);

// What assistive technology says for the icon.
inline constexpr const char* accessibleDescription = "Tavlin";

} // namespace StatusIcon

} // namespace tavlin
