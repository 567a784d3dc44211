/*
 * Drives the control center's workspaces-and-fences page against a real store on temporary folders
 * and the real panel manager, with fake desktop services answering the folder dialog. PageFixture
 * puts workspaces and fences into the store first; only then does showPage build the manager and
 * the page, so both start from that state. Tests then press buttons, fill the two popovers and
 * trigger fence menu items, and check the store, the state file decoded back from disk, and the
 * cards. Many keep card pointers across store changes to prove the same widgets are updated rather
 * than rebuilt. Layout cases check AdaptiveGridLayout's arithmetic and the lazily made card
 * content, and screenshots writes PNGs for both colour schemes.
 */
#include "core/models/BackupDocument.h"
#include "core/store/support/StoreFixture.h"
#include "design/DesignEnvironment.h"
#include "design/GlassTextLabel.h"
#include "design/LiquidGlassBadge.h"
#include "design/LiquidGlassPillButton.h"
#include "desktop/commands/support/CommandSpies.h"
#include "desktop/content/PortalPlainButton.h"
#include "desktop/controlcenter/AdaptiveGridLayout.h"
#include "desktop/controlcenter/ControlCenterPages.h"
#include "desktop/controlcenter/FenceCardView.h"
#include "desktop/controlcenter/NewFencePopover.h"
#include "desktop/controlcenter/NewWorkspacePopover.h"
#include "desktop/controlcenter/WorkspaceCardView.h"
#include "desktop/controlcenter/WorkspacesAndFencesTabView.h"
#include "desktop/panels/DesktopPanelManager.h"
#include "support/FakeDesktopServices.h"
#include "support/MenuTexts.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <memory>

using namespace mv;
using namespace Qt::StringLiterals;

// Registered so that QFETCH can carry these types through the data-driven columns of newFence and
// its kin.
Q_DECLARE_METATYPE(mv::FenceKind)
Q_DECLARE_METATYPE(mv::FenceFrameRect)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A store on temporary folders, the real panel manager over it and the page, built on demand
// once the test has put what it needs into the store.
struct PageFixture : StoreFixture {
    // Made in the constructor through makeStore; every helper below reads and writes through this
    // pointer, so it must exist before any of them runs.
    std::unique_ptr<MorvanteelStore> store;
    DesktopCommands commands;
    // Records which commands the page sends; fenceCardButtons reads its spot search counters.
    CommandSpies asked{commands};
    // Passed both to the panel manager and to the page, so the folder dialog hook installed in
    // showPage sees questions from either.
    FakeDesktopServices services;
    // Left empty until showPage, so that the panels it creates see the fences the test has already
    // added.
    std::unique_ptr<DesktopPanelManager> manager;
    DesignEnvironment environment;
    std::unique_ptr<WorkspacesAndFencesTabView> page;
    // What the folder dialog answers, and the folders it was opened at.
    std::optional<QString>& folderAnswer = services.chosenPath;
    // Filled by the whileChoosing hook of showPage with each dialog's start path, one entry per
    // dialog opened.
    QStringList folderStarts;
    // Receives the id passed to the page's inspect callback, in call order.
    QList<QUuid> inspected;

    // Seeding::disabled by default, so tests start from an empty store and add only what they
    // need; screenshots asks for the seeded one.
    explicit PageFixture(Seeding seeding = Seeding::disabled) { store = makeStore(seeding); }

    // Appends one workspace to the store's list, makes it active when it is the first, saves, and
    // returns its id. All use the same symbol, mint tint and warmDusk wallpaper.
    QUuid addWorkspace(const QString& name)
    {
        const WorkspaceProfile workspace{newUuid(), name, u"desktopcomputer"_s, FenceTintPalette::mint,
                                         WallpaperPreset::warmDusk, clock};
        // The first one becomes active (the store without a seed starts with an id of none).
        QList<WorkspaceProfile> workspaces = store->workspaces();
        // Read before the append: once the new workspace is in the list, emptiness can no longer
        // tell the first one apart.
        const bool first = workspaces.isEmpty();
        workspaces.append(workspace);
        // The whole list is restored, not just the new entry, so workspaces added earlier are kept
        // in their order.
        restoreWith(*store, [&](auto& state) { state.workspaces = workspaces; });
        if (first)
            restoreWith(*store, [&](auto& state) { state.activeWorkspaceID = workspace.id; });
        // Saved at once so that savedState and stateOnDisk comparisons start from a file that
        // matches the store.
        store->save();
        return workspace.id;
    }

    // Builds a fence in the given workspace with one notes tab as its active tab and fixed frames,
    // appends it to the store, saves and returns the model as stored. bentoOrder decides its place
    // among its workspace's cards.
    FenceModel addFence(const QUuid& workspace, const QString& title, qint64 bentoOrder = 0)
    {
        FenceModel fence;
        fence.id = newUuid();
        fence.workspaceID = workspace;
        fence.title = title;
        fence.symbolName = u"folder"_s;
        fence.tabs = {plainTab(FenceKind::notes, u"便签"_s)};
        fence.activeTabID = fence.tabs.first().id;
        fence.desktopFrame = {300, 300, 340, 280};
        fence.canvasFrame = {24, 24, 336, 250};
        fence.bentoOrder = bentoOrder;
        fence.createdAt = clock;
        fence.updatedAt = clock;
        QList<FenceModel> fences = store->fences();
        fences.append(fence);
        // The fixture stops the whole run when the store refuses the state, instead of letting a
        // test go on with a fence that isn't there.
        if (!restoreWith(*store, [&](auto& state) { state.fences = fences; }))
            qFatal("the store refused a test fence");
        store->save();
        return fence;
    }

    // Creates the panel manager and the page over the current store, shows the page at the given
    // size and waits until it is exposed. Call it once per fixture, after seeding; the default 900
    // by 760 lays out three grid columns.
    WorkspacesAndFencesTabView& showPage(QSize size = QSize(900, 760))
    {
        manager = std::make_unique<DesktopPanelManager>(*store, commands, services, environment);
        // Installed before the page exists, so every folder dialog the page opens records where it
        // started.
        services.whileChoosing = [this](const FakeDesktopServices::Question& question) {
            folderStarts.append(question.startPath);
        };
        const ControlCenterPageInputs inputs{
            *store,
            *manager,
            environment,
            [this](const QUuid& id) { inspected.append(id); },
            commands,
            services,
        };
        page = std::make_unique<WorkspacesAndFencesTabView>(inputs);
        page->resize(size);
        page->show();
        // Geometry, mouse clicks and visibility checks all need a shown window, so a page that is
        // never exposed stops the run.
        if (!QTest::qWaitForWindowExposed(page.get()))
            qFatal("the page was not exposed");
        return *page;
    }

    // The state file as the store would read it back.
    MorvanteelBackupDocument savedState() const
    {
        auto document = decodeDocument(stateOnDisk());
        if (!document)
            qFatal("the state file does not decode");
        return document.value();
    }

    // The fence with this id as saved on disk, or nullopt when the file has none, for example
    // after a delete.
    std::optional<FenceModel> savedFence(const QUuid& id) const
    {
        for (const FenceModel& fence : savedState().fences) {
            if (fence.id == id)
                return fence;
        }
        return std::nullopt;
    }

    // Creation through the popover, as a user does it: open, fill, "创建".
    void openNewFence() const { page->newFenceButton()->click(); }
    // Presses the popover's confirm button; the popover must have been opened with openNewFence
    // first for this to act as a user would.
    void createFence() const { page->newFencePopover()->confirmButton()->click(); }

    // The action of the fence's menu with this text (submenus included), triggered; its effect
    // runs once the menu would have closed.
    bool triggerMenuItem(const QUuid& fenceID, const QString& text) const
    {
        std::unique_ptr<QMenu> menu(page->createFenceMenu(fenceID, page.get()));
        if (!menu)
            return false;
        for (QAction* action : menuActions(*menu)) {
            if (action->text() == text) {
                action->trigger();
                // Processing events here lets the action's effect, which runs once the menu would
                // have closed, happen before the caller checks the store.
                QCoreApplication::processEvents();
                return true;
            }
        }
        return false;
    }

    // Depth first: each action comes before the actions of its submenu, so a workspace name under
    // the move submenu is found by its text like a top-level entry.
    static QList<QAction*> menuActions(const QMenu& menu)
    {
        QList<QAction*> result;
        for (QAction* action : menu.actions()) {
            result.append(action);
            if (action->menu())
                result.append(menuActions(*action->menu()));
        }
        return result;
    }

    // Top-level entries only, with separators as "—", so a menu's shape can be compared with one
    // QStringList.
    static QStringList menuTexts(const QMenu& menu)
    {
        QStringList texts;
        for (QAction* action : menu.actions())
            texts.append(action->isSeparator() ? u"—"_s : action->text());
        return texts;
    }

    // The submenu behind the move entry "移动至工作区", or null when the menu has none, as with a single
    // workspace.
    QMenu* moveSubmenu(const QMenu& menu) const
    {
        for (QAction* action : menu.actions()) {
            if (action->menu() && action->text() == u"移动至工作区"_s)
                return action->menu();
        }
        return nullptr;
    }

    // Names in the order the page shows the workspace cards, which the tests compare with the
    // store's order.
    QStringList cardNames() const
    {
        QStringList names;
        for (WorkspaceCardView* card : page->workspaceCards())
            names.append(card->nameLabel()->text());
        return names;
    }

    // Ids in the order of the fence cards on the page, which is bento order within the active
    // workspace.
    QList<QUuid> shownFenceIDs() const
    {
        QList<QUuid> ids;
        for (FenceCardView* card : page->fenceCards())
            ids.append(card->fenceID());
        return ids;
    }
};

// The control center on its workspaces page, which nothing changes.
ControlCenterTabBinding fixedPage()
{
    // The getter always answers the workspaces tab, the setter ignores requests and the change
    // hook returns an empty connection, so the shell never switches pages.
    return {[] { return ControlCenterTab::workspaces; }, [](ControlCenterTab) {},
            [](QObject*, std::function<void()>) { return QMetaObject::Connection(); }};
}

// FenceFrameRect has no comparison that QCOMPARE prints usefully, so frames are compared as
// QRectF.
QRectF asRect(const FenceFrameRect& frame)
{
    return QRectF(frame.x, frame.y, frame.width, frame.height);
}

// A point on the card away from its buttons: the lower left, inside the rounded corner.
QPoint plainPointOf(const QWidget& card)
{
    // 30 from the left and 12 above the bottom edge, measured from the card's own size so it stays
    // clear of the trash button whatever width the strip gives.
    return QPoint(30, card.height() - 12);
}

} // namespace

// Each test builds its own PageFixture, so nothing carries over between tests or data rows.
class WorkspacesPageTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Test mode sends QStandardPaths to test locations, so nothing a test writes lands in the
    // user's real folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // -- creating a fence ------------------------------------------------------------------

    // Every new fence steps 28 to the right and down (canvas: right and up) per fence already in
    // the workspace, starting over with every sixth, and comes after the highest bento order.
    // The title is trimmed, a blank one is the kind's name. Only a portal gets the path field's
    // text, trimmed and with "~" expanded; blank leaves it bound to nothing.
    void newFence_data()
    {
        // The desk workspace receives one fence per entry; their count sets the frame offset and
        // their highest value the new fence's order.
        QTest::addColumn<QList<qint64>>("bentoOrders"); // of the fences already there
        QTest::addColumn<QString>("title");
        QTest::addColumn<FenceKind>("kind");
        QTest::addColumn<bool>("typesPath"); // false: the preset desktop folder stays in the field
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expectedTitle");
        QTest::addColumn<std::optional<QString>>("expectedPath"); // the desktop folder when "<desktop>"
        QTest::addColumn<FenceFrameRect>("desktopFrame");
        QTest::addColumn<FenceFrameRect>("canvasFrame");
        QTest::addColumn<qint64>("bentoOrder");

        const QString desktop = u"<desktop>"_s;
        // The frames at offset zero. With n fences already in the workspace the offset is 28 times
        // n modulo 5: desktop x grows by it and desktop y shrinks, while both canvas coordinates
        // grow.
        const FenceFrameRect desktopAt0{110, 340, 340, 280};
        const FenceFrameRect canvasAt0{24, 24, 336, 250};
        QTest::newRow("first fence") << QList<qint64>{} << u"收件箱"_s << FenceKind::portal << false << QString()
                                     << u"收件箱"_s << std::optional(desktop) << desktopAt0 << canvasAt0 << qint64(0);
        // Four fences: offset 4 × 28 = 112, so desktop (110 + 112, 340 − 112) = (222, 228) and
        // canvas (136, 136); the order is the highest, 3, plus one.
        QTest::newRow("four fences") << QList<qint64>{0, 1, 2, 3} << u"收件箱"_s << FenceKind::portal << false
                                     << QString() << u"收件箱"_s << std::optional(desktop)
                                     << FenceFrameRect{222, 228, 340, 280} << FenceFrameRect{136, 136, 336, 250}
                                     << qint64(4);
        // Five fences: 5 modulo 5 is 0, so the sixth fence lands on the starting frames again.
        QTest::newRow("five fences start over") << QList<qint64>{0, 1, 2, 3, 4} << u"收件箱"_s << FenceKind::portal
                                                << false << QString() << u"收件箱"_s << std::optional(desktop)
                                                << desktopAt0 << canvasAt0 << qint64(5);
        // Seven fences: 7 modulo 5 is 2, offset 56, giving desktop (166, 284) and canvas (80, 80).
        QTest::newRow("seven fences") << QList<qint64>{0, 1, 2, 3, 4, 5, 6} << u"收件箱"_s << FenceKind::portal
                                      << false << QString() << u"收件箱"_s << std::optional(desktop)
                                      << FenceFrameRect{166, 284, 340, 280} << FenceFrameRect{80, 80, 336, 250}
                                      << qint64(7);
        // Two fences with orders 3 and 7: the offset counts fences (2, so 56), while the order
        // follows the highest value, 7 + 1 = 8.
        QTest::newRow("after orders 3 and 7") << QList<qint64>{3, 7} << u"收件箱"_s << FenceKind::portal << false
                                              << QString() << u"收件箱"_s << std::optional(desktop)
                                              << FenceFrameRect{166, 284, 340, 280} << FenceFrameRect{80, 80, 336, 250}
                                              << qint64(8);

        // A title of only blanks falls back to the kind's display name; for a portal that is
        // "文件夹传送门".
        QTest::newRow("blank title") << QList<qint64>{} << u"   "_s << FenceKind::portal << false << QString()
                                     << u"文件夹传送门"_s << std::optional(desktop) << desktopAt0 << canvasAt0
                                     << qint64(0);
        // A checklist with the preset path still in the field gets no portal path at all, since
        // only portals keep it.
        QTest::newRow("padded title") << QList<qint64>{} << u"  项目  "_s << FenceKind::checklist << false
                                      << QString() << u"项目"_s << std::optional<QString>() << desktopAt0
                                      << canvasAt0 << qint64(0);

        // Blanks typed into a portal's path field leave an optional holding an empty string, not
        // nullopt.
        QTest::newRow("portal, blank path") << QList<qint64>{} << QString() << FenceKind::portal << true << u"  "_s
                                            << u"文件夹传送门"_s << std::optional(QString()) << desktopAt0
                                            << canvasAt0 << qint64(0);
        // A folder's name may end in blanks: "项目 " is another folder than "项目".
        QTest::newRow("portal, path ending in a blank")
            << QList<qint64>{} << QString() << FenceKind::portal << true << u"/srv/项目 "_s << u"文件夹传送门"_s
            << std::optional(u"/srv/项目 "_s) << desktopAt0 << canvasAt0 << qint64(0);
        // A leading "~/" is expanded against QDir::homePath().
        QTest::newRow("portal, home path") << QList<qint64>{} << QString() << FenceKind::portal << true << u"~/x"_s
                                           << u"文件夹传送门"_s << std::optional(QDir::homePath() + u"/x"_s)
                                           << desktopAt0 << canvasAt0 << qint64(0);
        // Every kind but portal, with and without text in the path field: the path never reaches
        // the tab, and the title is the kind's display name.
        for (const FenceKind kind : {FenceKind::curated, FenceKind::notes, FenceKind::checklist}) {
            for (const bool typed : {false, true}) {
                const QString name = rawValue(kind) + (typed ? u", text in the path field"_s : u", blank path field"_s);
                QTest::newRow(name.toUtf8().constData())
                    << QList<qint64>{} << QString() << kind << true << (typed ? u"/srv/归档"_s : QString())
                    << displayName(kind) << std::optional<QString>() << desktopAt0 << canvasAt0 << qint64(0);
            }
        }
    }

    void newFence()
    {
        QFETCH(QList<qint64>, bentoOrders);
        QFETCH(QString, title);
        QFETCH(FenceKind, kind);
        QFETCH(bool, typesPath);
        QFETCH(QString, path);
        QFETCH(QString, expectedTitle);
        QFETCH(std::optional<QString>, expectedPath);
        QFETCH(FenceFrameRect, desktopFrame);
        QFETCH(FenceFrameRect, canvasFrame);
        QFETCH(qint64, bentoOrder);

        // A fresh fixture per row, so the fence counts and orders of one row cannot leak into the
        // next.
        PageFixture f;
        const QUuid desk = f.addWorkspace(u"桌面"_s);
        const QUuid other = f.addWorkspace(u"归档"_s);
        // Order 40 in another workspace would push the new order to 41 if orders were counted
        // across workspaces; the expected orders show they are not.
        f.addFence(other, u"别处的围栏"_s, 40); // another workspace's fences count for nothing
        for (const qint64 order : bentoOrders)
            f.addFence(desk, u"已有围栏"_s, order);
        WorkspacesAndFencesTabView& page = f.showPage();
        // Taken after showPage, so any change the page makes on opening is already counted.
        const qsizetype before = f.store->fences().size();

        f.openNewFence();
        NewFencePopover* popover = page.newFencePopover();
        QVERIFY(popover->isVisible());
        // Masked to the two flags so that any other window flags the popover carries do not affect
        // the check.
        QCOMPARE(popover->windowFlags() & (Qt::Tool | Qt::FramelessWindowHint), Qt::Tool | Qt::FramelessWindowHint);
        // Every opening presets the path field with the desktop folder, which is what the rows
        // with typesPath false end up binding.
        QCOMPARE(popover->pathField()->text(), f.desktopPath());
        popover->titleField()->setText(title);
        popover->setKind(kind);
        // Violet is set on every row, and the made fence is checked for it, so the chosen tint
        // reaches the model.
        popover->setTint(FenceTintPalette::violet);
        QCOMPARE(popover->showsPathRow(), kind == FenceKind::portal);
        // Rows with typesPath false keep the preset desktop folder in the field.
        if (typesPath)
            popover->pathField()->setText(path);
        f.createFence();

        QVERIFY(!popover->isVisible());
        QCOMPARE(f.store->fences().size(), before + 1);
        // New fences are appended, so the last one in the store is the one just made.
        const FenceModel made = f.store->fences().last();
        // Creating also selects the new fence in the store.
        QCOMPARE(f.store->selectedFenceID(), std::optional(made.id));
        QCOMPARE(made.workspaceID, desk);
        QCOMPARE(made.title, expectedTitle);
        QCOMPARE(made.symbolName, symbolName(kind));
        QCOMPARE(made.style.tint, FenceTintPalette::violet);
        QCOMPARE(asRect(made.desktopFrame), asRect(desktopFrame));
        QCOMPARE(asRect(made.canvasFrame), asRect(canvasFrame));
        QCOMPARE(made.bentoOrder, bentoOrder);
        QCOMPARE(made.tabs.size(), 1);
        const FenceTab& tab = made.tabs.first();
        QCOMPARE(made.activeTabID, tab.id);
        QCOMPARE(tab.kind, kind);
        QCOMPARE(tab.title, displayName(kind));
        // Compares against the fixture's desktop path for rows whose expectation names the desktop
        // folder; every other row compares its own expectation as it stands.
        QCOMPARE(tab.portalPath, expectedPath == u"<desktop>"_s ? std::optional(f.desktopPath()) : expectedPath);
        QVERIFY(!tab.portalBookmarkBase64);
        // Only a notes tab starts with text; every other kind has an empty note.
        QCOMPARE(tab.noteText.isEmpty(), kind != FenceKind::notes);
        // A checklist starts with exactly one open, unflagged task and other kinds with none.
        QCOMPARE(tab.tasks.size(), kind == FenceKind::checklist ? 1 : 0);
        if (kind == FenceKind::checklist) {
            QCOMPARE(tab.tasks.first().title, u"第一项待办任务"_s);
            QVERIFY(!tab.tasks.first().isCompleted);
            QVERIFY(!tab.tasks.first().isFlagged);
        }
        // Saved, and shown on the page as the selected card.
        QCOMPARE(f.savedFence(made.id), std::optional(made));
        // The card must exist, be highlighted as the selection and carry the final title, not the
        // text typed.
        QVERIFY(page.fenceCard(made.id));
        QVERIFY(page.fenceCard(made.id)->modifier().isHighlighted);
        QCOMPARE(page.fenceCard(made.id)->titleLabel()->text(), expectedTitle);
    }

    // A relative path would resolve against whatever the working folder is: nothing is made,
    // the popover stays open with the text, and the status says why.
    void relativePortalPathIsRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << u"文档/待整理"_s;
        QTest::newRow("dot") << u"./x"_s;
        QTest::newRow("padded") << u"  x/y "_s;
        QTest::newRow("blanks before an absolute path") << u"  /srv/归档"_s;
        QTest::newRow("unknown user") << u"~no-such-user-here/x"_s;
    }

    void relativePortalPathIsRefused()
    {
        // Each row is typed into the field of a portal; none of them may create a fence or change
        // the saved state.
        QFETCH(QString, path);
        PageFixture f;
        f.addWorkspace(u"桌面"_s);
        WorkspacesAndFencesTabView& page = f.showPage();
        // The raw bytes before the attempt, so any write at all, even one that decodes to the same
        // fences, fails the test.
        const QByteArray stateBefore = f.stateOnDisk();
        const qsizetype before = f.store->fences().size();

        f.openNewFence();
        page.newFencePopover()->setKind(FenceKind::portal);
        page.newFencePopover()->pathField()->setText(path);
        f.createFence();

        QCOMPARE(f.store->fences().size(), before);
        QVERIFY(page.newFencePopover()->isVisible());
        // The text typed stays in the field unchanged, leading and trailing blanks included.
        QCOMPARE(page.newFencePopover()->pathField()->text(), path);
        // The status names the text as typed, so the padded row expects its blanks in the message
        // too.
        QCOMPARE(f.store->lastStatusMessage(), std::optional(u"文件夹路径需为绝对路径："_s + path));
        QCOMPARE(f.stateOnDisk(), stateBefore);
        QVERIFY(page.fenceCards().isEmpty());
    }

    // Each "新建围栏" starts with an empty title and the desktop folder; the kind and the tint
    // chosen last stay.
    void reopeningTheFencePopoverKeepsKindAndTint()
    {
        // An empty store apart from one workspace: the popover shows its default kind and tint
        // before it was ever opened.
        PageFixture f;
        f.addWorkspace(u"桌面"_s);
        WorkspacesAndFencesTabView& page = f.showPage();
        NewFencePopover* popover = page.newFencePopover();
        QCOMPARE(popover->kind(), FenceKind::portal);
        QCOMPARE(popover->tint(), FenceTintPalette::crystal);

        f.openNewFence();
        popover->titleField()->setText(u"草稿"_s);
        popover->setKind(FenceKind::notes);
        popover->setTint(FenceTintPalette::amber);
        popover->pathField()->setText(u"/srv/别处"_s);
        // Cancel closes without creating anything, and keeps the kind and tint just chosen.
        popover->cancelButton()->click();
        QVERIFY(!popover->isVisible());
        QVERIFY(f.store->fences().isEmpty());

        f.openNewFence();
        QVERIFY(popover->isVisible());
        QCOMPARE(popover->title(), QString());
        // Title and path are reset on opening, while the kind and tint of the cancelled attempt
        // carry over.
        QCOMPARE(popover->portalPath(), f.desktopPath());
        QCOMPARE(popover->kind(), FenceKind::notes);
        QCOMPARE(popover->tint(), FenceTintPalette::amber);
        // The kind carried over is notes, so the path row stays hidden.
        QVERIFY(!popover->showsPathRow());

        // Escape dismisses it as "取消" does.
        QTest::keyClick(popover, Qt::Key_Escape);
        QVERIFY(!popover->isVisible());
    }

    // "选择…" asks the dialog seam, starting at the folder typed; a choice lands in the field
    // standardized, a cancel leaves the field alone.
    void folderPickerFillsThePathField()
    {
        // The field starts with " ~/起点 ", blanks around a home-relative path, to show how the
        // dialog's start folder is derived from it.
        PageFixture f;
        f.addWorkspace(u"桌面"_s);
        WorkspacesAndFencesTabView& page = f.showPage();
        f.openNewFence();
        NewFencePopover* popover = page.newFencePopover();
        popover->pathField()->setText(u" ~/起点 "_s);

        // The answer holds a ".." step and a trailing slash; the field is expected to receive
        // "/srv/图库" with both resolved away.
        f.folderAnswer = u"/srv/照片/../图库/"_s;
        popover->chooseFolderButton()->click();
        // The dialog starts at the trimmed text with "~" expanded to QDir::homePath().
        QCOMPARE(f.folderStarts, QStringList{QDir::homePath() + u"/起点"_s});
        QCOMPARE(popover->portalPath(), u"/srv/图库"_s);
        QVERIFY(popover->isVisible());

        // An empty answer acts as a cancel: the dialog still opens, a second start is recorded,
        // and the field keeps the earlier choice.
        f.folderAnswer.reset();
        popover->chooseFolderButton()->click();
        QCOMPARE(f.folderStarts.size(), 2);
        QCOMPARE(popover->portalPath(), u"/srv/图库"_s);

        // The fence is created from the field as the picker left it, so the standardized path is
        // what the portal tab binds.
        f.createFence();
        QCOMPARE(f.store->fences().size(), 1);
        QCOMPARE(f.store->fences().first().tabs.first().portalPath, std::optional(u"/srv/图库"_s));
    }

    // A folder picked whose name ends in a blank is bound as picked, not as the folder of the
    // name without it.
    void aPickedFolderIsBoundExactly()
    {
        PageFixture f;
        f.addWorkspace(u"桌面"_s);
        WorkspacesAndFencesTabView& page = f.showPage();
        f.openNewFence();
        NewFencePopover* popover = page.newFencePopover();
        // A dialog answer with a trailing blank, which must not be trimmed anywhere between the
        // picker and the tab.
        f.folderAnswer = u"/srv/项目 "_s;
        popover->chooseFolderButton()->click();
        QCOMPARE(popover->portalPath(), u"/srv/项目 "_s);
        f.createFence();
        QCOMPARE(f.store->fences().size(), 1);
        QCOMPARE(f.store->fences().first().tabs.first().portalPath, std::optional(u"/srv/项目 "_s));
    }

    // Without a workspace that has the active id a new fence would belong to none and never be
    // shown: the button is disabled, and comes back in place once there is one.
    void newFenceNeedsAnActiveWorkspace()
    {
        PageFixture f;
        // No workspace at all, so the store has no active id that names one.
        WorkspacesAndFencesTabView& page = f.showPage();
        QVERIFY(f.store->workspaces().isEmpty());
        LiquidGlassPillButton* button = page.newFenceButton();
        QVERIFY(button->isDisabled());
        // A mouse click on the disabled button must neither open the popover nor create a fence.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!page.newFencePopover()->isVisible());
        QVERIFY(f.store->fences().isEmpty());

        const QUuid desk = f.addWorkspace(u"桌面"_s);
        // The same button object comes back enabled; the page does not replace it when a workspace
        // is added.
        QCOMPARE(page.newFenceButton(), button);
        QVERIFY(!button->isDisabled());
        f.openNewFence();
        QVERIFY(page.newFencePopover()->isVisible());

        // An active id that names no workspace: disabled again, and the open popover goes.
        restoreWith(*f.store, [&](auto& state) { state.activeWorkspaceID = newUuid(); });
        QVERIFY(button->isDisabled());
        QVERIFY(!page.newFencePopover()->isVisible());

        // Pointing back at the real workspace enables the button again without reshowing the page.
        restoreWith(*f.store, [&](auto& state) { state.activeWorkspaceID = desk; });
        QVERIFY(!button->isDisabled());
    }

    // -- creating a workspace --------------------------------------------------------------

    // A blank name is "新工作区"; any other name is kept as typed, spaces and all. The new
    // workspace becomes active at once, so the grid empties; the selected fence stays.
    void newWorkspace_data()
    {
        // The name as typed; expectedName is what the workspace must carry afterwards.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expectedName");
        QTest::newRow("empty") << QString() << u"新工作区"_s;
        QTest::newRow("blank") << u"   "_s << u"新工作区"_s;
        // Unlike a fence title, a workspace name is not trimmed: the blanks around it stay.
        QTest::newRow("padded") << u"  工作室  "_s << u"  工作室  "_s;
        QTest::newRow("plain") << u"旅行 & 照片"_s << u"旅行 & 照片"_s;
    }

    void newWorkspace()
    {
        QFETCH(QString, name);
        QFETCH(QString, expectedName);
        PageFixture f;
        const QUuid desk = f.addWorkspace(u"桌面"_s);
        const FenceModel fence = f.addFence(desk, u"收件箱"_s);
        // Selected before the page is shown, to check that switching to the new workspace leaves
        // this selection alone.
        f.store->selectFence(fence.id);
        WorkspacesAndFencesTabView& page = f.showPage();
        QCOMPARE(page.fenceCards().size(), 1);

        page.newWorkspaceButton()->click();
        NewWorkspacePopover* popover = page.newWorkspacePopover();
        QVERIFY(popover->isVisible());
        QCOMPARE(popover->windowFlags() & (Qt::Tool | Qt::FramelessWindowHint), Qt::Tool | Qt::FramelessWindowHint);
        // The defaults of a popover that was never used: cerulean tint and the tahoeAurora
        // wallpaper.
        QCOMPARE(popover->tint(), FenceTintPalette::cerulean);
        QCOMPARE(popover->wallpaper(), WallpaperPreset::tahoeAurora);
        popover->nameField()->setText(name);
        // The pickers are combo boxes set by their visible text; the assertions below show which
        // presets those entries carry.
        popover->wallpaperPicker()->setCurrentIndex(popover->wallpaperPicker()->findText(u"深海夜幕"_s));
        popover->tintPicker()->setCurrentIndex(popover->tintPicker()->findText(u"青瓷薄荷"_s));
        popover->confirmButton()->click();

        QVERIFY(!popover->isVisible());
        QCOMPARE(f.store->workspaces().size(), 2);
        const WorkspaceProfile made = f.store->workspaces().last();
        QCOMPARE(made.name, expectedName);
        // The symbol is fixed for workspaces made here, whatever was typed or picked.
        QCOMPARE(made.symbolName, u"square.stack.3d.up.fill"_s);
        QCOMPARE(made.accentTint, FenceTintPalette::mint);
        QCOMPARE(made.wallpaperPreset, WallpaperPreset::midnightOcean);
        // The new workspace is active at once, while the fence selected in the old one is still
        // the selection.
        QCOMPARE(f.store->activeWorkspaceID(), made.id);
        QCOMPARE(f.store->selectedFenceID(), std::optional(fence.id));

        const MorvanteelBackupDocument saved = f.savedState();
        QCOMPARE(saved.activeWorkspaceID, made.id);
        // Saved in the same step: the state file already has the new active id and the same
        // workspace.
        QCOMPARE(saved.workspaces.last(), made);

        // The grid shows only the active workspace's fences, and the new one has none.
        QVERIFY(page.fenceCards().isEmpty());
        // New workspace cards are added after the existing ones, in the store's order.
        QCOMPARE(f.cardNames(), (QStringList{u"桌面"_s, expectedName}));
        WorkspaceCardView* card = page.workspaceCard(made.id);
        QVERIFY(card && card->isActive());
        QVERIFY(!card->currentBadge()->isHidden());
        QVERIFY(page.workspaceCard(desk)->currentBadge()->isHidden());
        // The summary is compared with summaryText itself, so only its inputs are checked: the new
        // name and a count of 0.
        QCOMPARE(page.summaryLabel()->text(), WorkspacesAndFencesTabView::summaryText(expectedName, 0));

        // The next one starts with an empty name but the same tint and wallpaper.
        page.newWorkspaceButton()->click();
        QCOMPARE(popover->name(), QString());
        QCOMPARE(popover->tint(), FenceTintPalette::mint);
        QCOMPARE(popover->wallpaper(), WallpaperPreset::midnightOcean);
    }

    // -- workspace cards ---------------------------------------------------------------------

    // With one workspace nothing can be deleted or moved; with more, every card (the active one
    // too) has its trash button, and a fence's menu lists every workspace but the active one.
    void workspaceCount_data()
    {
        // The first name becomes the active workspace, since addWorkspace activates only the
        // first.
        QTest::addColumn<QStringList>("names");
        QTest::newRow("one") << QStringList{u"桌面"_s};
        QTest::newRow("two") << QStringList{u"桌面"_s, u"归档"_s};
        QTest::newRow("three") << QStringList{u"桌面"_s, u"归档"_s, u"R&D 项目"_s};
    }

    void workspaceCount()
    {
        QFETCH(QStringList, names);
        PageFixture f;
        QList<QUuid> ids;
        for (const QString& name : names)
            ids.append(f.addWorkspace(name));
        // The fence lives in the active workspace, so its menu lists every other workspace as a
        // place to move it.
        const FenceModel fence = f.addFence(ids.first(), u"收件箱"_s);
        WorkspacesAndFencesTabView& page = f.showPage();

        QCOMPARE(f.cardNames(), names);
        const bool several = names.size() >= 2;
        // The trash button shows on every card, the active one included, exactly when there are
        // two or more workspaces.
        for (WorkspaceCardView* card : page.workspaceCards())
            QCOMPARE(!card->trashButton()->isHidden(), several);

        std::unique_ptr<QMenu> menu(page.createFenceMenu(fence.id, &page));
        QVERIFY(menu);
        // Lock and pin always come first; the move entry only appears with two or more workspaces,
        // and a separator always precedes delete.
        QStringList expected{u"锁定位置"_s, u"置顶显示"_s};
        if (several)
            expected.append(u"移动至工作区"_s);
        expected.append({u"—"_s, u"删除围栏"_s});
        QCOMPARE(PageFixture::menuTexts(*menu), expected);
        QMenu* move = f.moveSubmenu(*menu);
        QCOMPARE(move != nullptr, several);
        if (move) {
            QStringList others;
            // Each action text passes through shownMenuText before it is compared with the plain
            // names.
            for (QAction* action : move->actions())
                others.append(shownMenuText(action->text()));
            // The submenu leaves out the active workspace and keeps the store's order for the
            // others.
            QCOMPARE(others, names.mid(1));
        }
    }

    // The menu's entries carry the symbols of their meaning, and flip with the fence's state.
    void fenceMenuFollowsTheFence()
    {
        PageFixture f;
        const QUuid desk = f.addWorkspace(u"桌面"_s);
        f.addWorkspace(u"归档"_s);
        FenceModel fence = f.addFence(desk, u"收件箱"_s);
        WorkspacesAndFencesTabView& page = f.showPage();

        // Makes a fresh menu each time, so the symbols read reflect the fence as stored at that
        // moment; separators are skipped.
        const auto symbols = [&] {
            std::unique_ptr<QMenu> menu(page.createFenceMenu(fence.id, &page));
            QStringList names;
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator())
                    names.append(action->property("symbolName").toString());
            }
            return names;
        };
        QCOMPARE(symbols(), (QStringList{u"lock"_s, u"pin"_s, u"arrow.right.square"_s, u"trash"_s}));
        fence.isLocked = true;
        fence.isPinned = true;
        // Locking and pinning through the store flips the first two entries' symbols and texts in
        // menus made afterwards.
        f.store->updateFence(fence);
        QCOMPARE(symbols(), (QStringList{u"lock.open"_s, u"pin.slash"_s, u"arrow.right.square"_s, u"trash"_s}));
        std::unique_ptr<QMenu> menu(page.createFenceMenu(fence.id, &page));
        QCOMPARE(menu->actions().first()->text(), u"解锁位置"_s);
        QCOMPARE(menu->actions().at(1)->text(), u"取消置顶"_s);
        // An id no fence has yields no menu at all, which is why triggerMenuItem checks for null.
        QVERIFY(!page.createFenceMenu(newUuid(), &page));
    }

    // The "ellipsis.circle" button opens the menu below itself.
    void menuButtonOpensTheMenu()
    {
        PageFixture f;
        const QUuid desk = f.addWorkspace(u"桌面"_s);
        const FenceModel fence = f.addFence(desk, u"收件箱"_s);
        WorkspacesAndFencesTabView& page = f.showPage();
        PortalPlainButton* button = page.fenceCard(fence.id)->menuButton();
        QCOMPARE(button->symbolName(), u"ellipsis.circle"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        // The menu opens as a popup after the click, so the test waits for the active popup widget
        // to become a QMenu.
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QCOMPARE(menu->actions().first()->text(), u"锁定位置"_s);
        // Accepts the menu either at or below the button's bottom edge or at or above its top,
        // with one pixel of slack each way.
        QVERIFY(menu->geometry().top() >= button->mapToGlobal(QPoint(0, button->height())).y() - 1
                || menu->geometry().bottom() <= button->mapToGlobal(QPoint(0, 0)).y() + 1);
        // Closed here so the popup does not remain active after the test.
        menu->close();
    }

    // A tap on a card switches to its workspace, also on the active card, which clears the
    // selected fence; a tap on the trash button deletes and does not switch.
    void tappingCards()
    {
        PageFixture f;
        const QUuid desk = f.addWorkspace(u"桌面"_s);
        const QUuid archive = f.addWorkspace(u"归档"_s);
        const FenceModel fence = f.addFence(desk, u"收件箱"_s);
        const FenceModel archived = f.addFence(archive, u"旧文件"_s);
        // Selected before the page is shown, so the first tap below is the one that clears it.
        f.store->selectFence(fence.id);
        WorkspacesAndFencesTabView& page = f.showPage();

        WorkspaceCardView* active = page.workspaceCard(desk);
        // A tap on the already active card keeps that workspace active but clears the selected
        // fence, and the state is saved.
        QTest::mouseClick(active, Qt::LeftButton, {}, plainPointOf(*active));
        QCOMPARE(f.store->activeWorkspaceID(), desk);
        QCOMPARE(f.store->selectedFenceID(), std::nullopt);
        QCOMPARE(f.savedState().activeWorkspaceID, desk);

        WorkspaceCardView* other = page.workspaceCard(archive);
        // Switching shows only the archive's fences in the grid, and the active flag moves between
        // the two cards.
        QTest::mouseClick(other, Qt::LeftButton, {}, plainPointOf(*other));
        QCOMPARE(f.store->activeWorkspaceID(), archive);
        QCOMPARE(f.savedState().activeWorkspaceID, archive);
        QCOMPARE(f.shownFenceIDs(), QList<QUuid>{archived.id});
        QVERIFY(other->isActive() && !active->isActive());

        // The trash of the card that is not active: gone with its fences, the active one stays.
        const QPointer<WorkspaceCardView> doomed(active);
        QTest::mouseClick(active->trashButton(), Qt::LeftButton);
        QCOMPARE(f.store->activeWorkspaceID(), archive);
        QCOMPARE(f.cardNames(), QStringList{u"归档"_s});
        // Deleting a workspace also removes its fences from the store and from the saved file.
        QVERIFY(!f.store->fence(fence.id));
        const MorvanteelBackupDocument saved = f.savedState();
        QCOMPARE(saved.workspaces.size(), 1);
        QCOMPARE(saved.fences.size(), 1);
        QTRY_VERIFY(!doomed);
        // One workspace is left, so its trash button hides.
        QVERIFY(page.workspaceCard(archive)->trashButton()->isHidden());
    }

    // "当前活动工作区：<name> · 共 <n> 个桌面围栏", "默认" and 0 without a workspace; it follows the
    // store in place.
    void summaryLine()
    {
        // Without an active workspace the summary uses "默认" and a count of 0.
        QCOMPARE(WorkspacesAndFencesTabView::summaryText(std::nullopt, 0), u"当前活动工作区：默认 · 共 0 个桌面围栏"_s);

        PageFixture f;
        // The page is shown over an empty store, so its summary starts from the fallback text.
        WorkspacesAndFencesTabView& page = f.showPage();
        GlassTextLabel* summary = page.summaryLabel();
        QCOMPARE(summary->text(), u"当前活动工作区：默认 · 共 0 个桌面围栏"_s);

        const QUuid desk = f.addWorkspace(u"桌面"_s);
        QCOMPARE(summary->text(), u"当前活动工作区：桌面 · 共 0 个桌面围栏"_s);
        f.addFence(desk, u"一"_s);
        f.addFence(desk, u"二"_s, 1);
        const QUuid archive = f.addWorkspace(u"归档"_s);
        f.addFence(archive, u"三"_s);
        // The same label object throughout: the page edits its text instead of making a new one.
        QCOMPARE(page.summaryLabel(), summary);
        // Only fences of the active workspace are counted: 2 for the desk, while the archive's one
        // is left out.
        QCOMPARE(summary->text(), u"当前活动工作区：桌面 · 共 2 个桌面围栏"_s);
        // Each workspace card's detail line counts that workspace's fences: 2 here, 1 for the
        // archive.
        QCOMPARE(page.workspaceCard(desk)->detailLabel()->text(), u"琥珀暮色 · 2 个围栏"_s);
        QCOMPARE(page.workspaceCard(archive)->detailLabel()->text(), u"琥珀暮色 · 1 个围栏"_s);
        // Switching workspaces updates the summary to the archive's name and its single fence.
        f.store->switchWorkspace(archive);
        QCOMPARE(summary->text(), u"当前活动工作区：归档 · 共 1 个桌面围栏"_s);
    }

    // -- fence cards -------------------------------------------------------------------------

    // Each menu entry changes its one thing, saved to the state file at once.
    void fenceMenuActions_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("lock") << u"锁定位置"_s;
        QTest::newRow("pin") << u"置顶显示"_s;
        // The move row triggers the submenu entry named after the target workspace, which
        // triggerMenuItem finds by recursing into submenus.
        QTest::newRow("move") << u"归档"_s;
        QTest::newRow("delete") << u"删除围栏"_s;
    }

    void fenceMenuActions()
    {
        QFETCH(QString, item);
        PageFixture f;
        const QUuid desk = f.addWorkspace(u"桌面"_s);
        const QUuid archive = f.addWorkspace(u"归档"_s);
        const FenceModel fence = f.addFence(desk, u"收件箱"_s);
        const FenceModel neighbour = f.addFence(desk, u"邻居"_s, 1);
        WorkspacesAndFencesTabView& page = f.showPage();
        // Selected after the panels have shown: a panel made key selects its own fence.
        QCoreApplication::processEvents();
        f.store->selectFence(fence.id);
        const QPointer<FenceCardView> card(page.fenceCard(fence.id));
        // Advanced by 60 seconds so that an action's updatedAt stamp differs from the creation
        // time and can be checked exactly.
        f.clock = f.clock.addSecs(60);

        QVERIFY(f.triggerMenuItem(fence.id, item));

        const std::optional<FenceModel> saved = f.savedFence(fence.id);
        // The neighbour must be saved exactly as it was made: only the fence acted on changes.
        QCOMPARE(f.savedFence(neighbour.id), std::optional(neighbour));
        if (item == u"删除围栏"_s) {
            QVERIFY(!saved);
            QVERIFY(!f.store->fence(fence.id));
            QCOMPARE(f.store->selectedFenceID(), std::nullopt);
        } else {
            QVERIFY(saved);
            // Starts from the fence as made and sets only what this row's action changes, plus the
            // new stamp, so any other change fails the comparison.
            FenceModel expected = fence;
            expected.updatedAt = f.clock;
            expected.isLocked = item == u"锁定位置"_s;
            expected.isPinned = item == u"置顶显示"_s;
            if (item == u"归档"_s)
                expected.workspaceID = archive;
            QCOMPARE(*saved, expected);
            QCOMPARE(f.store->fence(fence.id), saved);
        }
        // Deleting and moving both take the fence out of the desk's grid; lock and pin keep it and
        // its card.
        const bool leaves = item == u"删除围栏"_s || item == u"归档"_s;
        QCOMPARE(f.shownFenceIDs(), leaves ? QList<QUuid>{neighbour.id} : (QList<QUuid>{fence.id, neighbour.id}));
        if (leaves)
            QTRY_VERIFY(!card);
        else
            QCOMPARE(page.fenceCard(fence.id), card.data());
        // The archive card's count rises to 1 only when the fence was moved there.
        QCOMPARE(page.workspaceCard(archive)->detailLabel()->text(),
                 item == u"归档"_s ? u"琥珀暮色 · 1 个围栏"_s : u"琥珀暮色 · 0 个围栏"_s);
    }

    // A card drawn before the fence moved on the desktop must not write the old frame back:
    // the lock reads the fence at the moment it is pressed.
    void lockKeepsAFrameMovedAfterTheCardWasDrawn()
    {
        PageFixture f;
        const QUuid desk = f.addWorkspace(u"桌面"_s);
        const FenceModel fence = f.addFence(desk, u"收件箱"_s);
        WorkspacesAndFencesTabView& page = f.showPage();
        QVERIFY(page.fenceCard(fence.id));
        // The menu is built while the fence still has its original frame, before the store moves
        // it.
        std::unique_ptr<QMenu> menu(page.createFenceMenu(fence.id, &page));

        const FenceFrameRect moved{640, 120, 360, 300};
        // Moved and saved after the menu exists; a lock that reused the fence read when the menu
        // was built would write the old frame back.
        f.store->updateDesktopFrame(fence.id, moved);
        f.store->save();
        // Triggered directly rather than through triggerMenuItem, which would build a new menu and
        // miss the case.
        for (QAction* action : menu->actions()) {
            if (action->text() == u"锁定位置"_s)
                action->trigger();
        }
        QCoreApplication::processEvents();

        QVERIFY(f.store->fence(fence.id)->isLocked);
        QCOMPARE(asRect(f.store->fence(fence.id)->desktopFrame), asRect(moved));
        const std::optional<FenceModel> saved = f.savedFence(fence.id);
        QVERIFY(saved && saved->isLocked);
        QCOMPARE(asRect(saved->desktopFrame), asRect(moved));

        // The same for the pin, with the frame changed through the published list.
        QList<FenceModel> fences = f.store->fences();
        fences.first().desktopFrame = {20, 40, 300, 260};
        QVERIFY(restoreWith(*f.store, [&](auto& state) { state.fences = fences; }));
        QVERIFY(f.triggerMenuItem(fence.id, u"置顶显示"_s));
        QVERIFY(f.savedFence(fence.id)->isPinned);
        // Pinning must also keep the lock set by the first part.
        QVERIFY(f.savedFence(fence.id)->isLocked);
        QCOMPARE(asRect(f.savedFence(fence.id)->desktopFrame), QRectF(20, 40, 300, 260));
    }

    // The card's buttons go to the panel manager and the shell's callbacks, and the card shows
    // the outcome in place.
    void fenceCardButtons()
    {
        PageFixture f;
        const QUuid desk = f.addWorkspace(u"桌面"_s);
        const FenceModel fence = f.addFence(desk, u"收件箱"_s);
        const FenceModel other = f.addFence(desk, u"邻居"_s, 1);
        WorkspacesAndFencesTabView& page = f.showPage();
        FenceCardView* card = page.fenceCard(fence.id);
        // A new fence is expanded: its badge, button title and chevron all show the expanded
        // state.
        QCOMPARE(card->stateBadge()->text(), u"已展开"_s);
        QCOMPARE(card->collapseButton()->title(), u"卷起"_s);
        QCOMPARE(card->collapseButton()->systemImage(), std::optional(u"chevron.up"_s));
        QCOMPARE(card->detailLabel()->text(), FenceCardView::detailText(fence));
        // The detail text starts with the tab kind's name and the tab count; it is compared with
        // detailText and with that prefix.
        QVERIFY(card->detailLabel()->text().startsWith(u"澄栩便签 · 1 标签 · "_s));

        // Collapsing goes to the store and the file at once, and the same card flips its badge,
        // title and chevron.
        card->collapseButton()->click();
        QVERIFY(f.store->fence(fence.id)->isCollapsed);
        QVERIFY(f.savedFence(fence.id)->isCollapsed);
        QCOMPARE(page.fenceCard(fence.id), card);
        QCOMPARE(card->stateBadge()->text(), u"已卷起"_s);
        QCOMPARE(card->collapseButton()->title(), u"展开"_s);
        QCOMPARE(card->collapseButton()->systemImage(), std::optional(u"chevron.down"_s));

        // "定位" brings it back out.
        card->revealButton()->click();
        QVERIFY(!f.store->fence(fence.id)->isCollapsed);

        // Roll up and expand act on every fence in the workspace, both of the two here.
        page.rollUpAllButton()->click();
        QVERIFY(f.store->fence(fence.id)->isCollapsed && f.store->fence(other.id)->isCollapsed);
        page.expandAllButton()->click();
        QVERIFY(!f.store->fence(fence.id)->isCollapsed && !f.store->fence(other.id)->isCollapsed);

        card->inspectButton()->click();
        QCOMPARE(f.inspected, QList<QUuid>{fence.id});
        // The search button only ever asks to show spot search, never to toggle it.
        page.searchButton()->click();
        // Shown, never hidden.
        QCOMPARE(f.asked.spotSearchShown.count(), 1);
        QVERIFY(f.asked.spotSearchToggled.isEmpty());

        // The selection highlights its card only.
        f.store->selectFence(other.id);
        QVERIFY(!card->modifier().isHighlighted);
        QVERIFY(page.fenceCard(other.id)->modifier().isHighlighted);
    }

    // Store changes reach the same cards: renamed, reordered, added and removed in place.
    void cardsAreUpdatedInPlace()
    {
        PageFixture f;
        const QUuid desk = f.addWorkspace(u"桌面"_s);
        const QUuid archive = f.addWorkspace(u"归档"_s);
        const FenceModel first = f.addFence(desk, u"一"_s, 0);
        const FenceModel second = f.addFence(desk, u"二"_s, 1);
        WorkspacesAndFencesTabView& page = f.showPage();
        // Pointers taken now are compared after each store change to prove the page reuses its
        // widgets.
        FenceCardView* firstCard = page.fenceCard(first.id);
        FenceCardView* secondCard = page.fenceCard(second.id);
        WorkspaceCardView* deskCard = page.workspaceCard(desk);
        WorkspaceCardView* archiveCard = page.workspaceCard(archive);

        f.store->renameFence(first.id, u"改名"_s);
        QCOMPARE(page.fenceCard(first.id), firstCard);
        QCOMPARE(firstCard->titleLabel()->text(), u"改名"_s);

        QList<FenceModel> fences = f.store->fences();
        // The first fence's order rises from 0 to 5, past the second's 1, so the cards swap places
        // without being replaced.
        fences[0].bentoOrder = 5;
        QVERIFY(restoreWith(*f.store, [&](auto& state) { state.fences = fences; }));
        QCOMPARE(page.fenceCards(), (QList<FenceCardView*>{secondCard, firstCard}));

        QList<WorkspaceProfile> workspaces = f.store->workspaces();
        // Workspace cards follow the order of the store's list; reversing it and renaming one
        // reorders and relabels the same cards.
        std::reverse(workspaces.begin(), workspaces.end());
        workspaces.first().name = u"归档 2"_s;
        restoreWith(*f.store, [&](auto& state) { state.workspaces = workspaces; });
        QCOMPARE(page.workspaceCards(), (QList<WorkspaceCardView*>{archiveCard, deskCard}));
        QCOMPARE(archiveCard->nameLabel()->text(), u"归档 2"_s);

        // Order 9 puts the new fence last; its card is added among the old ones and shown.
        const FenceModel third = f.addFence(desk, u"三"_s, 9);
        QCOMPARE(page.fenceCards().size(), 3);
        QCOMPARE(page.fenceCards().last()->fenceID(), third.id);
        QCOMPARE(page.fenceCard(first.id), firstCard);
        QVERIFY(page.fenceCard(third.id)->isVisible());
    }

    // -- layout ------------------------------------------------------------------------------

    // As many columns of 270 or more as fit with 12 between them, each at most 360, centred.
    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("columnWidth");
        // Below the 270 minimum there is still one column, as wide as the space itself.
        QTest::newRow("narrow") << 200 << 1 << 200;
        // One column, since two need 2 × 270 + 12 = 552; 500 would fit but the width is capped at
        // 360.
        QTest::newRow("one, capped") << 500 << 1 << 360;
        // 2 × 270 + 12 = 552 exactly: two columns of (552 − 12) / 2 = 270.
        QTest::newRow("two just fit") << 552 << 2 << 270;
        // Three would need 834, so two of (700 − 12) / 2 = 344.
        QTest::newRow("two") << 700 << 2 << 344;
        // (800 − 12) / 2 = 394 is over the maximum, so each column is 360 and the rest is shared
        // as margin.
        QTest::newRow("two, capped") << 800 << 2 << 360;
        // 3 × 270 + 24 = 834 fits, four would need 1116: three of (900 − 24) / 3 = 292.
        QTest::newRow("three") << 900 << 3 << 292;
        // 1116 fits, five would need 1398: four of (1200 − 36) / 4 = 291, rounded down.
        QTest::newRow("four") << 1200 << 4 << 291;
    }

    void gridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, columnWidth);
        // Minimum column width, maximum column width and gap, the same numbers the page's grid is
        // expected to use.
        AdaptiveGridLayout layout(270, 360, 12);
        QCOMPARE(layout.columnCount(width), columns);
        QCOMPARE(layout.columnWidth(width), columnWidth);
    }

    void gridPlacesCardsInRows()
    {
        PageFixture f;
        const QUuid desk = f.addWorkspace(u"桌面"_s);
        for (int i = 0; i < 3; ++i)
            f.addFence(desk, u"围栏 %1"_s.arg(i), i);
        // At 760 the grid's width, the page's less its margins, is expected to give exactly two
        // columns.
        WorkspacesAndFencesTabView& page = f.showPage(QSize(760, 700));
        const QList<FenceCardView*> cards = page.fenceCards();
        QCOMPARE(cards.size(), 3);
        // The grid's own width, taken from the cards' parent, because the layout works from that
        // and not from the page.
        const int gridWidth = cards.first()->parentWidget()->width();
        const int columnWidth = page.fenceGrid()->columnWidth(gridWidth);
        QCOMPARE(page.fenceGrid()->columnCount(gridWidth), 2);
        for (FenceCardView* card : cards)
            QCOMPARE(card->width(), columnWidth);
        QCOMPARE(cards.at(0)->y(), cards.at(1)->y());
        // QRect::right() is x + width − 1, so one more is added back to get the gap, which must be
        // 12.
        QCOMPARE(cards.at(1)->x() - cards.at(0)->geometry().right() - 1, 12);
        QCOMPARE(cards.at(2)->y(), cards.at(0)->geometry().bottom() + 1 + 12);
        QCOMPARE(cards.at(2)->x(), cards.at(0)->x());
        // Centred: as much room on either side.
        QVERIFY(std::abs(cards.at(0)->x() - (gridWidth - 1 - cards.at(1)->geometry().right())) <= 1);

        // Wider, and the columns follow.
        page.resize(1300, 700);
        // A wider page gives room for more columns, so the third card moves up to the first row;
        // the relayout may be deferred, hence the wait.
        QTRY_COMPARE(cards.at(2)->y(), cards.at(0)->y());
    }

    // Of many fences only the cards in view are made whole; the others are made as they scroll
    // into view, showing what was set before, and the rows keep their places meanwhile.
    void cardsAreMadeAsTheyComeIntoView()
    {
        PageFixture f;
        const QUuid desk = f.addWorkspace(u"桌面"_s);
        QList<FenceModel> fences;
        // Thirty fences in one workspace, far more than one view of two columns can hold.
        for (int i = 0; i < 30; ++i)
            fences.append(f.addFence(desk, u"围栏 %1"_s.arg(i), i));
        WorkspacesAndFencesTabView& page = f.showPage(QSize(760, 600));
        QWidget* viewport = page.scrollArea()->viewport();
        QWidget* grid = page.fenceGrid()->parentWidget();
        const auto inView = [&](const FenceCardView* card) {
            // The viewport's rectangle mapped into the grid's coordinates, so card geometry can be
            // tested against what is actually on screen.
            return QRect(grid->mapFrom(viewport, QPoint(0, 0)), viewport->size()).intersects(card->geometry());
        };
        const auto madeCards = [&] {
            QList<int> made;
            const QList<FenceCardView*> cards = page.fenceCards();
            for (int i = 0; i < cards.size(); ++i) {
                if (cards.at(i)->hasContent())
                    made.append(i);
            }
            return made;
        };
        const QList<FenceCardView*> cards = page.fenceCards();
        QCOMPARE(cards.size(), 30);
        // Cards are filled in after the first layout, so the test waits until the top card is both
        // in view and made.
        QTRY_VERIFY(inView(cards.first()) && cards.first()->hasContent());
        // Those in view are made; those a whole view further down are not (the page may have
        // shown a few more while it was first laid out).
        const int viewBottom = grid->mapFrom(viewport, QPoint(0, viewport->height())).y();
        for (const FenceCardView* card : cards) {
            if (inView(card))
                QVERIFY(card->hasContent());
            else if (card->y() > viewBottom + viewport->height())
                QVERIFY(!card->hasContent());
        }
        // The last card must lie beyond that margin, or the scrolling part below would prove
        // nothing.
        QVERIFY(cards.last()->y() > viewBottom + viewport->height());
        const QList<int> madeAtFirst = madeCards();
        // A card not yet made is as tall as one made: the rows stand where they will.
        QCOMPARE(cards.last()->height(), cards.first()->height());
        const int lastY = cards.last()->y();

        // Renamed while its card is still unmade, to check that the content made later shows the
        // current title.
        f.store->renameFence(fences.last().id, u"最后一个"_s);
        page.scrollArea()->verticalScrollBar()->setValue(page.scrollArea()->verticalScrollBar()->maximum());
        QVERIFY(inView(cards.last()));
        QVERIFY(cards.last()->hasContent());
        // Making the card on scroll leaves its position unchanged.
        QCOMPARE(cards.last()->y(), lastY);
        QCOMPARE(cards.last()->titleLabel()->text(), u"最后一个"_s);
        QVERIFY(cards.last()->titleLabel()->isVisible());
        QVERIFY(cards.last()->revealButton()->isVisible());
        // Made once, kept: the cards passed over stay as they were.
        for (int index : madeAtFirst)
            QVERIFY(cards.at(index)->hasContent());
        // Scrolling straight to the bottom skips the middle rows, so not every card has been made.
        QVERIFY(madeCards().size() < cards.size());

        // Asked for, a card's parts are made at once, with what it shows.
        FenceCardView* middle = nullptr;
        // Picks the last card still unmade, which after the scroll lies somewhere in the middle.
        for (FenceCardView* card : cards) {
            if (!card->hasContent())
                middle = card;
        }
        QVERIFY(middle);
        // Asking an unmade card for a part makes its content at once, showing the expanded state
        // and the store's title.
        QCOMPARE(middle->stateBadge()->text(), FenceCardView::stateText(false));
        QVERIFY(middle->hasContent());
        QCOMPARE(middle->titleLabel()->text(), f.store->fence(middle->fenceID())->title);
    }

    // The strip scrolls sideways when the cards do not fit; the page scrolls down.
    void stripAndPageScroll()
    {
        PageFixture f;
        // Eight workspaces, more cards than the strip can show side by side at 760.
        for (int i = 0; i < 8; ++i)
            f.addWorkspace(u"工作区 %1"_s.arg(i));
        const QUuid desk = f.store->workspaces().first().id;
        for (int i = 0; i < 12; ++i)
            f.addFence(desk, u"围栏 %1"_s.arg(i), i);
        WorkspacesAndFencesTabView& page = f.showPage(QSize(760, 600));
        QScrollArea* strip = page.workspaceStrip();
        // The strip has no visible horizontal scroll bar but still a positive range, so it scrolls
        // sideways, and none vertically.
        QCOMPARE(strip->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(strip->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(strip->verticalScrollBar()->maximum(), 0);
        // Workspace cards keep their fixed width instead of shrinking to fit the strip.
        QCOMPARE(page.workspaceCards().first()->width(), WorkspaceCardView::cardWidth);
        // Twelve fences overflow the page vertically, while it never scrolls sideways.
        QVERIFY(page.scrollArea()->verticalScrollBar()->maximum() > 0);
        QCOMPARE(page.scrollArea()->horizontalScrollBar()->maximum(), 0);
    }

    // -- pictures for people ------------------------------------------------------------------

    // The shell builds this page for its workspaces case.
    void theShellShowsThePage()
    {
        PageFixture f;
        f.addWorkspace(u"桌面"_s);
        // Its own commands and services, not the fixture's, since no page from showPage is
        // involved here.
        DesktopCommands commands;
        FakeDesktopServices services;
        DesktopPanelManager manager(*f.store, commands, services, f.environment);
        // The shell pinned to the workspaces tab by fixedPage, building its page through
        // makeControlCenterPage.
        ControlCenterView view(*f.store, manager, services, fixedPage(), commands, f.environment, &makeControlCenterPage);
        QVERIFY(qobject_cast<WorkspacesAndFencesTabView*>(view.currentPage()));
    }

    void screenshots()
    {
        // MORVANTEEL_BUILD_DIR comes from the build; the pictures go into its screens folder.
        const QString folder = QStringLiteral(MORVANTEEL_BUILD_DIR "/screens");
        QVERIFY(QDir().mkpath(folder));
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            // A seeded store for each scheme, so both pictures show the same realistic content.
            PageFixture f(Seeding::enabled);
            f.environment.setColorScheme(scheme);
            // At least two active fences are needed, so the pictures show more than one card and a
            // selection.
            QVERIFY(f.store->activeFences().size() >= 2);
            f.store->selectFence(f.store->activeFences().first().id);
            DesktopCommands commands;
            FakeDesktopServices services;
            DesktopPanelManager manager(*f.store, commands, services, f.environment);
            ControlCenterView view(*f.store, manager, services, fixedPage(), commands, f.environment,
                                   &makeControlCenterPage);
            view.resize(1180, 860);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            auto* page = qobject_cast<WorkspacesAndFencesTabView*>(view.currentPage());
            QVERIFY(page);
            const QString suffix = scheme == ColorScheme::dark ? u"dark"_s : u"light"_s;

            // Grabbed after exposure, so the picture holds the laid-out page as shown.
            const QImage shot = view.grab().toImage();
            QVERIFY(shot.save(folder + u"/workspaces-page-"_s + suffix + u".png"_s));
            // The cards are drawn over the backdrop: their glass is not the backdrop's colour.
            const FenceCardView* card = page->fenceCards().first();
            const QPoint onCard = card->mapTo(&view, QPoint(card->width() - 8, card->height() / 2));
            const QPoint besideCards = page->mapTo(&view, QPoint(page->width() - 30, page->height() - 30));
            // Widget positions are in logical pixels while the image is in device pixels, so both
            // points are scaled by the image's devicePixelRatio before reading.
            QVERIFY(shot.pixel(onCard * shot.devicePixelRatio()) != shot.pixel(besideCards * shot.devicePixelRatio()));

            page->newFenceButton()->click();
            QVERIFY(page->newFencePopover()->grab().save(folder + u"/workspaces-new-fence-"_s + suffix + u".png"_s));
            // Hidden before the workspace popover opens, so the two pictures do not overlap.
            page->newFencePopover()->hide();
            page->newWorkspaceButton()->click();
            QVERIFY(page->newWorkspacePopover()->grab().save(folder + u"/workspaces-new-workspace-"_s + suffix
                                                              + u".png"_s));
        }
    }
};

// QTEST_MAIN provides the QApplication that the widgets, popups and window exposure here need.
QTEST_MAIN(WorkspacesPageTest)
#include "tst_workspacespage.moc"
