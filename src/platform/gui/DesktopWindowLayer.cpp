#include "platform/gui/DesktopWindowLayer.h"

#include "platform/gui/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

// How a window stays on its layer. The states are EWMH's, ours to set: the _NET_WM_STATE and
// _NET_WM_DESKTOP properties while the window is unmapped, which the window manager reads when it
// takes the window, and client messages to the root window once the window manager has it.
// Qt's window flags are left alone on purpose. Qt::WindowStaysOnBottomHint would give BELOW, but
// set on the QWindow of a widget it differs from the widget's own flags, and QWidget::show() then
// makes a new native window behind the widget's cached winId(); Qt::Tool would skip the task bar
// but changes how the window manager treats focus; sticky and skip-pager have no flag at all.
// What could undo the states, and how each is met:
// - Qt maps a window with a _NET_WM_STATE built from its flags, but merges what it finds in the
//   property into it: the states written before the show survive it.
// - The window manager drops _NET_WM_STATE when a window is withdrawn (hidden), and a window shown
//   again would come back bare. The layer is applied again when Qt is about to map the window
//   (QEvent::Show comes before the map), and once more when the window manager maps it (its
//   MapNotify), which covers a hide and show it had not caught up with: it took the property
//   away after we wrote it.

namespace mv::platform {
namespace {

enum Atom : std::size_t {
    netWmState,
    netWmStateAbove,
    netWmStateBelow,
    netWmStateStaysOnTop,
    netWmStateSticky,
    netWmStateSkipTaskbar,
    netWmStateSkipPager,
    kdeNetWmStateSkipSwitcher,
    netWmStateDemandsAttention,
    netWmDesktop,
    netSupported,
    atomCount,
};

constexpr std::array<const char*, atomCount> atomNames{
    "_NET_WM_STATE",        "_NET_WM_STATE_ABOVE",        "_NET_WM_STATE_BELOW",      "_NET_WM_STATE_STAYS_ON_TOP",
    "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_KDE_NET_WM_STATE_SKIP_SWITCHER",
    "_NET_WM_STATE_DEMANDS_ATTENTION", "_NET_WM_DESKTOP", "_NET_SUPPORTED",
};

// EWMH: the actions of a _NET_WM_STATE message, the source of a request made by an ordinary
// application, and the desktop number meaning every workspace.
constexpr uint32_t stateRemove = 0;
constexpr uint32_t stateAdd = 1;
constexpr uint32_t sourceApplication = 1;
constexpr uint32_t allDesktops = 0xFFFFFFFF;

using x11::Reply;

// When the layer is applied: the reads and requests it takes differ.
enum class Moment {
    // Asked for by the program: whether the window is mapped is read from the server.
    asked,
    // Qt is about to map the window: the window manager does not have it yet.
    beforeMap,
    // The window manager has just mapped the window.
    mapped,
};

// What is read from the server for a window, in one round trip: every request goes out before
// the first reply is read. The atoms are asked for only the first time (see x11::atoms).
struct NativeWindow {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = XCB_NONE;
    xcb_window_t root = XCB_NONE;
    bool mapped = false;
    // The window's _NET_WM_STATE, and whether its _NET_WM_DESKTOP is every workspace.
    std::vector<xcb_atom_t> states;
    bool onAllDesktops = false;
    // What the window manager says it knows (_NET_SUPPORTED).
    std::vector<xcb_atom_t> supported;
    std::array<xcb_atom_t, atomCount> atoms{};

    bool supports(xcb_atom_t atom) const { return std::ranges::find(supported, atom) != supported.end(); }
    bool has(xcb_atom_t state) const { return std::ranges::find(states, state) != states.end(); }
    // The window manager leaves such windows out of window switching (KWin's Alt+Tab); asked
    // for only where it says it knows the state.
    bool skipSwitcher() const { return supports(atoms[kdeNetWmStateSkipSwitcher]); }
};

std::vector<xcb_atom_t> atomValues(const Reply<xcb_get_property_reply_t>& reply, xcb_atom_t type)
{
    if (!reply || reply->type != type || reply->format != 32)
        return {};
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / sizeof(xcb_atom_t)};
}

std::optional<NativeWindow> nativeWindow(QWindow* window, Moment moment)
{
    // handle() first: winId() would create the native window behind the caller's back.
    const x11::Display display = x11::display();
    if (!display || !window || !window->handle())
        return std::nullopt;
    NativeWindow native;
    native.connection = display.connection;
    native.window = static_cast<xcb_window_t>(window->winId());
    x11::atoms(native.connection, atomNames, native.atoms);
    if (std::ranges::find(native.atoms, xcb_atom_t(XCB_ATOM_NONE)) != native.atoms.end())
        return std::nullopt;

    xcb_connection_t* c = native.connection;
    const auto geometryCookie = xcb_get_geometry(c, native.window);
    const auto attributesCookie = xcb_get_window_attributes(c, native.window);
    const auto statesCookie = xcb_get_property(c, 0, native.window, native.atoms[netWmState], XCB_ATOM_ATOM, 0, 1024);
    const auto desktopCookie =
        xcb_get_property(c, 0, native.window, native.atoms[netWmDesktop], XCB_ATOM_CARDINAL, 0, 1);
    // The default screen's root, which the window is almost always on; checked below.
    const auto supportedCookie =
        xcb_get_property(c, 0, display.root, native.atoms[netSupported], XCB_ATOM_ATOM, 0, 4096);

    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
    Reply<xcb_get_property_reply_t> states(xcb_get_property_reply(c, statesCookie, nullptr));
    Reply<xcb_get_property_reply_t> desktop(xcb_get_property_reply(c, desktopCookie, nullptr));
    Reply<xcb_get_property_reply_t> supported(xcb_get_property_reply(c, supportedCookie, nullptr));
    if (!geometry || !attributes)
        return std::nullopt;
    native.root = geometry->root;
    native.mapped = moment == Moment::mapped || attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    native.states = atomValues(states, XCB_ATOM_ATOM);
    const std::vector<xcb_atom_t> desktops = atomValues(desktop, XCB_ATOM_CARDINAL);
    native.onAllDesktops = desktops.size() == 1 && desktops.front() == allDesktops;
    if (native.root == display.root) {
        native.supported = atomValues(supported, XCB_ATOM_ATOM);
    } else {
        Reply<xcb_get_property_reply_t> own(xcb_get_property_reply(
            c, xcb_get_property(c, 0, native.root, native.atoms[netSupported], XCB_ATOM_ATOM, 0, 4096), nullptr));
        native.supported = atomValues(own, XCB_ATOM_ATOM);
    }
    return native;
}

// The state atoms the layer adds, and those it takes away.
std::vector<xcb_atom_t> addedStates(const NativeWindow& native, DesktopLayer layer)
{
    const auto& a = native.atoms;
    std::vector<xcb_atom_t> states{layer == DesktopLayer::desktop ? a[netWmStateBelow] : a[netWmStateAbove],
                                   a[netWmStateSticky], a[netWmStateSkipTaskbar], a[netWmStateSkipPager]};
    if (native.skipSwitcher())
        states.push_back(a[kdeNetWmStateSkipSwitcher]);
    return states;
}

std::vector<xcb_atom_t> removedStates(const NativeWindow& native, DesktopLayer layer)
{
    // DEMANDS_ATTENTION: a window manager with focus-stealing prevention (KWin) marks every new
    // window it does not activate, and ours are shown without activation on purpose. Nothing on
    // the desktop layer waits for the user, so the mark goes as soon as the window is mapped.
    const auto& a = native.atoms;
    if (layer == DesktopLayer::desktop)
        return {a[netWmStateAbove], a[netWmStateStaysOnTop], a[netWmStateDemandsAttention]};
    return {a[netWmStateBelow], a[netWmStateDemandsAttention]};
}

// Before the window manager has the window: the properties it reads when it takes it. The other
// states already there (Qt's maximized or modal) are kept. Properties that already say so are
// not written again: each write is news to every client watching the window (Qt reads the
// states back on each).
void writeProperties(const NativeWindow& native, DesktopLayer layer)
{
    std::vector<xcb_atom_t> states = native.states;
    const auto removed = removedStates(native, layer);
    std::erase_if(states, [&](xcb_atom_t state) { return std::ranges::find(removed, state) != removed.end(); });
    for (const xcb_atom_t state : addedStates(native, layer)) {
        if (std::ranges::find(states, state) == states.end())
            states.push_back(state);
    }
    if (states == native.states && native.onAllDesktops)
        return;
    xcb_change_property(native.connection, XCB_PROP_MODE_REPLACE, native.window, native.atoms[netWmState],
                        XCB_ATOM_ATOM, 32, static_cast<uint32_t>(states.size()), states.data());
    xcb_change_property(native.connection, XCB_PROP_MODE_REPLACE, native.window, native.atoms[netWmDesktop],
                        XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
}

void sendToRoot(const NativeWindow& native, xcb_atom_t type, std::array<uint32_t, 5> data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = native.window;
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    xcb_send_event(native.connection, 0, native.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
}

// Once the window manager has the window (or Qt has asked for it to be mapped): requests to it,
// two states a message as EWMH allows. Asked for by the program, every state is asked for: a
// request sent a moment ago may not be carried out yet, so what the window shows now is no
// guide. Just mapped, only what the window lacks: the window manager has taken what it was
// mapped with, and each request has it write the window's states anew, which every client
// watching them reads back. The attention mark is taken away in any case, since the window
// manager may be about to set it.
void sendRequests(const NativeWindow& native, DesktopLayer layer, Moment moment)
{
    const bool all = moment != Moment::mapped;
    const xcb_atom_t attention = native.atoms[netWmStateDemandsAttention];
    auto sendStates = [&](uint32_t action, std::vector<xcb_atom_t> states) {
        for (std::size_t i = 0; i < states.size(); i += 2) {
            const uint32_t second = i + 1 < states.size() ? states[i + 1] : xcb_atom_t(XCB_ATOM_NONE);
            sendToRoot(native, native.atoms[netWmState], {action, states[i], second, sourceApplication, 0});
        }
    };
    std::vector<xcb_atom_t> removed = removedStates(native, layer);
    std::vector<xcb_atom_t> added = addedStates(native, layer);
    if (!all) {
        std::erase_if(removed, [&](xcb_atom_t state) { return state != attention && !native.has(state); });
        // A state the window manager does not know (openbox's STICKY) would be asked for in vain.
        std::erase_if(added, [&](xcb_atom_t state) { return native.has(state) || !native.supports(state); });
    }
    sendStates(stateRemove, removed);
    sendStates(stateAdd, added);
    if (all || !native.onAllDesktops)
        sendToRoot(native, native.atoms[netWmDesktop], {allDesktops, sourceApplication, 0, 0, 0});
}

bool applyNow(QWindow* window, DesktopLayer layer, Moment moment)
{
    const std::optional<NativeWindow> native = nativeWindow(window, moment);
    if (!native)
        return false;
    if (!native->mapped)
        writeProperties(*native, layer);
    // Visible to Qt but unmapped: minimized, or about to be mapped; a window manager that does not
    // have the window ignores the requests, so sending them then costs nothing. Just before Qt maps
    // it the window manager surely does not have it: the map itself is followed up.
    if (native->mapped || (window->isVisible() && moment != Moment::beforeMap))
        sendRequests(*native, layer, moment);
    xcb_flush(native->connection);
    return true;
}

class LayerKeeper;

// One filter of the X events for every kept window, rather than one each: with a hundred fences,
// a hundred filters would each see every event of the program.
class MapFollower final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    static MapFollower& instance()
    {
        QCoreApplication* application = QCoreApplication::instance();
        auto* follower = application->findChild<MapFollower*>(QString(), Qt::FindDirectChildrenOnly);
        return follower ? *follower : *new MapFollower(application);
    }

    void add(LayerKeeper* keeper) { m_keepers.append(keeper); }
    void remove(LayerKeeper* keeper) { m_keepers.removeOne(keeper); }

protected:
    // QAbstractNativeEventFilter
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    explicit MapFollower(QCoreApplication* application)
        : QObject(application)
    {
        application->installNativeEventFilter(this);
    }

    QList<LayerKeeper*> m_keepers;
};

// Remembers a window's layer and applies it again whenever the window is mapped anew.
class LayerKeeper final : public QObject {
    Q_OBJECT

public:
    explicit LayerKeeper(QWindow* window)
        : QObject(window)
        , m_window(window)
    {
        window->installEventFilter(this);
        MapFollower::instance().add(this);
    }
    ~LayerKeeper() override { MapFollower::instance().remove(this); }

    DesktopLayer layer = DesktopLayer::desktop;

    // The window manager maps a window only once it has taken it, so from here on it heeds
    // requests, also when it had dropped the state after a quick hide and show.
    bool followMap(xcb_window_t mapped)
    {
        if (!m_window->handle() || mapped != static_cast<xcb_window_t>(m_window->winId()))
            return false;
        applyNow(m_window, layer, Moment::mapped);
        return true;
    }

protected:
    // QObject
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Sent before Qt maps the window: the property is there for Qt to merge and for the
        // window manager to read.
        if (watched == m_window && event->type() == QEvent::Show)
            applyNow(m_window, layer, Moment::beforeMap);
        return false;
    }

private:
    QWindow* m_window;
};

bool MapFollower::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    (void)result;
    if (eventType != "xcb_generic_event_t" || x11::eventType(message) != XCB_MAP_NOTIFY)
        return false;
    const xcb_window_t mapped = static_cast<const xcb_map_notify_event_t*>(message)->window;
    // A copy: applying a layer can run other code that adds or removes windows.
    const QList<LayerKeeper*> keepers = m_keepers;
    for (LayerKeeper* keeper : keepers) {
        if (m_keepers.contains(keeper) && keeper->followMap(mapped))
            break;
    }
    return false;
}

void keepLayer(QWindow* window, DesktopLayer layer)
{
    auto* keeper = window->findChild<LayerKeeper*>(QString(), Qt::FindDirectChildrenOnly);
    if (!keeper)
        keeper = new LayerKeeper(window);
    keeper->layer = layer;
}

} // namespace

bool applyDesktopLayer(QWindow* window, DesktopLayer layer)
{
    if (!applyNow(window, layer, Moment::asked))
        return false;
    keepLayer(window, layer);
    return true;
}

bool applyDesktopLayerAtShow(QWindow* window, DesktopLayer layer)
{
    if (!window || window->isVisible())
        return applyDesktopLayer(window, layer);
    // What applyNow() would refuse, without its reads.
    const x11::Display display = x11::display();
    if (!display || !window->handle())
        return false;
    // The keeper's QEvent::Show writes the properties before the map.
    keepLayer(window, layer);
    return true;
}

} // namespace mv::platform

#include "DesktopWindowLayer.moc"
