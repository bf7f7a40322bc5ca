/*
 * Plain arithmetic on rectangles, with no window touched. One function picks the side of the
 * anchor to open on and then clamps the result; the other makes a one-pixel anchor just outside
 * the available area for it.
 */
#include "PanelPlacement.h"

#include <algorithm>

namespace tavlin {

QPoint placePanel(const QRect& anchor, const QSize& size, const QRect& available, int gap)
{
    const QRect at = anchor.isValid() ? anchor : QRect(available.center(), QSize(1, 1));
    const QPoint centre = at.center();
    int x = centre.x() - size.width() / 2;
    int y = 0;
    // The tray sits on a panel outside the available area: open away from that panel.
    if (at.right() < available.left()) {
        x = at.right() + 1 + gap;
        y = centre.y() - size.height() / 2;
    } else if (at.left() > available.right()) {
        x = at.left() - gap - size.width();
        y = centre.y() - size.height() / 2;
    } else if (centre.y() < available.center().y()) {
        y = at.bottom() + 1 + gap;
    } else {
        y = at.top() - gap - size.height();
    }
    // QRect::right() is left + width - 1, hence the + 1: in an area 1920 wide from 0, a panel 300
    // wide gets x of at most 1620. std::clamp needs ordered bounds, so the inner max covers a
    // panel wider than the area, which then starts at the left edge.
    x = std::clamp(x, available.left(), std::max(available.left(), available.right() + 1 - size.width()));
    y = std::clamp(y, available.top(), std::max(available.top(), available.bottom() + 1 - size.height()));
    return {x, y};
}

QRect anchorOnBar(const QPoint& pointer, const QRect& available)
{
    const int x = std::clamp(pointer.x(), available.left(), available.right());
    const int y = pointer.y() < available.center().y() ? available.top() - 1 : available.bottom() + 1;
    return {QPoint(x, y), QSize(1, 1)};
}

} // namespace tavlin
