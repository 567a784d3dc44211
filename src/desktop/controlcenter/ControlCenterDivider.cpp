/*
 * Paints a one-point, full-width line in the control center's separator colour, further scaled by
 * the opacity given at construction.
 */
#include "desktop/controlcenter/ControlCenterDivider.h"

#include "design/LiquidGlassTokens.h"

#include <QPainter>

namespace mv {

QColor controlCenterSeparatorColor(ColorScheme scheme)
{
    return withOpacity(GlassPalette::primary(scheme), 0.12);
}

ControlCenterDivider::ControlCenterDivider(DesignEnvironment& environment, double opacity, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_opacity(opacity)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ControlCenterDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The scheme is read on every paint, so the line takes a new scheme at its next repaint.
    painter.fillRect(rect(), withOpacity(controlCenterSeparatorColor(m_environment.colorScheme()),
                                         m_opacity));
}

} // namespace mv
