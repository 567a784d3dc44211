// Monitors unplugged and plugged in again under a real X server and window manager: the X
// server's screen is cut into two monitors through RandR, as a display settings tool or a
// monitor's cable would change them, so Qt, openbox and the panels meet the change as they would
// on a desk. Fences whose monitor goes come into view on the one left, and go back when it
// returns; neither the window manager's own moves nor ours are stored; no snap guide is left.

#include "core/store/support/StoreFixture.h"
#include "design/DesignEnvironment.h"
#include "desktop/commands/DesktopCommands.h"
#include "desktop/content/FencePanelContent.h"
#include "desktop/panels/DesktopFencePanel.h"
#include "desktop/panels/DesktopPanelManager.h"
#include "support/FakeDesktopServices.h"
#include "support/X11DesktopClient.h"
#include "support/XvfbSession.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

// The session's 1440 × 900 screen as two monitors side by side; the left one is the primary.
const QRect leftMonitor(0, 0, 720, 900);
const QRect rightMonitor(720, 0, 720, 900);
// Long enough for the window manager to have moved what it moves on a change of monitors.
constexpr int windowManagerSettleMs = 600;

// xrandr's monitor geometry: width/millimetres x height/millimetres +x+y.
QString monitorGeometry(const QRect& monitor)
{
    return u"%1/190x%2/238+%3+%4"_s.arg(monitor.width()).arg(monitor.height()).arg(monitor.x()).arg(monitor.y());
}

// One xrandr call; empty when it worked, else why not.
QString xrandr(const QStringList& arguments)
{
    QProcess process;
    process.start(u"xrandr"_s, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return u"xrandr %1 failed: %2"_s.arg(arguments.join(u' '), QString::fromLocal8Bit(process.readAllStandardError()));
    return {};
}

QString setMonitor(const QString& name, const QRect& monitor, const QString& output)
{
    return xrandr({u"--setmonitor"_s, name, monitorGeometry(monitor), output});
}

// The monitor to be unplugged. RandR keeps a monitor for every output, and the Xvfb screen has
// one: the monitor that holds it cannot go without one over the whole screen taking its place,
// so the other monitor is the one unplugged.
enum class Unplug { left, right };

// The monitor pulled out, and plugged in again; "*" makes the left one the primary.
QString unplug(Unplug which)
{
    return xrandr({u"--delmonitor"_s, which == Unplug::left ? u"left"_s : u"right"_s});
}

QString plugIn(Unplug which)
{
    return which == Unplug::left ? setMonitor(u"*left"_s, leftMonitor, u"none"_s)
                                 : setMonitor(u"right"_s, rightMonitor, u"none"_s);
}

QStringList screenNames()
{
    QStringList names;
    for (const QScreen* screen : QGuiApplication::screens())
        names.append(screen->name());
    names.sort();
    return names;
}

// Content that takes no mouse presses, so that a press anywhere takes the panel.
class PlainContent final : public FencePanelContent {
public:
    using FencePanelContent::FencePanelContent;
    void setHoverUnrolled(bool) override {}
};

// Three fences: one on the left monitor, and an open one and a rolled-up one on the right.
struct ScreenDesk : TwoWorkspaceStore {
    FenceModel onLeft;
    FenceModel onRight;
    FenceModel pillOnRight;
    DesktopCommands commands;
    FakeDesktopServices services;
    DesignEnvironment environment;
    std::unique_ptr<DesktopPanelManager> manager;

    ScreenDesk()
    {
        onLeft = appendFence(desk, u"左"_s, {plainTab(FenceKind::notes, u"左"_s)});
        onRight = appendFence(desk, u"右"_s, {plainTab(FenceKind::notes, u"右"_s)});
        pillOnRight = appendFence(desk, u"右下"_s, {plainTab(FenceKind::notes, u"右下"_s)});
        QList<FenceModel> fences = store->fences();
        for (FenceModel& fence : fences) {
            // y-up from the left monitor's lower-left corner.
            if (fence.id == onLeft.id)
                fence.desktopFrame = {100, 500, 300, 200};
            if (fence.id == onRight.id)
                fence.desktopFrame = {900, 500, 300, 200};
            if (fence.id == pillOnRight.id) {
                fence.desktopFrame = {1000, 100, 300, 300};
                fence.isCollapsed = true;
            }
        }
        if (!restoreWith(*store, [&](auto& state) { state.fences = fences; }))
            qFatal("fences refused");
        store->save();
        manager = std::make_unique<DesktopPanelManager>(
            *store, commands, services, environment, [](const QUuid&) { return new PlainContent(); });
    }

    QRect geometry(const FenceModel& fence) const { return manager->panel(fence.id)->geometry(); }
};

// Where the panels are on two monitors, in Qt's coordinates (y down from the top left).
const QRect leftPlace(100, 200, 300, 200);
const QRect rightPlace(900, 200, 300, 200);
const QRect pillPlace(1000, 500, 300, 46); // a pill of 46 hanging from the top edge

} // namespace

// Both monitors, the left one primary, whatever the test before left; the one to be unplugged
// does not hold the output. QCOMPARE inside: a caller checks QTest::currentTestFailed().
void plugInBoth(Unplug later)
{
    // Back to the one monitor over the whole screen (a monitor that is not there is no fault).
    xrandr({u"--delmonitor"_s, u"left"_s});
    xrandr({u"--delmonitor"_s, u"right"_s});
    if (later == Unplug::right) {
        QCOMPARE(setMonitor(u"*left"_s, leftMonitor, u"screen"_s), QString());
        QCOMPARE(plugIn(Unplug::right), QString());
    } else {
        QCOMPARE(setMonitor(u"right"_s, rightMonitor, u"screen"_s), QString());
        QCOMPARE(plugIn(Unplug::left), QString());
    }
    QTRY_COMPARE(screenNames(), (QStringList{u"left"_s, u"right"_s}));
    QTRY_COMPARE(QGuiApplication::primaryScreen()->geometry(), leftMonitor);
}

class ScreenChangesTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        if (QStandardPaths::findExecutable(u"xrandr"_s).isEmpty())
            QSKIP("skipped: xrandr (x11-xserver-utils) is not installed; scripts/setup installs it");
        // A wallpaper of one colour a monitor, for the pictures.
        QVERIFY(m_desktop.isConnected());
        QImage wallpaper(m_desktop.screenSize(), QImage::Format_RGB32);
        QPainter painter(&wallpaper);
        painter.fillRect(leftMonitor, QColor(40, 90, 160));
        painter.fillRect(rightMonitor, QColor(170, 70, 90));
        painter.end();
        m_desktop.setWallpaper(wallpaper);
    }

    void aMonitorThatGoesTakesNoFenceWithIt_data()
    {
        QTest::addColumn<Unplug>("unplugged");
        QTest::newRow("the second monitor") << Unplug::right;
        // The origin of the stored frames goes with it: they still mean the places they meant,
        // and the fences on the monitor left stay where they are.
        QTest::newRow("the primary monitor") << Unplug::left;
    }

    void aMonitorThatGoesTakesNoFenceWithIt()
    {
        QFETCH(Unplug, unplugged);
        plugInBoth(unplugged);
        if (QTest::currentTestFailed())
            return;
        ScreenDesk d;
        QCOMPARE(d.manager->modelOrigin(), leftMonitor);
        const QHash<QUuid, QRect> places{{d.onLeft.id, leftPlace}, {d.onRight.id, rightPlace},
                                         {d.pillOnRight.id, pillPlace}};
        for (auto place = places.cbegin(); place != places.cend(); ++place)
            QCOMPARE(d.manager->panel(place.key())->geometry(), place.value());
        const QList<FenceModel> stored = d.store->fences();
        const int writes = d.savedStateWrites();
        QSignalSpy changes(d.store.get(), &MorvanteelStore::fencesChanged);
        const bool primaryGoes = unplugged == Unplug::left;
        const QList<FenceModel> gone = primaryGoes ? QList{d.onLeft} : QList{d.onRight, d.pillOnRight};
        const QList<FenceModel> staying = primaryGoes ? QList{d.onRight, d.pillOnRight} : QList{d.onLeft};
        const QRect remaining = primaryGoes ? rightMonitor : leftMonitor;

        QCOMPARE(unplug(unplugged), QString());
        QTRY_COMPARE(screenNames(), QStringList{primaryGoes ? u"right"_s : u"left"_s});
        for (const FenceModel& fence : gone)
            QTRY_VERIFY2(remaining.contains(d.geometry(fence)), qPrintable(fence.title));
        // Whatever the window manager moves of its own accord has been moved by now.
        QTest::qWait(windowManagerSettleMs);
        for (const FenceModel& fence : gone)
            QVERIFY2(remaining.contains(d.geometry(fence)), qPrintable(fence.title));
        for (const FenceModel& fence : staying)
            QCOMPARE(d.geometry(fence), places.value(fence.id));
        QCOMPARE(d.manager->modelOrigin(), leftMonitor);
        QCOMPARE(d.store->fences(), stored);
        QCOMPARE(changes.count(), 0);
        QVERIFY(!d.manager->snapOverlay().isVisible());
        photograph(u"unplugged"_s);

        // Plugged in again, it gets its fences back, from the frames that were never touched.
        QCOMPARE(plugIn(unplugged), QString());
        QTRY_COMPARE(screenNames(), (QStringList{u"left"_s, u"right"_s}));
        for (auto place = places.cbegin(); place != places.cend(); ++place)
            QTRY_COMPARE(d.manager->panel(place.key())->geometry(), place.value());
        QTest::qWait(windowManagerSettleMs);
        for (auto place = places.cbegin(); place != places.cend(); ++place)
            QCOMPARE(d.manager->panel(place.key())->geometry(), place.value());
        QCOMPARE(d.store->fences(), stored);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(d.savedStateWrites(), writes);
        QVERIFY(!d.manager->snapOverlay().isVisible());
        photograph(u"plugged-in-again"_s);
    }

    // A guide shown while the user drags is taken away when the monitors change; the drag
    // itself goes on and is stored as the user's.
    void noGuideOutlivesAChangeOfMonitors()
    {
        plugInBoth(Unplug::right);
        if (QTest::currentTestFailed())
            return;
        ScreenDesk d;
        DesktopFencePanel* panel = d.manager->panel(d.onLeft.id);
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        // Dragged to 20 from the left edge: it snaps to 16 in, and the guide shows.
        const QPoint press(150, 100);
        QTest::mousePress(panel, Qt::LeftButton, {}, press);
        QTest::mouseMove(panel, press - QPoint(80, 0));
        QTRY_VERIFY(d.manager->snapOverlay().isVisible());
        QVERIFY(!d.manager->snapOverlay().guides().isEmpty());
        QTRY_COMPARE(panel->geometry().x(), 16);

        QCOMPARE(unplug(Unplug::right), QString());
        QTRY_COMPARE(screenNames(), QStringList{u"left"_s});
        QTRY_VERIFY(!d.manager->snapOverlay().isVisible());
        QVERIFY(d.manager->snapOverlay().guides().isEmpty());

        QTest::mouseRelease(panel, Qt::LeftButton, {}, press - QPoint(80, 0));
        QCOMPARE(d.store->fence(d.onLeft.id)->desktopFrame, (FenceFrameRect{16, 500, 300, 200}));
        QTest::qWait(windowManagerSettleMs);
        QVERIFY(!d.manager->snapOverlay().isVisible());
        QCOMPARE(d.store->fence(d.onRight.id)->desktopFrame, (FenceFrameRect{900, 500, 300, 200}));
    }

private:
    // The whole X screen, for people to look at; the part of a monitor unplugged still shows.
    void photograph(const QString& step)
    {
        const QString folder = QStringLiteral(MORVANTEEL_BUILD_DIR "/screens");
        QDir().mkpath(folder);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        m_desktop.screen().save(folder + u"/screenchange-"_s + tag + u"-"_s + step + u".png"_s);
    }

    X11DesktopClient m_desktop;
};

MORVANTEEL_X11_TEST_MAIN(ScreenChangesTest)
#include "tst_screenchanges.moc"
