#include "platform/gui/CompositorWatch.h"

#include "platform/gui/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace mv::platform {

// Sees the X server's report of a new owner (or none) of the compositor's selection, and changes
// of the root's properties, among them the blur's announcement.
class CompositorWatch::EventFilter final : public QAbstractNativeEventFilter {
public:
    EventFilter(CompositorWatch& watch, const x11::Display& display, xcb_atom_t selection, xcb_atom_t blurAnnouncement)
        : m_watch(watch)
        , m_display(display)
        , m_selection(selection)
        , m_blurAnnouncement(blurAnnouncement)
    {
    }

    xcb_connection_t* connection() const { return m_display.connection; }
    xcb_window_t root() const { return m_display.root; }
    xcb_atom_t selection() const { return m_selection; }
    xcb_atom_t blurAnnouncement() const { return m_blurAnnouncement; }
    bool followsSelection() const { return m_selectionNotify != 0; }
    void followSelection(uint8_t selectionNotify) { m_selectionNotify = selectionNotify; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override
    {
        (void)result;
        if (eventType != "xcb_generic_event_t")
            return false;
        // Queued: the watch's listeners may make X requests of their own.
        // (A call queued to the watch goes with it.)
        if (x11::isSelectionOwnerChange(message, m_selectionNotify, m_selection)) {
            QMetaObject::invokeMethod(&m_watch, &CompositorWatch::refresh, Qt::QueuedConnection);
        } else if (x11::eventType(message) == XCB_PROPERTY_NOTIFY) {
            const auto* event = static_cast<const xcb_property_notify_event_t*>(message);
            if (event->window == m_display.root && event->atom == m_blurAnnouncement)
                QMetaObject::invokeMethod(&m_watch, &CompositorWatch::refreshBlurAnnouncement, Qt::QueuedConnection);
        }
        // Qt's clipboard also follows selections through XFixes; every event goes on.
        return false;
    }

private:
    CompositorWatch& m_watch;
    x11::Display m_display;
    xcb_atom_t m_selection;
    xcb_atom_t m_blurAnnouncement;
    uint8_t m_selectionNotify = 0;
};

CompositorWatch& CompositorWatch::instance()
{
    static QPointer<CompositorWatch> watch;
    if (!watch) {
        watch = new CompositorWatch();
        if (QCoreApplication* application = QCoreApplication::instance())
            watch->setParent(application);
    }
    return *watch;
}

CompositorWatch::CompositorWatch()
{
    const x11::Display display = x11::display();
    if (!display)
        return;
    xcb_connection_t* connection = display.connection;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(display.screenNumber);
    const xcb_atom_t selection = x11::atom(connection, name.constData());
    const xcb_atom_t blurAnnouncement = x11::atom(connection, "_KDE_NET_WM_BLUR_BEHIND_REGION");
    m_filter = new EventFilter(*this, display, selection, blurAnnouncement);
    QCoreApplication::instance()->installNativeEventFilter(m_filter);
    m_filter->followSelection(x11::followSelectionOwner(display, selection));
    if (blurAnnouncement != XCB_ATOM_NONE)
        x11::selectRootPropertyChanges(display);
    xcb_flush(connection);
    // Without XFixes the state is read once: still right for the common case of a compositor
    // that runs for the whole session, or none at all.
    m_state = x11::selectionOwner(connection, selection) != XCB_NONE ? State::composited : State::notComposited;
    m_blurAnnounced = readBlurAnnouncement();
}

CompositorWatch::~CompositorWatch()
{
    if (m_filter) {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeNativeEventFilter(m_filter);
        delete m_filter;
    }
}

void CompositorWatch::refresh()
{
    if (!m_filter || !m_filter->followsSelection())
        return;
    const State state = x11::selectionOwner(m_filter->connection(), m_filter->selection()) != XCB_NONE
                            ? State::composited
                            : State::notComposited;
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void CompositorWatch::refreshBlurAnnouncement()
{
    const bool announced = readBlurAnnouncement();
    if (announced == m_blurAnnounced)
        return;
    m_blurAnnounced = announced;
    Q_EMIT blurAnnouncementChanged(announced);
}

// The announcement is a property of any type and length, often empty: whether the root has it
// at all is all that counts.
bool CompositorWatch::readBlurAnnouncement() const
{
    if (!m_filter || m_filter->blurAnnouncement() == XCB_ATOM_NONE)
        return false;
    xcb_connection_t* connection = m_filter->connection();
    x11::Reply<xcb_list_properties_reply_t> properties(
        xcb_list_properties_reply(connection, xcb_list_properties(connection, m_filter->root()), nullptr));
    if (!properties)
        return false;
    const xcb_atom_t* atoms = xcb_list_properties_atoms(properties.get());
    const int count = xcb_list_properties_atoms_length(properties.get());
    return std::find(atoms, atoms + count, m_filter->blurAnnouncement()) != atoms + count;
}

} // namespace mv::platform
