#include "core/store/support/StoreFixture.h"
#include "design/DesignEnvironment.h"
#include "desktop/commands/DesktopCommands.h"
#include "desktop/panels/DesktopPanelManager.h"
#include "desktop/app/StatusBarMenuController.h"
#include "platform/gui/support/StatusNotifierWatcherStub.h"
#include "platform/gui/support/X11BusTestMain.h"
#include "support/FakeDesktopServices.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QMenu>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QtTest>

#include <cstdio>
#include <memory>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

QString busAddress;

// The layout a host gets from `com.canonical.dbusmenu`, one line per item, a submenu's items
// indented under it: separators as "---", else the label, then "on"/"off" for a check mark and
// "disabled" where it cannot be chosen. Hidden items are left out, as a host leaves them out.
void readLayout(const QDBusArgument& argument, int depth, QStringList& lines)
{
    int id = 0;
    QVariantMap properties;
    argument.beginStructure();
    argument >> id >> properties;
    if (depth >= 0 && properties.value(u"visible"_s, true).toBool()) {
        QString line;
        if (properties.value(u"type"_s).toString() == u"separator"_s) {
            line = u"---"_s;
        } else {
            QStringList parts{properties.value(u"label"_s).toString()};
            if (properties.contains(u"toggle-type"_s))
                parts.append(properties.value(u"toggle-state"_s).toInt() == 1 ? u"on"_s : u"off"_s);
            if (!properties.value(u"enabled"_s, true).toBool())
                parts.append(u"disabled"_s);
            line = parts.join(u" | ");
        }
        lines.append(QString(depth * 2, u' ') + line);
    }
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        readLayout(child.variant().value<QDBusArgument>(), depth + 1, lines);
    }
    argument.endArray();
    argument.endStructure();
}

// Waits, running this thread's events (the item answers on them), for a call's reply.
QDBusMessage reply(QDBusConnection& connection, const QDBusMessage& call)
{
    QDBusPendingCall pending = connection.asyncCall(call, 10'000);
    if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 15'000))
        return {};
    return pending.reply();
}

} // namespace

class TrayMenuBusTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A panel whose StatusNotifier watcher starts after the program, and whose tray registers
    // as a host after that, gets the item as the bus reports them. This runs first: nothing in
    // the process may have asked Qt about a tray before the host came, as the program itself
    // does not.
    void aStatusNotifierWatcherStartedLaterGetsTheItem()
    {
        TwoWorkspaceStore fixture;
        DesktopCommands commands;
        FakeDesktopServices services;
        DesignEnvironment environment;
        DesktopPanelManager manager(*fixture.store, commands, services, environment);
        StatusBarMenuController controller(*fixture.store, manager, commands);
        QSignalSpy created(&controller, &StatusBarMenuController::trayIconCreated);
        QVERIFY(!controller.isTrayAvailable());

        RunningStatusNotifierWatcher running(false);
        QStringList registered;
        connect(running.watcher(), &StatusNotifierWatcherStub::StatusNotifierItemRegistered, this,
                [&registered](const QString& service) { registered.append(service); });
        const QString failure = running.start(busAddress);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // A watcher without a host is no tray yet.
        QTest::qWait(500);
        QVERIFY(!controller.isTrayAvailable());
        QCOMPARE(created.count(), 0);

        running.registerHost();
        QTRY_VERIFY_WITH_TIMEOUT(controller.isTrayAvailable(), 10'000);
        QTRY_COMPARE_WITH_TIMEOUT(registered.size(), 1, 10'000);
        QCOMPARE(created.count(), 1);
        QCOMPARE(running.watcher()->registeredStatusNotifierItems(), registered);
    }

    // A panel that reads the menu over D-Bus, as xfce4-panel and Plasma do, finds every entry
    // before anyone opened the menu, and finds it current after the store changed.
    void aStatusNotifierHostReadsTheFullMenu()
    {
        RunningStatusNotifierWatcher running;
        const QString failure = running.start(busAddress);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QDBusConnection& host = running.connection();
        QStringList registered;
        connect(running.watcher(), &StatusNotifierWatcherStub::StatusNotifierItemRegistered, this,
                [&registered](const QString& service) { registered.append(service); });

        TwoWorkspaceStore fixture;
        MorvanteelStore& store = *fixture.store;
        DesktopCommands commands;
        FakeDesktopServices services;
        DesignEnvironment environment;
        DesktopPanelManager manager(store, commands, services, environment);
        StatusBarMenuController controller(store, manager, commands);
        QVERIFY(controller.isTrayAvailable());
        QTRY_COMPARE_WITH_TIMEOUT(registered.size(), 1, 10'000);
        const QString item = registered.first();

        QDBusMessage menuProperty = QDBusMessage::createMethodCall(
            item, u"/StatusNotifierItem"_s, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
        menuProperty << u"org.kde.StatusNotifierItem"_s << u"Menu"_s;
        const QDBusMessage menuReply = reply(host, menuProperty);
        QCOMPARE(menuReply.type(), QDBusMessage::ReplyMessage);
        const QString menuPath =
            menuReply.arguments().value(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
        QVERIFY2(menuPath.startsWith(u'/') && menuPath != u"/NO_DBUSMENU"_s, qPrintable(menuPath));

        const auto layout = [&]() -> QStringList {
            QDBusMessage call =
                QDBusMessage::createMethodCall(item, menuPath, u"com.canonical.dbusmenu"_s, u"GetLayout"_s);
            call << 0 << -1 << QStringList();
            const QDBusMessage answer = reply(host, call);
            if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().size() < 2)
                return {u"no layout: "_s + answer.errorMessage()};
            QStringList lines;
            readLayout(answer.arguments().at(1).value<QDBusArgument>(), -1, lines);
            return lines;
        };

        // Nothing has opened the menu: the host sees it whole.
        QVERIFY(!controller.menu()->isVisible());
        const QStringList before{
            u"Morvanteel · 桌面 | disabled"_s,
            u"---"_s,
            u"切换工作区"_s,
            u"  桌面 | on"_s,
            u"  归档 | off"_s,
            u"Peek 桌面透视 | off"_s,
            u"快速隐藏桌面围栏 | off"_s,
            u"打开 SpotSearch 检索"_s,
            u"智能整理规则 (Dry-Run 预演)…"_s,
            u"---"_s,
            u"锁定全部围栏布局 | off"_s,
            u"全部卷起为胶囊"_s,
            u"全部展开"_s,
            u"---"_s,
            u"打开控制中心工作室…"_s,
            u"退出 Morvanteel"_s,
        };
        QCOMPARE(layout(), before);

        // The store changes while the menu stays closed: a workspace renamed, one added and made
        // active, a preference turned on.
        QList<WorkspaceProfile> workspaces = store.workspaces();
        workspaces[1].name = u"旧项目"_s;
        WorkspaceProfile added = workspaces[0];
        added.id = newUuid();
        added.name = u"设计"_s;
        workspaces.append(added);
        restoreWith(store, [&](auto& state) { state.workspaces = workspaces; });
        store.switchWorkspace(added.id);
        store.toggleGlobalLayoutLock();
        QStringList after = before;
        after[0] = u"Morvanteel · 设计 | disabled"_s;
        after[3] = u"  桌面 | off"_s;
        after[4] = u"  旧项目 | off"_s;
        after.insert(5, u"  设计 | on"_s);
        after[11] = u"锁定全部围栏布局 | on"_s;
        QTRY_COMPARE_WITH_TIMEOUT(layout(), after, 10'000);
        QVERIFY(!controller.menu()->isVisible());
    }
};

// The program's own session connection, and Qt's tray with it, go to the private bus. Qt's
// D-Bus tray comes with the desktop platform themes, not with the offscreen platform.
MORVANTEEL_X11_BUS_TEST_MAIN(TrayMenuBusTest, busAddress)

#include "tst_traymenubus.moc"
