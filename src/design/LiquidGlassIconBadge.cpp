/*
 * Draws a square tinted tile with a rounded outline and a centred symbol, either as a fixed-size
 * widget or through the static paint. The drawing is cached under symbol, tint and scheme. Every
 * dimension scales from the shorter side of the target rect.
 */
#include "design/LiquidGlassIconBadge.h"

#include "design/CachedPainting.h"
#include "design/LiquidGlassShapeKind.h"
#include "design/LiquidGlassTokens.h"
#include "design/SymbolIcons.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace mv {

LiquidGlassIconBadge::LiquidGlassIconBadge(DesignEnvironment& environment, const QString& systemName,
                                           FenceTintPalette tint, qreal size, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_systemName(systemName)
    , m_tint(tint)
    , m_size(size)
{
    // The side is rounded to whole pixels (27.5 becomes 28), and the widget never resizes
    // afterwards; m_size keeps the unrounded value.
    const int side = int(std::lround(size));
    setFixedSize(side, side);
    connect(&m_environment, &DesignEnvironment::changed, this, qOverload<>(&QWidget::update));
}

void LiquidGlassIconBadge::setSystemName(const QString& systemName)
{
    if (m_systemName == systemName)
        return;
    m_systemName = systemName;
    // A new symbol name only needs a repaint because the tile size is fixed.
    update();
}

void LiquidGlassIconBadge::setTint(FenceTintPalette tint)
{
    if (m_tint == tint)
        return;
    m_tint = tint;
    update();
}

void LiquidGlassIconBadge::paint(QPainter& painter, const QRectF& rect, const QString& systemName,
                                 FenceTintPalette tint, ColorScheme scheme)
{
    const QString key = QStringLiteral("mv-icon-badge:%1:%2:%3").arg(systemName).arg(int(tint)).arg(int(scheme));
    paintCached(painter, rect, key, [&systemName, tint, scheme](QPainter& painter, const QRectF& rect) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // This takes the largest square centred in the rect, so a non-square widget still gets a
        // square tile.
        const qreal size = std::min(rect.width(), rect.height());
        const QRectF square(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
        // The corner radius is 28 % of the side, for example 11.2 for a 40 px tile.
        const LiquidGlassShapeKind shape = LiquidGlassShapeKind::roundedRect(0.28 * size);
        const QColor tintColor = swiftUIColor(tint);
        // A diagonal gradient from 38 % to 18 % tint makes the top-left brighter than the
        // bottom-right.
        QLinearGradient fill(square.topLeft(), square.bottomRight());
        fill.setColorAt(0, withOpacity(tintColor, 0.38));
        fill.setColorAt(1, withOpacity(tintColor, 0.18));
        painter.fillPath(shape.path(square), fill);
        painter.setPen(QPen(withOpacity(Qt::white, 0.32), 0.75));
        painter.setBrush(Qt::NoBrush);
        // The inset is half of the 0.75 pen width, so the rim stays inside the tile.
        painter.drawPath(shape.insetPath(square, 0.375));
        // The symbol is sized as if set at 46 % of the tile side, for example 18.4 for a 40 px
        // tile.
        const qreal side = SymbolIcons::sideForFontSize(0.46 * size);
        SymbolIcons::paint(painter, square, systemName, side, GlassPalette::primaryForeground(scheme));
        painter.restore();
    });
}

void LiquidGlassIconBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_systemName, m_tint, m_environment.colorScheme());
}

} // namespace mv
