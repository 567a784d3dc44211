#include "platform/gui/DesktopWindowLayer.h"

#include "platform/gui/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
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
// Qt reads WM_STATE and _NET_WM_STATE back on every change of either, a round trip each, four or
// five times per window as it is mapped. For the kept windows those changes are kept from Qt and
// read once for all the windows changed together (WindowFollower); Qt is told only of what it acts
// on (minimized, maximized, full screen).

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
    wmStateAtom,
    netWmStateHidden,
    netWmStateFullscreen,
    netWmStateMaximizedVert,
    netWmStateMaximizedHorz,
    atomCount,
};

constexpr std::array<const char*, atomCount> atomNames{
    "_NET_WM_STATE",        "_NET_WM_STATE_ABOVE",        "_NET_WM_STATE_BELOW",      "_NET_WM_STATE_STAYS_ON_TOP",
    "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_KDE_NET_WM_STATE_SKIP_SWITCHER",
    "_NET_WM_STATE_DEMANDS_ATTENTION", "_NET_WM_DESKTOP", "_NET_SUPPORTED", "WM_STATE", "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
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

// What is read from the server for a window. Every request goes out before the first reply is
// read, and the requests can go out well before the replies are needed (see NativeReads), so
// that many windows are read in one round trip, or in none the program waits for. The atoms are
// asked for only the first time (see x11::atoms).
struct NativeWindow {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = XCB_NONE;
    xcb_window_t root = XCB_NONE;
    bool mapped = false;
    // The window's _NET_WM_STATE, and whether its _NET_WM_DESKTOP is every workspace.
    std::vector<xcb_atom_t> states;
    bool onAllDesktops = false;
    // The first value of the window's WM_STATE (ICCCM: withdrawn, normal or iconic), if any.
    std::optional<uint32_t> wmState;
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

// The reads of one window, sent and not yet answered. Taken once, or dropped unanswered.
class NativeReads {
public:
    static std::optional<NativeReads> send(QWindow* window)
    {
        // handle() first: winId() would create the native window behind the caller's back.
        const x11::Display display = x11::display();
        if (!display || !window || !window->handle())
            return std::nullopt;
        NativeReads reads;
        NativeWindow& native = reads.m_native;
        native.connection = display.connection;
        native.window = static_cast<xcb_window_t>(window->winId());
        x11::atoms(native.connection, atomNames, native.atoms);
        if (std::ranges::find(native.atoms, xcb_atom_t(XCB_ATOM_NONE)) != native.atoms.end())
            return std::nullopt;
        xcb_connection_t* c = native.connection;
        const xcb_window_t id = native.window;
        reads.m_displayRoot = display.root;
        reads.m_sequences = {
            xcb_get_geometry(c, id).sequence,
            xcb_get_window_attributes(c, id).sequence,
            xcb_get_property(c, 0, id, native.atoms[netWmState], XCB_ATOM_ATOM, 0, 1024).sequence,
            xcb_get_property(c, 0, id, native.atoms[netWmDesktop], XCB_ATOM_CARDINAL, 0, 1).sequence,
            xcb_get_property(c, 0, id, native.atoms[wmStateAtom], XCB_GET_PROPERTY_TYPE_ANY, 0, 2).sequence,
            // The default screen's root, which the window is almost always on; checked when taken.
            xcb_get_property(c, 0, display.root, native.atoms[netSupported], XCB_ATOM_ATOM, 0, 4096).sequence,
        };
        reads.m_pending = true;
        return reads;
    }

    NativeReads(NativeReads&& other) noexcept { *this = std::move(other); }
    NativeReads& operator=(NativeReads&& other) noexcept
    {
        if (this == &other)
            return *this;
        drop();
        m_native = std::move(other.m_native);
        m_displayRoot = other.m_displayRoot;
        m_sequences = other.m_sequences;
        m_pending = std::exchange(other.m_pending, false);
        return *this;
    }
    ~NativeReads() { drop(); }

    xcb_window_t window() const { return m_native.window; }

    // The answers, waited for if they are not in yet. `justMapped`: the window counts as mapped
    // (see Moment::mapped).
    std::optional<NativeWindow> take(bool justMapped)
    {
        if (!m_pending)
            return std::nullopt;
        m_pending = false;
        xcb_connection_t* c = m_native.connection;
        const auto& [geometryRead, attributesRead, statesRead, desktopRead, wmStateRead, supportedRead] = m_sequences;
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, {geometryRead}, nullptr));
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, {attributesRead}, nullptr));
        Reply<xcb_get_property_reply_t> states(xcb_get_property_reply(c, {statesRead}, nullptr));
        Reply<xcb_get_property_reply_t> desktop(xcb_get_property_reply(c, {desktopRead}, nullptr));
        Reply<xcb_get_property_reply_t> wmState(xcb_get_property_reply(c, {wmStateRead}, nullptr));
        Reply<xcb_get_property_reply_t> supported(xcb_get_property_reply(c, {supportedRead}, nullptr));
        if (!geometry || !attributes)
            return std::nullopt;
        NativeWindow native = std::move(m_native);
        native.root = geometry->root;
        native.mapped = justMapped || attributes->map_state != XCB_MAP_STATE_UNMAPPED;
        native.states = atomValues(states, XCB_ATOM_ATOM);
        const std::vector<xcb_atom_t> desktops = atomValues(desktop, XCB_ATOM_CARDINAL);
        native.onAllDesktops = desktops.size() == 1 && desktops.front() == allDesktops;
        if (wmState && wmState->type == native.atoms[wmStateAtom] && wmState->format == 32
            && xcb_get_property_value_length(wmState.get()) >= 4)
            native.wmState = *static_cast<const uint32_t*>(xcb_get_property_value(wmState.get()));
        if (native.root == m_displayRoot) {
            native.supported = atomValues(supported, XCB_ATOM_ATOM);
        } else {
            Reply<xcb_get_property_reply_t> own(xcb_get_property_reply(
                c, xcb_get_property(c, 0, native.root, native.atoms[netSupported], XCB_ATOM_ATOM, 0, 4096), nullptr));
            native.supported = atomValues(own, XCB_ATOM_ATOM);
        }
        return native;
    }

    // Not wanted after all: the answers are thrown away as they come, without waiting.
    void drop()
    {
        if (!std::exchange(m_pending, false))
            return;
        xcb_connection_t* c = m_native.connection;
        for (const unsigned int sequence : m_sequences)
            xcb_discard_reply(c, sequence);
    }

private:
    NativeReads() = default;

    NativeWindow m_native;
    xcb_window_t m_displayRoot = XCB_NONE;
    // Geometry, attributes, states, desktop, WM_STATE and the root's _NET_SUPPORTED.
    std::array<unsigned int, 6> m_sequences{};
    bool m_pending = false;
};

std::optional<NativeWindow> nativeWindow(QWindow* window, Moment moment)
{
    std::optional<NativeReads> reads = NativeReads::send(window);
    return reads ? reads->take(moment == Moment::mapped) : std::nullopt;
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

void applyTo(const NativeWindow& native, QWindow* window, DesktopLayer layer, Moment moment)
{
    if (!native.mapped)
        writeProperties(native, layer);
    // Visible to Qt but unmapped: minimized, or about to be mapped; a window manager that does not
    // have the window ignores the requests, so sending them then costs nothing. Just before Qt maps
    // it the window manager surely does not have it: the map itself is followed up.
    if (native.mapped || (window->isVisible() && moment != Moment::beforeMap))
        sendRequests(native, layer, moment);
    xcb_flush(native.connection);
}

bool applyNow(QWindow* window, DesktopLayer layer, Moment moment)
{
    const std::optional<NativeWindow> native = nativeWindow(window, moment);
    if (!native)
        return false;
    applyTo(*native, window, layer, moment);
    return true;
}

// What Qt makes of a window's WM_STATE and _NET_WM_STATE: it reads both back (a round trip each)
// on every change of either, to tell whether the window is minimized, full screen or maximized.
// The layer's own states and the window manager's bookkeeping change them four or five times
// per window as it is mapped, none of which changes what Qt makes of them.
struct QtWindowState {
    bool minimized = false;
    bool hidden = false;
    bool fullScreen = false;
    bool maximized = false;

    bool operator==(const QtWindowState&) const = default;

    // As Qt keeps it: iconic is minimized, normal is not, withdrawn (hidden) leaves it as it was.
    static QtWindowState after(const QtWindowState& before, const NativeWindow& native)
    {
        constexpr uint32_t withdrawn = 0;
        constexpr uint32_t iconic = 3;
        const auto& a = native.atoms;
        QtWindowState state;
        state.minimized =
            native.wmState ? *native.wmState == iconic || (*native.wmState == withdrawn && before.minimized)
                           : before.minimized;
        state.hidden = native.has(a[netWmStateHidden]);
        state.fullScreen = native.has(a[netWmStateFullscreen]);
        state.maximized = native.has(a[netWmStateMaximizedVert]) && native.has(a[netWmStateMaximizedHorz]);
        return state;
    }
};

class LayerKeeper;

// One filter of the X events for every kept window, rather than one each: with a hundred fences,
// a hundred filters would each see every event of the program. It follows each kept window's
// maps and its state changes, and answers them together once the events read so far are handled:
// every window's reads go out before the first answer is waited for, so a burst of maps (the
// fences at start) costs one round trip, not one per window and change.
class WindowFollower final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    static WindowFollower& instance()
    {
        QCoreApplication* application = QCoreApplication::instance();
        auto* follower = application->findChild<WindowFollower*>(QString(), Qt::FindDirectChildrenOnly);
        return follower ? *follower : *new WindowFollower(application);
    }

    void add(LayerKeeper* keeper) { m_keepers.append(keeper); }
    void remove(LayerKeeper* keeper);

protected:
    // QAbstractNativeEventFilter
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    explicit WindowFollower(QCoreApplication* application)
        : QObject(application)
    {
        application->installNativeEventFilter(this);
    }

    // What happened to a window since its last answer.
    struct News {
        bool mapped = false;
        bool stateChanged = false;
        xcb_timestamp_t time = XCB_CURRENT_TIME;
    };

    LayerKeeper* keeperOf(xcb_window_t window) const;
    void note(LayerKeeper* keeper, const std::function<void(News&)>& change);
    void answer();
    bool isCoveredByMapPaint(const xcb_expose_event_t& event) const;

    // The two properties Qt reads back on each change: _NET_WM_STATE and WM_STATE.
    static constexpr std::array<const char*, 2> stateAtomNames{"_NET_WM_STATE", "WM_STATE"};
    std::array<xcb_atom_t, 2> m_stateAtoms{};
    QList<LayerKeeper*> m_keepers;
    QHash<LayerKeeper*, News> m_pending;
    bool m_answerQueued = false;
    // The full sequence number of each kept window's last MapNotify (see isCoveredByMapPaint).
    struct LastMap {
        LayerKeeper* keeper = nullptr;
        uint32_t sequence = 0;
    };
    QHash<xcb_window_t, LastMap> m_lastMaps;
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
        WindowFollower::instance().add(this);
    }
    ~LayerKeeper() override { WindowFollower::instance().remove(this); }

    DesktopLayer layer = DesktopLayer::desktop;

    QWindow* window() const { return m_window; }
    xcb_window_t nativeId() const
    {
        return m_window->handle() ? static_cast<xcb_window_t>(m_window->winId()) : xcb_window_t(XCB_NONE);
    }

    // Reads for the coming show, sent now and answered while the program goes on with other work.
    // Taken at the show when it comes before the event loop runs again; dropped then otherwise, as
    // by then the window may have changed.
    void readAhead()
    {
        m_readAhead = NativeReads::send(m_window);
        if (m_readAhead) {
            QMetaObject::invokeMethod(
                this, [this] { m_readAhead.reset(); }, Qt::QueuedConnection);
        }
    }

    // The window manager has mapped the window (`native` read since), or its states changed.
    void follow(const NativeWindow& native, bool mapped, bool stateChanged, xcb_timestamp_t time)
    {
        // The window manager maps a window only once it has taken it, so from here on it heeds
        // requests, also when it had dropped the state after a quick hide and show. Unmapped
        // again since: the next map is followed up.
        if (mapped && native.mapped)
            sendRequests(native, layer, Moment::mapped);
        if (stateChanged)
            tellQt(native, time);
        xcb_flush(native.connection);
    }

protected:
    // QObject
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        // Sent before Qt maps the window: the property is there for Qt to merge and for the
        // window manager to read.
        if (event->type() == QEvent::Show) {
            std::optional<NativeReads> reads = std::exchange(m_readAhead, std::nullopt);
            const std::optional<NativeWindow> native =
                reads ? reads->take(false) : nativeWindow(m_window, Moment::beforeMap);
            if (native)
                applyTo(*native, m_window, layer, Moment::beforeMap);
        }
        // Qt writes the states of a window it changes while unmapped: what was read ahead is old.
        if (event->type() == QEvent::WindowStateChange)
            m_readAhead.reset();
        return false;
    }

private:
    // Qt is told of a change of the window's states only when it makes a difference to Qt, by
    // the event it would have had, sent to this program alone: then Qt reads them itself.
    void tellQt(const NativeWindow& native, xcb_timestamp_t time)
    {
        const QtWindowState state = QtWindowState::after(m_toldQt, native);
        if (state == m_toldQt)
            return;
        m_toldQt = state;
        xcb_property_notify_event_t event{};
        event.response_type = XCB_PROPERTY_NOTIFY;
        event.window = native.window;
        event.atom = native.atoms[wmStateAtom];
        event.time = time;
        event.state = XCB_PROPERTY_NEW_VALUE;
        // With no event mask the event goes to the window's creator: this program.
        xcb_send_event(native.connection, 0, native.window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
    }

    QWindow* m_window;
    std::optional<NativeReads> m_readAhead;
    QtWindowState m_toldQt;
};

void WindowFollower::remove(LayerKeeper* keeper)
{
    m_keepers.removeOne(keeper);
    m_pending.remove(keeper);
    // By the keeper: its window may be gone already.
    m_lastMaps.removeIf([keeper](const auto& entry) { return entry.value().keeper == keeper; });
}

// Qt paints and flushes the whole window when it sees the window mapped, and then flushes it
// whole once more for the server's Expose of the same map: every window written twice at its
// first paint. An Expose the server sent before it had carried out any request of ours made after
// the MapNotify (the same sequence number) is covered by that first flush, which comes later.
// An Expose from anything later (a window moved off this one) carries a later number.
bool WindowFollower::isCoveredByMapPaint(const xcb_expose_event_t& event) const
{
    const auto mapped = m_lastMaps.constFind(event.window);
    return mapped != m_lastMaps.cend()
        && mapped->sequence == reinterpret_cast<const xcb_generic_event_t&>(event).full_sequence;
}

LayerKeeper* WindowFollower::keeperOf(xcb_window_t window) const
{
    for (LayerKeeper* keeper : m_keepers) {
        if (keeper->nativeId() == window)
            return keeper;
    }
    return nullptr;
}

void WindowFollower::note(LayerKeeper* keeper, const std::function<void(News&)>& change)
{
    change(m_pending[keeper]);
    if (std::exchange(m_answerQueued, true))
        return;
    QMetaObject::invokeMethod(this, &WindowFollower::answer, Qt::QueuedConnection);
}

bool WindowFollower::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    (void)result;
    if (eventType != "xcb_generic_event_t")
        return false;
    const uint8_t type = x11::eventType(message);
    if (type == XCB_MAP_NOTIFY) {
        const auto* event = static_cast<const xcb_map_notify_event_t*>(message);
        if (LayerKeeper* keeper = keeperOf(event->window)) {
            m_lastMaps.insert(event->window, {keeper, static_cast<const xcb_generic_event_t*>(message)->full_sequence});
            note(keeper, [](News& news) { news.mapped = true; });
        }
        return false;
    }
    if (type == XCB_EXPOSE)
        return isCoveredByMapPaint(*static_cast<const xcb_expose_event_t*>(message));
    if (type != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* event = static_cast<const xcb_property_notify_event_t*>(message);
    // One this program sent itself (LayerKeeper::tellQt) is Qt's; so is a deletion, which Qt
    // passes over.
    const bool sentByClient = event->response_type & 0x80;
    if (sentByClient || event->state != XCB_PROPERTY_NEW_VALUE)
        return false;
    if (m_stateAtoms[0] == XCB_ATOM_NONE) {
        const x11::Display display = x11::display();
        if (!display)
            return false;
        x11::atoms(display.connection, stateAtomNames, m_stateAtoms);
    }
    if (std::ranges::find(m_stateAtoms, event->atom) == m_stateAtoms.end())
        return false;
    LayerKeeper* keeper = keeperOf(event->window);
    if (!keeper)
        return false;
    note(keeper, [time = event->time](News& news) {
        news.stateChanged = true;
        news.time = time;
    });
    // Kept from Qt: it learns of the change from tellQt() when it makes a difference to it.
    return true;
}

void WindowFollower::answer()
{
    m_answerQueued = false;
    const QHash<LayerKeeper*, News> pending = std::exchange(m_pending, {});
    std::vector<std::tuple<LayerKeeper*, News, NativeReads>> reads;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        if (std::optional<NativeReads> sent = NativeReads::send(it.key()->window()))
            reads.emplace_back(it.key(), it.value(), std::move(*sent));
    }
    for (auto& [keeper, news, sent] : reads) {
        // Following one window sends requests and events only: no other keeper goes meanwhile.
        if (const std::optional<NativeWindow> native = sent.take(false))
            keeper->follow(*native, news.mapped, news.stateChanged, news.time);
    }
}

LayerKeeper& keeperOf(QWindow* window)
{
    auto* keeper = window->findChild<LayerKeeper*>(QString(), Qt::FindDirectChildrenOnly);
    return keeper ? *keeper : *new LayerKeeper(window);
}

void keepLayer(QWindow* window, DesktopLayer layer)
{
    keeperOf(window).layer = layer;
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
    // What applyNow() would refuse, without its wait.
    const x11::Display display = x11::display();
    if (!display || !window->handle())
        return false;
    // The keeper's QEvent::Show writes the properties before the map.
    LayerKeeper& keeper = keeperOf(window);
    keeper.layer = layer;
    keeper.readAhead();
    return true;
}

void readAheadForShow(QWindow* window)
{
    if (!window || window->isVisible() || !window->handle())
        return;
    if (auto* keeper = window->findChild<LayerKeeper*>(QString(), Qt::FindDirectChildrenOnly))
        keeper->readAhead();
}

} // namespace mv::platform

#include "DesktopWindowLayer.moc"
