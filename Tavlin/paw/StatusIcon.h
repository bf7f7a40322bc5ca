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

// The same picture in the icon theme (hicolor, status): symbolic icons that hosts draw in their
// panel's foreground, all but a coloured state's pad.
QString iconName(IconState state);

// The colour of the off paw and of the toes in the icons' drawings: the palette's window text
// unless set (the tray's own foreground, or one that reads against its background). An
// invalid colour goes back to the palette's.
void setInk(const QColor& ink);
QColor ink();
// Dark ink on a light background, light ink on a dark one.
QColor inkAgainst(const QColor& background);

// One square image of the icon, `devicePixels` wide, the 19x18 design box fitted into it and
// centred; `ink` is the colour of the off paw and of the toes (the palette's window text).
QImage draw(IconState state, int devicePixels, qreal devicePixelRatio, const QColor& ink);

// What assistive technology says for the icon.
inline constexpr const char* accessibleDescription = "Tavlin";

} // namespace StatusIcon

} // namespace tavlin
