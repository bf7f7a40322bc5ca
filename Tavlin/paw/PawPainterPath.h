#pragma once

#include "core/PawPath.h"

#include <QPainterPath>
#include <QRectF>

namespace tavlin::Paw {

// The paw's segments as a Qt path fitted into `rect` (proportions kept, centred), with the
// non-zero winding rule that the shapes are drawn with.
QPainterPath painterPath(const Path& path, const QRectF& rect);

} // namespace tavlin::Paw
