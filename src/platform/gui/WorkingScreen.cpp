/*
 * Finds the screen the user works on by asking the X server, in its own pixels, for the active
 * window's frame and the pointer, then handing those and every screen's rectangle to
 * chooseWorkingScreen. Screen rectangles are scaled back into server pixels only when the server
 * answered. Otherwise the pointer comes from QCursor and screens keep their logical geometry, so
 * all three stay in one coordinate space. When nothing decides, the primary screen is taken, then
 * the first screen, then null.
 */
#include "platform/gui/WorkingScreen.h"

#include "platform/gui/X11Connection.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace mv::platform {
namespace {

using x11::Reply;

// What the X server knows, in its own pixels.
struct ServerView {
    std::optional<QRect> focusedWindow;
    std::optional<QPoint> pointer;
};

// Reads _NET_ACTIVE_WINDOW from the root as one 32-bit window. A missing atom, a wrong type or
// format, or a short value yields none. The frame is the window's own size placed at its origin
// translated into root coordinates.
std::optional<QRect> activeWindowFrame(const x11::Display& display)
{
    xcb_connection_t* connection = display.connection;
    const xcb_atom_t active = x11::atom(connection, "_NET_ACTIVE_WINDOW");
    if (active == XCB_ATOM_NONE)
        return std::nullopt;
    Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, display.root, active, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!property || property->type != XCB_ATOM_WINDOW || property->format != 32
        || xcb_get_property_value_length(property.get()) < 4)
        return std::nullopt;
    const xcb_window_t window = *static_cast<const xcb_window_t*>(xcb_get_property_value(property.get()));
    if (window == XCB_NONE)
        return std::nullopt;
    // A window that went away since yields no replies.
    const auto geometryCookie = xcb_get_geometry(connection, window);
    const auto originCookie = xcb_translate_coordinates(connection, window, display.root, 0, 0);
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, geometryCookie, nullptr));
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(connection, originCookie, nullptr));
    if (!geometry || !origin)
        return std::nullopt;
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

std::optional<ServerView> serverView()
{
    const x11::Display display = x11::display();
    if (!display)
        return std::nullopt;
    ServerView view;
    view.focusedWindow = activeWindowFrame(display);
    Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(display.connection, xcb_query_pointer(display.connection, display.root), nullptr));
    // A pointer on another screen of the display has no root position here, so it stays unknown.
    if (pointer && pointer->same_screen)
        view.pointer = QPoint(pointer->root_x, pointer->root_y);
    return view;
}

qint64 area(const QRect& rect)
{
    // 64-bit, so two large sides cannot overflow; an empty intersection counts 0.
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

} // namespace

std::optional<qsizetype> chooseWorkingScreen(const QList<QRect>& screens, const std::optional<QRect>& focusedWindow,
                                             const std::optional<QPoint>& pointer)
{
    // Always false when the pointer is unknown.
    auto underPointer = [&](qsizetype index) { return pointer && screens[index].contains(*pointer); };
    std::optional<qsizetype> chosen;
    qint64 chosenArea = 0;
    if (focusedWindow) {
        for (qsizetype i = 0; i < screens.size(); ++i) {
            const qint64 shared = area(screens[i].intersected(*focusedWindow));
            // Needs a positive shared area equal to the best so far, so `chosen` is already set.
            // Example: a 3840-wide window over two 1920-wide screens shares the same area with
            // each. Screen 0 is taken first, and screen 1 wins only if the pointer is on it and
            // not on screen 0.
            const bool tieWonByPointer =
                shared > 0 && shared == chosenArea && underPointer(i) && !underPointer(*chosen);
            if (shared > chosenArea || tieWonByPointer) {
                chosen = i;
                chosenArea = shared;
            }
        }
    }
    // A window on no screen (every area 0) leaves the choice to the pointer.
    if (chosen)
        return chosen;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (underPointer(i))
            return i;
    }
    return std::nullopt;
}

QScreen* workingScreen()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<QRect> rectangles;
    std::optional<ServerView> view = serverView();
    for (const QScreen* screen : screens) {
        // Qt places a scaled screen at its own position in the server's pixels and shrinks only
        // its size, so the server's rectangle of it is that position and the size scaled back.
        const QRect logical = screen->geometry();
        // Example: ratio 2 at logical (1920,0) with size 1280x720 gives (1920,0) with size
        // 2560x1440.
        rectangles.append(view ? QRect(logical.topLeft(), logical.size() * screen->devicePixelRatio()) : logical);
    }
    if (!view)
        view = ServerView{std::nullopt, QCursor::pos()};
    if (const std::optional<qsizetype> index = chooseWorkingScreen(rectangles, view->focusedWindow, view->pointer))
        return screens[*index];
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary;
    return screens.isEmpty() ? nullptr : screens.constFirst();
}

} // namespace mv::platform
