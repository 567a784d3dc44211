#pragma once

#include <QPoint>
#include <QSize>

#include <optional>

namespace mv::quicklook {

// Where the panel opens from hidden: its size centred on the visible area of the screen the
// user works in (that of the focused window, else the one under the pointer). None without any
// screen, so that the panel shows where it last was.
[[nodiscard]] std::optional<QPoint> openingOrigin(QSize panelSize);

} // namespace mv::quicklook
