// The program's first start on a real X server under openbox, with a panel along the top and a
// dock down the right edge that reserve their space as xfce4-panel and docks do, and the
// desktop's icons in a column at the top left (drawn into the wallpaper here). The runtime lays
// the demo fences out for the work area the window manager publishes in _NET_WORKAREA: to the
// left of the dock, clear of the icons, which stay uncovered on the screen. A screenshot goes
// under the build folder for people to look at.

#include "core/store/MorvanteelStore.h"
#include "desktop/panels/DesktopFencePanel.h"
#include "desktop/panels/DesktopPanelManager.h"
#include "desktop/app/MorvanteelAppRuntime.h"
#include "support/FirstStartLayout.h"
#include "support/X11DesktopClient.h"
#include "support/XvfbSession.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

const QString screensFolder = QStringLiteral(MORVANTEEL_BUILD_DIR "/screens/firststart");
constexpr int exposeTimeout = 10000;

// The panel along the top and the dock down the right edge of the 1440 × 900 screen.
const QRect topPanel(0, 0, 1440, 32);
const QRect rightDock(1376, 32, 64, 868);
const QRect workArea(0, 32, 1376, 868);

// Where the desktop's icons stand, top left first, as xfdesktop and pcmanfm-qt line them up.
QList<QRect> iconSquares()
{
    QList<QRect> icons;
    for (int column = 0; column < 2; ++column) {
        for (int row = 0; row < 6; ++row)
            icons.append(QRect(24 + column * 96, workArea.top() + 20 + row * 96, 48, 48));
    }
    return icons;
}

QRgb iconColour(int index)
{
    return QColor::fromHsv((index * 47) % 360, 200, 230).rgb();
}

// A plain wallpaper with the icons on it.
QImage desktopWithIcons(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(38, 70, 83));
    QPainter painter(&image);
    const QList<QRect> icons = iconSquares();
    for (int i = 0; i < icons.size(); ++i)
        painter.fillRect(icons[i], QColor(iconColour(i)));
    return image;
}

} // namespace

class FirstStartOnX11Test final : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    X11DesktopClient m_desktop;

private Q_SLOTS:
    void initTestCase()
    {
        // The program's default locations, in a home of the test's own.
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            qunsetenv(name);
        QStandardPaths::setTestModeEnabled(true);

        QVERIFY(m_desktop.isConnected());
        QCOMPARE(m_desktop.screenSize(), QSize(1440, 900));
        m_desktop.setWallpaper(desktopWithIcons(m_desktop.screenSize()));
        m_desktop.addPanel(topPanel, 0, 0, uint32_t(topPanel.height()), 0);
        m_desktop.addPanel(rightDock, 0, uint32_t(rightDock.width()), 0, 0);
        // The window manager publishes the work area and Qt follows it.
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::primaryScreen()->availableGeometry(), workArea, exposeTimeout);
    }

    void theFirstStartLeavesTheIconsUncovered()
    {
        MorvanteelAppRuntime runtime;
        const MorvanteelStore& store = runtime.store();
        // The work area in model coordinates, y-up from the screen's lower left: the fences keep
        // the seed's distances from the dock.
        const QString misplaced = firstStartLayoutDifferences(store, FenceFrameRect{0, 0, 1376, 868});
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));

        const QList<QUuid> shown = runtime.panelManager().shownFenceIDs();
        QCOMPARE(shown.size(), 4);
        for (const QUuid& id : shown) {
            DesktopFencePanel* panel = runtime.panelManager().panel(id);
            QVERIFY(panel);
            QVERIFY(QTest::qWaitForWindowExposed(panel, exposeTimeout));
            const QString title = store.fence(id)->title;
            QTRY_VERIFY2_WITH_TIMEOUT(workArea.contains(panel->frameGeometry()), qPrintable(title), exposeTimeout);
            for (const QRect& icon : iconSquares())
                QVERIFY2(!panel->frameGeometry().intersects(icon), qPrintable(title));
            // On the desktop layer: on every workspace.
            QTRY_COMPARE_WITH_TIMEOUT(m_desktop.cardinals(xcb_window_t(panel->winId()), "_NET_WM_DESKTOP"),
                                      QList<uint32_t>{0xFFFFFFFFu}, exposeTimeout);
        }

        // What the user sees: every icon still there, the fences to the right.
        QTest::qWait(500); // the panels' show fade
        const QImage screen = m_desktop.screen();
        QVERIFY(!screen.isNull());
        QVERIFY(QDir().mkpath(screensFolder));
        QVERIFY(screen.save(screensFolder + u"/first-start.png"_s));
        const QList<QRect> icons = iconSquares();
        for (int i = 0; i < icons.size(); ++i)
            QCOMPARE(QColor(screen.pixel(icons[i].center())), QColor(iconColour(i)));
    }
};

MORVANTEEL_X11_TEST_MAIN(FirstStartOnX11Test)
#include "tst_firststartonx11.moc"
