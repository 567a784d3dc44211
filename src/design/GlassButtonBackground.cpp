#include "design/GlassButtonBackground.h"

#include "design/LiquidGlassSurfaceModifier.h"
#include "design/LiquidGlassTokens.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include <cmath>

namespace mv {

namespace {

void paintBackground(QPainter& painter, const QRectF& rect, const DesignEnvironment& environment, bool hovered,
                     bool pressed)
{
    const LiquidGlassSurfaceModifier glass{FenceTintPalette::crystal, LiquidGlassShapeKind::capsule(), 0.72, true, false};
    const QPainterPath outline = glass.shape.path(rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = environment.isDark();
    if (environment.reduceTransparency()) {
        painter.fillPath(outline, glass.fallbackFillColor(environment.colorScheme()));
    } else {
        painter.fillPath(outline, GlassPalette::regularGlassBase(environment.colorScheme()));
        painter.fillPath(outline, withOpacity(Qt::white, dark ? 0.06 : 0.22));
    }
    if (hovered)
        painter.fillPath(outline, withOpacity(GlassPalette::primary(environment.colorScheme()), 0.06));
    if (pressed)
        painter.fillPath(outline, withOpacity(GlassPalette::primary(environment.colorScheme()), 0.10));
    painter.restore();
    glass.paintHairline(painter, rect, environment);
}

bool isWhole(qreal value)
{
    return value == std::round(value);
}

// Whether a picture of `rect` drawn apart lands on the very pixels a drawing would: the rectangle
// falls on whole device pixels, and the painter draws plainly over what is there.
bool copiesExactly(const QPainter& painter, const QRectF& rect)
{
    const QTransform transform = painter.deviceTransform();
    return transform.type() <= QTransform::TxTranslate && isWhole(transform.dx()) && isWhole(transform.dy())
           && isWhole(rect.x()) && isWhole(rect.y()) && isWhole(rect.width()) && isWhole(rect.height())
           && painter.opacity() == 1.0 && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

} // namespace

// Every glass button of one size looks the same: it is drawn once into a picture, then copied.
// A desktop of fences has two or three in every fence, and the antialiased capsule and its
// gradient hairline are the costliest part of painting a small button.
void paintGlassButtonBackground(QPainter& painter, const QRectF& rect, const DesignEnvironment& environment,
                                bool hovered, bool pressed)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (rect.isEmpty() || ratio != 1.0 || !copiesExactly(painter, rect)) {
        paintBackground(painter, rect, environment, hovered, pressed);
        return;
    }
    const QSize size = rect.size().toSize();
    const QString key = QStringLiteral("mv-glass-button:%1x%2:%3%4%5%6")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(int(environment.colorScheme()))
                            .arg(int(environment.reduceTransparency()))
                            .arg(int(hovered))
                            .arg(int(pressed));
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = QPixmap(size);
        picture.fill(Qt::transparent);
        QPainter drawing(&picture);
        paintBackground(drawing, QRectF(QPointF(0, 0), rect.size()), environment, hovered, pressed);
        drawing.end();
        QPixmapCache::insert(key, picture);
    }
    painter.drawPixmap(rect.topLeft(), picture);
}

} // namespace mv
