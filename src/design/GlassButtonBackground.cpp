/*
 * Paints a glass button's background: a capsule filled according to the colour scheme and the
 * reduce-transparency setting, with hover and press tints on top and a hairline edge. The painting
 * goes through paintCached under a key built from those same four settings.
 */
#include "design/GlassButtonBackground.h"

#include "design/CachedPainting.h"
#include "design/LiquidGlassSurfaceModifier.h"
#include "design/LiquidGlassTokens.h"

#include <QPainter>

namespace mv {

void paintGlassButtonBackground(QPainter& painter, const QRectF& rect, const DesignEnvironment& environment,
                                bool hovered, bool pressed)
{
    // Every glass button of one size looks the same.
    const QString key = QStringLiteral("mv-glass-button:%1%2%3%4")
                            .arg(int(environment.colorScheme()))
                            .arg(int(environment.reduceTransparency()))
                            .arg(int(hovered))
                            .arg(int(pressed));
    // The drawing reads only the values that make up the key, so any result painted under one key
    // fits every call with that key.
    paintCached(painter, rect, key, [&environment, hovered, pressed](QPainter& painter, const QRectF& rect) {
        const LiquidGlassSurfaceModifier glass{FenceTintPalette::crystal, LiquidGlassShapeKind::capsule(), 0.72, true,
                                               false};
        const QPainterPath outline = glass.shape.path(rect);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = environment.isDark();
        // With reduced transparency the capsule gets the glass's fallback fill instead of the base
        // glass and the white sheen.
        if (environment.reduceTransparency()) {
            painter.fillPath(outline, glass.fallbackFillColor(environment.colorScheme()));
        } else {
            painter.fillPath(outline, GlassPalette::regularGlassBase(environment.colorScheme()));
            painter.fillPath(outline, withOpacity(Qt::white, dark ? 0.06 : 0.22));
        }
        // Hover and press tints stack, so a hovered, pressed button gets both the 0.06 and the
        // 0.10 primary wash.
        if (hovered)
            painter.fillPath(outline, withOpacity(GlassPalette::primary(environment.colorScheme()), 0.06));
        if (pressed)
            painter.fillPath(outline, withOpacity(GlassPalette::primary(environment.colorScheme()), 0.10));
        painter.restore();
        // Drawn after restore, so the antialiasing hint set above no longer applies, and the
        // hairline sits over every fill.
        glass.paintHairline(painter, rect, environment);
    });
}

} // namespace mv
