#include "core/store/support/StoreFixture.h"
#include "design/DesignEnvironment.h"
#include "desktop/commands/DesktopCommands.h"
#include "desktop/panels/DesktopPanelManager.h"
#include "desktop/app/StatusBarMenuController.h"
#include "support/FakeDesktopServices.h"
#include "support/TrayerHost.h"
#include "support/XvfbSession.h"

#include <QApplication>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdio>
#include <memory>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

// Set when the tray host could not be had: the run then counts as skipped.
bool trayHostMissing = false;

xcb_connection_t* connection()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The window that Qt made for the tray item, once it has made one.
QWidget* trayItemWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0)
            return widget;
    }
    return nullptr;
}

// The X parent of `window`: the root until a tray host embeds it.
xcb_window_t parentOf(xcb_window_t window, xcb_window_t& root)
{
    xcb_query_tree_reply_t* reply = xcb_query_tree_reply(connection(), xcb_query_tree(connection(), window), nullptr);
    if (!reply)
        return XCB_WINDOW_NONE;
    root = reply->root;
    const xcb_window_t parent = reply->parent;
    std::free(reply);
    return parent;
}

bool isEmbedded()
{
    QWidget* item = trayItemWindow();
    if (!item || !connection())
        return false;
    xcb_window_t root = XCB_WINDOW_NONE;
    const xcb_window_t parent = parentOf(static_cast<xcb_window_t>(item->winId()), root);
    return parent != XCB_WINDOW_NONE && parent != root;
}

} // namespace

class TrayHostLaterTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aTrayHostStartedLaterGetsTheIcon_data()
    {
        // The program's own way of asking, and one that counts the askings.
        QTest::addColumn<bool>("counted");
        QTest::newRow("followed") << false;
        QTest::newRow("counted") << true;
    }

    // Started on a desktop without a tray, the program has no item; a tray host started
    // afterwards gets it, embedded in the host's window, as the X server reports the host's
    // arrival: the desktop is not asked again in the meantime.
    void aTrayHostStartedLaterGetsTheIcon()
    {
        // The last row's host is gone once the X server has told Qt so.
        QTRY_VERIFY_WITH_TIMEOUT(!QSystemTrayIcon::isSystemTrayAvailable(), 10000);
        StoreFixture fixture;
        const std::unique_ptr<MorvanteelStore> store = fixture.makeStore();
        DesktopCommands commands;
        FakeDesktopServices services;
        DesignEnvironment environment;
        DesktopPanelManager manager(*store, commands, services, environment);
        QFETCH(bool, counted);
        int asked = 0;
        StatusBarMenuController::TrayAvailability availability;
        if (counted) {
            availability = [&asked] {
                ++asked;
                return QSystemTrayIcon::isSystemTrayAvailable();
            };
        }
        StatusBarMenuController controller(*store, manager, commands, availability);
        // Longer than any look-out that asks again and again would leave between two askings.
        QTest::qWait(2500);
        QVERIFY(!controller.isTrayAvailable());
        QVERIFY(!trayItemWindow());
        if (counted)
            QCOMPARE(asked, 1);

        TrayerHost host;
        if (!host.start()) {
            trayHostMissing = true;
            QSKIP("the tray host did not start");
        }
        const bool hostUp = QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000);
        if (!hostUp) {
            trayHostMissing = true;
            QSKIP("the tray host never took the tray");
        }

        QTRY_VERIFY_WITH_TIMEOUT(controller.isTrayAvailable(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(isEmbedded(), 10000);
        QVERIFY(controller.trayIcon()->geometry().isValid());

        host.stop();
    }
};

int main(int argc, char** argv)
{
    if (!TrayerHost::isInstalled()) {
        std::printf("skipped: no tray host (trayer) installed\n");
        return XvfbSession::skipExitCode;
    }
    XvfbSession session;
    if (!session.startOrSaySkipped())
        return XvfbSession::skipExitCode;
    QApplication app(argc, argv);
    TrayHostLaterTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    const int failures = QTest::qExec(&test, argc, argv);
    if (failures == 0 && trayHostMissing) {
        std::printf("skipped: the tray host could not start\n");
        return XvfbSession::skipExitCode;
    }
    return failures;
}

#include "tst_trayhostlater.moc"
