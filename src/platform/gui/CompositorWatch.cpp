/*
 * Follows two facts of the X11 display: whether any client owns the compositor selection of this
 * screen, and whether the root window carries the KDE blur-behind property. The constructor reads
 * both once, then lets the owner and property watches call refresh() and
 * refreshBlurAnnouncement(). Each signal is emitted only when its value really changes. Without a
 * display, no watch is made and both refresh paths do nothing.
 */
#include "platform/gui/CompositorWatch.h"

#include "platform/gui/X11Watches.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace mv::platform {

CompositorWatch& CompositorWatch::instance()
{
    // Through the QPointer, a later call builds a new watch when the last one was deleted, for
    // example along with the application that parents it.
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
    // The selection is per screen: screen 0 gives "_NET_WM_CM_S0".
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(display.screenNumber);
    m_owner = std::make_unique<x11::SelectionOwnerWatch>(display, x11::atom(connection, name.constData()), *this,
                                                         [this] { refresh(); });
    m_root = display.root;
    m_blurAnnouncementAtom = x11::atom(connection, "_KDE_NET_WM_BLUR_BEHIND_REGION");
    if (m_blurAnnouncementAtom != XCB_ATOM_NONE) {
        m_announcement = std::make_unique<x11::PropertyWatch>(
            display.root, std::vector<xcb_atom_t>{m_blurAnnouncementAtom}, *this, [this] { refreshBlurAnnouncement(); });
        x11::selectRootPropertyChanges(display);
    }
    // Sends the queued requests before the blocking reads below.
    xcb_flush(connection);
    // Without XFixes the state is read once: still right for the common case of a compositor
    // that runs for the whole session, or none at all.
    m_state = m_owner->readOwner() != XCB_NONE ? State::composited : State::notComposited;
    m_blurAnnounced = readBlurAnnouncement();
}

CompositorWatch::~CompositorWatch() = default;

void CompositorWatch::refresh()
{
    // When the owner is not followed, the state read in the constructor stands.
    if (!m_owner || !m_owner->isFollowed())
        return;
    const State state = m_owner->readOwner() != XCB_NONE ? State::composited : State::notComposited;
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
    // With no display, or no such atom, the announcement counts as absent.
    if (!m_owner || m_blurAnnouncementAtom == XCB_ATOM_NONE)
        return false;
    xcb_connection_t* connection = m_owner->connection();
    x11::Reply<xcb_list_properties_reply_t> properties(
        xcb_list_properties_reply(connection, xcb_list_properties(connection, m_root), nullptr));
    if (!properties)
        return false;
    const xcb_atom_t* atoms = xcb_list_properties_atoms(properties.get());
    const int count = xcb_list_properties_atoms_length(properties.get());
    // Searches the root's property atoms linearly for the announcement atom.
    return std::find(atoms, atoms + count, m_blurAnnouncementAtom) != atoms + count;
}

} // namespace mv::platform
