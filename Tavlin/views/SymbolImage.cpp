/*
 * Shows one symbol in one colour: a changed property schedules a repaint, and paint asks Symbols
 * for a fresh image, so the item keeps no picture itself.
 */
#include "SymbolImage.h"

#include "Symbols.h"

#include <QPainter>
#include <QQuickWindow>

namespace tavlin {

SymbolImage::SymbolImage(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SymbolImage::setSymbol(const QString& symbol)
{
    if (symbol_ == symbol)
        return;
    symbol_ = symbol;
    emit symbolChanged();
    update();
}

void SymbolImage::setColor(const QColor& color)
{
    if (color_ == color)
        return;
    color_ = color;
    emit colorChanged();
    update();
}

void SymbolImage::paint(QPainter* painter)
{
    // Without a window the ratio is 1; at 1.25 a 16 by 16 item asks for 20 by 20 pixels, which
    // keeps the edges sharp.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (QSizeF(width(), height()) * ratio).toSize();
    QImage image = Symbols::render(symbol_, pixels, color_);
    if (image.isNull())
        return;
    image.setDevicePixelRatio(ratio);
    painter->drawImage(QRectF(0, 0, width(), height()), image);
}

} // namespace tavlin
