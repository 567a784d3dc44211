#include "platform/gui/TrayHostWatch.h"
#include "support/StatusNotifierWatcherStub.h"
#include "support/TrayerHost.h"
#include "support/X11BusTestMain.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

#include <optional>

using namespace mv::platform;

namespace {

QString busAddress;

} // namespace

// The tray hosts as the desktop reports them: an X11 system tray taking and leaving its
// selection, a StatusNotifier watcher coming, its host registering, the watcher leaving.
class TrayHostWatchTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsTheSystemTray()
    {
        if (!TrayerHost::isInstalled())
            QSKIP("no tray host (trayer) installed");
        TrayHostWatch watch;
        QSignalSpy changed(&watch, &TrayHostWatch::hostsChanged);
        QVERIFY(!watch.hasSystemTray());
        QVERIFY(!watch.hasHost());
        QVERIFY(!watch.isTrayAvailable());

        std::optional<TrayerHost> host(std::in_place);
        if (!host->start())
            QSKIP("the tray host did not start");
        QTRY_VERIFY_WITH_TIMEOUT(watch.hasSystemTray(), 10'000);
        QCOMPARE(changed.count(), 1);
        QVERIFY(watch.hasHost());
        QVERIFY(!watch.hasStatusNotifierHost());
        QVERIFY(watch.isTrayAvailable());

        // A watch made while the tray runs sees it at once.
        TrayHostWatch later;
        QVERIFY(later.hasSystemTray());

        host.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!watch.hasSystemTray(), 10'000);
        QCOMPARE(changed.count(), 2);
        QVERIFY(!watch.hasHost());
    }

    void followsTheStatusNotifierWatcher()
    {
        TrayHostWatch watch;
        QSignalSpy changed(&watch, &TrayHostWatch::hostsChanged);
        QVERIFY(!watch.hasStatusNotifierHost());

        {
            // A panel starting: its watcher first, its host a moment later.
            RunningStatusNotifierWatcher running(false);
            const QString failure = running.start(busAddress);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            QTest::qWait(500);
            QVERIFY(!watch.hasStatusNotifierHost());
            QCOMPARE(changed.count(), 0);
            running.registerHost();
            QTRY_VERIFY_WITH_TIMEOUT(watch.hasStatusNotifierHost(), 10'000);
            QCOMPARE(changed.count(), 1);
            QVERIFY(watch.hasHost());
            QVERIFY(!watch.hasSystemTray());

            TrayHostWatch later;
            QVERIFY(later.hasStatusNotifierHost());
        } // the panel ends
        QTRY_VERIFY_WITH_TIMEOUT(!watch.hasStatusNotifierHost(), 10'000);
        QCOMPARE(changed.count(), 2);

        // A watcher that has its host when it takes its name.
        RunningStatusNotifierWatcher running(true);
        const QString failure = running.start(busAddress);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QTRY_VERIFY_WITH_TIMEOUT(watch.hasStatusNotifierHost(), 10'000);
        QCOMPARE(changed.count(), 3);
    }
};

// The watch's session connection goes to the private bus.
MORVANTEEL_X11_BUS_TEST_MAIN(TrayHostWatchTest, busAddress)

#include "tst_trayhostwatch.moc"
