/*
 * Turns the paw's own segments into a QPainterPath, one Qt call per segment, in the order they are
 * stored.
 */
#include "PawPainterPath.h"

namespace tavlin::Paw {

QPainterPath painterPath(const Path& path, const QRectF& rect)
{
    // The fit is worked out once for the whole rectangle, so end points and curve controls share
    // one scale and offset and the curves keep their shape.
    const Fit fitted = fit(rect.x(), rect.y(), rect.width(), rect.height());
    const auto at = [&fitted](Point p) {
        const Point q = fitted.map(p);
        return QPointF(q.x, q.y);
    };
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    for (const Segment& segment : path) {
        switch (segment.kind) {
        case Segment::Kind::move:
            out.moveTo(at(segment.to));
            break;
        case Segment::Kind::cubic:
            out.cubicTo(at(segment.control1), at(segment.control2), at(segment.to));
            break;
        case Segment::Kind::close:
            out.closeSubpath();
            break;
        }
    }
    return out;
}

} // namespace tavlin::Paw
