#include "core/store/support/StoreFixture.h"
#include "design/DesignEnvironment.h"
#include "design/LiquidGlassPillButton.h"
#include "desktop/commands/DesktopCommands.h"
#include "desktop/commands/support/CommandSpies.h"
#include "desktop/controlcenter/ControlCenterTabBinding.h"
#include "desktop/controlcenter/ControlCenterView.h"
#include "desktop/controlcenter/QuickControlSwitch.h"
#include "desktop/panels/DesktopPanelManager.h"
#include "desktop/panels/HotKeyRouter.h"
#include "desktop/app/StatusBarMenuController.h"
#include "support/FakeDesktopServices.h"
#include "support/XTestKeyboard.h"
#include "support/XvfbSession.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <X11/keysym.h>

#include <memory>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

constexpr int deliveryTimeout = 5000;

// The shortcut a menu shows for the item titled `title`; "missing" when there is no such item.
QString shortcutOf(const QMenu& menu, const QString& title)
{
    for (const QAction* action : menu.actions()) {
        if (action->text() == title)
            return action->shortcut().toString(QKeySequence::PortableText);
    }
    return u"missing"_s;
}

// Holds the control center's page.
class PageOwner final : public QObject {
    Q_OBJECT

public:
    ControlCenterTab page() const { return m_page; }
    void setPage(ControlCenterTab page)
    {
        if (m_page == page)
            return;
        m_page = page;
        Q_EMIT pageChanged();
    }

Q_SIGNALS:
    void pageChanged();

private:
    ControlCenterTab m_page = ControlCenterTab::workspaces;
};

} // namespace

// The desktop's hot keys on a real X server, typed by another client as a keyboard would.
class HotKeysOnX11Test final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_keyboard.isConnected());
        if (!m_keyboard.hasXTest())
            QSKIP("this X server has no XTEST extension to type with");
        QVERIFY2(m_keyboard.modifierMask(XK_Super_L) != 0, "Super is on no modifier of the test keyboard");
    }

    // Super+K opens SpotSearch whichever window has the focus; Ctrl+K is that window's own key
    // (a line edit's delete-to-end), never taken from it.
    void superKSearchesAndCtrlKStaysWithTheWindow()
    {
        StoreFixture fixture;
        const std::unique_ptr<MorvanteelStore> store = fixture.makeStore(Seeding::disabled);
        DesktopCommands commands;
        CommandSpies spies(commands);
        HotKeyRouter router(*store, commands);
        QVERIFY(router.isGloballyRegistered(HotKeyRouter::spotSearchHotKey));

        QLineEdit edit;
        edit.setText(u"abcdef"_s);
        edit.show();
        edit.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        edit.setFocus();
        edit.setCursorPosition(2);

        m_keyboard.type({XK_Super_L}, XK_k);
        QTRY_COMPARE_WITH_TIMEOUT(spies.spotSearchToggled.count(), 1, deliveryTimeout);
        m_keyboard.type({XK_Control_L}, XK_k);
        QTRY_COMPARE_WITH_TIMEOUT(edit.text(), u"ab"_s, deliveryTimeout);
        QCOMPARE(spies.spotSearchToggled.count(), 1);
        QCOMPARE(m_keyboard.modifierState(), quint16(0));
    }

    // A key another client holds (a window manager keeping Alt+Space for its window menu) is
    // told once in the status line, and the menu stops promising it; the other keys stay.
    void keyHeldElsewhereIsToldOnceAndNotPromised()
    {
        const quint16 alt = m_keyboard.modifierMask(XK_Alt_L);
        // Refused when the window manager already holds it: held elsewhere either way.
        const bool grabbed = m_keyboard.grab(XK_space, alt);

        StoreFixture fixture;
        const std::unique_ptr<MorvanteelStore> store = fixture.makeStore(Seeding::disabled);
        QSignalSpy told(store.get(), &MorvanteelStore::lastStatusMessageChanged);
        DesktopCommands commands;
        FakeDesktopServices services;
        DesignEnvironment environment;
        auto manager = std::make_unique<DesktopPanelManager>(*store, commands, services, environment);
        StatusBarMenuController controller(*store, *manager, commands, [] { return false; });

        QCOMPARE(store->lastStatusMessage(),
                 std::optional<QString>(u"全局快捷键 Alt+Space 已被其他程序占用，请从菜单使用 Peek 桌面透视。"_s));
        for (int i = 0; i < 2; ++i) {
            QMenu menu;
            controller.populateMenu(menu);
            QCOMPARE(shortcutOf(menu, u"Peek 桌面透视"_s), QString());
            QCOMPARE(shortcutOf(menu, u"快速隐藏桌面围栏"_s), u"Alt+H"_s);
            QCOMPARE(shortcutOf(menu, u"打开 SpotSearch 检索"_s), u"Meta+K"_s);
        }
        PageOwner owner;
        ControlCenterView view(*store, *manager, services,
                               bindControlCenterTab(&owner, &PageOwner::page, &PageOwner::setPage, &PageOwner::pageChanged),
                               commands, environment);
        QCOMPARE(view.peekSwitch()->text(), u"Peek 桌面透视"_s);
        QCOMPARE(view.curtainSwitch()->text(), u"隐身隐藏围栏 (Alt+H)"_s);
        QCOMPARE(view.spotSearchButton()->title(), u"SpotSearch 检索 (Super+K)"_s);
        QVERIFY(manager->hotKeys().isHeldElsewhere(HotKeyRouter::peekHotKey));
        QVERIFY(!manager->hotKeys().isHeldElsewhere(HotKeyRouter::spotSearchHotKey));
        QCOMPARE(told.count(), 1);

        manager.reset();
        if (grabbed)
            m_keyboard.ungrab(XK_space, alt);
    }

private:
    XTestKeyboard m_keyboard;
};

MORVANTEEL_X11_TEST_MAIN(HotKeysOnX11Test)
#include "tst_hotkeysonx11.moc"
