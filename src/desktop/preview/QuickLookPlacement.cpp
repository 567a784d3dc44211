/*
 * Gives the top-left point that centres a panel on the working screen's available area. For
 * example, 720×540 on 1920×1080 at the origin gives (599, 269).
 */
#include "desktop/preview/QuickLookPlacement.h"

#include "platform/gui/WorkingScreen.h"

#include <QRect>
#include <QScreen>

namespace mv::quicklook {

std::optional<QPoint> openingOrigin(QSize panelSize)
{
    const QScreen* screen = platform::workingScreen();
    if (!screen)
        return std::nullopt;
    const QRect visible = screen->availableGeometry();
    return visible.center() - QPoint(panelSize.width() / 2, panelSize.height() / 2);
}

} // namespace mv::quicklook
