/*
 * Paints a capsule button with an optional symbol and title, a tint, and prominent and compact
 * variants. Setters that can change the size or the accessible name go through refresh; tint and
 * prominence only repaint. Clicks are forwarded to the public action callback. paintEvent chooses
 * one of three backgrounds: opaque when the environment reduces transparency, solid tinted glass
 * when prominent, or the shared glass background with a light tint wash. The foreground colour
 * follows the chosen background.
 */
#include "design/LiquidGlassPillButton.h"

#include "design/DesignFonts.h"
#include "design/GlassButtonBackground.h"
#include "design/LiquidGlassShapeKind.h"
#include "design/LiquidGlassTokens.h"
#include "design/SymbolIcons.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace mv {


LiquidGlassPillButton::LiquidGlassPillButton(DesignEnvironment& environment, const QString& title,
                                             const std::optional<QString>& systemImage, FenceTintPalette tint,
                                             QWidget* parent)
    : QAbstractButton(parent)
    , m_environment(environment)
    , m_title(title)
    , m_systemImage(systemImage)
    , m_tint(tint)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so the callback runs only when one is set and the
        // button is enabled.
        if (isEnabled() && action)
            action();
    });
    connect(&m_environment, &DesignEnvironment::changed, this, qOverload<>(&QWidget::update));
    // The constructor calls refresh to set the initial accessible name and size.
    refresh();
}

QString LiquidGlassPillButton::accessibilityLabel(const QString& title, const std::optional<QString>& systemImage)
{
    if (!title.isEmpty())
        return title;
    if (systemImage)
        return *systemImage;
    // A fixed fallback string, so the button is never left without an accessible name.
    return QStringLiteral("按钮");
}

void LiquidGlassPillButton::refresh()
{
    setAccessibleName(accessibilityLabel(m_title, m_systemImage));
    updateGeometry();
    update();
}

void LiquidGlassPillButton::setTitle(const QString& title)
{
    if (m_title == title)
        return;
    m_title = title;
    refresh();
}

void LiquidGlassPillButton::setSystemImage(const std::optional<QString>& systemImage)
{
    if (m_systemImage == systemImage)
        return;
    m_systemImage = systemImage;
    refresh();
}

void LiquidGlassPillButton::setTint(FenceTintPalette tint)
{
    if (m_tint == tint)
        return;
    m_tint = tint;
    update();
}

void LiquidGlassPillButton::setProminent(bool prominent)
{
    if (m_prominent == prominent)
        return;
    m_prominent = prominent;
    update();
}

void LiquidGlassPillButton::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    // Compact changes font size, spacing and padding, so it relayouts through refresh.
    refresh();
}

QSize LiquidGlassPillButton::sizeHint() const
{
    const QFontMetricsF metrics(designFont(fontSize(), QFont::DemiBold));
    // The spacing, font size and padding here must match those in paintEvent, or the content would
    // not fit the hinted size.
    const qreal spacing = m_compact ? 5 : 6;
    const qreal symbol = m_systemImage ? SymbolIcons::sideForFontSize(fontSize()) : 0;
    qreal width = symbol;
    if (!m_title.isEmpty())
        width += (symbol > 0 ? spacing : 0) + metrics.horizontalAdvance(m_title);
    const qreal height = std::max(symbol, metrics.height());
    const qreal padH = m_compact ? 9 : 12;
    const qreal padV = m_compact ? 5 : 7;
    // Example for a non-compact button with a title only: width 50 and height 16 with 12/7 padding
    // gives 74 × 30.
    return QSize(int(std::ceil(width + 2 * padH)), int(std::ceil(height + 2 * padV)));
}

void LiquidGlassPillButton::paintEvent(QPaintEvent*)
{
    const DesignEnvironment& environment = m_environment;
    const ColorScheme scheme = environment.colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A disabled button is dimmed, as the platform's are, so that it does not read as one
    // that acts.
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QRectF bounds(rect());
    const QPainterPath capsule = LiquidGlassShapeKind::capsule().path(bounds);
    const QColor tintColor = swiftUIColor(m_tint);
    QColor foreground;
    if (environment.reduceTransparency()) {
        // Under reduced transparency, a prominent button gets the opaque tint and any other button
        // a 10 % wash of the primary colour.
        painter.fillPath(capsule, m_prominent ? tintColor : withOpacity(GlassPalette::primary(scheme), 0.1));
        painter.setPen(QPen(withOpacity(tintColor, 0.35), 0.75));
        painter.drawPath(LiquidGlassShapeKind::capsule().insetPath(bounds, 0.375));
        // readableForeground is applied to the tint, so text on a solid tint follows that colour;
        // other buttons use the scheme's primary foreground.
        foreground = m_prominent ? readableForeground(tintColor) : GlassPalette::primaryForeground(scheme);
    } else if (m_prominent) {
        // The prominent glass button: the tint itself as glass, a sheen and a light rim.
        painter.fillPath(capsule, withOpacity(tintColor, 0.88));
        QLinearGradient sheen(bounds.topLeft(), bounds.bottomLeft());
        sheen.setColorAt(0, withOpacity(Qt::white, 0.22));
        // The white sheen fades out by 60 % of the height, leaving the lower part as plain tint.
        sheen.setColorAt(0.6, withOpacity(Qt::white, 0));
        painter.fillPath(capsule, sheen);
        // Hover lightens and press darkens; when the button is both hovered and pressed, both
        // layers are applied.
        if (m_hovered)
            painter.fillPath(capsule, withOpacity(Qt::white, 0.08));
        if (isDown())
            painter.fillPath(capsule, withOpacity(Qt::black, 0.08));
        painter.setPen(QPen(withOpacity(Qt::white, 0.35), 0.75));
        painter.drawPath(LiquidGlassShapeKind::capsule().insetPath(bounds, 0.375));
        foreground = readableForeground(tintColor);
    } else {
        paintGlassButtonBackground(painter, bounds, environment, m_hovered, isDown());
        // A 10 % tint wash over the shared glass background keeps the button's colour without
        // making it prominent.
        painter.fillPath(capsule, withOpacity(tintColor, 0.10));
        foreground = GlassPalette::primaryForeground(scheme);
    }

    const QFont font = designFont(fontSize(), QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const qreal spacing = m_compact ? 5 : 6;
    const qreal symbol = m_systemImage ? SymbolIcons::sideForFontSize(fontSize()) : 0;
    const qreal textWidth = m_title.isEmpty() ? 0 : metrics.horizontalAdvance(m_title);
    const qreal contentWidth = symbol + (symbol > 0 && textWidth > 0 ? spacing : 0) + textWidth;
    qreal x = bounds.center().x() - contentWidth / 2.0;
    if (m_systemImage) {
        SymbolIcons::paint(painter, QRectF(x, bounds.top(), symbol, bounds.height()), *m_systemImage, symbol, foreground);
        x += symbol + (textWidth > 0 ? spacing : 0);
    }
    if (textWidth > 0) {
        painter.setFont(font);
        painter.setPen(foreground);
        // The width is capped at the space left before the right edge, so the title elides when
        // the button is narrower than its hint.
        const QRectF textRect(x, bounds.top(), std::min(textWidth + 1, bounds.right() - x), bounds.height());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(m_title, Qt::ElideRight, textRect.width()));
    }
}

void LiquidGlassPillButton::enterEvent(QEnterEvent* event)
{
    // The base handler runs first, then the hover flag is set and a repaint requested so the
    // background shows the hover state.
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void LiquidGlassPillButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

} // namespace mv
