/*
 * Works out the colours and widths of the glass from its tint, opacity and highlight, and paints
 * it. fillLayers stacks the layers for one brush at a time, so paintBackground fills them through
 * the shape's outline while paintSurface reuses the same order for the plain inside of a cached
 * border. paintHairline strokes just inside the edge over that background. The DesignEnvironment's
 * reduce transparency setting selects either the opaque fill with a flat hairline or the tinted
 * wash with a gradient hairline.
 */
#include "design/LiquidGlassSurfaceModifier.h"

#include "design/CachedPainting.h"
#include "design/LiquidGlassTokens.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>

namespace mv {

double LiquidGlassSurfaceModifier::strength() const
{
    // Worked: the neutral 0.72 gives k = 1.0; 0.18 gives 0.25, raised to 0.35; 1.0 gives about
    // 1.39, held at 1.35.
    return std::clamp(glassOpacity / 0.72, 0.35, 1.35);
}

QColor LiquidGlassSurfaceModifier::glassTintColor() const
{
    // Crystal carries no colour of its own, so it becomes a white wash: at k = 1 that is white at
    // 0.14.
    if (tint == FenceTintPalette::crystal)
        return withOpacity(Qt::white, strength() * 0.14);
    return withOpacity(swiftUIColor(tint), strength() * 0.22);
}

double LiquidGlassSurfaceModifier::fallbackOpacity() const
{
    // Worked: 0.72 gives 0.86 + 0.0864 ≈ 0.946; 1.0 gives 0.98; 0 or less stays at 0.86, so the
    // fallback is never far from opaque.
    return std::clamp(0.86 + 0.12 * glassOpacity, 0.86, 0.98);
}

QColor LiquidGlassSurfaceModifier::fallbackFillColor(ColorScheme scheme) const
{
    return withOpacity(opaqueFillColor(scheme), fallbackOpacity());
}

QColor LiquidGlassSurfaceModifier::opaqueFillColor(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor::fromRgbF(0.11f, 0.13f, 0.18f) : QColor::fromRgbF(0.96f, 0.97f, 0.99f);
}

QColor LiquidGlassSurfaceModifier::hairlineColor(const DesignEnvironment& environment) const
{
    // Highlight takes precedence over reduce transparency: a highlighted glass always shows its
    // tint at 0.9.
    if (isHighlighted)
        return withOpacity(swiftUIColor(tint), 0.9);
    const bool dark = environment.isDark();
    if (!environment.reduceTransparency())
        return withOpacity(Qt::white, dark ? 0.20 : 0.45);
    return dark ? withOpacity(Qt::white, 0.22) : withOpacity(Qt::black, 0.14);
}

double LiquidGlassSurfaceModifier::hairlineWidth(const DesignEnvironment& environment) const
{
    // Widths are tried in order: highlighted 1.8, then 1.0 under reduce transparency, else 0.75.
    if (isHighlighted)
        return 1.8;
    return environment.reduceTransparency() ? 1.0 : 0.75;
}

namespace {

// The layers of the glass, each handed to `fill`: under reduce transparency the opaque fill and a
// faint tint; otherwise the regular glass, which blurs what lies behind the window, stood in for
// by a frosted wash, then the tint, then a sheen across the upper part where the glass catches
// the light.
void fillLayers(const LiquidGlassSurfaceModifier& glass, const QRectF& rect, const DesignEnvironment& environment,
                bool hovered, const std::function<void(const QBrush&)>& fill)
{
    // The early return drops the hover wash and the sheen, so under reduce transparency
    // interactive glass does not brighten under the pointer.
    if (environment.reduceTransparency()) {
        fill(glass.fallbackFillColor(environment.colorScheme()));
        fill(withOpacity(swiftUIColor(glass.tint), 0.10));
        return;
    }
    fill(GlassPalette::regularGlassBase(environment.colorScheme()));
    fill(glass.glassTintColor());
    if (glass.interactive && hovered)
        fill(withOpacity(Qt::white, 0.06));
    // The sheen runs straight down from the top to 45% of the height: for a 100-pixel-tall rect it
    // fades to clear at top + 45, and the gradient's end colour keeps everything below that clear.
    QLinearGradient sheen(rect.topLeft(), QPointF(rect.left(), rect.top() + rect.height() * 0.45));
    sheen.setColorAt(0, withOpacity(Qt::white, environment.isDark() ? 0.07 : 0.12));
    sheen.setColorAt(1, withOpacity(Qt::white, 0));
    fill(sheen);
}

} // namespace

void LiquidGlassSurfaceModifier::paintBackground(QPainter& painter, const QRectF& rect,
                                                 const DesignEnvironment& environment, bool hovered) const
{
    const QPainterPath outline = shape.path(rect);
    // An empty outline paints nothing; save and restore keep the antialiasing and the empty pen
    // from leaking into the caller's painter.
    if (outline.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    fillLayers(*this, rect, environment, hovered, [&](const QBrush& brush) { painter.fillPath(outline, brush); });
    painter.restore();
}

void LiquidGlassSurfaceModifier::paintSurface(QPainter& painter, const QRectF& rect,
                                              const DesignEnvironment& environment, bool hovered, bool hairline) const
{
    const auto draw = [&](QPainter& on, const QRectF& area) {
        paintBackground(on, area, environment, hovered);
        if (hairline)
            paintHairline(on, area, environment);
    };
    // Past the corners' curve and the hairline (and a pixel of its antialiasing) the glass is
    // its layers filled plainly.
    const int edge = int(std::ceil(shape.radiusIn(rect) + hairlineWidth(environment))) + 1;
    // The key names the look the cached border pictures are drawn for, so every input that changes
    // a layer or the hairline must appear in it. The flags are packed into bits: interactive 1,
    // highlighted 2, hovered 4, hairline 8, so an interactive, hovered glass gives 5.
    const QString key = QStringLiteral("glass:%1,%2,%3,%4,%5,%6,%7,%8")
                            .arg(int(tint))
                            .arg(int(shape.kind))
                            .arg(shape.cornerRadius)
                            .arg(glassOpacity)
                            .arg(int(interactive) | int(isHighlighted) << 1 | int(hovered) << 2 | int(hairline) << 3)
                            .arg(int(environment.colorScheme()))
                            .arg(int(environment.isDark()))
                            .arg(int(environment.reduceTransparency()));
    // The inside is filled with the same layers, in the same order, as the border pictures. The
    // sheen gradient is built from the whole `area`, so bands of the inside line up with the drawn
    // edge.
    paintCachedBorder(painter, rect, edge, key, draw, [&](QPainter& on, const QRectF& area, const QRect& inside) {
        fillLayers(*this, area, environment, hovered, [&](const QBrush& brush) {
            fillInBands(on, inside, [&](const QRect& band) { on.fillRect(band, brush); });
        });
    });
}

void LiquidGlassSurfaceModifier::paintHairline(QPainter& painter, const QRectF& rect,
                                               const DesignEnvironment& environment) const
{
    const qreal width = hairlineWidth(environment);
    // Insetting by half the width keeps the whole stroke inside the outline: a 0.75 line is
    // centred 0.375 in from the edge.
    const QPainterPath line = shape.insetPath(rect, width / 2.0);
    if (line.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    if (environment.reduceTransparency()) {
        painter.setPen(QPen(hairlineColor(environment), width));
    } else {
        // The diagonal gradient runs from the hairline colour at the top left to the tint at the
        // bottom right, at 0.65 when highlighted, else 0.16.
        QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
        gradient.setColorAt(0, hairlineColor(environment));
        gradient.setColorAt(1, withOpacity(swiftUIColor(tint), isHighlighted ? 0.65 : 0.16));
        painter.setPen(QPen(QBrush(gradient), width));
    }
    painter.drawPath(line);
    painter.restore();
}

LiquidGlassSurfaceModifier liquidGlassSurface(FenceTintPalette tint, double cornerRadius, double glassOpacity,
                                              bool interactive, bool isCapsule, bool isHighlighted)
{
    // A capsule ignores `cornerRadius`; the braces follow the field order tint, shape,
    // glassOpacity, interactive, isHighlighted.
    return {tint, isCapsule ? LiquidGlassShapeKind::capsule() : LiquidGlassShapeKind::roundedRect(cornerRadius),
            glassOpacity, interactive, isHighlighted};
}

LiquidGlassSurfaceModifier liquidGlassCapsule(FenceTintPalette tint, double glassOpacity, bool interactive,
                                              bool isHighlighted)
{
    return {tint, LiquidGlassShapeKind::capsule(), glassOpacity, interactive, isHighlighted};
}

} // namespace mv
