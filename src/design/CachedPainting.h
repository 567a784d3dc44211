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

// Draws what `draw` draws into `rect` when all of its costly drawing (antialiased outlines,
// strokes) lies within `edge` of the rectangle's border and inside that border `fillInside`
// draws the same pixels cheaply: the four strips along the border are copied from pictures of
// `draw` kept under `key`, with the rectangle's size (made the first time, at the device's
// pixel ratio), and `fillInside` fills the rest. A large window's frame then costs a few copies
// and plain fills, and pictures only as large as its border; a shape whose border leaves no
// inside (a capsule) is copied whole. Where the pictures would not land on the very pixels a
// drawing would (as for paintCached, but any whole device pixel ratio will do), it draws. A strip drawn over what lies beneath it
// composes each layer of `draw` first, which may differ from a drawing by a level of rounding.
void paintCachedBorder(QPainter& painter, const QRectF& rect, int edge, const QString& key,
                       const std::function<void(QPainter&, const QRectF&)>& draw,
                       const std::function<void(QPainter&, const QRectF& rect, const QRect& inside)>& fillInside);

// Fills `rect` by `fill` (given each part) in bands of rows short enough that Qt's raster
// painter blends each one on this thread: a fill of more than about a hundred rows (and a copy
// through a clip of more than a rectangle) it splits across its thread pool and waits for, which
// for a plain fill costs more in wake-ups than the blending itself.
void fillInBands(QPainter& painter, const QRect& rect, const std::function<void(const QRect&)>& fill);

} // namespace mv
