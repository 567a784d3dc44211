/*
 * Paints a glass-style button whose symbol and label are centred over the shared glass background.
 * Its size comes either from a fixed frame or from measured content plus padding. paintEvent
 * recomputes the same content width to centre it. A symbol change is animated only by the caller:
 * it calls setSymbolTransition repeatedly with rising progress, because the button holds no timer.
 * Hover is tracked in the enter and leave handlers, and a square fixed frame gets a circular hit
 * area.
 */
#include "design/LiquidGlassButton.h"

#include "design/DesignFonts.h"
#include "design/GlassButtonBackground.h"
#include "design/SymbolIcons.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace mv {

LiquidGlassButton::LiquidGlassButton(DesignEnvironment& environment, QWidget* parent)
    : QAbstractButton(parent)
    , m_environment(environment)
    , m_labelFont(designFont(10.5, QFont::DemiBold))
{
    // WA_Hover makes Qt deliver hover events to the button; the enter and leave handlers repaint
    // it with m_hovered.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    connect(&m_environment, &DesignEnvironment::changed, this, qOverload<>(&QWidget::update));
}

void LiquidGlassButton::setSymbolName(const QString& symbolName)
{
    if (m_symbolName == symbolName)
        return;
    m_symbolName = symbolName;
    update();
}

// This setter has no equality check, so every call relayouts and repaints.
void LiquidGlassButton::setSymbolFont(qreal size, QFont::Weight weight)
{
    m_symbolSize = size;
    m_symbolWeight = weight;
    updateGeometry();
    update();
}

void LiquidGlassButton::setLabelText(const QString& text)
{
    if (m_labelText == text)
        return;
    m_labelText = text;
    updateGeometry();
    update();
}

void LiquidGlassButton::setLabelFont(qreal size, QFont::Weight weight)
{
    m_labelFont = designFont(size, weight);
    updateGeometry();
    update();
}

void LiquidGlassButton::setSpacing(qreal spacing)
{
    m_spacing = spacing;
    updateGeometry();
}

void LiquidGlassButton::setFixedFrame(QSize size)
{
    m_fixedFrame = size;
    // An empty size keeps the measured sizing, so setFixedSize is applied only for a real frame.
    if (!size.isEmpty())
        setFixedSize(size);
    updateGeometry();
}

void LiquidGlassButton::setPadding(qreal horizontal, qreal vertical)
{
    m_paddingH = horizontal;
    m_paddingV = vertical;
    updateGeometry();
}

void LiquidGlassButton::setSymbolTransition(const QString& previousSymbol, qreal progress, GlassAnimationKind kind)
{
    m_previousSymbol = previousSymbol;
    // Progress is clamped to 0–1 because it is used directly as an opacity and as a rotation
    // fraction; 1 means the transition is finished.
    m_transitionProgress = std::clamp<qreal>(progress, 0, 1);
    m_transitionKind = kind;
    update();
}

QSize LiquidGlassButton::sizeHint() const
{
    // A fixed frame overrides the measured content entirely.
    if (!m_fixedFrame.isEmpty())
        return m_fixedFrame;
    const QFontMetricsF metrics(m_labelFont);
    const qreal symbol = m_symbolName.isEmpty() ? 0 : SymbolIcons::sideForFontSize(m_symbolSize);
    qreal width = symbol;
    if (!m_labelText.isEmpty())
        width += (symbol > 0 ? m_spacing : 0) + metrics.horizontalAdvance(m_labelText);
    const qreal height = std::max(symbol, metrics.height());
    // Example with a label only: text width 40.3 and height 13 with the default 8/4 padding gives
    // ceil(56.3) × ceil(21) = 57 × 21.
    return QSize(int(std::ceil(width + 2 * m_paddingH)), int(std::ceil(height + 2 * m_paddingV)));
}

void LiquidGlassButton::paintEvent(QPaintEvent*)
{
    const DesignEnvironment& environment = m_environment;
    QPainter painter(this);
    const QRectF bounds(rect());
    paintGlassButtonBackground(painter, bounds, environment, m_hovered, isDown());
    const QColor foreground = GlassPalette::primaryForeground(environment.colorScheme());
    const qreal symbol = m_symbolName.isEmpty() ? 0 : SymbolIcons::sideForFontSize(m_symbolSize);
    const QFontMetricsF metrics(m_labelFont);
    const qreal textWidth = m_labelText.isEmpty() ? 0 : metrics.horizontalAdvance(m_labelText);
    const qreal contentWidth = symbol + (symbol > 0 && textWidth > 0 ? m_spacing : 0) + textWidth;
    // The content is centred horizontally; if it is wider than the button, x starts left of the
    // edge.
    qreal x = bounds.center().x() - contentWidth / 2.0;
    if (symbol > 0) {
        const QRectF symbolRect(x, bounds.top(), symbol, bounds.height());
        // The transition is drawn only while it is unfinished and the old symbol is a real,
        // different one; otherwise the new symbol is painted plainly.
        const bool changing = m_transitionProgress < 1.0 && !m_previousSymbol.isEmpty() && m_previousSymbol != m_symbolName;
        if (changing && m_transitionKind == GlassAnimationKind::reducedCrossfade) {
            // Crossfade example: at progress 0.25 the old symbol is drawn at opacity 0.75 and the
            // new one at 0.25.
            painter.setOpacity(1.0 - m_transitionProgress);
            SymbolIcons::paint(painter, symbolRect, m_previousSymbol, symbol, foreground);
            painter.setOpacity(m_transitionProgress);
            SymbolIcons::paint(painter, symbolRect, m_symbolName, symbol, foreground);
            // Opacity is reset so the label text that follows is drawn fully opaque.
            painter.setOpacity(1.0);
        } else if (changing) {
            painter.save();
            painter.translate(symbolRect.center());
            // The rotation is about the symbol's own centre: 180° at progress 0, 90° at 0.5, and
            // upright at 1.
            painter.rotate((1.0 - m_transitionProgress) * 180.0);
            painter.translate(-symbolRect.center());
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            SymbolIcons::paint(painter, symbolRect, m_symbolName, symbol, foreground);
            painter.restore();
        } else {
            SymbolIcons::paint(painter, symbolRect, m_symbolName, symbol, foreground);
        }
        // Advance past the symbol, adding the spacing only if a label follows.
        x += symbol + (textWidth > 0 ? m_spacing : 0);
    }
    if (textWidth > 0) {
        painter.setFont(m_labelFont);
        painter.setPen(foreground);
        // One extra pixel keeps the text box from being narrower than the fractional advance,
        // which could clip the last glyph.
        painter.drawText(QRectF(x, bounds.top(), textWidth + 1, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         m_labelText);
    }
}

bool LiquidGlassButton::hitButton(const QPoint& pos) const
{
    // A fixed square frame is a circle for the pointer.
    if (!m_fixedFrame.isEmpty() && m_fixedFrame.width() == m_fixedFrame.height()) {
        // Example for a 24 × 24 frame: the radius is 12, so a corner pixel about (−12, −12) from
        // the centre gives 288 > 144 and misses.
        const QPointF delta = QPointF(pos) - QRectF(rect()).center();
        const qreal radius = m_fixedFrame.width() / 2.0;
        return delta.x() * delta.x() + delta.y() * delta.y() <= radius * radius;
    }
    return QAbstractButton::hitButton(pos);
}

void LiquidGlassButton::enterEvent(QEnterEvent* event)
{
    // The base handler runs first, then the hover flag is set and a repaint requested so the
    // background shows the hover state.
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void LiquidGlassButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    // Clearing the flag and repainting removes the hover highlight.
    m_hovered = false;
    update();
}

} // namespace mv
