/*
 * Provides the lab cards' shared controls: label helpers, a real-valued slider, swatch buttons and
 * a segmented picker, each painting from the design environment's colour scheme and repainting
 * when the environment changes. Labels are tagged with a dynamic property so recolourLabLabels can
 * find them later by walking a widget's children. The slider maps a real range onto integer
 * positions from 0 to N and converts both ways; values shown from outside are set with signals
 * blocked, so only the user's moves emit valueEdited. The swatches and the picker keep a current
 * flag or index that callers set quietly and that a click changes.
 */
#include "desktop/controlcenter/LabControls.h"

#include "design/DesignFonts.h"
#include "design/GlassTextLabel.h"
#include "design/LiquidGlassShapeKind.h"
#include "design/LiquidGlassTokens.h"
#include "desktop/controlcenter/WheelGuard.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace mv {

namespace {

// Positions of a continuous slider: finer than any pointer can choose.
constexpr int continuousPositions = 1000;

// Labels without this property are skipped by recolourLabLabels.
const char* const labelStyleProperty = "labLabelStyle";

} // namespace

GlassTextLabel* makeLabLabel(const QString& text, const QFont& font, LabLabelStyle style, QWidget* parent)
{
    GlassTextLabel* label = makeGlassTextLabel(text, font, parent);
    // Stored as an int in a QVariant and read back with toInt in recolourLabLabels.
    label->setProperty(labelStyleProperty, int(style));
    return label;
}

void recolourLabLabels(QWidget* root, ColorScheme scheme)
{
    // findChildren searches all descendants, not only direct children.
    for (GlassTextLabel* label : root->findChildren<GlassTextLabel*>()) {
        const QVariant style = label->property(labelStyleProperty);
        if (!style.isValid())
            continue;
        // Any style other than secondary gets the primary colour.
        label->setColor(LabLabelStyle(style.toInt()) == LabLabelStyle::secondary ? GlassPalette::secondaryForeground(scheme)
                                                                                 : GlassPalette::primaryForeground(scheme));
    }
}

void showText(GlassTextLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

void showChecked(QAbstractButton* control, bool on)
{
    if (control->isChecked() != on)
        control->setChecked(on);
}

// -- slider -----------------------------------------------------------------------------------

LabSlider::LabSlider(DesignEnvironment& environment, double minimum, double maximum, double step, QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
    , m_environment(environment)
    , m_minimum(minimum)
    , m_maximum(std::max(minimum, maximum))
{
    // Examples: 4 to 32 with step 1 gives 28 positions; 0 to 1 with step 0.3 gives lround(3.33) =
    // 3; an empty range with a step still gets 1; step 0 or less gets 1000.
    const int positions = step > 0 ? std::max(1, int(std::lround((m_maximum - m_minimum) / step))) : continuousPositions;
    setRange(0, positions);
    setSingleStep(1);
    // A page is a tenth of the positions, at least one: 28 positions give a page of 2.
    setPageStep(std::max(1, positions / 10));
    // A page scrolled past the slider must not move it.
    scrollPageWithWheelUnlessFocused(this);
    setAttribute(Qt::WA_Hover);
    // showValue blocks this signal, so valueEdited comes from the user's drags, clicks and keys.
    connect(this, &QSlider::valueChanged, this, [this] { Q_EMIT valueEdited(currentValue()); });
    connect(&m_environment, &DesignEnvironment::changed, this, qOverload<>(&QWidget::update));
}

double LabSlider::currentValue() const
{
    // Guards the division below against a zero range of positions.
    if (maximum() <= 0)
        return m_minimum;
    // Example: position 8 of 28 on 4 to 32 gives 4 + 28 × 8 / 28 = 12.
    return m_minimum + (m_maximum - m_minimum) * double(value()) / double(maximum());
}

int LabSlider::positionOf(double value) const
{
    // An empty range, NaN or infinity puts the handle at position 0.
    if (!(m_maximum > m_minimum) || !std::isfinite(value))
        return 0;
    // Out-of-range values clamp to the ends: 40 on 4 to 32 gives a fraction of 1.28, clamped to 1,
    // so position 28.
    const double fraction = std::clamp((value - m_minimum) / (m_maximum - m_minimum), 0.0, 1.0);
    return int(std::lround(fraction * maximum()));
}

void LabSlider::showValue(double value)
{
    if (isSliderDown())
        return;
    const int position = positionOf(value);
    if (position == this->value())
        return;
    // Without the blocker, setValue would emit valueChanged and so a valueEdited for a value
    // nobody edited.
    const QSignalBlocker blocker(this);
    setValue(position);
    update();
}

void LabSlider::setTint(FenceTintPalette tint)
{
    if (m_tint == tint)
        return;
    m_tint = tint;
    update();
}

QSize LabSlider::sizeHint() const
{
    return QSize(160, 22);
}

void LabSlider::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = m_environment.colorScheme();
    QStyleOptionSlider option;
    initStyleOption(&option);
    // The handle lies where the style takes the pointer for it.
    const QRectF handleArea = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The knob is 16 across unless the widget is shorter than 18.
    const qreal knob = std::min<qreal>(16, height() - 2);
    const QPointF centre(handleArea.center().x(), height() / 2.0);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track is inset by half a knob at each end, so the knob stays inside the widget at either
    // extreme; it is 4 high, centred.
    const QRectF track(knob / 2, height() / 2.0 - 2, std::max<qreal>(0, width() - knob), 4);
    const QPainterPath trackPath = LiquidGlassShapeKind::capsule().path(track);
    painter.fillPath(trackPath, withOpacity(GlassPalette::primary(scheme), 0.14));
    // The filled part runs from the track's left edge to the knob's centre, clamped to the track.
    const QRectF filled(track.left(), track.top(), std::clamp(centre.x() - track.left(), 0.0, track.width()),
                        track.height());
    painter.fillPath(LiquidGlassShapeKind::capsule().path(filled),
                     isEnabled() ? swiftUIColor(m_tint) : withOpacity(GlassPalette::primary(scheme), 0.3));

    const QRectF knobRect(centre.x() - knob / 2, centre.y() - knob / 2, knob, knob);
    painter.setPen(QPen(withOpacity(Qt::black, isSliderDown() ? 0.3 : 0.18), 0.8));
    painter.setBrush(scheme == ColorScheme::dark ? QColor(0xe8, 0xe8, 0xec) : QColor(Qt::white));
    painter.drawEllipse(knobRect);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withOpacity(swiftUIColor(m_tint), 0.6), 1.5));
        painter.drawEllipse(knobRect.adjusted(-1.5, -1.5, 1.5, 1.5));
    }
}

// -- swatches -----------------------------------------------------------------------------------

LabSwatchButton::LabSwatchButton(DesignEnvironment& environment, bool circle, QSize size, QWidget* parent)
    : QAbstractButton(parent)
    , m_environment(environment)
    , m_circle(circle)
    , m_size(size)
{
    setFixedSize(size);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    connect(&m_environment, &DesignEnvironment::changed, this, qOverload<>(&QWidget::update));
}

LabSwatchButton* LabSwatchButton::tintSwatch(DesignEnvironment& environment, FenceTintPalette tint, QWidget* parent)
{
    auto* swatch = new LabSwatchButton(environment, true, QSize(24, 24), parent);
    // All four colour stops get the tint, so the gradient paints one flat colour.
    swatch->m_colors.fill(swiftUIColor(tint));
    swatch->setToolTip(displayName(tint));
    swatch->setAccessibleName(displayName(tint));
    return swatch;
}

LabSwatchButton* LabSwatchButton::wallpaperSwatch(DesignEnvironment& environment, WallpaperPreset preset,
                                                  QWidget* parent)
{
    auto* swatch = new LabSwatchButton(environment, false, QSize(56, 34), parent);
    swatch->m_colors = backdropGradientColors(preset);
    swatch->setToolTip(displayName(preset));
    swatch->setAccessibleName(displayName(preset));
    return swatch;
}

void LabSwatchButton::setCurrent(bool current)
{
    if (m_current == current)
        return;
    m_current = current;
    update();
}

void LabSwatchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const LiquidGlassShapeKind shape = m_circle ? LiquidGlassShapeKind::capsule() : LiquidGlassShapeKind::roundedRect(10);
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
    for (std::size_t i = 0; i < m_colors.size(); ++i)
        gradient.setColorAt(double(i) / double(m_colors.size() - 1), m_colors[i]);
    painter.fillPath(shape.path(bounds), gradient);
    if (m_current) {
        // Stroked inside the border.
        const qreal inset = ringWidth() / 2;
        painter.setPen(QPen(Qt::white, ringWidth()));
        painter.setBrush(Qt::NoBrush);
        // The corner radius shrinks by the inset so the ring follows the outer corner: ring 2,
        // inset 1, radius 9.
        const LiquidGlassShapeKind inner =
            m_circle ? LiquidGlassShapeKind::capsule() : LiquidGlassShapeKind::roundedRect(10 - inset);
        painter.drawPath(inner.path(bounds.adjusted(inset, inset, -inset, -inset)));
    }
    if (hasFocus()) {
        painter.setPen(QPen(withOpacity(GlassPalette::primary(m_environment.colorScheme()), 0.5), 1));
        painter.setBrush(Qt::NoBrush);
        // A half-pixel inset keeps the one-pixel line inside the bounds.
        painter.drawPath(shape.path(bounds.adjusted(0.5, 0.5, -0.5, -0.5)));
    }
}

// -- segmented picker ---------------------------------------------------------------------------

LabSegmentedPicker::LabSegmentedPicker(DesignEnvironment& environment, QStringList titles, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_titles(std::move(titles))
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&m_environment, &DesignEnvironment::changed, this, qOverload<>(&QWidget::update));
}

void LabSegmentedPicker::showIndex(int index)
{
    // Out-of-range and unchanged indices are ignored, and no signal is emitted either way.
    if (index == m_current || index < 0 || index >= m_titles.size())
        return;
    m_current = index;
    update();
}

QSize LabSegmentedPicker::sizeHint() const
{
    const QFontMetrics metrics(designFont(12, QFont::Medium));
    int widest = 0;
    for (const QString& title : m_titles)
        widest = std::max(widest, metrics.horizontalAdvance(title));
    // Each segment is the widest title plus 24, with 2 on each side: three titles at most 30 wide
    // give 3 × 54 + 4 = 166.
    return QSize(int(m_titles.size()) * (widest + 24) + 4, 26);
}

QRect LabSegmentedPicker::segmentRect(int index) const
{
    if (m_titles.isEmpty())
        return {};
    const int inner = width() - 4;
    // Integer division shares out the remainder: width 104 with three titles has inner 100 and
    // edges at 2, 35, 68 and 102, giving widths 33, 33 and 34.
    const int left = 2 + inner * index / int(m_titles.size());
    const int right = 2 + inner * (index + 1) / int(m_titles.size());
    return QRect(left, 2, right - left, height() - 4);
}

void LabSegmentedPicker::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = m_environment.colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(LiquidGlassShapeKind::roundedRect(7).path(QRectF(rect())),
                     withOpacity(GlassPalette::primary(scheme), 0.08));
    painter.setFont(designFont(12, QFont::Medium));
    for (int i = 0; i < m_titles.size(); ++i) {
        const QRectF segment(segmentRect(i));
        if (i == m_current) {
            painter.fillPath(LiquidGlassShapeKind::roundedRect(5.5).path(segment),
                             scheme == ColorScheme::dark ? QColor(0x5a, 0x5b, 0x60) : QColor(Qt::white));
        }
        painter.setPen(GlassPalette::primaryForeground(scheme));
        painter.drawText(segment, Qt::AlignCenter, m_titles.at(i));
    }
    if (hasFocus()) {
        painter.setPen(QPen(withOpacity(GlassPalette::systemBlue(scheme), 0.6), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(LiquidGlassShapeKind::roundedRect(7).path(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75)));
    }
}

void LabSegmentedPicker::mousePressEvent(QMouseEvent* event)
{
    for (int i = 0; i < m_titles.size(); ++i) {
        // A press in the 2-pixel margin hits no segment and does nothing; a press on the current
        // segment returns without emitting.
        if (segmentRect(i).contains(event->position().toPoint())) {
            if (i != m_current) {
                m_current = i;
                update();
                Q_EMIT activated(i);
            }
            return;
        }
    }
}

} // namespace mv
