/*
 * Builds either a plain QHBoxLayout row or a WrappingRowLayout, and addWidget sends each widget to
 * whichever exists.
 */
#include "design/LiquidGlassToolbarGroup.h"

#include "design/WrappingRowLayout.h"

#include <QHBoxLayout>

#include <cmath>

namespace mv {

LiquidGlassToolbarGroup::LiquidGlassToolbarGroup(qreal spacing, QWidget* parent, Flow flow)
    : QWidget(parent)
{
    // Spacing is rounded to whole pixels: 6.5 gives 7.
    const int gap = int(std::lround(spacing));
    if (flow == Flow::wrapping) {
        m_wrapping = new WrappingRowLayout(gap, gap, this);
        // Returning here leaves m_layout null, which is why rowLayout() has none for a wrapping
        // group.
        return;
    }
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(gap);
    m_layout->setAlignment(Qt::AlignVCenter);
}

void LiquidGlassToolbarGroup::addWidget(QWidget* widget)
{
    if (m_wrapping)
        m_wrapping->addTrailingWidget(widget);
    else
        m_layout->addWidget(widget, 0, Qt::AlignVCenter);
}

} // namespace mv
