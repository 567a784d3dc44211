#include "design/CachedPainting.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include <cmath>

namespace mv {

namespace {

bool isWhole(qreal value)
{
    return value == std::round(value);
}

bool copiesExactly(const QPainter& painter, const QRectF& rect)
{
    const QTransform transform = painter.deviceTransform();
    return transform.type() <= QTransform::TxTranslate && isWhole(transform.dx()) && isWhole(transform.dy())
           && isWhole(rect.x()) && isWhole(rect.y()) && isWhole(rect.width()) && isWhole(rect.height())
           && painter.opacity() == 1.0 && painter.compositionMode() == QPainter::CompositionMode_SourceOver
           && (!painter.device() || painter.device()->devicePixelRatioF() == 1.0);
}

} // namespace

void paintCached(QPainter& painter, const QRectF& rect, const QString& key,
                 const std::function<void(QPainter&, const QRectF&)>& draw)
{
    if (rect.isEmpty() || !copiesExactly(painter, rect)) {
        draw(painter, rect);
        return;
    }
    const QSize size = rect.size().toSize();
    const QString fullKey = key + QStringLiteral("@%1x%2").arg(size.width()).arg(size.height());
    QPixmap picture;
    if (!QPixmapCache::find(fullKey, &picture)) {
        picture = QPixmap(size);
        picture.fill(Qt::transparent);
        QPainter drawing(&picture);
        draw(drawing, QRectF(QPointF(0, 0), rect.size()));
        drawing.end();
        QPixmapCache::insert(fullKey, picture);
    }
    painter.drawPixmap(rect.topLeft(), picture);
}

} // namespace mv
