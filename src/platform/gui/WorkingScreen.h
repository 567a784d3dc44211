#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

#include <optional>

class QScreen;

namespace mv::platform {

// The screen of the window the user works in: the one holding most of the focused window (the
// window manager's active window), else the one under the pointer. The primary screen only when
// neither is known, or without those: off X11 the focused window is not known and the pointer
// alone decides.
[[nodiscard]] QScreen* workingScreen();

// The choice behind workingScreen(), given each screen's rectangle, the focused window's and the
// pointer's position, all in one coordinate space. A window across several screens goes to the
// one holding most of it, and of those holding as much, to the one under the pointer (a desktop
// window spans them all). The index into `screens`, or none when nothing tells.
[[nodiscard]] std::optional<qsizetype> chooseWorkingScreen(const QList<QRect>& screens,
                                                           const std::optional<QRect>& focusedWindow,
                                                           const std::optional<QPoint>& pointer);

} // namespace mv::platform
