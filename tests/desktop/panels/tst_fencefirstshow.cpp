// Fences made and held, then shown together as the program does at start, on a real X server and
// window manager without a compositor, watched from a second client. What the X server is asked
// for at a fence's first show is asked once: its rounded shape is written once, as it is shown,
// and is the shape of its outline; its first picture is sent once, for its map, not again for
// the server's Expose of that same map. A later exposure (the window made larger) still reaches
// the fence.

#include "core/store/support/StoreFixture.h"
#include "design/DesignEnvironment.h"
#include "desktop/commands/DesktopCommands.h"
#include "desktop/panels/DesktopFencePanel.h"
#include "desktop/panels/DesktopPanelManager.h"
#include "desktop/panels/PanelGeometry.h"
#include "desktop/panels/TopPinnedContentView.h"
#include "support/FakeDesktopServices.h"
#include "support/X11DesktopClient.h"
#include "support/XvfbSession.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QHash>
#include <QPainterPath>
#include <QRegion>
#include <QTest>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

constexpr int exposeTimeout = 10000;
constexpr int followTimeout = 8000;
// Long enough for what the window manager and Qt do after a map to be done.
constexpr int settleMs = 500;

template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The X events Qt is handed for each window: installed before any fence is made, this filter
// comes after the program's own, and sees what they let through.
class ExposesToQt final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType == "xcb_generic_event_t") {
            const auto* event = static_cast<const xcb_generic_event_t*>(message);
            if ((event->response_type & 0x7f) == XCB_EXPOSE)
                ++counts[reinterpret_cast<const xcb_expose_event_t*>(event)->window];
        }
        return false;
    }

    QHash<xcb_window_t, int> counts;
};

// A second client that follows a window's shape changes and reads its shape back.
class ShapeWatch {
public:
    explicit ShapeWatch(xcb_window_t window)
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_window(window)
    {
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_shape_select_input(m_connection, window, 1);
        m_firstEvent = xcb_get_extension_data(m_connection, &xcb_shape_id)->first_event;
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    ~ShapeWatch() { xcb_disconnect(m_connection); }
    ShapeWatch(const ShapeWatch&) = delete;
    ShapeWatch& operator=(const ShapeWatch&) = delete;

    // Whether the window has a bounding shape of its own.
    bool isShaped()
    {
        Reply<xcb_shape_query_extents_reply_t> extents(
            xcb_shape_query_extents_reply(m_connection, xcb_shape_query_extents(m_connection, m_window), nullptr),
            &std::free);
        return extents && extents->bounding_shaped;
    }

    // The shape changes of `kind` told since the watch began.
    int changes(xcb_shape_kind_t kind)
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == m_firstEvent + XCB_SHAPE_NOTIFY) {
                const auto* notify = reinterpret_cast<const xcb_shape_notify_event_t*>(event);
                if (notify->affected_window == m_window)
                    ++m_changes[notify->shape_kind];
            }
            std::free(event);
        }
        return m_changes.value(kind);
    }

    QRegion bounding()
    {
        Reply<xcb_shape_get_rectangles_reply_t> reply(
            xcb_shape_get_rectangles_reply(
                m_connection, xcb_shape_get_rectangles(m_connection, m_window, XCB_SHAPE_SK_BOUNDING), nullptr),
            &std::free);
        QRegion region;
        if (!reply)
            return region;
        const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(reply.get());
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i)
            region += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
        return region;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window;
    uint8_t m_firstEvent = 0;
    QHash<int, int> m_changes;
};

// The region a rounded outline of this radius cuts from a window of this size, as the X shape
// is built from it: each closed part of the outline as a polygon.
QRegion roundedRegion(QSize size, double radius)
{
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
    QRegion region;
    for (const QPolygonF& part : outline.toFillPolygons())
        region += QRegion(part.toPolygon(), Qt::WindingFill);
    return region;
}

// One fence on the real screen, made by the program's panel manager and held until shown.
struct HeldFence : TwoWorkspaceStore {
    FenceModel fence;
    DesktopCommands commands;
    FakeDesktopServices services;
    DesignEnvironment environment;
    std::unique_ptr<DesktopPanelManager> manager;

    HeldFence(const QRect& window, double cornerRadius, bool collapsed)
    {
        fence = appendFence(desk, u"灵感便笺"_s, {plainTab(FenceKind::notes, u"便笺"_s)});
        QList<FenceModel> fences = store->fences();
        for (FenceModel& each : fences) {
            if (each.id == fence.id) {
                // The store's frames, as the panels place them on the primary screen.
                each.desktopFrame = panelgeometry::fromWindowGeometry(window);
                each.style.cornerRadius = cornerRadius;
                each.isCollapsed = collapsed;
            }
        }
        if (!restoreWith(*store, [&](auto& state) { state.fences = fences; }))
            qFatal("the store refused the test's fence");
        fence = *store->fence(fence.id);
        environment.followDesktop();
        manager = std::make_unique<DesktopPanelManager>(*store, commands, services, environment,
                                                        DesktopPanelManager::ContentFactory(), nullptr,
                                                        DesktopPanelManager::FirstShow::held);
    }

    DesktopFencePanel& panel() const { return *manager->panel(fence.id); }
    xcb_window_t window() const { return xcb_window_t(panel().winId()); }

    bool showAndSettle()
    {
        manager->showHeldPanels();
        if (!QTest::qWaitForWindowExposed(&panel(), exposeTimeout))
            return false;
        QTest::qWait(settleMs);
        return true;
    }
};

} // namespace

class FenceFirstShowTest final : public QObject {
    Q_OBJECT

private:
    X11DesktopClient m_desktop;
    ExposesToQt m_exposes;
    const QColor m_wallpaper{30, 160, 60};

    QRgb screenPixel(const QPoint& point) { return m_desktop.screen().pixel(point); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_desktop.isConnected());
        QVERIFY(!m_desktop.isComposited());
        qApp->installNativeEventFilter(&m_exposes);
        QImage wallpaper(m_desktop.screenSize(), QImage::Format_RGB32);
        wallpaper.fill(m_wallpaper);
        m_desktop.setWallpaper(wallpaper);
    }

    void cleanupTestCase() { qApp->removeNativeEventFilter(&m_exposes); }

    void shapeIsWrittenOnceAsTheFenceIsShown_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<double>("cornerRadius");
        QTest::addColumn<bool>("collapsed");
        QTest::newRow("expanded") << QRect(120, 100, 340, 280) << 22.0 << false;
        QTest::newRow("small corners") << QRect(520, 140, 300, 240) << 8.0 << false;
        QTest::newRow("rolled up") << QRect(120, 500, 340, 280) << 22.0 << true;
    }

    void shapeIsWrittenOnceAsTheFenceIsShown()
    {
        QFETCH(QRect, window);
        QFETCH(double, cornerRadius);
        QFETCH(bool, collapsed);
        HeldFence held(window, cornerRadius, collapsed);
        ShapeWatch watch(held.window());
        // Nothing is written while the fence is held.
        QVERIFY(!watch.isShaped());
        QVERIFY(held.showAndSettle());

        const QSize size = held.panel().size();
        QCOMPARE(size.height(), collapsed ? int(TopPinnedContentView::collapsedCapsuleHeight) : window.height());
        const double radius = TopPinnedContentView::maskRadius(size.width(), size.height(), cornerRadius, collapsed);
        QCOMPARE(watch.bounding(), roundedRegion(size, radius));
        QCOMPARE(watch.changes(XCB_SHAPE_SK_BOUNDING), 1);
        QVERIFY(watch.changes(XCB_SHAPE_SK_INPUT) <= 1);
    }

    void firstPictureIsSentOnceAndLaterExposuresReachTheFence()
    {
        const QRect window(560, 420, 340, 280);
        HeldFence held(window, 22, false);
        const xcb_window_t native = held.window();
        QVERIFY(held.showAndSettle());
        const QPoint inside = window.center();
        // Drawn: the glass, not the wallpaper that lay there.
        const QRgb glass = screenPixel(inside);
        QVERIFY(glass != QColor(m_wallpaper).rgb());
        // The map's Expose was answered by the picture sent for the map itself.
        QCOMPARE(m_exposes.counts.value(native), 0);

        // Made larger, the window has pixels the server asks for: that Expose reaches Qt, and
        // the new part is glass too.
        held.panel().resize(window.size() + QSize(60, 40));
        QTRY_VERIFY_WITH_TIMEOUT(m_exposes.counts.value(native) > 0, followTimeout);
        const QPoint grown = window.bottomRight() + QPoint(30, -40);
        QTRY_VERIFY_WITH_TIMEOUT(screenPixel(grown) != QColor(m_wallpaper).rgb(), followTimeout);
    }

    void aFenceShownAgainIsDrawnAgain()
    {
        const QRect window(960, 100, 340, 280);
        HeldFence held(window, 22, false);
        QVERIFY(held.showAndSettle());
        const QPoint inside = window.center();
        const QRgb glass = screenPixel(inside);
        QVERIFY(glass != QColor(m_wallpaper).rgb());
        held.panel().hide();
        QTRY_COMPARE_WITH_TIMEOUT(screenPixel(inside), QColor(m_wallpaper).rgb(), followTimeout);
        held.panel().show();
        QVERIFY(QTest::qWaitForWindowExposed(&held.panel(), exposeTimeout));
        QTRY_COMPARE_WITH_TIMEOUT(screenPixel(inside), glass, followTimeout);
    }
};

MORVANTEEL_X11_TEST_MAIN(FenceFirstShowTest)
#include "tst_fencefirstshow.moc"
