#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <span>

// Qt's own xcb connection, for the platform stand-ins that speak X11 where Qt has no call.
// Internal to src/platform/gui.

namespace mv::platform::x11 {

struct FreeDeleter {
    void operator()(void* reply) const { std::free(reply); }
};
// An xcb reply, freed with the reply's owner.
template<typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Qt's connection and the root window of its default screen; null off X11.
struct Display {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    int screenNumber = 0;
    explicit operator bool() const { return connection != nullptr; }
};
Display display();

// The atom of `name`, made if it does not exist yet; XCB_ATOM_NONE when the server cannot say.
// An atom lives as long as the server: each is asked for once per connection, and every later
// call answers from memory without a round trip.
xcb_atom_t atom(xcb_connection_t* connection, const char* name);
// The atoms of several names at once, in one round trip for those not yet known.
void atoms(xcb_connection_t* connection, std::span<const char* const> names, std::span<xcb_atom_t> result);

// Asks the X server to report every change of `selection`'s owner to this client: a new owner,
// and the owner's end (its window destroyed, its client gone), as XFixes selection-notify
// events. Returns the type of those events, 0 when the server has no XFixes (then nobody is
// told, and the owner can only be read again).
uint8_t followSelectionOwner(const Display& display, xcb_atom_t selection);

// Whether a selection-notify event of `notifyType` (followSelectionOwner) is about `selection`.
bool isSelectionOwnerChange(const void* message, uint8_t notifyType, xcb_atom_t selection);

// The window that owns `selection` now; XCB_NONE when nobody does.
xcb_window_t selectionOwner(xcb_connection_t* connection, xcb_atom_t selection);

// Adds property changes to the events this client takes from the root window. Event masks are
// kept per client: ours on the root is widened, not replaced, since Qt has its own there.
void selectRootPropertyChanges(const Display& display);

// The X event type of an xcb event, without the bit that marks an event sent by a client.
inline uint8_t eventType(const void* message)
{
    return static_cast<const xcb_generic_event_t*>(message)->response_type & ~0x80;
}

} // namespace mv::platform::x11
