/*
 * Helpers over Qt's own XCB connection, never one of their own. They find the default screen's
 * root, intern atoms through a cache kept per connection, read a selection's owner, ask XFixes to
 * report that owner's changes, and add property-change events to the root's mask. An empty Display
 * comes back when Qt is not on X11 or its connection has failed; callers test it before any other
 * helper.
 */
#include "platform/gui/X11Connection.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>

#include <cstring>
#include <optional>
#include <vector>

#include <xcb/xfixes.h>

namespace mv::platform::x11 {

Display display()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* native = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = native ? native->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection))
        return {};
    Display result;
    result.connection = connection;
    // Qt opens the display named by DISPLAY; its screen part is the default screen.
    const char* name = std::getenv("DISPLAY");
    int screen = 0;
    char* host = nullptr;
    int displayNumber = 0;
    // xcb_parse_display allocates the host name, which is freed here. On a failed parse the screen
    // falls back to 0; for ":0.1" it is 1.
    if (name && xcb_parse_display(name, &host, &displayNumber, &screen))
        std::free(host);
    else
        screen = 0;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps to the requested root, stopping at the last one the setup lists.
    for (int i = 0; i < screen && screens.rem > 1; ++i)
        xcb_screen_next(&screens);
    if (!screens.data)
        return {};
    result.root = screens.data->root;
    result.screenNumber = screen;
    return result;
}

namespace {

// The atoms known on one connection, by name. Only the GUI thread speaks X11 here.
QHash<QByteArray, xcb_atom_t>& knownAtoms(xcb_connection_t* connection)
{
    static xcb_connection_t* knownFor = nullptr;
    static QHash<QByteArray, xcb_atom_t> known;
    // Atoms belong to one server, so a different connection empties the cache.
    if (connection != knownFor) {
        known.clear();
        knownFor = connection;
    }
    return known;
}

} // namespace

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_atom_t result = XCB_ATOM_NONE;
    // The one-name form of atoms(); XCB_ATOM_NONE when interning fails.
    atoms(connection, std::span(&name, 1), std::span(&result, 1));
    return result;
}

void atoms(xcb_connection_t* connection, std::span<const char* const> names, std::span<xcb_atom_t> result)
{
    QHash<QByteArray, xcb_atom_t>& known = knownAtoms(connection);
    // Every request goes out before the first reply is read.
    std::vector<std::optional<xcb_intern_atom_cookie_t>> cookies(names.size());
    for (std::size_t i = 0; i < names.size() && i < result.size(); ++i) {
        // The lookup key wraps the caller's bytes without copying; the key stored below is a deep
        // copy, so the cache does not depend on the caller's string.
        const auto found = known.constFind(QByteArray::fromRawData(names[i], qsizetype(std::strlen(names[i]))));
        if (found != known.cend())
            result[i] = *found;
        else
            cookies[i] = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    }
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        if (!cookies[i])
            continue;
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, *cookies[i], nullptr));
        result[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        // A failure is asked again next time.
        if (reply)
            known.insert(QByteArray(names[i]), reply->atom);
    }
}

uint8_t followSelectionOwner(const Display& display, xcb_atom_t selection)
{
    xcb_connection_t* connection = display.connection;
    // A null or absent extension means owner changes cannot be followed, shown by returning 0.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (selection == XCB_ATOM_NONE || !xfixes || !xfixes->present)
        return 0;
    // Every client says which version it speaks before its first XFixes request.
    Reply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
        connection, xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    if (!version)
        return 0;
    // Reports a new owner, and the owner going away by its window being destroyed or its client
    // closing.
    xcb_xfixes_select_selection_input(connection, display.root, selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(connection);
    // The event code of selection notifies. A return of 0 never matches in isSelectionOwnerChange,
    // so callers can pass it through unchecked.
    return uint8_t(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
}

bool isSelectionOwnerChange(const void* message, uint8_t notifyType, xcb_atom_t selection)
{
    return notifyType != 0 && eventType(message) == notifyType
           && static_cast<const xcb_xfixes_selection_notify_event_t*>(message)->selection == selection;
}

xcb_window_t selectionOwner(xcb_connection_t* connection, xcb_atom_t selection)
{
    if (selection == XCB_ATOM_NONE)
        return XCB_NONE;
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    // XCB_NONE when the selection has no owner or the request fails.
    return owner ? owner->owner : xcb_window_t(XCB_NONE);
}

void selectRootPropertyChanges(const Display& display)
{
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        display.connection, xcb_get_window_attributes(display.connection, display.root), nullptr));
    // XCB_CW_EVENT_MASK replaces this client's whole mask on the root, so the mask already
    // selected is read first and kept.
    const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(display.connection, display.root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(display.connection);
}

} // namespace mv::platform::x11
