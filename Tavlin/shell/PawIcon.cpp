/*
 * Paints the icon with QPainter at six pixel sizes and loads nothing from disk. The shape is laid
 * out on a 32-unit grid and scaled, so each size is drawn afresh instead of being resampled from
 * another.
 */
#include "PawIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tavlin {

namespace {

QPixmap draw(IconState state, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 16 the scale is 0.5, so the pad at (8, 14), 16 by 14 units, lands at (4, 7), 8 by 7
    // pixels.
    const double s = size / 32.0;
    const QColor ink = state == IconState::attention ? QColor(0xF0, 0x8C, 0x00)
        : state == IconState::off                    ? QColor(0x9A, 0x9A, 0x9A)
                                                     : QColor(0x3D, 0x8B, 0xFF);
    QPainterPath paw;
    paw.addEllipse(QRectF(8 * s, 14 * s, 16 * s, 14 * s));   // the pad
    paw.addEllipse(QRectF(3 * s, 9 * s, 6 * s, 8 * s));      // four toes
    paw.addEllipse(QRectF(9.5 * s, 3 * s, 6 * s, 8 * s));
    paw.addEllipse(QRectF(16.5 * s, 3 * s, 6 * s, 8 * s));
    paw.addEllipse(QRectF(23 * s, 9 * s, 6 * s, 8 * s));
    if (state == IconState::off) {
        p.setPen(QPen(ink, 2 * s));
        p.setBrush(Qt::NoBrush);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
    }
    p.drawPath(paw);
    // Painted after the paw so that it lies on top of the pad; the pen is still NoPen from the
    // filled branch, so it gets no outline.
    if (state == IconState::displayOn) {
        p.setBrush(QColor(0xFF, 0xD6, 0x0A));
        p.drawEllipse(QRectF(12.5 * s, 18 * s, 7 * s, 6 * s));
    }
    return pixmap;
}

} // namespace

QIcon pawIcon(IconState state)
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(draw(state, size));
    return icon;
}

} // namespace tavlin
