#pragma once

#include <QLinearGradient>
#include <QRect>

#include <functional>

class QPainter;

namespace mv {

// Rows of a scrolled view fading out at an edge past which more rows lie: over `length` rows
// at the top and/or the bottom of a view `height` high, from nothing at the edge to whole.
struct EdgeFade {
    bool top = false;
    bool bottom = false;
    qreal length = 0;
    int height = 0;

    bool fades() const { return (top || bottom) && length > 0 && height > 0; }
    // The strips that fade, in the view's coordinates; empty for an edge that does not.
    QRect topStrip(int width) const;
    QRect bottomStrip(int width) const;
    // Opaque where the view shows whole, see-through at a fading edge: what the view's content
    // is drawn through.
    QLinearGradient mask() const;

    bool operator==(const EdgeFade&) const = default;
};

// Draws `paint` (given the painter and the part of the view to draw) over `area` of a view
// `width` wide, faded by `fade`. Only the fading strips are drawn offscreen and masked there;
// the rest is drawn straight on, so a view that fades costs little more than one that does not.
void paintWithEdgeFade(QPainter& painter, const QRect& area, int width, const EdgeFade& fade,
                       const std::function<void(QPainter&, const QRect&)>& paint);

} // namespace mv
