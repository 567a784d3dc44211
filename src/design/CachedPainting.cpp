#include "design/CachedPainting.h"

#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>

namespace mv {

namespace {

bool isWhole(qreal value)
{
    return value == std::round(value);
}

// Whether pictures made at the device's pixel ratio land on the very pixels a drawing would: the
// painter scaled by a whole device pixel ratio only and moved by whole device pixels, the
// rectangle on whole points, nothing but drawing over at full opacity.
bool copiesInDevicePixels(const QPainter& painter, const QRectF& rect, qreal ratio)
{
    const QTransform transform = painter.deviceTransform();
    return isWhole(ratio) && ratio >= 1 && transform.type() <= QTransform::TxScale && transform.m11() == ratio
           && transform.m22() == ratio && isWhole(transform.dx()) && isWhole(transform.dy()) && isWhole(rect.x())
           && isWhole(rect.y()) && isWhole(rect.width()) && isWhole(rect.height()) && painter.opacity() == 1.0
           && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

// Whether a picture made at a ratio of 1 lands on the very pixels a drawing would.
bool copiesExactly(const QPainter& painter, const QRectF& rect)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    return ratio == 1.0 && copiesInDevicePixels(painter, rect, 1.0);
}

// The part `piece` (relative to the rectangle's corner) of what `draw` draws into a rectangle of
// `size`, as a picture at `ratio`, kept under `key`.
QPixmap pieceOf(const QString& key, QSizeF size, const QRect& piece, qreal ratio,
                const std::function<void(QPainter&, const QRectF&)>& draw)
{
    const QString fullKey = key
                            + QStringLiteral("@%1x%2:%3,%4,%5x%6*%7")
                                  .arg(size.width())
                                  .arg(size.height())
                                  .arg(piece.x())
                                  .arg(piece.y())
                                  .arg(piece.width())
                                  .arg(piece.height())
                                  .arg(ratio);
    QPixmap picture;
    if (QPixmapCache::find(fullKey, &picture))
        return picture;
    picture = QPixmap(piece.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter drawing(&picture);
    drawing.translate(-piece.topLeft());
    draw(drawing, QRectF(QPointF(0, 0), size));
    drawing.end();
    QPixmapCache::insert(fullKey, picture);
    return picture;
}

} // namespace

void paintCachedBorder(QPainter& painter, const QRectF& rect, int edge, const QString& key,
                       const std::function<void(QPainter&, const QRectF&)>& draw,
                       const std::function<void(QPainter&, const QRectF& rect, const QRect& inside)>& fillInside)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (rect.isEmpty() || edge <= 0 || !copiesInDevicePixels(painter, rect, ratio)) {
        draw(painter, rect);
        return;
    }
    const QRect whole = rect.toRect();
    const int width = whole.width();
    const int height = whole.height();
    // A thin antialiased stroke along the border reaches a pixel past the rectangle.
    constexpr int spill = 1;
    const bool hasInside = 2 * edge < width && 2 * edge < height;
    QList<QRect> pieces;
    if (hasInside) {
        pieces = {QRect(-spill, -spill, width + 2 * spill, edge + spill),
                  QRect(-spill, height - edge, width + 2 * spill, edge + spill),
                  QRect(-spill, edge, edge + spill, height - 2 * edge),
                  QRect(width - edge, edge, edge + spill, height - 2 * edge)};
    } else {
        pieces = {whole.translated(-whole.topLeft()).adjusted(-spill, -spill, spill, spill)};
    }
    for (const QRect& piece : pieces) {
        const QPixmap picture = pieceOf(key, rect.size(), piece, ratio, draw);
        // Copied in bands: a copy through a clip of more than a rectangle is blended row by row.
        const QRect placed = piece.translated(whole.topLeft());
        fillInBands(painter, placed, [&](const QRect& band) {
            const QRect source = band.translated(-placed.topLeft());
            painter.drawPixmap(QRectF(band), picture, QRectF(QPointF(source.topLeft()) * ratio, QSizeF(source.size()) * ratio));
        });
    }
    if (hasInside)
        fillInside(painter, rect, whole.adjusted(edge, edge, -edge, -edge));
}

void fillInBands(QPainter& painter, const QRect& rect, const std::function<void(const QRect&)>& fill)
{
    // Qt parts a fill of 96 rows or more; device rows, so fewer points at a higher ratio.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int band = std::max(1, int(64 / std::ceil(ratio)));
    for (int top = rect.top(); top <= rect.bottom(); top += band)
        fill(QRect(rect.left(), top, rect.width(), std::min(band, rect.bottom() + 1 - top)));
}

void paintCached(QPainter& painter, const QRectF& rect, const QString& key,
                 const std::function<void(QPainter&, const QRectF&)>& draw)
{
    if (rect.isEmpty() || !copiesExactly(painter, rect)) {
        draw(painter, rect);
        return;
    }
    // The whole rectangle as one piece, at a ratio of 1 (copiesExactly allows no other).
    const QPixmap picture = pieceOf(key, rect.size(), QRect(QPoint(0, 0), rect.size().toSize()), 1.0, draw);
    painter.drawPixmap(rect.topLeft(), picture);
}

} // namespace mv
