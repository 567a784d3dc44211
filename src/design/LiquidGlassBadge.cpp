/*
 * Draws a small tinted capsule label with an optional symbol before its text, either as a widget
 * or through static helpers that other painters can call. sizeFor measures the same layout that
 * paint draws: 7 px padding left and right, 3 px top and bottom, and a 4 px gap after the symbol.
 * paint draws through paintCached under a key built from tint, scheme, symbol and text. The widget
 * repaints whenever its DesignEnvironment signals a change. Setters call updateGeometry only when
 * the measured size can change.
 */
#include "design/LiquidGlassBadge.h"

#include "design/CachedPainting.h"
#include "design/DesignFonts.h"
#include "design/LiquidGlassShapeKind.h"
#include "design/LiquidGlassTokens.h"
#include "design/SymbolIcons.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace mv {

namespace {

// Point sizes shared by sizeFor and paint, so the measured size and the drawn content use the same
// fonts.
constexpr qreal badgeSymbolSize = 9.5;
constexpr qreal badgeTextSize = 10.5;

} // namespace

LiquidGlassBadge::LiquidGlassBadge(DesignEnvironment& environment, const QString& text, FenceTintPalette tint,
                                   const std::optional<QString>& systemImage, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_text(text)
    , m_tint(tint)
    , m_systemImage(systemImage)
{
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // QWidget::update is overloaded, so qOverload picks the argument-less slot; a scheme change
    // then repaints the badge.
    connect(&m_environment, &DesignEnvironment::changed, this, qOverload<>(&QWidget::update));
}

void LiquidGlassBadge::setText(const QString& text)
{
    // Equal text returns early, which avoids a needless relayout and repaint.
    if (m_text == text)
        return;
    m_text = text;
    setAccessibleName(text);
    // The text width drives sizeHint, so the layout must re-ask for the size.
    updateGeometry();
    update();
}

void LiquidGlassBadge::setTint(FenceTintPalette tint)
{
    if (m_tint == tint)
        return;
    m_tint = tint;
    // The tint only colours the badge, so a repaint is enough and geometry is left alone.
    update();
}

void LiquidGlassBadge::setSystemImage(const std::optional<QString>& systemImage)
{
    if (m_systemImage == systemImage)
        return;
    m_systemImage = systemImage;
    // Adding or removing the symbol changes the width by the symbol side plus the 4 px gap.
    updateGeometry();
    update();
}

QSizeF LiquidGlassBadge::sizeFor(const QString& text, const std::optional<QString>& systemImage)
{
    const QFontMetricsF metrics(designFont(badgeTextSize, QFont::DemiBold));
    const qreal symbol = systemImage ? SymbolIcons::sideForFontSize(badgeSymbolSize) : 0;
    const qreal textWidth = metrics.horizontalAdvance(text);
    // Worked example: no symbol, text 30 wide, line height 13 gives width 30, then 30 + 14 by 13 +
    // 6 = 44 × 19. The 14 and 6 match the content inset used in paint.
    const qreal width = symbol + (symbol > 0 ? 4 : 0) + textWidth;
    const qreal height = std::max(symbol, metrics.height());
    return QSizeF(width + 14, height + 6);
}

void LiquidGlassBadge::paint(QPainter& painter, const QRectF& rect, const QString& text, FenceTintPalette tint,
                             const std::optional<QString>& systemImage, ColorScheme scheme)
{
    // Each input that changes the pixels goes into the key. The two strings are passed in one arg
    // call, which fills both placeholders in a single pass, so a text containing a percent
    // sequence is not substituted again.
    const QString key = QStringLiteral("mv-badge:%1:%2:%3:%4")
                            .arg(int(tint))
                            .arg(int(scheme))
                            .arg(systemImage.value_or(QString()), text);
    paintCached(painter, rect, key, [&text, tint, &systemImage, scheme](QPainter& painter, const QRectF& rect) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = scheme == ColorScheme::dark;
        const QColor tintColor = swiftUIColor(tint);
        // The fill is stronger in the dark scheme (24 % against 16 %) so the tint still shows on a
        // dark ground.
        painter.fillPath(LiquidGlassShapeKind::capsule().path(rect), withOpacity(tintColor, dark ? 0.24 : 0.16));
        painter.setPen(QPen(withOpacity(tintColor, 0.35), 0.6));
        painter.setBrush(Qt::NoBrush);
        // With a 0.6 pen, insetting by 0.3 (half the pen width) keeps the whole rim inside the
        // capsule.
        painter.drawPath(LiquidGlassShapeKind::capsule().insetPath(rect, 0.3));

        const QColor foreground =
            dark ? withOpacity(Qt::white, 0.92) : withOpacity(GlassPalette::primary(scheme), 0.86);
        // This inset mirrors the +14/+6 in sizeFor, so at the hinted size the text fits without
        // eliding.
        const QRectF content = rect.adjusted(7, 3, -7, -3);
        qreal x = content.left();
        if (systemImage) {
            const qreal side = SymbolIcons::sideForFontSize(badgeSymbolSize);
            SymbolIcons::paint(painter, QRectF(x, content.top(), side, content.height()), *systemImage, side,
                               foreground);
            x += side + 4;
        }
        const QFont font = designFont(badgeTextSize, QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(foreground);
        // The text box spans the full rect height so it can centre vertically. Its width is
        // floored at 0 for when the symbol leaves no room, and it elides the text if the badge is
        // narrower than its measured size.
        const QRectF textRect(x, rect.top(), std::max<qreal>(0, content.right() - x + 1), rect.height());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetricsF(font).elidedText(text, Qt::ElideRight, textRect.width()));
        painter.restore();
    });
}

QSize LiquidGlassBadge::sizeHint() const
{
    // toSize rounds, so a width of 44.4 becomes 44 and could elide the last glyph; the extra pixel
    // on the right prevents that.
    return sizeFor(m_text, m_systemImage).toSize().grownBy(QMargins(0, 0, 1, 0));
}

void LiquidGlassBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The widget only supplies its current state and scheme to the shared static painter.
    paint(painter, QRectF(rect()), m_text, m_tint, m_systemImage, m_environment.colorScheme());
}

} // namespace mv
