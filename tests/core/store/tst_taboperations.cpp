/*
 * Checks the store's operations on tabs and tab content: selecting, adding and removing tabs,
 * adding, toggling and deleting tasks, adding and removing items, note text, and changes through
 * updateActiveTab. Scene builds an unseeded store with one workspace, adds fences by restore and
 * save, and moves the clock on after each save, so the next save carries a stamp of its own;
 * savedNow then proves the state file holds the current fences stamped with the current clock.
 * Data-driven tests pass operations and tab checks as std::function values, registered as
 * metatypes. Accepted operations are expected to touch the fence's updatedAt and save once,
 * counted by reloader requests; refused ones change and save nothing.
 */
#include "support/StoreFixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace mv;

namespace {

// An open task with a fresh id and the given creation time, not completed and with no completion
// time.
FenceChecklistTask task(const QString& title, const QDateTime& createdAt)
{
    return {newUuid(), title, false, createdAt, std::nullopt, false};
}

// A URL item with a fresh id; it starts unpinned, which pinningAnItemThroughTheActiveTab relies
// on.
FenceItem item(const QString& title)
{
    return {newUuid(), title, std::nullopt, FenceItemKind::url, QStringLiteral("https://example.org"),
            QStringLiteral("link"), std::nullopt, false, std::nullopt};
}

// A store without the seed holding one workspace and the fences a test adds, saved once; the
// clock then moves on so that each later save has its own stamp.
struct Scene {
    // Owns the temporary folders and the clock the store stamps its saves with.
    StoreFixture f;
    std::unique_ptr<MorvanteelStore> store;
    // A fresh id per Scene; every fence addFence makes belongs to this workspace.
    QUuid workspaceID = newUuid();

    // The one workspace is made active and saved, so the state file exists before any test
    // operation runs.
    Scene()
    {
        store = f.makeStore(Seeding::disabled);
        restoreWith(*store, [&](auto& state) {
            state.workspaces = {{workspaceID, QStringLiteral("工作区"), QStringLiteral("star"), FenceTintPalette::mint,
                                 WallpaperPreset::tahoeAurora, f.clock}};
            state.activeWorkspaceID = workspaceID;
        });
        store->save();
        // After this tick the clock no longer equals the stamp of any earlier save, so savedNow
        // fails unless the operation under test saved.
        tick();
    }
    // A Scene owns its store through a unique pointer tied to this fixture, so it is neither
    // copied nor assigned.
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // A fence with the given tabs; activeTabID names the tab at `activeIndex`, or no tab at all
    // when the index is out of range.
    FenceModel addFence(QList<FenceTab> tabs, qsizetype activeIndex = 0)
    {
        // An index outside the list, such as -1, yields a fresh id that names no tab;
        // contentOperationsChangeTheFirstTabWhenTheActiveIdNamesNone depends on this.
        const QUuid active = activeIndex >= 0 && activeIndex < tabs.size() ? tabs[activeIndex].id : newUuid();
        // Creation and update times lie a day before the clock, so a test sees at once whether an
        // operation set updatedAt to the clock.
        FenceModel fence = FenceModel::make(newUuid(), workspaceID, QStringLiteral("围栏"), QStringLiteral("tray"), tabs,
                                            active, false, false, false, {10, 20, 300, 200}, {1, 2, 3, 4}, 0, 2,
                                            {FenceTintPalette::rose, 0.5, 10, 1, FenceDisplayDensity::grid, false, 0.4, true},
                                            f.clock.addDays(-1), f.clock.addDays(-1));
        QList<FenceModel> fences = store->fences();
        fences.append(fence);
        // QVERIFY returns from its enclosing function on failure, which must return void, so it
        // sits in a lambda inside this function that returns a FenceModel.
        [&] { QVERIFY(restoreWith(*store, [&](auto& state) { state.fences = fences; })); }();
        // Each added fence is saved and followed by a tick, so the operation under test writes the
        // next, distinct stamp.
        store->save();
        tick();
        return fence;
    }

    // value() throws when the fence is gone, so it suits only ids known to be stored.
    FenceModel stored(const FenceModel& fence) const { return store->fence(fence.id).value(); }
    void tick() { f.clock = f.clock.addSecs(60); }
    // The reloader's request count serves as the number of saves made so far.
    int saves() const { return f.reloader->requestCount(); }
    QByteArray stateBytes() const
    {
        // Saves may still be pending, so they are flushed before the file is read.
        store->flushPendingSaves();
        return StoreFixture::readFile(f.statePath());
    }

    // The state file holds the store's fences as of the current clock.
    bool savedNow() const
    {
        const auto document = decodeDocument(stateBytes());
        // Both the stamp and the fences must match; a file from an earlier save has the old stamp.
        return document && document.value().exportedAt == f.clock && document.value().fences == store->fences();
    }
};

using Operation = std::function<void(Scene&, const FenceModel& fence)>;
using TabCheck = std::function<bool(const FenceTab& tab)>;

} // namespace

// Registered so that QTest can hold these types as data columns and QFETCH can return them.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(TabCheck)
Q_DECLARE_METATYPE(mv::FenceKind)

class TabOperationsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void selectTabSavesEvenWhenAlreadyActive_data()
    {
        QTest::addColumn<int>("target");
        // Any tab of the fence becomes active, the fence is touched and saved; the one already
        // active as well.
        QTest::newRow("another tab") << 2;
        QTest::newRow("the active tab") << 0;
    }

    // Selecting a tab sets activeTabID and updatedAt and saves once, even when that tab was
    // already active.
    void selectTabSavesEvenWhenAlreadyActive()
    {
        QFETCH(int, target);
        Scene s;
        const FenceModel fence = s.addFence({plainTab(FenceKind::notes, QStringLiteral("一")), plainTab(FenceKind::curated, QStringLiteral("二")),
                                             plainTab(FenceKind::checklist, QStringLiteral("三"))});
        const int before = s.saves();
        s.store->selectTab(fence.id, fence.tabs[target].id);

        // Only the active tab and the stamp differ from the fence as added.
        FenceModel expected = fence;
        expected.activeTabID = fence.tabs[target].id;
        expected.updatedAt = s.f.clock;
        QCOMPARE(s.stored(fence), expected);
        QCOMPARE(s.saves(), before + 1);
        QVERIFY(s.savedNow());
    }

    void addTabStartsEmptyWithTheKindsLook_data()
    {
        QTest::addColumn<FenceKind>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expectedTitle");
        QTest::addColumn<QString>("symbol");
        // The tab is titled by the trimmed title, or the kind's title when blank, carries the
        // kind's symbol and no starting content; a portal without a path shows the desktop folder.
        QTest::newRow("portal") << FenceKind::portal << QString() << QStringLiteral("文件夹传送门") << QStringLiteral("folder.badge.gearshape");
        // Spaces and the newline around the title are trimmed away.
        QTest::newRow("curated") << FenceKind::curated << QStringLiteral(" 工具 \n") << QStringLiteral("工具") << QStringLiteral("square.grid.2x2.fill");
        QTest::newRow("notes") << FenceKind::notes << QStringLiteral("\t\n") << QStringLiteral("澄栩便签") << QStringLiteral("note.text");
        QTest::newRow("checklist") << FenceKind::checklist << QStringLiteral("  ") << QStringLiteral("待办清单") << QStringLiteral("checklist");
    }

    // The new tab is appended after the existing one, becomes the fence's active tab, and carries
    // default switches: hidden files off, extensions on, sorted by name ascending.
    void addTabStartsEmptyWithTheKindsLook()
    {
        QFETCH(FenceKind, kind);
        QFETCH(QString, title);
        QFETCH(QString, expectedTitle);
        QFETCH(QString, symbol);
        Scene s;
        const FenceModel fence = s.addFence({plainTab(FenceKind::curated, QStringLiteral("原有"))});

        const auto made = s.store->addTab(fence.id, title, kind);
        QVERIFY(made);
        FenceTab expected;
        expected.id = made->id;
        expected.title = expectedTitle;
        expected.symbolName = symbol;
        expected.kind = kind;
        // Only a portal gets the desktop folder when no path is passed.
        if (kind == FenceKind::portal)
            expected.portalPath = s.f.desktopPath();
        expected.showHiddenFiles = false;
        expected.showExtensions = true;
        expected.sortMode = FenceSortMode::nameAsc;
        QCOMPARE(*made, expected);

        const FenceModel now = s.stored(fence);
        QCOMPARE(now.tabs, (QList<FenceTab>{fence.tabs[0], expected}));
        QCOMPARE(now.activeTabID, made->id);
        QCOMPARE(now.updatedAt, s.f.clock);
        QVERIFY(s.savedNow());
    }

    // A path passed to addTab is kept for any kind, curated included, and each new tab becomes the
    // active one in turn.
    void addTabKeepsAGivenPath()
    {
        Scene s;
        const FenceModel fence = s.addFence({plainTab(FenceKind::notes, QStringLiteral("便签"))});
        const auto portal = s.store->addTab(fence.id, QStringLiteral("下载"), FenceKind::portal, QStringLiteral("/home/用户/下载"));
        const auto curated = s.store->addTab(fence.id, QStringLiteral("链接"), FenceKind::curated, QStringLiteral("/opt"));
        QCOMPARE(portal->portalPath, std::optional<QString>(QStringLiteral("/home/用户/下载")));
        QCOMPARE(curated->portalPath, std::optional<QString>(QStringLiteral("/opt")));
        QCOMPARE(s.stored(fence).tabs, (QList<FenceTab>{fence.tabs[0], *portal, *curated}));
        QCOMPARE(s.stored(fence).activeTabID, curated->id);
        QVERIFY(s.savedNow());

        // An unknown fence gets no tab.
        const int before = s.saves();
        // addTab returns no tab for an unknown fence, and no save happens.
        QVERIFY(!s.store->addTab(newUuid(), QStringLiteral("无"), FenceKind::notes));
        QCOMPARE(s.saves(), before);
    }

    void removeTabMovesTheActiveTabOnlyWhenItWentAway_data()
    {
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("expectedActive"); // index into the three tabs before the removal
        // Removing the active tab makes the first remaining tab active; removing another one
        // keeps the active tab.
        QTest::newRow("active middle") << 1 << 1 << 0;
        // Active tab 0 removed: tab 1 moves to the front and becomes active.
        QTest::newRow("active first") << 0 << 0 << 1;
        // Tab 0 removed while tab 2 is active: tab 2 stays active.
        QTest::newRow("inactive") << 2 << 0 << 2;
    }

    void removeTabMovesTheActiveTabOnlyWhenItWentAway()
    {
        QFETCH(int, active);
        QFETCH(int, removed);
        QFETCH(int, expectedActive);
        Scene s;
        const FenceModel fence = s.addFence({plainTab(FenceKind::notes, QStringLiteral("一")), plainTab(FenceKind::curated, QStringLiteral("二")),
                                             plainTab(FenceKind::checklist, QStringLiteral("三"))},
                                            active);
        s.store->removeTab(fence.id, fence.tabs[removed].id);

        QList<FenceTab> remaining = fence.tabs;
        remaining.removeAt(removed);
        const FenceModel now = s.stored(fence);
        QCOMPARE(now.tabs, remaining);
        QCOMPARE(now.activeTabID, fence.tabs[expectedActive].id);
        QCOMPARE(now.updatedAt, s.f.clock);
        QVERIFY(s.savedNow());
    }

    // addTask trims the title, puts the new task before the existing ones, stamps it with the
    // clock and leaves it open with a new non-null id.
    void addTaskPutsTheNewestFirst()
    {
        Scene s;
        const FenceChecklistTask old = task(QStringLiteral("旧的"), s.f.clock.addDays(-2));
        FenceTab checklist = plainTab(FenceKind::checklist, QStringLiteral("清单"));
        checklist.tasks = {old};
        const FenceModel fence = s.addFence({checklist});

        s.store->addTask(QStringLiteral("  买牛奶 \n"), fence.id);
        const QList<FenceChecklistTask> tasks = s.stored(fence).tabs[0].tasks;
        QCOMPARE(tasks.size(), 2);
        QCOMPARE(tasks[0], (FenceChecklistTask{tasks[0].id, QStringLiteral("买牛奶"), false, s.f.clock, std::nullopt, false}));
        QVERIFY(tasks[0].id != old.id && !tasks[0].id.isNull());
        QCOMPARE(tasks[1], old);
        QCOMPARE(s.stored(fence).updatedAt, s.f.clock);
        QVERIFY(s.savedNow());
    }

    // toggleTask searches every tab of the fence, not only the active one; here the active tab is
    // the notes tab at index 0.
    void toggleTaskFindsItInAnyTab()
    {
        Scene s;
        FenceTab checklist = plainTab(FenceKind::checklist, QStringLiteral("清单"));
        const FenceChecklistTask target = task(QStringLiteral("回电话"), s.f.clock.addDays(-1));
        checklist.tasks = {task(QStringLiteral("别的"), s.f.clock), target};
        // The same id again in a later tab: only the first one found is toggled.
        FenceTab later = plainTab(FenceKind::checklist, QStringLiteral("另一个"));
        later.tasks = {target};
        const FenceModel fence = s.addFence({plainTab(FenceKind::notes, QStringLiteral("便签")), checklist, later}, 0);

        s.store->toggleTask(target.id, fence.id);
        FenceModel now = s.stored(fence);
        // Completion is stamped with the current clock.
        QVERIFY(now.tabs[1].tasks[1].isCompleted);
        QCOMPARE(now.tabs[1].tasks[1].completedAt, std::optional<QDateTime>(s.f.clock));
        QCOMPARE(now.tabs[2].tasks[0], target);
        QCOMPARE(now.tabs[1].tasks[0], checklist.tasks[0]);
        QCOMPARE(now.activeTabID, fence.tabs[0].id);
        QCOMPARE(now.updatedAt, s.f.clock);
        QVERIFY(s.savedNow());

        // A new stamp for the second toggle, so savedNow proves it saved too.
        s.tick();
        s.store->toggleTask(target.id, fence.id);
        now = s.stored(fence);
        // Toggling back gives the task exactly as first made, so completedAt is cleared again.
        QCOMPARE(now.tabs[1].tasks[1], target);
        QCOMPARE(now.updatedAt, s.f.clock);
        QVERIFY(s.savedNow());
    }

    void updateNoteTextKeepsTheTextAsGiven_data()
    {
        QTest::addColumn<QString>("text");
        // Nothing is trimmed, and empty text is text.
        QTest::newRow("padded") << QStringLiteral("  开会\n\n  ");
        QTest::newRow("empty") << QString();
        QTest::newRow("white space only") << QStringLiteral(" \t\r\n");
    }

    void updateNoteTextKeepsTheTextAsGiven()
    {
        QFETCH(QString, text);
        Scene s;
        FenceTab note = plainTab(FenceKind::notes, QStringLiteral("便签"));
        note.noteText = QStringLiteral("原来的");
        const FenceModel fence = s.addFence({note});
        s.store->updateNoteText(text, fence.id);
        QCOMPARE(s.stored(fence).tabs[0].noteText, text);
        QCOMPARE(s.stored(fence).updatedAt, s.f.clock);
        QVERIFY(s.savedNow());
    }

    void contentOperationsChangeTheFirstTabWhenTheActiveIdNamesNone_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<TabCheck>("changed");
        // With an activeTabID that names no tab, the first tab is the target, and the stored
        // activeTabID stays as it was.
        QTest::newRow("addItem") << Operation([](Scene& s, const FenceModel& f) { s.store->addItem(item(QStringLiteral("网站")), f.id); })
                                 << TabCheck([](const FenceTab& t) { return t.items.size() == 1 && t.items[0].title == QStringLiteral("网站"); });
        QTest::newRow("addTask") << Operation([](Scene& s, const FenceModel& f) { s.store->addTask(QStringLiteral("任务"), f.id); })
                                 << TabCheck([](const FenceTab& t) { return t.tasks.size() == 1 && t.tasks[0].title == QStringLiteral("任务"); });
        QTest::newRow("updateNoteText") << Operation([](Scene& s, const FenceModel& f) { s.store->updateNoteText(QStringLiteral("文字"), f.id); })
                                        << TabCheck([](const FenceTab& t) { return t.noteText == QStringLiteral("文字"); });
        QTest::newRow("portal filter") << Operation([](Scene& s, const FenceModel& f) {
            s.store->updateActiveTab(f.id, [](FenceTab& t) { t.portalFilter = QStringLiteral("pdf"); });
        }) << TabCheck([](const FenceTab& t) { return t.portalFilter == QStringLiteral("pdf"); });
        QTest::newRow("sort and switches") << Operation([](Scene& s, const FenceModel& f) {
            s.store->updateActiveTab(f.id, [](FenceTab& t) {
                t.sortMode = FenceSortMode::sizeDesc;
                t.showHiddenFiles = true;
                t.showExtensions = false;
            });
        }) << TabCheck([](const FenceTab& t) { return t.sortMode == FenceSortMode::sizeDesc && t.showHiddenFiles && !t.showExtensions; });
    }

    // Every operation must change the first tab and leave activeTabID as the unmatched id it was.
    void contentOperationsChangeTheFirstTabWhenTheActiveIdNamesNone()
    {
        QFETCH(Operation, operation);
        QFETCH(TabCheck, changed);
        Scene s;
        FenceTab first = plainTab(FenceKind::portal, QStringLiteral("第一"));
        first.portalPath = QStringLiteral("/srv");
        // With -1 the active id names no tab of the fence.
        const FenceModel fence = s.addFence({first, plainTab(FenceKind::notes, QStringLiteral("第二"))}, -1);
        QVERIFY(!fence.activeTabID.isNull() && fence.activeTabID != fence.tabs[0].id && fence.activeTabID != fence.tabs[1].id);

        operation(s, fence);
        const FenceModel now = s.stored(fence);
        QVERIFY(changed(now.tabs[0]));
        QCOMPARE(now.tabs[1], fence.tabs[1]);
        QCOMPARE(now.activeTabID, fence.activeTabID);
        QCOMPARE(now.updatedAt, s.f.clock);
        QVERIFY(s.savedNow());
    }

    void removalsSaveEvenWhenNothingMatched_data()
    {
        QTest::addColumn<Operation>("operation");
        // Removing an item, a task or a tab by an id that is not there still touches the
        // fence and saves; the content stays as it was.
        QTest::newRow("removeItem") << Operation([](Scene& s, const FenceModel& f) { s.store->removeItem(newUuid(), f.id); });
        QTest::newRow("deleteTask") << Operation([](Scene& s, const FenceModel& f) { s.store->deleteTask(newUuid(), f.id); });
        QTest::newRow("removeTab") << Operation([](Scene& s, const FenceModel& f) { s.store->removeTab(f.id, newUuid()); });
        QTest::newRow("updateActiveTab with no change") << Operation([](Scene& s, const FenceModel& f) {
            s.store->updateActiveTab(f.id, [](FenceTab&) {});
        });
    }

    // Operations that match nothing still save once, and the only change to the fence is updatedAt
    // set to the clock.
    void removalsSaveEvenWhenNothingMatched()
    {
        QFETCH(Operation, operation);
        Scene s;
        FenceTab content = plainTab(FenceKind::curated, QStringLiteral("内容"));
        content.items = {item(QStringLiteral("项目"))};
        content.tasks = {task(QStringLiteral("任务"), s.f.clock)};
        const FenceModel fence = s.addFence({content, plainTab(FenceKind::notes, QStringLiteral("便签"))});
        const int before = s.saves();

        operation(s, fence);
        FenceModel expected = fence;
        expected.updatedAt = s.f.clock;
        QCOMPARE(s.stored(fence), expected);
        QCOMPARE(s.saves(), before + 1);
        QVERIFY(s.savedNow());
    }

    // A removal drops every entry with the id, not just the first, unlike toggleTask, which
    // changes only the first task it finds.
    void removalsRemoveEveryMatch()
    {
        Scene s;
        FenceTab content = plainTab(FenceKind::curated, QStringLiteral("内容"));
        const FenceItem twice = item(QStringLiteral("重复"));
        const FenceItem other = item(QStringLiteral("其他"));
        const FenceChecklistTask doomed = task(QStringLiteral("删掉"), s.f.clock);
        const FenceChecklistTask kept = task(QStringLiteral("留下"), s.f.clock);
        content.items = {twice, other, twice};
        content.tasks = {doomed, kept, doomed};
        const FenceModel fence = s.addFence({content});

        s.store->removeItem(twice.id, fence.id);
        s.store->deleteTask(doomed.id, fence.id);
        QCOMPARE(s.stored(fence).tabs[0].items, QList<FenceItem>{other});
        QCOMPARE(s.stored(fence).tabs[0].tasks, QList<FenceChecklistTask>{kept});
        QVERIFY(s.savedNow());
    }

    void refusedOperationsChangeNothingAndDoNotSave_data()
    {
        QTest::addColumn<Operation>("operation");
        // Unknown fence, tab or task ids, a blank task title, removing the only tab and
        // content changes on a fence without tabs are refused: nothing changes, nothing is
        // announced, nothing is saved.
        const auto row = [](const char* name, Operation operation) { QTest::newRow(name) << operation; };
        row("selectTab unknown tab", [](Scene& s, const FenceModel& f) { s.store->selectTab(f.id, newUuid()); });
        row("selectTab unknown fence", [](Scene& s, const FenceModel& f) { s.store->selectTab(newUuid(), f.tabs[0].id); });
        // Fences are stored in the order addFence appended them, so index 1 is the fence whose
        // only tab is "唯一".
        row("removeTab the only tab", [](Scene& s, const FenceModel&) {
            s.store->removeTab(s.store->fences()[1].id, s.store->fences()[1].tabs[0].id);
        });
        row("removeTab unknown fence", [](Scene& s, const FenceModel& f) { s.store->removeTab(newUuid(), f.tabs[0].id); });
        row("updateActiveTab unknown fence", [](Scene& s, const FenceModel&) {
            s.store->updateActiveTab(newUuid(), [](FenceTab& t) { t.portalFilter = QStringLiteral("x"); });
        });
        // Index 2 is the fence added with no tabs.
        row("updateActiveTab without tabs", [](Scene& s, const FenceModel&) {
            s.store->updateActiveTab(s.store->fences()[2].id, [](FenceTab& t) { t.portalFilter = QStringLiteral("x"); });
        });
        row("addItem without tabs", [](Scene& s, const FenceModel&) { s.store->addItem(item(QStringLiteral("项")), s.store->fences()[2].id); });
        row("addItem unknown fence", [](Scene& s, const FenceModel&) { s.store->addItem(item(QStringLiteral("项")), newUuid()); });
        row("removeItem unknown fence", [](Scene& s, const FenceModel& f) { s.store->removeItem(f.tabs[0].items[0].id, newUuid()); });
        row("addTask blank", [](Scene& s, const FenceModel& f) { s.store->addTask(QStringLiteral(" \n\t "), f.id); });
        row("addTask without tabs", [](Scene& s, const FenceModel&) { s.store->addTask(QStringLiteral("任务"), s.store->fences()[2].id); });
        row("addTask unknown fence", [](Scene& s, const FenceModel&) { s.store->addTask(QStringLiteral("任务"), newUuid()); });
        row("deleteTask unknown fence", [](Scene& s, const FenceModel& f) { s.store->deleteTask(f.tabs[0].tasks[0].id, newUuid()); });
        row("toggleTask unknown task", [](Scene& s, const FenceModel& f) { s.store->toggleTask(newUuid(), f.id); });
        // The task belongs to the target fence, and toggleTask looks only in the fence it is
        // given.
        row("toggleTask of another fence", [](Scene& s, const FenceModel& f) {
            s.store->toggleTask(f.tabs[0].tasks[0].id, s.store->fences()[1].id);
        });
        row("updateNoteText unknown fence", [](Scene& s, const FenceModel&) { s.store->updateNoteText(QStringLiteral("字"), newUuid()); });
        row("updateNoteText without tabs", [](Scene& s, const FenceModel&) {
            s.store->updateNoteText(QStringLiteral("字"), s.store->fences()[2].id);
        });
    }

    // The target fence has a checklist tab holding one item and one task plus a notes tab; a
    // one-tab fence and a fence without tabs follow, so each refused case in the rows has a fence
    // to act on.
    void refusedOperationsChangeNothingAndDoNotSave()
    {
        QFETCH(Operation, operation);
        Scene s;
        FenceTab content = plainTab(FenceKind::checklist, QStringLiteral("内容"));
        content.items = {item(QStringLiteral("项目"))};
        content.tasks = {task(QStringLiteral("任务"), s.f.clock)};
        const FenceModel target = s.addFence({content, plainTab(FenceKind::notes, QStringLiteral("便签"))});
        s.addFence({plainTab(FenceKind::notes, QStringLiteral("唯一"))});
        s.addFence({});
        const QList<FenceModel> before = s.store->fences();
        // stateBytes flushes pending saves before reading the file.
        const QByteArray bytes = s.stateBytes();
        const int saves = s.saves();
        QSignalSpy fencesChanged(s.store.get(), &MorvanteelStore::fencesChanged);

        operation(s, target);
        QCOMPARE(s.store->fences(), before);
        QCOMPARE(fencesChanged.count(), 0);
        QCOMPARE(s.saves(), saves);
        // The file bytes are identical, so nothing was written, not even the same content with a
        // new stamp.
        QCOMPARE(s.stateBytes(), bytes);
        QVERIFY(!s.store->lastStatusMessage());
    }

    void pinningAnItemThroughTheActiveTab()
    {
        // The fence content flips an item's pin by changing the active tab in place; the
        // change sees the tab as stored at that moment, not a copy the caller holds.
        Scene s;
        FenceTab curated = plainTab(FenceKind::curated, QStringLiteral("启动台"));
        const FenceItem pinned = item(QStringLiteral("图钉"));
        curated.items = {pinned};
        const FenceModel fence = s.addFence({curated});
        // This item goes into the stored tab only; the caller's fence copy still holds just the
        // pinned item.
        s.store->addItem(item(QStringLiteral("后加的")), fence.id);

        s.store->updateActiveTab(fence.id, [&](FenceTab& tab) {
            for (FenceItem& i : tab.items) {
                if (i.id == pinned.id) {
                    i.isPinned = !i.isPinned;
                    break;
                }
            }
        });
        // Both items remain, so the change was applied to the stored tab, which already held the
        // later item.
        const QList<FenceItem> items = s.stored(fence).tabs[0].items;
        QCOMPARE(items.size(), 2);
        QVERIFY(items[0].isPinned);
        QCOMPARE(items[1].title, QStringLiteral("后加的"));
        QVERIFY(s.savedNow());
    }
};

// Runs the test class under QCoreApplication, as no widgets are involved.
QTEST_GUILESS_MAIN(TabOperationsTest)
#include "tst_taboperations.moc"
