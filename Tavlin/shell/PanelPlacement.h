#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace tavlin {

// Where the tray's panel goes: by the icon (or the point of the click when the desktop does
// not tell where the icon is), below it on a panel at the top of the screen and above it on
// one at the bottom, centred on it, and always inside the screen's available area.
QPoint placePanel(const QRect& anchor, const QSize& size, const QRect& available, int gap = 4);

// Where the panel goes when it is opened from the tray menu, which tells no place: by the
// pointer (on the menu, under the icon), on the edge of the bar nearest to it.
QRect anchorOnBar(const QPoint& pointer, const QRect& available);

} // namespace tavlin
