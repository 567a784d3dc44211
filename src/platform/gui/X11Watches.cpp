/*
 * Turns the X events Qt reads into queued callbacks. An EventHook puts itself among the
 * application's native event filters for as long as it lives, and hands each xcb event and its
 * type to a handler. Each watch owns a hook whose handler keeps only its own events: owner changes
 * of one selection, or property changes of chosen atoms on one window. On a match it posts the
 * listener's callback to the context's thread.
 */
#include "platform/gui/X11Watches.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <algorithm>

namespace mv::platform::x11 {

namespace {

// The call goes to `context`'s thread's queue, and is dropped with `context`.
auto queuedOn(QObject& context, std::function<void()> call)
{
    return [context = QPointer<QObject>(&context), call = std::move(call)] {
        if (context)
            QMetaObject::invokeMethod(context.data(), call, Qt::QueuedConnection);
    };
}

} // namespace

EventHook::EventHook(Handler handler)
    : m_handler(std::move(handler))
{
    // With no application instance, no filter is installed and the handler never runs.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installNativeEventFilter(this);
}

EventHook::~EventHook()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool EventHook::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    (void)result;
    // The type passed on has the sent-by-client bit cleared, so an event sent by another client
    // matches too.
    if (eventType == "xcb_generic_event_t")
        m_handler(message, x11::eventType(message));
    // Returning false means the event is never consumed.
    return false;
}

SelectionOwnerWatch::SelectionOwnerWatch(const Display& display, xcb_atom_t selection, QObject& context,
                                         std::function<void()> changed)
    : m_connection(display.connection)
    , m_selection(selection)
    , m_hook([this, tell = queuedOn(context, std::move(changed))](const void* event, uint8_t) {
        if (isSelectionOwnerChange(event, m_notifyType, m_selection))
            tell();
    })
{
    // Followed once the hook is in, so that no report is missed.
    m_notifyType = followSelectionOwner(display, selection);
}

PropertyWatch::PropertyWatch(xcb_window_t window, std::vector<xcb_atom_t> atoms, QObject& context,
                             std::function<void()> changed)
    : m_window(window)
    , m_atoms(std::move(atoms))
    , m_hook([this, tell = queuedOn(context, std::move(changed))](const void* message, uint8_t type) {
        // Setting the window to XCB_NONE silences the watch while the hook stays installed.
        if (type != XCB_PROPERTY_NOTIFY || m_window == XCB_NONE)
            return;
        const auto* event = static_cast<const xcb_property_notify_event_t*>(message);
        // Both the window and the atom must match, so a change to any other property of the same
        // window is ignored.
        if (event->window == m_window && std::ranges::find(m_atoms, event->atom) != m_atoms.end())
            tell();
    })
{
}

} // namespace mv::platform::x11
