// The program's first start, as main() makes it: the runtime builds its store at the default
// locations (a private home here), and the demo fences are laid out for the primary screen's
// work area, mirrored to its right side, on the primary screen and off the left of it where the
// desktop lines up its own icons. Two screens of Qt's offscreen platform, the second one larger,
// so that neither the other screen nor the whole desktop can pass for the primary.

#include "core/store/MorvanteelStore.h"
#include "desktop/panels/DesktopFencePanel.h"
#include "desktop/panels/DesktopPanelManager.h"
#include "desktop/app/MorvanteelAppRuntime.h"
#include "desktop/panels/PanelGeometry.h"
#include "support/FirstStartLayout.h"
#include "support/OffscreenScreens.h"

#include <QApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace mv;
using namespace Qt::StringLiterals;

class FirstStartPlacementTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1440, 900));
    }

    void theDemoFencesGoToTheRightOfThePrimaryScreen()
    {
        const QScreen* primary = QGuiApplication::primaryScreen();
        const QRect available = primary->availableGeometry();
        const FenceFrameRect area = panelgeometry::fromWindowGeometry(available, primary->geometry());

        MorvanteelAppRuntime runtime;
        const MorvanteelStore& store = runtime.store();
        QVERIFY(store.persistencePath().startsWith(QDir::homePath()));
        const QString misplaced = firstStartLayoutDifferences(store, area);
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));

        // On the desktop: every fence of the active workspace on the primary screen, clear of
        // its left 560 pixels, where the desktop's icon columns start.
        const QList<QUuid> shown = runtime.panelManager().shownFenceIDs();
        QCOMPARE(shown.size(), store.activeFences().size());
        const QRect iconColumns(available.topLeft(), QSize(560, available.height()));
        for (const QUuid& id : shown) {
            const DesktopFencePanel* panel = runtime.panelManager().panel(id);
            QVERIFY(panel);
            const QRect window = panel->geometry();
            QVERIFY2(available.contains(window), qPrintable(store.fence(id)->title));
            QVERIFY2(!window.intersects(iconColumns), qPrintable(store.fence(id)->title));
        }
    }
};

int main(int argc, char** argv)
{
    // A home of the test's own, so that the program's default locations are ours; and the
    // offscreen platform with two screens, "main" the primary.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qunsetenv(name);
    QStandardPaths::setTestModeEnabled(true);
    if (!useOffscreenScreens(home.path(), {{u"main"_s, QRect(0, 0, 1440, 900)}, {u"side"_s, QRect(1440, 0, 1920, 1200)}}))
        return 1;
    QApplication application(argc, argv);
    FirstStartPlacementTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_firststartplacement.moc"
