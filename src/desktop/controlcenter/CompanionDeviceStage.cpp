/*
 * Shows the device screen widget inside a graphics scene so that it can be drawn scaled and with
 * rounded corners. The screen sits in a proxy, and the proxy is the child of one path item that
 * clips it to the rounded shape. The constructor builds the scene and calls refreshDevice.
 * refreshDevice sizes the proxy and the clip from the screen and its device's corner radius, then
 * calls fit. Each resize calls fit again, which scales the clip and centres it in the viewport.
 * The shadow and the ring are painted from the clip's scene rectangle, under the scene and over
 * it, so both follow every fit.
 */
#include "desktop/controlcenter/CompanionDeviceStage.h"

#include "design/LiquidGlassShapeKind.h"
#include "design/LiquidGlassTokens.h"
#include "desktop/controlcenter/CompanionDeviceKind.h"
#include "desktop/controlcenter/CompanionDeviceScreen.h"

#include <QGraphicsPathItem>
#include <QGraphicsProxyWidget>
#include <QPainter>

namespace mv {

namespace {

// The ring's opacity on white, and its width in logical points, which drawForeground multiplies by
// the current scale.
constexpr double ringOpacity = 0.32;
constexpr double ringWidth = 4;
// The shadow's peak opacity, and its spread and downward offset in logical points, all scaled with
// the device.
constexpr double shadowOpacity = 0.35;
constexpr double shadowRadius = 22;
constexpr double shadowOffsetY = 12;

} // namespace

CompanionDeviceStage::CompanionDeviceStage(CompanionDeviceScreen* screen, DesignEnvironment& environment, QWidget* parent)
    : QGraphicsView(parent)
    , m_screen(screen)
    , m_environment(environment)
{
    setObjectName(QStringLiteral("companionDeviceStage"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    // The page's wallpaper shows around the device.
    viewport()->setAutoFillBackground(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    setPalette(palette);
    // No background brush, so drawBackground paints only the shadow over the transparent viewport.
    setBackgroundBrush(Qt::NoBrush);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(60, 60);

    auto* scene = new QGraphicsScene(this);
    setScene(scene);
    // The proxy is a child of this item, so scaling and moving the item carries the screen with
    // it, and the clip flag cuts the screen to the rounded path.
    m_clip = new QGraphicsPathItem();
    m_clip->setPen(Qt::NoPen);
    m_clip->setBrush(Qt::NoBrush);
    m_clip->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    scene->addItem(m_clip);
    m_proxy = new QGraphicsProxyWidget(m_clip);
    m_proxy->setWidget(screen);
    refreshDevice();
}

CompanionDeviceStage::~CompanionDeviceStage() = default;

void CompanionDeviceStage::refreshDevice()
{
    // The radius is kept in logical points; the painters multiply it by m_scale.
    m_cornerRadius = companionDeviceMetrics(m_screen->device()).cornerRadius;
    // The proxy keeps the size it had when the screen's fixed size changes under it.
    m_proxy->setMinimumSize(QSizeF(m_screen->size()));
    m_proxy->setMaximumSize(QSizeF(m_screen->size()));
    m_proxy->resize(QSizeF(m_screen->size()));
    const QRectF screenRect(QPointF(0, 0), QSizeF(m_screen->size()));
    m_clip->setPath(LiquidGlassShapeKind::roundedRect(m_cornerRadius).path(screenRect));
    fit();
}

void CompanionDeviceStage::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    fit();
}

void CompanionDeviceStage::fit()
{
    const QSizeF screen(m_screen->size());
    m_scale = companionDeviceScale(screen, QSizeF(viewport()->size()));
    // The scene is the viewport, one point a pixel; the device sits centred in it.
    const QRectF area(QPointF(0, 0), QSizeF(viewport()->size()));
    // The scene rectangle and the view's rectangle both equal the viewport, so nothing scrolls and
    // a scene point is a viewport pixel.
    scene()->setSceneRect(area);
    setSceneRect(area);
    m_clip->setScale(m_scale);
    // The scaled screen's half size is taken from the viewport's centre. For example, a 400×800
    // viewport with a 390×844 screen at scale 0.9 puts the item at (24.5, 20.2).
    m_clip->setPos(area.center() - QPointF(screen.width(), screen.height()) * m_scale / 2);
    viewport()->update();
}

void CompanionDeviceStage::drawBackground(QPainter* painter, const QRectF&)
{
    // A soft shadow below the device: rings of fading black out to the radius, offset down.
    const QRectF device = m_clip->sceneBoundingRect().translated(0, shadowOffsetY * m_scale);
    const double radius = m_cornerRadius * m_scale;
    const int steps = 11;
    painter->save();
    painter->setPen(Qt::NoPen);
    // Rings are drawn from the widest inward and overlap, so the darkness adds up toward the
    // device. The outermost ring, at i = 11, gets about 0.0005 alpha, and the innermost, at i = 1,
    // about 0.059.
    for (int i = steps; i >= 1; --i) {
        const double spread = shadowRadius * m_scale * i / steps;
        const double fade = 1.0 - double(i) / (steps + 1);
        painter->setBrush(withOpacity(Qt::black, shadowOpacity * fade * fade / steps * 2.2));
        painter->drawPath(LiquidGlassShapeKind::roundedRect(radius + spread).path(device.adjusted(-spread, -spread, spread, spread)));
    }
    painter->restore();
}

void CompanionDeviceStage::drawForeground(QPainter* painter, const QRectF&)
{
    // The ring lies inside the screen's edge.
    const QRectF device = m_clip->sceneBoundingRect();
    const double width = ringWidth * m_scale;
    // The rectangle is inset by half the pen width so that the whole stroke falls inside the
    // clipped screen edge.
    const QRectF ring = device.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(withOpacity(Qt::white, ringOpacity), width));
    // The radius shrinks by the same inset to stay concentric, and is clamped at zero for small
    // corners.
    painter->drawPath(LiquidGlassShapeKind::roundedRect(std::max(0.0, m_cornerRadius * m_scale - width / 2)).path(ring));
    painter->restore();
}

} // namespace mv
