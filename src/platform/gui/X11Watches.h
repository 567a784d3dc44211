#pragma once

#include "platform/gui/X11Connection.h"

#include <QAbstractNativeEventFilter>

#include <functional>
#include <vector>

class QObject;

// Small watches over Qt's X connection, for the platform stand-ins that follow the desktop's
// state by events rather than by asking again. Each is told in the X event's own turn and hands
// its news on queued: the listeners' own X requests are not made inside Qt's event filter.
// Internal to src/platform/gui.

namespace mv::platform::x11 {

// Sees every X event Qt reads while it lives; every event still goes on to Qt (and to the other
// watchers: Qt's clipboard follows selections through XFixes too).
class EventHook final : public QAbstractNativeEventFilter {
public:
    using Handler = std::function<void(const void* event, uint8_t type)>;
    explicit EventHook(Handler handler);
    ~EventHook() override;
    EventHook(const EventHook&) = delete;
    EventHook& operator=(const EventHook&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    Handler m_handler;
};

// Follows who owns `selection` (a compositor's, a tray's, a settings manager's): `changed` is
// called, queued on `context`, after each report of a new owner or of none.
class SelectionOwnerWatch {
public:
    SelectionOwnerWatch(const Display& display, xcb_atom_t selection, QObject& context, std::function<void()> changed);

    // False without XFixes: nobody is told, and the owner can only be read again.
    bool isFollowed() const { return m_notifyType != 0; }
    // The owner now (a round trip); XCB_NONE when nobody owns the selection.
    xcb_window_t readOwner() const { return selectionOwner(m_connection, m_selection); }
    xcb_connection_t* connection() const { return m_connection; }

private:
    xcb_connection_t* m_connection;
    xcb_atom_t m_selection;
    uint8_t m_notifyType = 0;
    EventHook m_hook;
};

// Follows changes of some properties of one window: `changed` is called, queued on `context`,
// after each change of one of `atoms`. The window's owner must send property changes to this
// client (selectRootPropertyChanges for the root; an event mask asked of any other window).
class PropertyWatch {
public:
    PropertyWatch(xcb_window_t window, std::vector<xcb_atom_t> atoms, QObject& context, std::function<void()> changed);

    xcb_window_t window() const { return m_window; }
    void setWindow(xcb_window_t window) { m_window = window; }

private:
    xcb_window_t m_window;
    std::vector<xcb_atom_t> m_atoms;
    EventHook m_hook;
};

} // namespace mv::platform::x11
