#pragma once

#include "design/DesignEnvironment.h"

#include <QImage>
#include <QRect>

namespace mv {

// Frosted glass of the whole desktop, made once per wallpaper, colour scheme and pixel ratio and
// shared by every fence panel: each paints its own rectangle of it. A copy per panel would cost
// its window's size in memory again, and blurring the same wallpaper once per panel, time.
// Frosted from the wallpaper pixmap only: without one there is no image (null), never one made
// from a picture the user does not have on the desktop.
// `desktop` is in device pixels; the image covers it, its origin at `desktop`'s top left, at the
// smaller size the blur leaves it (see reducedFrostedGlassImage): a panel draws its part scaled
// up. A new wallpaper forgets every image made.
QImage frostedDesktopImage(const QRect& desktop, qreal ratio, ColorScheme scheme, int blurRadius, const QColor& wash);

} // namespace mv
