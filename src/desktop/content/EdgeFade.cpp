/*
 * Works out where an EdgeFade's strips and gradient lie and paints a view's content through them.
 * The two strip methods give the rows that fade and mask gives a vertical gradient over the whole
 * view height. paintWithEdgeFade draws each fading strip into an offscreen image and masks it,
 * then draws the rest straight on, clipped to what is left.
 */
#include "desktop/content/EdgeFade.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <cmath>

namespace mv {

QRect EdgeFade::topStrip(int width) const
{
    // Rounded up so a fractional length still covers its partial row: length 12.5 gives 13 rows.
    return fades() && top ? QRect(0, 0, width, int(std::ceil(length))) : QRect();
}

QRect EdgeFade::bottomStrip(int width) const
{
    const int rows = int(std::ceil(length));
    return fades() && bottom ? QRect(0, height - rows, width, rows) : QRect();
}

QLinearGradient EdgeFade::mask() const
{
    // The fade as a fraction of the height: length 20 in a view 200 high puts the inner stops at
    // 0.1 and 0.9.
    const qreal reach = height > 0 ? length / height : 0;
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, top ? Qt::transparent : Qt::black);
    gradient.setColorAt(reach, Qt::black);
    gradient.setColorAt(1 - reach, Qt::black);
    gradient.setColorAt(1, bottom ? Qt::transparent : Qt::black);
    return gradient;
}

void paintWithEdgeFade(QPainter& painter, const QRect& area, int width, const EdgeFade& fade,
                       const std::function<void(QPainter&, const QRect&)>& paint)
{
    if (!fade.fades()) {
        paint(painter, area);
        return;
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QLinearGradient mask = fade.mask();
    QRegion plain(area);
    for (const QRect& strip : {fade.topStrip(width), fade.bottomStrip(width)}) {
        const QRect part = strip & area;
        if (part.isEmpty())
            continue;
        plain -= part;
        // Sized in device pixels, so the strip stays sharp on high-density screens.
        QImage faded(part.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        faded.setDevicePixelRatio(ratio);
        faded.fill(Qt::transparent);
        QPainter drawing(&faded);
        // The callback draws in view coordinates, and the mask spans the whole view, so both line
        // up with the strip.
        drawing.translate(-part.topLeft());
        drawing.setClipRect(part);
        paint(drawing, part);
        drawing.setClipping(false);
        // DestinationIn keeps the drawn content only as far as the mask's alpha allows.
        drawing.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        drawing.fillRect(part, mask);
        drawing.end();
        painter.drawImage(part.topLeft(), faded);
    }
    if (plain.isEmpty())
        return;
    painter.save();
    // Intersecting keeps any clip the caller had already set.
    painter.setClipRegion(plain, Qt::IntersectClip);
    paint(painter, plain.boundingRect());
    painter.restore();
}

} // namespace mv
