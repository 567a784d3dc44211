/*
 * Draws two one-colour glyphs and a crossing-out slash as antialiased vector shapes. Every
 * coordinate is a fraction of the box's width applied to both axes, so the box is taken as square
 * and its height is never read. paint and paintSlash wrap their drawing in save and restore, so
 * the hint, pens, brushes and composition mode they set stay out of the caller's painter.
 */
#include "design/DrawnSymbols.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace mv::DrawnSymbols {

namespace {

// A four-pointed sparkle centred at `centre` with arms of length `radius`.
QPainterPath sparkle(QPointF centre, qreal radius)
{
    // Curved arms that meet at the four tips, pulled in towards the centre.
    const qreal pull = radius * 0.12;
    // Each side is a quadratic curve bent towards a control point `pull` from the centre. With
    // radius 10, pull is 1.2, and each side's midpoint lands about 3.1 right and 3.1 up (or down)
    // from the centre, well inside the straight line between the tips, which would pass at 5 and
    // 5.
    QPainterPath path;
    path.moveTo(centre.x(), centre.y() - radius);
    path.quadTo(centre.x() + pull, centre.y() - pull, centre.x() + radius, centre.y());
    path.quadTo(centre.x() + pull, centre.y() + pull, centre.x(), centre.y() + radius);
    path.quadTo(centre.x() - pull, centre.y() + pull, centre.x() - radius, centre.y());
    path.quadTo(centre.x() - pull, centre.y() - pull, centre.x(), centre.y() - radius);
    path.closeSubpath();
    return path;
}

void paintWand(QPainter& painter, const QRectF& box, const QColor& color)
{
    const qreal s = box.width();
    const auto at = [&](qreal x, qreal y) { return QPointF(box.left() + x * s, box.top() + y * s); };
    // The stick, from the bottom left towards the stars.
    painter.setPen(QPen(color, s * 0.16, Qt::SolidLine, Qt::RoundCap));
    // In a 16-pixel box the stick runs from (1.92, 14.08) to (8.96, 7.04) with a 2.56-pixel pen.
    painter.drawLine(at(0.12, 0.88), at(0.56, 0.44));
    // The sparkles are filled shapes, so the stick's pen is cleared; otherwise they would also be
    // outlined with it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(sparkle(at(0.74, 0.26), s * 0.24));
    painter.drawPath(sparkle(at(0.30, 0.18), s * 0.14));
    painter.drawPath(sparkle(at(0.84, 0.72), s * 0.14));
}

void paintSourceCode(QPainter& painter, const QRectF& box, const QColor& color)
{
    const qreal s = box.width();
    const auto at = [&](qreal x, qreal y) { return QPointF(box.left() + x * s, box.top() + y * s); };
    QPen pen(color, s * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF{at(0.30, 0.26), at(0.08, 0.50), at(0.30, 0.74)});
    painter.drawPolyline(QPolygonF{at(0.70, 0.26), at(0.92, 0.50), at(0.70, 0.74)});
    painter.drawLine(at(0.58, 0.18), at(0.42, 0.82));
}

} // namespace

void paint(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // There is no default case, so a value outside the enum draws nothing.
    switch (glyph) {
    case Glyph::wand:
        paintWand(painter, box, color);
        break;
    case Glyph::sourceCode:
        paintSourceCode(painter, box, color);
        break;
    }
    painter.restore();
}

void paintSlash(QPainter& painter, const QRectF& box, const QColor& color)
{
    const qreal s = box.width();
    const QPointF from(box.left() + s * 0.12, box.top() + s * 0.12);
    const QPointF to(box.left() + s * 0.88, box.top() + s * 0.88);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The 0.26 s band is cleared, then a 0.1 s line is drawn down its middle, leaving 0.08 s clear
    // on each side. In a 20-pixel box that is 5.2 pixels cleared, 2 drawn, 1.6 of gap per side.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(QPen(Qt::black, s * 0.26, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(from, to);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(QPen(color, s * 0.1, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(from, to);
    painter.restore();
}

} // namespace mv::DrawnSymbols
