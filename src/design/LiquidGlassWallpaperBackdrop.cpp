/*
 * Paints a four-stop diagonal gradient, two radial glows from opposite corners and, in dark mode,
 * a black veil. The static paint does this, and the widget calls it on every DesignEnvironment
 * change.
 */
#include "design/LiquidGlassWallpaperBackdrop.h"

#include "design/LiquidGlassTokens.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace mv {

LiquidGlassWallpaperBackdrop::LiquidGlassWallpaperBackdrop(DesignEnvironment& environment, WallpaperPreset preset,
                                                           QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_preset(preset)
{
    // The base gradient covers the whole rect, so Qt is told it need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Any change of the environment, such as its colour scheme, repaints the widget.
    connect(&m_environment, &DesignEnvironment::changed, this, qOverload<>(&QWidget::update));
}

void LiquidGlassWallpaperBackdrop::setPreset(WallpaperPreset preset)
{
    if (m_preset == preset)
        return;
    m_preset = preset;
    update();
}

void LiquidGlassWallpaperBackdrop::paint(QPainter& painter, const QRectF& rect, WallpaperPreset preset,
                                         ColorScheme scheme)
{
    const auto colors = backdropGradientColors(preset);
    painter.save();
    QLinearGradient base(rect.topLeft(), rect.bottomRight());
    for (int i = 0; i < 4; ++i)
        base.setColorAt(i / 3.0, colors[std::size_t(i)]);
    painter.fillRect(rect, base);

    const auto glow = [&](QPointF centre, const QColor& color, double opacity, qreal startRadius, qreal endRadius) {
        QRadialGradient gradient(centre, endRadius);
        // The glow stays solid out to the start radius: 20 / 560 ≈ 0.036 of the way out, then
        // fades. The clear end keeps the colour's own RGB at zero alpha, so the fade does not pass
        // through a dark fringe.
        const qreal start = startRadius / endRadius;
        gradient.setColorAt(0, withOpacity(color, opacity));
        gradient.setColorAt(start, withOpacity(color, opacity));
        QColor clear = color;
        clear.setAlphaF(0);
        gradient.setColorAt(1, clear);
        painter.fillRect(rect, gradient);
    };
    glow(rect.topRight(), colors[2], 0.65, 20, 560);
    glow(rect.bottomLeft(), colors[1], 0.55, 30, 620);
    // This is the fourth layer that layerCount counts for dark mode.
    if (scheme == ColorScheme::dark)
        painter.fillRect(rect, withOpacity(Qt::black, 0.18));
    painter.restore();
}

void LiquidGlassWallpaperBackdrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_preset, m_environment.colorScheme());
}

} // namespace mv
