#pragma once

#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

namespace mv {

// Draws what `draw` draws into `rect` (given the painter and the rectangle to fill), copied from a
// picture of it kept under `key` with the rectangle's size, made the first time. Small glass
// chrome looks the same in many places (every tile of one kind, every button of one size), and
// its antialiased edges cost far more to draw than a copy: each drawing of them also has Qt's
// raster engine share its rows out to a thread pool and wait for them. Where a copy would not
// land on the very pixels a drawing would (a painter transformed beyond a whole-pixel move, a
// rectangle off whole pixels, a device pixel ratio other than 1, a painter opacity or a
// composition mode other than drawing over), it draws. `key` names everything `draw` depends on
// besides the size.
void paintCached(QPainter& painter, const QRectF& rect, const QString& key,
                 const std::function<void(QPainter&, const QRectF&)>& draw);

} // namespace mv
