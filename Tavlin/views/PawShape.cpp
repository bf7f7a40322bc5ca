/*
 * Fills the paw outline, fitted to the item's current size, with one colour; a colour change
 * schedules a repaint, which Qt later answers by calling paint.
 */
#include "PawShape.h"

#include "PawPainterPath.h"

#include <QPainter>

namespace tavlin {

PawShape::PawShape(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void PawShape::setColor(const QColor& color)
{
    if (color_ == color)
        return;
    color_ = color;
    emit colorChanged();
    update();
}

void PawShape::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(Paw::painterPath(Paw::path(), QRectF(0, 0, width(), height())), color_);
}

} // namespace tavlin
