#include "platform/gui/DesktopWindowLayer.h"
#include "support/XvfbSession.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace mv::platform;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(mv::platform::DesktopLayer)

namespace {

// What Qt may do to a window after its layer is set.
enum class Change { hideAndShow, hideSettleAndShow, widgetFlags };

// What the window manager may be asked to do to a shown window, and how it is undone.
enum class WindowManagerChange { maximize, fullScreen, minimize };

// The window manager answers in its own time.
constexpr int windowManagerTimeout = 10000;

struct FreeDeleter {
    void operator()(void* reply) const { std::free(reply); }
};
template<typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// What the X server holds for our windows, read over a connection of the test's own, so a
// request Qt's connection left unsent shows as missing.
class XServer final {
public:
    XServer()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_marker = xcb_generate_id(m_connection);
        const auto created = xcb_create_window_checked(m_connection, XCB_COPY_FROM_PARENT, m_marker, m_root, 0, 0, 1, 1,
                                                       0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0,
                                                       nullptr);
        if (Reply<xcb_generic_error_t> error(xcb_request_check(m_connection, created)); error)
            m_marker = XCB_NONE;
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    ~XServer();
    bool isConnected() const { return m_marker != XCB_NONE; }

    // What the window manager says it supports (_NET_SUPPORTED on the root window).
    QStringList supported() const
    {
        QStringList names;
        for (const xcb_atom_t value : property(m_root, "_NET_SUPPORTED", XCB_ATOM_ATOM))
            names.append(atomName(value));
        return names;
    }

    // Adds `name` to what the window manager says it supports, as one that knows it would.
    void advertise(const QByteArray& name)
    {
        const xcb_atom_t value = atom(name);
        xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 1,
                            &value);
        sync();
    }

    // Listens from now on to the requests clients send the window manager through the root.
    void watchRequests()
    {
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        sync();
    }

    // The windows for which a state `name` was asked to be added since watchRequests().
    QList<xcb_window_t> windowsAskingFor(const QByteArray& name)
    {
        const xcb_atom_t state = atom(name);
        const xcb_atom_t netWmState = atom("_NET_WM_STATE");
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            Reply<xcb_generic_event_t> owned(event);
            if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
                continue;
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->type == netWmState && message->data.data32[0] == 1
                && (message->data.data32[1] == state || message->data.data32[2] == state))
                m_asking.append(message->window);
        }
        return m_asking;
    }

    // What a window manager with focus-stealing prevention does to a window it maps without
    // activating it: marks it as demanding attention. Waits until the request is delivered.
    void markDemandingAttention(xcb_window_t window)
    {
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = window;
        request.type = atom("_NET_WM_STATE");
        request.data.data32[0] = 1;
        request.data.data32[1] = atom("_NET_WM_STATE_DEMANDS_ATTENTION");
        request.data.data32[3] = 2;
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&request));
        sync();
    }

    // What a pager or the user's keys ask of the window manager for a window: states added
    // (action 1) or taken away (0), two at most.
    void askStates(xcb_window_t window, uint32_t action, const QByteArray& first, const QByteArray& second = {})
    {
        sendToRoot(window, "_NET_WM_STATE", {action, atom(first), second.isEmpty() ? 0 : atom(second), 2, 0});
    }

    // Minimizes the window, as ICCCM has a client or pager ask (IconicState).
    void iconify(xcb_window_t window) { sendToRoot(window, "WM_CHANGE_STATE", {3, 0, 0, 0, 0}); }

    // Brings the window back and activates it, as a pager does.
    void activate(xcb_window_t window) { sendToRoot(window, "_NET_ACTIVE_WINDOW", {2, 0, 0, 0, 0}); }

    // Whether _NET_WM_STATE holds `name`.
    bool hasState(xcb_window_t window, const QByteArray& name) const
    {
        return property(window, "_NET_WM_STATE", XCB_ATOM_ATOM).contains(atom(name));
    }

    // Waits until the window manager has handled everything Qt has sent so far. It takes its
    // requests in order, so its answer to one more sent after them (frame extents for a window
    // of ours it does not manage, which changes nothing else) shows it got past them.
    bool settle() const
    {
        xcb_connection_t* qt = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
        xcb_delete_property(m_connection, m_marker, extents);
        xcb_flush(m_connection);
        if (!property(m_marker, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL).isEmpty())
            return false;
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = m_marker;
        request.type = atom("_NET_REQUEST_FRAME_EXTENTS");
        xcb_send_event(qt, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&request));
        xcb_flush(qt);
        return QTest::qWaitFor(
            [&] { return !property(m_marker, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL).isEmpty(); },
            windowManagerTimeout);
    }

    // The layer's states of _NET_WM_STATE, in a fixed order; other states are left out.
    QStringList layerStates(xcb_window_t window) const
    {
        const QStringList layerNames{u"_NET_WM_STATE_ABOVE"_s, u"_NET_WM_STATE_BELOW"_s, u"_NET_WM_STATE_STICKY"_s,
                                     u"_NET_WM_STATE_SKIP_TASKBAR"_s, u"_NET_WM_STATE_SKIP_PAGER"_s};
        QStringList states;
        const QList<xcb_atom_t> values = property(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
        for (const QString& name : layerNames) {
            if (values.contains(atom(name.toLatin1())))
                states.append(name);
        }
        return states;
    }

    // _NET_WM_DESKTOP, or 0 when it is not set.
    quint32 desktop(xcb_window_t window) const
    {
        const QList<xcb_atom_t> values = property(window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL);
        return values.isEmpty() ? 0 : values.first();
    }

    // Whether the window manager's frame of `lower` is stacked below that of `upper`.
    bool isStackedBelow(xcb_window_t lower, xcb_window_t upper) const
    {
        const xcb_window_t lowerFrame = topLevelOf(lower);
        const xcb_window_t upperFrame = topLevelOf(upper);
        // Children of the root come bottom first.
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
        if (!tree)
            return false;
        const xcb_window_t* first = xcb_query_tree_children(tree.get());
        const xcb_window_t* last = first + xcb_query_tree_children_length(tree.get());
        const auto* lowerAt = std::find(first, last, lowerFrame);
        const auto* upperAt = std::find(first, last, upperFrame);
        return lowerAt != last && upperAt != last && lowerAt < upperAt;
    }

private:
    void sendToRoot(xcb_window_t window, const QByteArray& type, std::array<uint32_t, 5> data)
    {
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = window;
        request.type = atom(type);
        std::copy(data.begin(), data.end(), request.data.data32);
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&request));
        sync();
    }

    void sync() const
    {
        xcb_flush(m_connection);
        Reply<xcb_get_input_focus_reply_t> reply(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_atom_t atom(const QByteArray& name) const
    {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()), name.constData()),
            nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    QString atomName(xcb_atom_t value) const
    {
        Reply<xcb_get_atom_name_reply_t> reply(
            xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, value), nullptr));
        if (!reply)
            return {};
        return QString::fromLatin1(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
    }

    QList<quint32> property(xcb_window_t window, const QByteArray& name, xcb_atom_t type) const
    {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom(name), type, 0, 1024), nullptr));
        if (!reply || reply->type != type || reply->format != 32)
            return {};
        const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
        return QList<quint32>(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }

    // The child of the root that holds `window`: the window manager's frame around it.
    xcb_window_t topLevelOf(xcb_window_t window) const
    {
        for (;;) {
            Reply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
            if (!tree || tree->parent == XCB_NONE)
                return XCB_NONE;
            if (tree->parent == m_root)
                return window;
            window = tree->parent;
        }
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_NONE;
    xcb_window_t m_marker = XCB_NONE;
    QList<xcb_window_t> m_asking;
};

XServer::~XServer()
{
    xcb_disconnect(m_connection);
}

constexpr quint32 allDesktops = 0xFFFFFFFF;

// The layer states a window has at the moment the window manager maps it: what it took the
// window with, read before anything we ask after the map can have reached it (the filter
// installed last runs first, before the one that keeps the layer).
class MapWatcher final : public QAbstractNativeEventFilter {
public:
    MapWatcher(const XServer& server, xcb_window_t window)
        : m_server(server)
        , m_window(window)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    std::optional<QStringList> statesAtMap;

    // QAbstractNativeEventFilter
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override
    {
        (void)result;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (eventType == "xcb_generic_event_t" && (event->response_type & ~0x80) == XCB_MAP_NOTIFY
            && static_cast<const xcb_map_notify_event_t*>(message)->window == m_window)
            statesAtMap = m_server.layerStates(m_window);
        return false;
    }

private:
    const XServer& m_server;
    xcb_window_t m_window;
};

// Marks each of `windows` as demanding attention the moment the window manager maps it, before
// anything we ask after the map can reach the window manager (installed last, it runs first).
class AttentionMarker final : public QAbstractNativeEventFilter {
public:
    AttentionMarker(XServer& server, QList<xcb_window_t> windows)
        : m_server(server)
        , m_windows(std::move(windows))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    QList<xcb_window_t> marked;

    // QAbstractNativeEventFilter
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override
    {
        (void)result;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (eventType != "xcb_generic_event_t" || (event->response_type & ~0x80) != XCB_MAP_NOTIFY)
            return false;
        const xcb_window_t window = static_cast<const xcb_map_notify_event_t*>(message)->window;
        if (m_windows.contains(window) && !marked.contains(window)) {
            m_server.markDemandingAttention(window);
            marked.append(window);
        }
        return false;
    }

private:
    XServer& m_server;
    QList<xcb_window_t> m_windows;
};

// A fence-like window: frameless, top level, with its native window made so the layer can be
// set before the first show.
std::unique_ptr<QWidget> fenceWindow()
{
    auto window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    window->setGeometry(100, 100, 320, 240);
    window->winId();
    return window;
}

xcb_window_t nativeId(const QWidget& widget)
{
    return static_cast<xcb_window_t>(widget.winId());
}

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(WindowManagerChange)

class DesktopWindowLayerTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.isConnected(), "the test's own X connection failed");
        m_supported = m_server.supported();
        // What the checks below rely on the window manager for.
        const QStringList needed{u"_NET_WM_STATE_ABOVE"_s,      u"_NET_WM_STATE_BELOW"_s,
                                 u"_NET_WM_STATE_SKIP_TASKBAR"_s, u"_NET_WM_STATE_SKIP_PAGER"_s,
                                 u"_NET_WM_DESKTOP"_s,          u"_NET_REQUEST_FRAME_EXTENTS"_s};
        for (const QString& name : needed)
            QVERIFY2(m_supported.contains(name), qPrintable(name));
    }

    // The state a window is first mapped with: Qt's own writes at the map must not undo it.
    // Also when the work is left to the show: then nothing is written before it.
    void layerBeforeShow_data()
    {
        QTest::addColumn<DesktopLayer>("layer");
        QTest::addColumn<bool>("atShow");
        QTest::newRow("desktop") << DesktopLayer::desktop << false;
        QTest::newRow("floating") << DesktopLayer::floating << false;
        QTest::newRow("desktop, left to the show") << DesktopLayer::desktop << true;
        QTest::newRow("floating, left to the show") << DesktopLayer::floating << true;
    }

    void layerBeforeShow()
    {
        QFETCH(DesktopLayer, layer);
        QFETCH(bool, atShow);
        auto fence = fenceWindow();
        if (atShow) {
            QVERIFY(applyDesktopLayerAtShow(fence->windowHandle(), layer));
            QVERIFY(m_server.settle());
            QCOMPARE(m_server.layerStates(nativeId(*fence)), QStringList());
            QCOMPARE(m_server.desktop(nativeId(*fence)), 0u);
        } else {
            QVERIFY(applyDesktopLayer(fence->windowHandle(), layer));
        }
        const MapWatcher watcher(m_server, nativeId(*fence));
        fence->show();
        QVERIFY(QTest::qWaitForWindowExposed(fence.get()));
        // Still the native window the widget knows: nothing made a new one behind it.
        QCOMPARE(fence->windowHandle()->winId(), fence->winId());
        // Mapped with them, not only given them once asked again after the map.
        QTRY_VERIFY_WITH_TIMEOUT(watcher.statesAtMap.has_value(), windowManagerTimeout);
        QCOMPARE(*watcher.statesAtMap, expected(layer));
        QCOMPARE(m_server.layerStates(nativeId(*fence)), expected(layer));
        QCOMPARE(m_server.desktop(nativeId(*fence)), allDesktops);
    }

    // Peek raises a shown fence above other windows and puts it back.
    void switchWhileShown()
    {
        auto fence = fenceWindow();
        fence->show();
        QVERIFY(QTest::qWaitForWindowExposed(fence.get()));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.layerStates(nativeId(*fence)), QStringList(), windowManagerTimeout);

        QVERIFY(applyDesktopLayer(fence->windowHandle(), DesktopLayer::desktop));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.layerStates(nativeId(*fence)), expected(DesktopLayer::desktop),
                                  windowManagerTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.desktop(nativeId(*fence)), allDesktops, windowManagerTimeout);
        QVERIFY(applyDesktopLayer(fence->windowHandle(), DesktopLayer::floating));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.layerStates(nativeId(*fence)), expected(DesktopLayer::floating),
                                  windowManagerTimeout);
        QVERIFY(applyDesktopLayer(fence->windowHandle(), DesktopLayer::desktop));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.layerStates(nativeId(*fence)), expected(DesktopLayer::desktop),
                                  windowManagerTimeout);
        QCOMPARE(m_server.desktop(nativeId(*fence)), allDesktops);
        // Left to the show on a window already shown: asked for at once.
        QVERIFY(applyDesktopLayerAtShow(fence->windowHandle(), DesktopLayer::floating));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.layerStates(nativeId(*fence)), expected(DesktopLayer::floating),
                                  windowManagerTimeout);
    }

    // The window manager drops a window's state when it is hidden (also when it is shown again
    // before the window manager has caught up), and a widget whose flags change is hidden by Qt
    // and shown anew: the layer survives all of it.
    void keptThroughQtsOwnChanges_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("hidden and shown at once") << Change::hideAndShow;
        QTest::newRow("hidden, let go, shown again") << Change::hideSettleAndShow;
        QTest::newRow("widget flags changed and shown again") << Change::widgetFlags;
    }

    void keptThroughQtsOwnChanges()
    {
        QFETCH(Change, change);
        auto fence = fenceWindow();
        QVERIFY(applyDesktopLayer(fence->windowHandle(), DesktopLayer::desktop));
        fence->show();
        QVERIFY(QTest::qWaitForWindowExposed(fence.get()));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.layerStates(nativeId(*fence)), expected(DesktopLayer::desktop),
                                  windowManagerTimeout);

        switch (change) {
        case Change::hideAndShow:
            fence->hide();
            fence->show();
            break;
        case Change::hideSettleAndShow: {
            fence->hide();
            QVERIFY(m_server.settle());
            const MapWatcher watcher(m_server, nativeId(*fence));
            fence->show();
            // Mapped with the state again, as at the first show.
            QTRY_VERIFY_WITH_TIMEOUT(watcher.statesAtMap.has_value(), windowManagerTimeout);
            QCOMPARE(*watcher.statesAtMap, expected(DesktopLayer::desktop));
            break;
        }
        case Change::widgetFlags:
            fence->setWindowFlags(fence->windowFlags() | Qt::WindowDoesNotAcceptFocus);
            fence->show();
            break;
        }
        // Once the window manager is past the hide and the new map, what the window had before
        // is gone; what shows from then on was given anew, and must stay.
        QVERIFY(m_server.settle());
        QTRY_COMPARE_WITH_TIMEOUT(m_server.layerStates(nativeId(*fence)), expected(DesktopLayer::desktop),
                                  windowManagerTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.desktop(nativeId(*fence)), allDesktops, windowManagerTimeout);
        QVERIFY(m_server.settle());
        QCOMPARE(m_server.layerStates(nativeId(*fence)), expected(DesktopLayer::desktop));
        QCOMPARE(m_server.desktop(nativeId(*fence)), allDesktops);
    }

    // What the states are for: an ordinary window opened later stays above a desktop fence, even
    // when the fence is raised, and a floating fence comes above it.
    void stackingAgainstAnOrdinaryWindow()
    {
        auto fence = fenceWindow();
        QVERIFY(applyDesktopLayer(fence->windowHandle(), DesktopLayer::desktop));
        fence->show();
        QVERIFY(QTest::qWaitForWindowExposed(fence.get()));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.layerStates(nativeId(*fence)), expected(DesktopLayer::desktop),
                                  windowManagerTimeout);

        QWidget ordinary;
        ordinary.setGeometry(150, 150, 320, 240);
        ordinary.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ordinary));
        QTRY_VERIFY_WITH_TIMEOUT(m_server.isStackedBelow(nativeId(*fence), nativeId(ordinary)), windowManagerTimeout);

        fence->raise();
        fence->activateWindow();
        QVERIFY(m_server.settle());
        QVERIFY(m_server.isStackedBelow(nativeId(*fence), nativeId(ordinary)));

        QVERIFY(applyDesktopLayer(fence->windowHandle(), DesktopLayer::floating));
        QTRY_VERIFY_WITH_TIMEOUT(m_server.isStackedBelow(nativeId(ordinary), nativeId(*fence)), windowManagerTimeout);
        QVERIFY(applyDesktopLayer(fence->windowHandle(), DesktopLayer::desktop));
        QTRY_VERIFY_WITH_TIMEOUT(m_server.isStackedBelow(nativeId(*fence), nativeId(ordinary)), windowManagerTimeout);
    }

    // Fences stay out of every window switching the window manager offers (it advertises
    // KWin's state here, as KWin would), both when mapped and asked again once mapped.
    void outOfWindowSwitching()
    {
        m_server.advertise("_KDE_NET_WM_STATE_SKIP_SWITCHER");
        m_server.watchRequests();
        const auto fences = fenceWindows();
        for (const auto& fence : fences)
            QVERIFY(m_server.hasState(nativeId(*fence), "_KDE_NET_WM_STATE_SKIP_SWITCHER"));
        QVERIFY(showAtStart(fences));
        for (const auto& fence : fences)
            QVERIFY(m_server.windowsAskingFor("_KDE_NET_WM_STATE_SKIP_SWITCHER").contains(nativeId(*fence)));
        QCOMPARE(m_server.layerStates(nativeId(*fences.front())), expected(DesktopLayer::desktop));
    }

    // None waits for the user's attention after start, also under a window manager that marks
    // every window it maps without activating it.
    void noneDemandsAttention()
    {
        const auto fences = fenceWindows();
        QList<xcb_window_t> ids;
        for (const auto& fence : fences)
            ids.append(nativeId(*fence));
        const AttentionMarker marker(m_server, ids);
        QVERIFY(showAtStart(fences));
        QTRY_COMPARE_WITH_TIMEOUT(marker.marked.size(), ids.size(), windowManagerTimeout);
        QVERIFY(m_server.settle());
        for (const xcb_window_t id : ids)
            QVERIFY2(!m_server.hasState(id, "_NET_WM_STATE_DEMANDS_ATTENTION"), qPrintable(QString::number(id)));
    }

    // The layer's own states change a window's states several times as it is mapped, and Qt is
    // kept from reading each change back; what the window manager changes that Qt cares for
    // (minimized, maximized, full screen) still reaches the window, and so does its undoing.
    void qtFollowsTheWindowManager_data()
    {
        QTest::addColumn<WindowManagerChange>("change");
        QTest::addColumn<Qt::WindowState>("state");
        QTest::newRow("maximized") << WindowManagerChange::maximize << Qt::WindowMaximized;
        QTest::newRow("full screen") << WindowManagerChange::fullScreen << Qt::WindowFullScreen;
        QTest::newRow("minimized") << WindowManagerChange::minimize << Qt::WindowMinimized;
    }

    void qtFollowsTheWindowManager()
    {
        QFETCH(WindowManagerChange, change);
        QFETCH(Qt::WindowState, state);
        auto fence = fenceWindow();
        QVERIFY(applyDesktopLayerAtShow(fence->windowHandle(), DesktopLayer::desktop));
        fence->show();
        QVERIFY(QTest::qWaitForWindowExposed(fence.get()));
        QVERIFY(m_server.settle());
        QTRY_COMPARE_WITH_TIMEOUT(m_server.layerStates(nativeId(*fence)), expected(DesktopLayer::desktop),
                                  windowManagerTimeout);
        QCOMPARE(fence->windowHandle()->windowStates(), Qt::WindowNoState);

        const xcb_window_t id = nativeId(*fence);
        // The change, or (`undo`) what takes it back.
        const auto ask = [&](bool undo) {
            const uint32_t action = undo ? 0 : 1;
            switch (change) {
            case WindowManagerChange::maximize:
                m_server.askStates(id, action, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
                break;
            case WindowManagerChange::fullScreen:
                m_server.askStates(id, action, "_NET_WM_STATE_FULLSCREEN");
                break;
            case WindowManagerChange::minimize:
                if (undo)
                    m_server.activate(id);
                else
                    m_server.iconify(id);
                break;
            }
        };
        ask(false);
        QTRY_COMPARE_WITH_TIMEOUT(fence->windowHandle()->windowStates(), Qt::WindowStates(state),
                                  windowManagerTimeout);
        ask(true);
        QTRY_COMPARE_WITH_TIMEOUT(fence->windowHandle()->windowStates(), Qt::WindowNoState, windowManagerTimeout);
        QVERIFY(m_server.settle());
        QCOMPARE(m_server.layerStates(id), expected(DesktopLayer::desktop));
    }

    // Nothing to put on a layer without a native window; making one here would go behind the
    // widget that owns the window.
    void refusedWithoutNativeWindow()
    {
        QVERIFY(!applyDesktopLayer(nullptr, DesktopLayer::desktop));
        QWindow window;
        QVERIFY(!applyDesktopLayer(&window, DesktopLayer::desktop));
        QVERIFY(!applyDesktopLayerAtShow(nullptr, DesktopLayer::desktop));
        QVERIFY(!applyDesktopLayerAtShow(&window, DesktopLayer::desktop));
        QVERIFY(!window.handle());
        QVERIFY(window.children().isEmpty());
    }

private:
    // Four fences put on the desktop layer before their first show, shown without activation as
    // the panels are.
    static std::vector<std::unique_ptr<QWidget>> fenceWindows()
    {
        std::vector<std::unique_ptr<QWidget>> fences;
        for (int i = 0; i < 4; ++i) {
            auto fence = fenceWindow();
            fence->setAttribute(Qt::WA_ShowWithoutActivating);
            fence->move(20 + 40 * i, 20 + 60 * i);
            applyDesktopLayer(fence->windowHandle(), DesktopLayer::desktop);
            fences.push_back(std::move(fence));
        }
        return fences;
    }

    // Shows them all at once while the user works in an ordinary window, as at start, and waits
    // until the window manager is past it. The user's window keeps the focus.
    bool showAtStart(const std::vector<std::unique_ptr<QWidget>>& fences)
    {
        QWidget ordinary;
        ordinary.setGeometry(600, 100, 320, 240);
        ordinary.show();
        if (!QTest::qWaitForWindowActive(&ordinary))
            return false;
        for (const auto& fence : fences)
            fence->show();
        for (const auto& fence : fences) {
            if (!QTest::qWaitForWindowExposed(fence.get()))
                return false;
        }
        return m_server.settle() && ordinary.isActiveWindow();
    }

    // The layer's states as the window manager shows them. One that does not support STICKY
    // (openbox) keeps a window on every workspace through _NET_WM_DESKTOP alone, checked apart.
    QStringList expected(DesktopLayer layer) const
    {
        QStringList states{layer == DesktopLayer::floating ? u"_NET_WM_STATE_ABOVE"_s : u"_NET_WM_STATE_BELOW"_s,
                           u"_NET_WM_STATE_STICKY"_s, u"_NET_WM_STATE_SKIP_TASKBAR"_s, u"_NET_WM_STATE_SKIP_PAGER"_s};
        states.removeIf([&](const QString& state) { return !m_supported.contains(state); });
        return states;
    }

    XServer m_server;
    QStringList m_supported;
};

MORVANTEEL_X11_TEST_MAIN(DesktopWindowLayerTest)
#include "tst_desktopwindowlayer.moc"
