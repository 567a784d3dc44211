/*
 * Builds and runs a creation popover. The constructor lays out a glass column with a heading,
 * subclasses add fields, pickers and the button row through the protected helpers, and showBelow
 * sizes, places and opens it. Every control registered through followScheme is recoloured by
 * refreshColors on each environment change. While it is shown, the popover filters the whole
 * application's events. A press outside its own windows, a bare Escape, or the focus moving to an
 * unrelated window each call cancel, which only runs onCancel; whether it closes is up to that
 * handler.
 */
#include "desktop/controlcenter/ControlCenterPopover.h"

#include "design/DesignFonts.h"
#include "design/GlassTextLabel.h"
#include "design/LiquidGlassPillButton.h"
#include "design/LiquidGlassSurfaceModifier.h"
#include "design/LiquidGlassTokens.h"
#include "design/PopoverPlacement.h"
#include "desktop/controlcenter/WheelGuard.h"
#include "platform/gui/WindowGlass.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace mv {

namespace {

constexpr double cornerRadius = 16;

LiquidGlassSurfaceModifier popoverGlass()
{
    // Rebuilt on each paint; it uses the same cornerRadius the window's outline is kept to.
    return liquidGlassSurface(FenceTintPalette::crystal, cornerRadius, 0.72, false, false, false);
}

} // namespace

ControlCenterPopover::ControlCenterPopover(DesignEnvironment& environment, const QString& heading, int width,
                                           QWidget* parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_environment(environment)
{
    // The translucent background leaves everything outside the rounded glass unpainted.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(width);
    setWindowTitle(heading);
    // Without a compositor the see-through corners would show black: the window takes its
    // rounded outline as its shape.
    platform::keepRoundedWindowGlass(*this, cornerRadius);

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(10);
    m_heading = new GlassTextLabel(this);
    m_heading->setObjectName(QStringLiteral("popoverHeading"));
    m_heading->setFont(designFont(14, QFont::DemiBold));
    m_heading->setText(heading);
    m_column->addWidget(m_heading);

    connect(&m_environment, &DesignEnvironment::changed, this, &ControlCenterPopover::refreshColors);
    // Called once here so the heading has its colour before the first change signal.
    refreshColors();
}

void ControlCenterPopover::showBelow(QWidget& anchor)
{
    m_anchor = &anchor;
    // adjustSize comes first, so the placement below the anchor uses the size the added fields and
    // buttons now need.
    adjustSize();
    move(popoverOriginBelow(anchor, size()));
    show();
    raise();
    activateWindow();
    // m_controls keeps fields and pickers in the order they were added, so the first one added
    // takes the focus; with none, no focus is set here.
    if (!m_controls.isEmpty())
        m_controls.first()->setFocus(Qt::PopupFocusReason);
}

QLineEdit* ControlCenterPopover::addField(const QString& placeholder, QVBoxLayout* into)
{
    auto* field = new QLineEdit(this);
    field->setPlaceholderText(placeholder);
    field->setFont(designFont(13));
    // Return in any field confirms, the same as the prominent button.
    connect(field, &QLineEdit::returnPressed, this, &ControlCenterPopover::confirm);
    followScheme(field);
    (into ? into : m_column)->addWidget(field);
    return field;
}

QComboBox* ControlCenterPopover::addPicker(const QString& title)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    auto* label = new GlassTextLabel(this);
    label->setFont(designFont(13));
    label->setText(title);
    // Kept so refreshColors can colour the titles; only fields and pickers go into m_controls,
    // which are recoloured through their palettes.
    m_pickerTitles.append(label);
    row->addWidget(label, 1);
    auto* picker = new QComboBox(this);
    picker->setAccessibleName(title);
    picker->setFont(designFont(13));
    // As on the pages: a wheel passing over a picker not clicked into leaves its value alone.
    scrollPageWithWheelUnlessFocused(picker);
    followScheme(picker);
    row->addWidget(picker);
    m_column->addLayout(row);
    refreshColors();
    return picker;
}

void ControlCenterPopover::addButtonRow()
{
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    row->addStretch(1);
    m_cancel = new LiquidGlassPillButton(m_environment, cancelText, std::nullopt, FenceTintPalette::crystal, this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // Both buttons go through cancel and confirm, the same paths that Escape, outside presses and
    // Return take.
    m_cancel->action = [this] { cancel(); };
    row->addWidget(m_cancel);
    m_confirm = new LiquidGlassPillButton(m_environment, confirmText, std::nullopt, FenceTintPalette::cerulean, this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setProminent(true);
    m_confirm->action = [this] { confirm(); };
    row->addWidget(m_confirm);
    m_column->addLayout(row);
}

void ControlCenterPopover::followScheme(QWidget* control)
{
    // The control is recoloured at once and again on every environment change.
    m_controls.append(control);
    refreshColors();
}

void ControlCenterPopover::cancel()
{
    // Does nothing when no handler is set; the popover does not hide itself here.
    if (onCancel)
        onCancel();
}

void ControlCenterPopover::confirm()
{
    if (onConfirm)
        onConfirm();
}

void ControlCenterPopover::refreshColors()
{
    const ColorScheme scheme = m_environment.colorScheme();
    const QColor primary = GlassPalette::primaryForeground(scheme);
    m_heading->setColor(primary);
    for (GlassTextLabel* title : std::as_const(m_pickerTitles))
        title->setColor(primary);
    // The fields sit on the glass in the scheme's own colours, whatever the desktop's palette is.
    const bool dark = scheme == ColorScheme::dark;
    // Fields sit on a dark grey base in the dark scheme and on white in the light one. The base,
    // button and window roles all take it, so line edits and combo boxes match.
    const QColor base = dark ? QColor(0x2a, 0x2c, 0x33) : QColor(0xff, 0xff, 0xff);
    for (QWidget* control : std::as_const(m_controls)) {
        QPalette palette = control->palette();
        for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
            palette.setColor(role, base);
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            palette.setColor(role, primary);
        palette.setColor(QPalette::PlaceholderText, GlassPalette::secondaryForeground(scheme));
        control->setPalette(palette);
    }
    update();
}

void ControlCenterPopover::paintEvent(QPaintEvent*)
{
    const DesignEnvironment& environment = m_environment;
    const LiquidGlassSurfaceModifier glass = popoverGlass();
    const QRectF bounds(rect());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A window of its own has nothing of the page behind it to wash over: the glass lies on the
    // opaque fill of its scheme.
    painter.fillPath(glass.shape.path(bounds), glass.fallbackFillColor(environment.colorScheme()));
    glass.paintBackground(painter, bounds, environment);
    glass.paintHairline(painter, bounds, environment);
}

bool ControlCenterPopover::isOwnWindow(const QWidget* window) const
{
    // Walks up the parent chain, so a picker's list or a file dialog parented to this popover
    // counts as its own, and a press there does not cancel.
    for (const QWidget* widget = window; widget; widget = widget->parentWidget()) {
        if (widget == this)
            return true;
    }
    return false;
}

bool ControlCenterPopover::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Double clicks, presses on title bars and frames, and tablet presses all count as presses.
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
        || type == QEvent::NonClientAreaMouseButtonPress || type == QEvent::TabletPress;
    // Events sent to non-widget objects pass through; only presses on widgets are judged.
    if (press && isVisible() && watched->isWidgetType()) {
        const auto* widget = static_cast<QWidget*>(watched);
        if (!isOwnWindow(widget->window())) {
            // True when the press lands on the button that opened the popover or on anything
            // inside it.
            const bool onAnchor = m_anchor && (widget == m_anchor || m_anchor->isAncestorOf(widget));
            cancel();
            // The press on the button that opened the popover only closes it: going on, it
            // would open it again at once.
            return onAnchor && !isVisible();
        }
    }
    // Presses inside the popover's own windows, and every other event, go on unchanged.
    return QFrame::eventFilter(watched, event);
}

bool ControlCenterPopover::event(QEvent* event)
{
    // Queued: the window that takes the focus is known once the change is done.
    if (event->type() == QEvent::WindowDeactivate)
        QMetaObject::invokeMethod(this, &ControlCenterPopover::cancelWhenFocusLeft, Qt::QueuedConnection);
    return QFrame::event(event);
}

void ControlCenterPopover::cancelWhenFocusLeft()
{
    // A picker's open list or a modal dialog taking the activation does not cancel.
    if (!isVisible() || QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return;
    const QWidget* active = QApplication::activeWindow();
    // No active window means the focus went to another program, which cancels just as a press
    // outside would.
    if (!active || !isOwnWindow(active))
        cancel();
}

void ControlCenterPopover::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // Every press of the program passes here while the popover is open; clicks in other
    // programs reach it as the loss of the focus.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
}

void ControlCenterPopover::hideEvent(QHideEvent* event)
{
    // The filter lasts only as long as the popover is visible, so a hidden popover sees no
    // application presses.
    qApp->removeEventFilter(this);
    QFrame::hideEvent(event);
}

void ControlCenterPopover::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape cancels; Escape with a modifier gets the frame's default handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        cancel();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace mv
