/*
 * Builds painter paths for a shape kind fitted to a given rectangle, with capsules and rounded
 * corners limited to half the shorter side.
 */
#include "design/LiquidGlassShapeKind.h"

#include <algorithm>

namespace mv {

qreal LiquidGlassShapeKind::radiusIn(const QRectF& rect) const
{
    // The limit is half the shorter side, floored at 0 for an inverted rect.
    const qreal limit = std::max<qreal>(0, std::min(rect.width(), rect.height()) / 2.0);
    // Example: a 12 px corner in a 40 × 16 rect clamps to 8, the same radius a capsule gets.
    return kind == Kind::capsule ? limit : std::clamp<qreal>(cornerRadius, 0, limit);
}

QPainterPath LiquidGlassShapeKind::path(const QRectF& rect) const
{
    QPainterPath result;
    // An empty rect yields an empty path rather than a degenerate outline.
    if (rect.isEmpty())
        return result;
    const qreal radius = radiusIn(rect);
    result.addRoundedRect(rect, radius, radius);
    return result;
}

QPainterPath LiquidGlassShapeKind::insetPath(const QRectF& rect, qreal inset) const
{
    LiquidGlassShapeKind inner = *this;
    if (inner.kind == Kind::roundedRect)
        inner.cornerRadius = std::max<qreal>(0.0, inner.cornerRadius - inset);
    return inner.path(rect.adjusted(inset, inset, -inset, -inset));
}

} // namespace mv
