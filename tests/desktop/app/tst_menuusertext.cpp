/*
 * Checks that each menu showing user text keeps a literal "&" visible instead of reading it as a
 * mnemonic marker. Desk extends TwoWorkspaceStore with renamed workspaces, fences whose names and
 * tabs hold an "&", a portal fence and a file move on the undo stack. Its menu method builds the
 * menu under test from the component that offers it. The test collects the texts of the menu and
 * its submenus and finds the matching item. It then compares that item's iconText, the text Qt
 * shows with mnemonic markers taken out, against the text as typed.
 */
#include "core/store/support/StoreFixture.h"
#include "design/DesignEnvironment.h"
#include "design/FenceRollUpPillView.h"
#include "desktop/app/StatusBarMenuController.h"
#include "desktop/commands/DesktopCommands.h"
#include "desktop/content/NativeFileBridge.h"
#include "desktop/controlcenter/CompanionCanvasPreviewTabView.h"
#include "desktop/controlcenter/CompanionDeviceScreen.h"
#include "desktop/controlcenter/CompanionFenceCard.h"
#include "desktop/controlcenter/ControlCenterPages.h"
#include "desktop/controlcenter/ControlCenterView.h"
#include "desktop/controlcenter/WorkspacesAndFencesTabView.h"
#include "desktop/panels/DesktopPanelManager.h"
#include "support/FakeDesktopServices.h"
#include "support/MenuTexts.h"

#include <QDir>
#include <QMenu>
#include <QtTest>

#include <memory>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

// A single 800x600 screen whose usable area starts 25 down, so panel layout in the manager does
// not depend on the machine's real screens.
const QList<panelgeometry::ScreenArea> testScreens{{{0, 0, 800, 600}, {0, 25, 800, 575}}};

// The menus that show user text.
enum class UserTextMenu {
    companionRolledUpTabs,
    // trayHeader, trayWorkspaces and trayUndo all build the same tray menu; only the row's
    // expected text tells them apart.
    trayHeader,
    trayWorkspaces,
    trayUndo,
    fenceMoveToWorkspace,
    portalEntryMoveToFence,
};

// Every user text holds an "&": the workspaces "R&D 研发" (active) and "Q&A 归档", a rolled-up
// fence with the tabs "R&D 研发" and "Tom & Jerry", a portal fence "R&D 传送门", and the move of
// "R&D.txt" into it on the undo stack.
struct Desk : TwoWorkspaceStore {
    FenceModel rolledUp;
    FenceModel portal;
    DesignEnvironment environment;
    DesktopCommands commands;
    FakeDesktopServices services;
    std::unique_ptr<DesktopPanelManager> manager;
    std::unique_ptr<StatusBarMenuController> tray;
    std::unique_ptr<QWidget> companion;
    std::unique_ptr<QWidget> workspacesPage;

    Desk()
    {
        QList<WorkspaceProfile> workspaces = store->workspaces();
        workspaces[0].name = u"R&D 研发"_s;
        workspaces[1].name = u"Q&A 归档"_s;
        // The names go into the store's restored state rather than a local copy, so every view
        // reads them from the store.
        restoreWith(*store, [&](auto& state) { state.workspaces = workspaces; });
        rolledUp = appendFence(desk, u"研发"_s,
                               {plainTab(FenceKind::notes, u"R&D 研发"_s),
                                plainTab(FenceKind::notes, u"Tom & Jerry"_s)});
        // Collapsed so the companion preview shows this fence rolled up, with its tabs in the
        // pill's menu.
        store->setCollapsed(rolledUp.id, true);
        FenceTab portalTab = plainTab(FenceKind::portal, u"传送门"_s);
        portalTab.portalPath = path(u"portal"_s);
        // The portal directory must exist on disk before the file can be moved into the fence.
        QDir().mkpath(path(u"portal"_s));
        portal = appendFence(desk, u"R&D 传送门"_s, {portalTab});
        // The move leaves the "移动 R&D.txt" entry on the undo stack; the desk is unusable without
        // it, so failure aborts the whole run.
        if (!writeFile(path(u"loose/R&D.txt"_s), "a")
            || !store->moveFiles({QUrl::fromLocalFile(path(u"loose/R&D.txt"_s))}, portal.id))
            qFatal("the test move failed");

        manager = std::make_unique<DesktopPanelManager>(*store, commands, services, environment);
        manager->screens = [] { return testScreens; };
        tray = std::make_unique<StatusBarMenuController>(*store, *manager, commands, [] { return false; });
    }

    ControlCenterPageInputs inputs() { return {*store, *manager, environment, {}, commands, services}; }

    // The menu as its view builds it; null when the view offers none.
    std::unique_ptr<QMenu> menu(UserTextMenu which)
    {
        switch (which) {
        case UserTextMenu::companionRolledUpTabs: {
            companion.reset(makeControlCenterPage(ControlCenterTab::companion, inputs()));
            // The page is sized, shown and waited on until exposed before its fence card is looked
            // up; if the wait times out, null is returned and the test's QVERIFY fails.
            companion->resize(900, 900);
            companion->show();
            if (!QTest::qWaitForWindowExposed(companion.get()))
                return nullptr;
            const auto* page = static_cast<CompanionCanvasPreviewTabView*>(companion.get());
            CompanionFenceCard* card = page->screen()->card(rolledUp.id);
            // A missing card, or one not shown rolled up, gives null rather than a menu without
            // the tabs.
            if (!card || !card->isRolledUp())
                return nullptr;
            return std::unique_ptr<QMenu>(card->pill()->createTabMenu(nullptr));
        }
        case UserTextMenu::trayHeader:
        case UserTextMenu::trayWorkspaces:
        case UserTextMenu::trayUndo: {
            auto menu = std::make_unique<QMenu>();
            tray->populateMenu(*menu);
            return menu;
        }
        case UserTextMenu::fenceMoveToWorkspace: {
            workspacesPage.reset(makeControlCenterPage(ControlCenterTab::workspaces, inputs()));
            // The fence menu offers the other workspace, "Q&A 归档", as a move target, which is the
            // text this row checks.
            auto* page = static_cast<WorkspacesAndFencesTabView*>(workspacesPage.get());
            return std::unique_ptr<QMenu>(page->createFenceMenu(rolledUp.id, nullptr));
        }
        case UserTextMenu::portalEntryMoveToFence: {
            NativeFileContextActions actions;
            // The only target is the portal fence, so its title is the one user text the context
            // menu shows.
            actions.targetFences = {{portal.id, portal.title}};
            return std::unique_ptr<QMenu>(nativefilebridge::createContextMenu(actions, &commands, nullptr));
        }
        }
        // Reached only for a value outside the enum's six members.
        return nullptr;
    }
};

// What the menu and its submenus show, item by item.
QStringList shownTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        // Each submenu's texts follow the item that opens it, so the list keeps the order the menu
        // is read in.
        texts.append(shownMenuText(action->text()));
        if (const QMenu* submenu = action->menu())
            texts.append(shownTexts(*submenu));
    }
    return texts;
}

// The item whose text is `text` once its "&&" are read as "&", in the menu or its submenus.
const QAction* itemNamed(const QMenu& menu, const QString& text)
{
    for (const QAction* action : menu.actions()) {
        // A bare "R&D" still matches here, so a text left unescaped is found and then fails on its
        // iconText instead.
        if (!action->isSeparator() && action->text().replace(u"&&"_s, u"&"_s) == text)
            return action;
        if (const QMenu* submenu = action->menu()) {
            if (const QAction* found = itemNamed(*submenu, text))
                return found;
        }
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(UserTextMenu)

class MenuUserTextTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Keeps standard paths in Qt's test locations, apart from the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Every menu that shows a name, a title or an undo entry's label shows it as typed: a
    // single "&" would be taken for a mnemonic and not drawn ("R&D 研发" would read "RD 研发").
    void showsTheAmpersand_data()
    {
        QTest::addColumn<UserTextMenu>("menu");
        QTest::addColumn<QString>("shown");
        QTest::newRow("companion preview, rolled-up fence's tabs, first")
            << UserTextMenu::companionRolledUpTabs << u"R&D 研发"_s;
        QTest::newRow("companion preview, rolled-up fence's tabs, second")
            << UserTextMenu::companionRolledUpTabs << u"Tom & Jerry"_s;
        QTest::newRow("tray, header") << UserTextMenu::trayHeader << u"Morvanteel · R&D 研发"_s;
        QTest::newRow("tray, workspaces, active") << UserTextMenu::trayWorkspaces << u"R&D 研发"_s;
        QTest::newRow("tray, workspaces, other") << UserTextMenu::trayWorkspaces << u"Q&A 归档"_s;
        QTest::newRow("tray, undo entry") << UserTextMenu::trayUndo << u"撤销：移动 R&D.txt"_s;
        QTest::newRow("control center, fence's move to workspace")
            << UserTextMenu::fenceMoveToWorkspace << u"Q&A 归档"_s;
        QTest::newRow("portal entry's move to fence") << UserTextMenu::portalEntryMoveToFence << u"R&D 传送门"_s;
    }

    void showsTheAmpersand()
    {
        QFETCH(UserTextMenu, menu);
        QFETCH(QString, shown);
        Desk d;
        const std::unique_ptr<QMenu> built = d.menu(menu);
        QVERIFY(built);
        const QStringList texts = shownTexts(*built);
        // On failure the message lists every shown text, separated by " | ".
        QVERIFY2(texts.contains(shown), qPrintable(texts.join(u" | ")));
        const QAction* item = itemNamed(*built, shown);
        QVERIFY(item);
        // iconText drops a lone "&" and turns "&&" into "&", so only a text escaped as "R&&D"
        // shows "R&D" here.
        QCOMPARE(item->iconText(), shown);
    }
};

QTEST_MAIN(MenuUserTextTest)
#include "tst_menuusertext.moc"
