/*
 * Paints a filled shape with an inner outline, using cached border pictures and a plain banded
 * fill inside.
 */
#include "design/OutlinedShape.h"

#include "design/CachedPainting.h"

#include <QPainter>

#include <cmath>

namespace mv {

void paintOutlinedShape(QPainter& painter, const QRectF& bounds, const LiquidGlassShapeKind& shape, const QColor& fill,
                        const QColor& line, qreal width)
{
    const auto draw = [&](QPainter& on, const QRectF& area) {
        on.save();
        on.setRenderHint(QPainter::Antialiasing);
        on.fillPath(shape.path(area), fill);
        on.setPen(QPen(line, width));
        on.setBrush(Qt::NoBrush);
        on.drawPath(shape.insetPath(area, width / 2));
        on.restore();
    };
    // Past the corners' curve and the line (and a pixel of its antialiasing) it is the fill.
    const int edge = int(std::ceil(shape.radiusIn(bounds) + width)) + 1;
    // Both colours, the width and the shape go into the key. Any other fill or line therefore gets
    // its own cached pictures rather than reusing another's.
    const QString key = QStringLiteral("outlined:%1,%2,%3,%4,%5")
                            .arg(int(shape.kind))
                            .arg(shape.cornerRadius)
                            .arg(quint64(fill.rgba64()))
                            .arg(quint64(line.rgba64()))
                            .arg(width);
    paintCachedBorder(painter, bounds, edge, key, draw, [&](QPainter& on, const QRectF&, const QRect& inside) {
        // Inside the border nothing but the fill shows, so it is filled directly in bands.
        fillInBands(on, inside, [&](const QRect& band) { on.fillRect(band, fill); });
    });
}

} // namespace mv
