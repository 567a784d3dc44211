#pragma once

#include "design/LiquidGlassShapeKind.h"

#include <QColor>

class QPainter;

namespace mv {

// `shape` in `bounds` filled with `fill`, and outlined by a line `width` wide in `line` that runs
// just inside its edge: the look of the glass fields and boxes. Drawn from kept pictures of its
// border and a plain fill inside (see paintCachedBorder).
void paintOutlinedShape(QPainter& painter, const QRectF& bounds, const LiquidGlassShapeKind& shape, const QColor& fill,
                        const QColor& line, qreal width);

} // namespace mv
