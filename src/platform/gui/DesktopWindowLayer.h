#pragma once

class QWindow;

namespace mv::platform {

// Where a top-level window sits among the desktop's windows.
enum class DesktopLayer {
    // On the desktop: below ordinary windows, on every workspace, left out of the task bar,
    // the pager and window switching (where the window manager offers a state for it), and
    // never marked as demanding attention.
    desktop,
    // Raised for a moment above ordinary windows (Peek), still on every workspace and out of
    // the task bar and pager.
    floating,
};

// Puts `window` on `layer`. Works before the window is first shown (the state it is mapped
// with) and while it is shown (asked of the window manager). False where it cannot be done:
// off X11 (the offscreen platform of tests), or without a native window.
// For a widget, pass its windowHandle() once winId() has made the native window. The window
// keeps its layer when it is hidden and shown again, also after QWidget::setWindowFlags(). Qt's
// own window flags are not touched: QWindow::setFlags() on a shown window makes Qt ask the window
// manager to drop ABOVE and BELOW again, so call this once more after it.
bool applyDesktopLayer(QWindow* window, DesktopLayer layer);

// The same, for a window made to be shown soon: while it is not shown, nothing is written to the
// X server now and nothing is waited for; what the show needs is asked now and answered while the
// program goes on, and the properties are written when Qt is about to map the window. A window
// already shown is put on its layer at once, as by applyDesktopLayer(). For many windows made
// together at start and shown before the event loop runs again (a later show reads afresh).
bool applyDesktopLayerAtShow(QWindow* window, DesktopLayer layer);

// For a window given its layer by applyDesktopLayerAtShow() and shown later than that: asks now
// what its show needs, for a show before the event loop runs again. Called for many windows
// before they are all shown, the shows wait for one answer between them, not one each.
void readAheadForShow(QWindow* window);

} // namespace mv::platform
