#include "platform/gui/PointerButtons.h"

#include "platform/gui/X11Connection.h"

#include <QGuiApplication>

namespace mv::platform {

bool pointerButtonHeld()
{
    const x11::Display display = x11::display();
    if (!display)
        return QGuiApplication::mouseButtons() != Qt::NoButton;
    const x11::Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(display.connection, xcb_query_pointer(display.connection, display.root), nullptr));
    // The wheel's buttons (4 and 5) are pressed and let go in one step: never a drag.
    constexpr uint16_t dragButtons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3;
    return pointer && (pointer->mask & dragButtons) != 0;
}

} // namespace mv::platform
