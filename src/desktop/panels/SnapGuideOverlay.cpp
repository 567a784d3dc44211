/*
 * Draws snap guide lines in a frameless, input-transparent window laid over one screen and placed
 * on the floating desktop layer. showGuides moves the window onto the screen's geometry, stores
 * the guides and the screen's model frame, hands the dashed outline to the window glass and shows
 * it. hideGuides clears the guides and hides the window. Painting and the outline both start from
 * guideLines and the same pen, so the window's shape stays aligned with what is drawn.
 */
#include "desktop/panels/SnapGuideOverlay.h"

#include "platform/gui/DesktopWindowLayer.h"
#include "platform/gui/WindowGlass.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>

namespace mv {

SnapGuideOverlay::SnapGuideOverlay()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                           | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Creates the native window now, so that windowHandle() is not null when the layer is applied.
    winId();
    platform::applyDesktopLayer(windowHandle(), platform::DesktopLayer::floating);
    m_glass = new platform::WindowGlass(*this, platform::WindowGlass::Blur::none);
}

void SnapGuideOverlay::showGuides(const QList<SnapGuideLine>& guides, const FenceFrameRect& screenFrame,
                                  const QRect& screenGeometry)
{
    if (guides.isEmpty()) {
        hideGuides();
        return;
    }
    // Only moved when the screen differs, so repeated calls during one drag do not re-place the
    // window.
    if (geometry() != screenGeometry)
        setGeometry(screenGeometry);
    m_guides = guides;
    m_screenFrame = screenFrame;
    // Set before the repaint, so the shape already covers the new lines.
    m_glass->setOutline(guideOutline());
    update();
    if (!isVisible())
        show();
}

void SnapGuideOverlay::hideGuides()
{
    m_guides.clear();
    update();
    if (isVisible())
        hide();
}

QList<QLineF> SnapGuideOverlay::guideLines() const
{
    QList<QLineF> lines;
    const double w = width();
    const double h = height();
    for (const SnapGuideLine& guide : m_guides) {
        if (guide.axis == SnapGuideAxis::vertical) {
            const double x = guide.position - m_screenFrame.minX();
            lines.append(QLineF(x, 0, x, h));
        } else {
            // Model y grows upward from the screen's bottom edge.
            const double y = h - (guide.position - m_screenFrame.minY());
            lines.append(QLineF(0, y, w, y));
        }
    }
    return lines;
}

QPen SnapGuideOverlay::guidePen() const
{
    QPen pen(QColor(50, 173, 230, int(0.75 * 255)), 1.25);
    // Qt counts dashes in pen widths, so 4 and 3.2 widths of 1.25 give 5 pixels on and 4 off.
    pen.setDashPattern({5 / 1.25, 4 / 1.25}); // in pen widths: 5 on, 4 off
    return pen;
}

QPainterPath SnapGuideOverlay::guideOutline() const
{
    QPainterPath lines;
    for (const QLineF& line : guideLines()) {
        lines.moveTo(line.p1());
        lines.lineTo(line.p2());
    }
    // A little wider than the pen, so that the shape's whole pixels hold its antialiased edge.
    const QPen pen = guidePen();
    QPainterPathStroker stroker(pen);
    stroker.setWidth(pen.widthF() + 1);
    // Rescaled for the wider stroke, so the outline's dashes keep the same 5 and 4 pixels as the
    // drawn ones and stay over them.
    stroker.setDashPattern(QList<qreal>{5 / (pen.widthF() + 1), 4 / (pen.widthF() + 1)});
    return stroker.createStroke(lines);
}

void SnapGuideOverlay::paintEvent(QPaintEvent*)
{
    // Nothing is drawn after hideGuides, even if a repaint arrives before the window is hidden.
    if (m_guides.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(guidePen());
    for (const QLineF& line : guideLines())
        painter.drawLine(line);
}

} // namespace mv
