/*
 * Paints a checkable QAbstractButton as a text label plus a capsule switch, with colors taken from
 * the DesignEnvironment's scheme. trackRect pins the track to the trailing edge and the label
 * takes the rest, less labelGap, eliding when short of room. The size hints use the same font and
 * constants as paintEvent, so the measured and painted text agree. Hover is tracked by hand in
 * m_hovered through enterEvent and leaveEvent. Any change of the environment repaints the widget.
 */
#include "desktop/controlcenter/QuickControlSwitch.h"

#include "design/DesignFonts.h"
#include "design/LiquidGlassShapeKind.h"
#include "design/LiquidGlassTokens.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace mv {

namespace {

// Space between the label's right end and the track's left end; the size hints count it too.
constexpr qreal labelGap = 10;
// Margin between the knob and the track on every side: with the 17-high track the knob is 17 - 2 *
// 1.5 = 14 across.
constexpr qreal knobInset = 1.5;

} // namespace

QuickControlSwitch::QuickControlSwitch(DesignEnvironment& environment, const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , m_environment(environment)
{
    setCheckable(true);
    setText(label);
    setAccessibleName(label);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // qOverload picks the argument-free update(), since QWidget::update is overloaded.
    connect(&m_environment, &DesignEnvironment::changed, this, qOverload<>(&QWidget::update));
}

QRectF QuickControlSwitch::trackRect(const QRectF& bounds)
{
    // Example: bounds (0, 0, 200, 24) give a track at x = 200 - 30 = 170, y = 12 - 8.5 = 3.5,
    // sized 30 by 17.
    const QSizeF track(trackSize);
    return QRectF(bounds.right() - track.width(), bounds.center().y() - track.height() / 2.0, track.width(),
                  track.height());
}

QSize QuickControlSwitch::sizeHint() const
{
    const QFontMetricsF metrics(designFont(labelFontSize, QFont::Medium));
    const qreal width = metrics.horizontalAdvance(text()) + labelGap + trackSize.width();
    // The 3 extra pixels of height fit the focus ring, which paintEvent draws 1.5 outside the
    // track on each side.
    const qreal height = std::max<qreal>(metrics.height(), trackSize.height() + 3);
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

QSize QuickControlSwitch::minimumSizeHint() const
{
    // The label may elide; the switch never shrinks.
    return QSize(trackSize.width() + int(labelGap) + 24, sizeHint().height());
}

void QuickControlSwitch::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = m_environment.colorScheme();
    const bool reduceTransparency = m_environment.reduceTransparency();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const QRectF track = trackRect(bounds);

    const QFont font = designFont(labelFontSize, QFont::Medium);
    const QFontMetricsF metrics(font);
    // Clamped at 0 so a widget narrower than track plus gap yields an empty label box, not a
    // negative width.
    const QRectF labelRect(bounds.left(), bounds.top(), std::max<qreal>(0, track.left() - labelGap), bounds.height());
    painter.setFont(font);
    QColor labelColor = GlassPalette::primaryForeground(scheme);
    if (!isEnabled())
        labelColor = GlassPalette::secondaryForeground(scheme);
    painter.setPen(labelColor);
    painter.drawText(labelRect, Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(text(), Qt::ElideRight, labelRect.width()));

    const QPainterPath capsule = LiquidGlassShapeKind::capsule().path(track);
    // Checked fills with system blue, unchecked with a faint primary tint; disabled then halves
    // whichever was chosen.
    QColor fill = isChecked() ? GlassPalette::systemBlue(scheme) : withOpacity(GlassPalette::primary(scheme), 0.14);
    if (!isEnabled())
        fill = withOpacity(fill, 0.5);
    painter.fillPath(capsule, fill);
    if (m_hovered && isEnabled())
        painter.fillPath(capsule, withOpacity(GlassPalette::primary(scheme), 0.05));
    // The 0.75-wide hairline is inset by half its width so the stroke stays inside the track; it
    // is skipped under reduced transparency.
    if (!reduceTransparency) {
        painter.setPen(QPen(withOpacity(GlassPalette::primary(scheme), 0.08), 0.75));
        painter.drawPath(LiquidGlassShapeKind::capsule().path(track.adjusted(0.375, 0.375, -0.375, -0.375)));
    }

    const qreal knobSide = track.height() - 2 * knobInset;
    // Example with the track at x 170 to 200: off puts the knob at 171.5, on at 200 - 1.5 - 14 =
    // 184.5.
    const qreal knobX = isChecked() ? track.right() - knobInset - knobSide : track.left() + knobInset;
    const QRectF knob(knobX, track.top() + knobInset, knobSide, knobSide);
    // A pressed switch darkens the knob's outline from 0.1 to 0.18 opacity.
    painter.setPen(QPen(withOpacity(Qt::black, isDown() ? 0.18 : 0.1), 0.5));
    painter.setBrush(scheme == ColorScheme::dark ? QColor(0xe8, 0xe8, 0xe8) : QColor(Qt::white));
    painter.drawEllipse(knob);

    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withOpacity(GlassPalette::systemBlue(scheme), 0.6), 2));
        painter.drawPath(LiquidGlassShapeKind::capsule().path(track.adjusted(-1.5, -1.5, 1.5, 1.5)));
    }
}

void QuickControlSwitch::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    // The base handler runs first; the flag then drives the hover overlay on the next paint.
    m_hovered = true;
    update();
}

void QuickControlSwitch::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

} // namespace mv
