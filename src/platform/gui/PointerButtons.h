#pragma once

namespace mv::platform {

// Whether a mouse button is held on the display now, whichever client it was pressed over. A
// move the window manager carries out itself (Alt+drag) holds the button without the window
// ever seeing the press; the window manager's own moves of a window (on a change of monitors,
// say) hold none. Off X11, the buttons Qt has seen held.
bool pointerButtonHeld();

} // namespace mv::platform
