// QtTest first: moc reads this file with C++17 predefines and stumbles on <concepts> otherwise.
#include <QtTest>

#include "support/StoreFixture.h"

#include "core/models/Uuid.h"

#include <QSignalSpy>

#include <functional>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

// Suffix appended to the status of each recorded deletion and of the import. The tests compare
// whole messages, so this exact text, full-width parentheses included, has to match.
const QString undoHint = u"（可用 Ctrl+Z 撤销）"_s;

// Three workspaces, "桌面" (active), "项目" and "归档", with fences of the first two interleaved
// in the store's list, tabs with content, three rules and a selection; saved. The clock stands
// still, so a fence touched and put back reads as it was.
struct Scene : StoreFixture {
    // Made without seeding, so the store holds only what the constructor puts in. The value
    // members below keep their own copies of what was handed to the store, and the tests use them
    // as expected values and to look up ids.
    std::unique_ptr<MorvanteelStore> store;
    QList<WorkspaceProfile> workspaces;
    FenceModel notes;    // 桌面: a notes tab and the active checklist tab
    FenceModel launcher; // 项目: a curated tab with items
    FenceModel portal;   // 桌面
    FenceModel archive;  // 项目
    QList<SmartRule> rules;

    // Workspaces go in first, then the active workspace, then fences that name those workspace
    // ids, then rules and the selection. The final save is flushed so the saved file and the save
    // counter are settled before any test step.
    Scene()
    {
        store = makeStore(Seeding::disabled);
        // Each workspace gets a fresh id and the same still clock as its timestamp.
        for (const QString& name : {u"桌面"_s, u"项目"_s, u"归档"_s})
            workspaces.append({newUuid(), name, u"star"_s, FenceTintPalette::mint, WallpaperPreset::midnightOcean, clock});
        restoreWith(*store, [&](auto& state) { state.workspaces = workspaces; });
        // Set in a second restore, once the list holding that id is in place.
        restoreWith(*store, [&](auto& state) { state.activeWorkspaceID = workspaces[0].id; });

        FenceTab note = plainTab(FenceKind::notes, u"便签"_s);
        // The leading and trailing spaces are kept on purpose: a restore that trimmed them would
        // no longer compare equal to the state taken before.
        note.noteText = u"  第一行\n第二行  "_s;
        FenceTab list = plainTab(FenceKind::checklist, u"待办"_s);
        // The first task is done and has a completion date; the second is open with std::nullopt.
        // Both optional states then go through delete and undo.
        list.tasks = {{newUuid(), u"买牛奶"_s, true, clock.addDays(-2), clock.addDays(-1), true},
                      {newUuid(), u"写报告"_s, false, clock.addDays(-3), std::nullopt, false}};
        notes = makeFence(workspaces[0].id, u"灵感"_s, {note, list}, {12, 34, 300, 200});
        // makeFence makes the first tab active. Overriding that makes the checklist the active
        // tab, which the "active checklist tab" row closes.
        notes.activeTabID = list.id;

        FenceTab curated = plainTab(FenceKind::curated, u"启动"_s);
        FenceItem item;
        item.id = newUuid();
        item.title = u"终端"_s;
        item.subtitle = u"应用"_s;
        item.symbolName = u"terminal"_s;
        item.kind = FenceItemKind::app;
        item.target = u"/usr/bin/xterm"_s;
        curated.items = {item};
        launcher = makeFence(workspaces[1].id, u"启动台"_s, {curated}, {400, 50, 320, 260});
        portal = makeFence(workspaces[0].id, u"下载"_s, {plainTab(FenceKind::portal, u"传送门"_s)}, {60, 500, 340, 280});
        archive = makeFence(workspaces[1].id, u"存档"_s, {plainTab(FenceKind::notes, u"备忘"_s)}, {5, 5, 200, 100});
        // The list order alternates workspaces 0, 1, 0, 1. This is the interleaving the workspace
        // rows depend on, since undo must put each fence back at its old index. A refusal ends the
        // whole run.
        requireAccepted(restoreWith(*store, [&](auto& state) { state.fences = {notes, launcher, portal, archive}; }));

        for (const QString& name : {u"文档"_s, u"截图"_s, u"代码"_s}) {
            SmartRule rule;
            rule.id = newUuid();
            rule.name = name;
            rule.symbolName = u"doc"_s;
            rule.isEnabled = true;
            // rules.size() is 0, 1 and 2 at the three steps, giving priorities 0, 10 and 20.
            rule.priority = rules.size() * 10;
            rule.conditions = {RuleCondition{newUuid(), RuleConditionField::fileExtension, u"txt"_s, false}};
            rule.targetSubfolderName = name;
            rules.append(rule);
        }
        restoreWith(*store, [&](auto& state) { state.smartRules = rules; });
        // The selection becomes part of State, so undo is checked to restore it.
        store->selectFence(notes.id);
        store->save();
        flushSaves();
    }

    // qFatal stops the whole process, not just the current test function, because a scene without
    // its fences makes every later check meaningless.
    static void requireAccepted(bool accepted)
    {
        if (!accepted)
            qFatal("the store refused a test fence");
    }

    FenceModel makeFence(const QUuid& workspace, const QString& title, const QList<FenceTab>& tabs, FenceFrameRect frame)
    {
        FenceModel fence;
        fence.id = newUuid();
        fence.workspaceID = workspace;
        fence.title = title;
        fence.symbolName = u"folder"_s;
        fence.tabs = tabs;
        // tabs must not be empty, since first() needs an element; every caller passes at least one
        // tab.
        fence.activeTabID = tabs.first().id;
        fence.desktopFrame = frame;
        // The canvas frame is the desktop frame halved: {12, 34, 300, 200} gives {6, 17, 150,
        // 100}.
        fence.canvasFrame = {frame.x / 2, frame.y / 2, frame.width / 2, frame.height / 2};
        fence.bentoOrder = 3;
        fence.bentoColumnSpan = 1;
        fence.style = {FenceTintPalette::rose, 0.5, 10, 1, FenceDisplayDensity::compactList, true, 0.4, false};
        fence.createdAt = clock.addDays(-5);
        // The clock stands still, so a fence that is deleted and put back still compares equal on
        // updatedAt.
        fence.updatedAt = clock;
        return fence;
    }

    QString status() const { return store->lastStatusMessage().value_or(u"<none>"_s); }
    // Tests take this count before an undo or redo and expect exactly one more request afterwards.
    int saves() const { return reloader->requestCount(); }
};

// Everything a deletion may take away or move aside.
struct State {
    QList<WorkspaceProfile> workspaces;
    QUuid activeWorkspaceID;
    QList<FenceModel> fences;
    QList<SmartRule> rules;
    std::optional<QUuid> selectedFenceID;

    // Copies the store's values at construction, so later changes to the store leave the snapshot
    // as it was.
    explicit State(const MorvanteelStore& store)
        : workspaces(store.workspaces()), activeWorkspaceID(store.activeWorkspaceID()), fences(store.fences()),
          rules(store.smartRules()), selectedFenceID(store.selectedFenceID())
    {
    }
    // Memberwise equality over all five fields. Preferences are not included; deletionUndoneWhole
    // checks them on their own.
    bool operator==(const State&) const = default;
};

// The state file holds the store's workspaces, fences, rules and active workspace.
bool savedAsShown(const Scene& s)
{
    // If the file does not decode, the whole check is false rather than comparing empty data.
    const auto document = decodeDocument(s.stateOnDisk());
    return document && document.value().workspaces == s.store->workspaces() && document.value().fences == s.store->fences()
        && document.value().smartRules == s.store->smartRules()
        && document.value().activeWorkspaceID == s.store->activeWorkspaceID();
}

// Keeps the stacks' order, oldest entry first: a move followed by a deletion gives {move label,
// deletion label}.
QStringList labels(const QList<UndoTransaction>& stack)
{
    QStringList result;
    for (const UndoTransaction& transaction : stack)
        result.append(transaction.label);
    return result;
}

using Deletion = std::function<void(Scene&)>;

} // namespace

// Lets std::function serve as a QTest column type. It sits at global scope, outside the anonymous
// namespace.
Q_DECLARE_METATYPE(Deletion)

class UndoDeletionsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives an action, the label the undo stack must show, and a status. An empty status
    // means the default "已" + label + undo hint.
    void deletionUndoneWhole_data()
    {
        QTest::addColumn<Deletion>("deletion");
        QTest::addColumn<QString>("label");
        // Empty for what deletions say: "已" + label + the undo key.
        QTest::addColumn<QString>("status");

        // A deletion says what went with the undo key; the undo stack names it by its label.
        QTest::newRow("the selected fence") << Deletion([](Scene& s) { s.store->deleteFence(s.notes.id); })
                                            << u"删除围栏“灵感”"_s << QString();
        // launcher sits between notes and portal in the fence list, so undo has to reinsert it in
        // the middle.
        QTest::newRow("a fence between others") << Deletion([](Scene& s) { s.store->deleteFence(s.launcher.id); })
                                                << u"删除围栏“启动台”"_s << QString();
        // Deleting the active workspace also takes its two fences, notes and portal. Undo must
        // bring back the active workspace id as well.
        QTest::newRow("the active workspace") << Deletion([](Scene& s) { s.store->deleteWorkspace(s.workspaces[0].id); })
                                              << u"删除工作区“桌面”及其 2 个围栏"_s << QString();
        QTest::newRow("a workspace with interleaved fences")
            << Deletion([](Scene& s) { s.store->deleteWorkspace(s.workspaces[1].id); }) << u"删除工作区“项目”及其 2 个围栏"_s << QString();
        // The third workspace owns no fences, so its label carries no fence count.
        QTest::newRow("an empty workspace") << Deletion([](Scene& s) { s.store->deleteWorkspace(s.workspaces[2].id); })
                                            << u"删除工作区“归档”"_s << QString();
        QTest::newRow("the active checklist tab")
            << Deletion([](Scene& s) { s.store->removeTab(s.notes.id, s.notes.tabs[1].id); }) << u"关闭标签页“待办”"_s << QString();
        QTest::newRow("a notes tab that is not showing")
            << Deletion([](Scene& s) { s.store->removeTab(s.notes.id, s.notes.tabs[0].id); }) << u"关闭标签页“便签”"_s << QString();
        // The middle of three rules, so undo must restore it between the other two.
        QTest::newRow("a rule") << Deletion([](Scene& s) { s.store->deleteSmartRule(s.rules[1].id); }) << u"删除规则“截图”"_s << QString();
        // Replacing the whole rule list counts as a deletion, because the three original rules are
        // gone.
        QTest::newRow("every rule replaced by the defaults") << Deletion([](Scene& s) {
            SmartRule fresh = s.rules[0];
            fresh.id = newUuid();
            fresh.name = u"默认"_s;
            s.store->replaceSmartRules({fresh});
        }) << u"重置默认规则"_s << QString();
        QTest::newRow("a checklist task") << Deletion([](Scene& s) { s.store->deleteTask(s.notes.tabs[1].tasks[0].id, s.notes.id); })
                                          << u"删除任务“买牛奶”"_s << QString();
        // The two selections end on the checklist tab that was already active, so the state taken
        // before the deletion still matches after undo.
        QTest::newRow("a task of a tab not showing") << Deletion([](Scene& s) {
            s.store->selectTab(s.notes.id, s.notes.tabs[0].id);
            s.store->selectTab(s.notes.id, s.notes.tabs[1].id);
            s.store->deleteTask(s.notes.tabs[1].tasks[1].id, s.notes.id);
        }) << u"删除任务“写报告”"_s << QString();
        QTest::newRow("a quick-launch item") << Deletion([](Scene& s) { s.store->removeItem(s.launcher.tabs[0].items[0].id, s.launcher.id); })
                                             << u"移除入口“终端”"_s << QString();
        // The import replaces workspaces, fences, rules, the active workspace and one preference.
        // Undo is then checked to restore the preferences too. Its status is a message of its own
        // that reports one fence.
        QTest::newRow("a backup imported") << Deletion([](Scene& s) {
            MorvanteelBackupDocument document = s.store->currentDocument();
            document.workspaces = {s.workspaces[2]};
            document.activeWorkspaceID = s.workspaces[2].id;
            document.fences = {s.archive};
            document.fences[0].workspaceID = s.workspaces[2].id;
            document.smartRules = {};
            document.preferences.snapGap = 40;
            // A failing QVERIFY here returns from the lambda only, but the failure is still
            // recorded for the row.
            QVERIFY(s.store->importBackupJSON(encodeDocument(document).value()));
        }) << u"导入配置备份"_s << u"已成功导入配置备份（1 个围栏）。"_s + undoHint;
        // resetToDefaults is recorded like the deletions, under its own label.
        QTest::newRow("the demo configuration put back") << Deletion([](Scene& s) { s.store->resetToDefaults(false); })
                                                         << u"恢复默认演示数据"_s << QString();
    }

    void deletionUndoneWhole()
    {
        QFETCH(Deletion, deletion);
        QFETCH(QString, label);
        QFETCH(QString, status);
        Scene s;
        const State before(*s.store);
        // Kept apart from State because the import row changes the preferences.
        const GlobalPreferences preferences = s.store->preferences();

        deletion(s);
        const State deleted(*s.store);
        // Makes sure each row really changed something; otherwise the undo checks would pass
        // trivially.
        QVERIFY(!(deleted == before));
        QCOMPARE(s.status(), status.isEmpty() ? u'已' + label + undoHint : status);
        QCOMPARE(labels(s.store->undoStack()), QStringList{label});
        // A deletion entry carries no file moves.
        QVERIFY(s.store->undoStack().first().moves.isEmpty());
        QVERIFY(s.store->redoStack().isEmpty());
        // The deletion is already on disk before any undo.
        QVERIFY(savedAsShown(s));

        // Undo brings back the same records, ids, places, content, the active tab and
        // workspace and the selection, and saves.
        int saves = s.saves();
        // Undo has to restore every field of the state, not just the removed record; the
        // comparisons below take them one by one.
        QVERIFY(s.store->undoLastFileOperation());
        QCOMPARE(s.status(), u"已撤销："_s + label);
        QCOMPARE(s.store->workspaces(), before.workspaces);
        QCOMPARE(s.store->fences(), before.fences);
        QCOMPARE(s.store->smartRules(), before.rules);
        QCOMPARE(s.store->activeWorkspaceID(), before.activeWorkspaceID);
        QCOMPARE(s.store->selectedFenceID(), before.selectedFenceID);
        QCOMPARE(s.store->preferences(), preferences);
        QVERIFY(s.store->undoStack().isEmpty());
        QCOMPARE(labels(s.store->redoStack()), QStringList{label});
        // Each undo saves exactly once.
        QCOMPARE(s.saves(), saves + 1);
        QVERIFY(savedAsShown(s));

        // Redo takes it away again; and it undoes once more.
        saves = s.saves();
        QVERIFY(s.store->redoLastFileOperation());
        QCOMPARE(s.status(), u"已重做"_s);
        // Redo has to give the same deleted state, record ids included.
        QVERIFY(State(*s.store) == deleted);
        QCOMPARE(labels(s.store->undoStack()), QStringList{label});
        QVERIFY(s.store->redoStack().isEmpty());
        QCOMPARE(s.saves(), saves + 1);
        QVERIFY(savedAsShown(s));

        // After the redo, a second undo still works and restores the original state.
        QVERIFY(s.store->undoLastFileOperation());
        QVERIFY(State(*s.store) == before);
    }

    // A file moved, then something deleted: Ctrl+Z undoes the deletion, never the older move
    // while the deletion stands; the next undo takes the move back, and redo goes forward in
    // the same order.
    void aMoveThenADeletion_data() { deletionUndoneWhole_data(); }

    void aMoveThenADeletion()
    {
        QFETCH(Deletion, deletion);
        QFETCH(QString, label);
        Scene s;
        const QString folder = s.dir.filePath(u"portal"_s);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(StoreFixture::writeFile(s.dir.filePath(u"b.txt"_s), "b"));
        // value() assumes the portal fence is present, which the scene guarantees.
        FenceModel bound = s.store->fence(s.portal.id).value();
        // Binds the portal tab to the folder, so moveFiles has a place to move into.
        bound.tabs[0].portalPath = folder;
        s.store->updateFence(bound);
        // Recorded under the label "移动 b.txt", which comes before the deletion in the stack.
        QVERIFY(s.store->moveFiles({QUrl::fromLocalFile(s.dir.filePath(u"b.txt"_s))}, s.portal.id));
        // Taken after the binding, so it includes the updated portal path.
        const State moved(*s.store);

        deletion(s);
        const State deleted(*s.store);
        QCOMPARE(labels(s.store->undoStack()), (QStringList{u"移动 b.txt"_s, label}));

        QVERIFY(s.store->undoLastFileOperation());
        QCOMPARE(s.status(), u"已撤销："_s + label);
        // Undoing the deletion leaves the moved file where it was moved to.
        QVERIFY(State(*s.store) == moved);
        QVERIFY(QFile::exists(folder + u"/b.txt"_s));

        QVERIFY(s.store->undoLastFileOperation());
        QCOMPARE(s.status(), u"已撤销：移动 b.txt"_s);
        QVERIFY(QFile::exists(s.dir.filePath(u"b.txt"_s)));
        // The entry undone last sits at the end of the redo stack, so the next redo takes the move
        // first.
        QCOMPARE(labels(s.store->redoStack()), (QStringList{label, u"移动 b.txt"_s}));

        QVERIFY(s.store->redoLastFileOperation());
        QVERIFY(QFile::exists(folder + u"/b.txt"_s));
        QVERIFY(State(*s.store) == moved);
        QVERIFY(s.store->redoLastFileOperation());
        QVERIFY(State(*s.store) == deleted);
        QCOMPARE(labels(s.store->undoStack()), (QStringList{u"移动 b.txt"_s, label}));
        QVERIFY(s.store->redoStack().isEmpty());
    }

    // Deletions and file moves share one history: Ctrl+Z undoes the newest action of either
    // kind, and redo goes forward in the same order.
    void movesAndDeletionsUndoLatestFirst()
    {
        Scene s;
        const QString folder = s.dir.filePath(u"portal"_s);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(StoreFixture::writeFile(s.dir.filePath(u"a.txt"_s), "a"));
        FenceModel bound = s.store->fence(s.portal.id).value();
        bound.tabs[0].portalPath = folder;
        s.store->updateFence(bound);
        const State before(*s.store);

        // This time the deletion comes first and the move second, the reverse of
        // aMoveThenADeletion.
        s.store->deleteFence(s.launcher.id);
        const State afterDeletion(*s.store);
        QVERIFY(s.store->moveFiles({QUrl::fromLocalFile(s.dir.filePath(u"a.txt"_s))}, s.portal.id));
        QCOMPARE(labels(s.store->undoStack()), (QStringList{u"删除围栏“启动台”"_s, u"移动 a.txt"_s}));

        QVERIFY(s.store->undoLastFileOperation());
        QCOMPARE(s.status(), u"已撤销：移动 a.txt"_s);
        QVERIFY(QFile::exists(s.dir.filePath(u"a.txt"_s)));
        // fence() returns an empty optional, because the older deletion still stands.
        QVERIFY(!s.store->fence(s.launcher.id));

        QVERIFY(s.store->undoLastFileOperation());
        QCOMPARE(s.status(), u"已撤销：删除围栏“启动台”"_s);
        // before was taken after the portal binding, so a full match shows both entries were
        // undone.
        QVERIFY(State(*s.store) == before);
        QCOMPARE(labels(s.store->redoStack()), (QStringList{u"移动 a.txt"_s, u"删除围栏“启动台”"_s}));

        QVERIFY(s.store->redoLastFileOperation());
        QVERIFY(State(*s.store) == afterDeletion);
        QVERIFY(QFile::exists(s.dir.filePath(u"a.txt"_s)));
        QVERIFY(s.store->redoLastFileOperation());
        QVERIFY(QFile::exists(folder + u"/a.txt"_s));
        QVERIFY(s.store->redoStack().isEmpty());

        // A new deletion empties the redo stack, as a new move does.
        QVERIFY(s.store->undoLastFileOperation());
        // Only the deletion entry remains after the undo; the new tab close clears the redo stack.
        s.store->removeTab(s.notes.id, s.notes.tabs[0].id);
        QVERIFY(s.store->redoStack().isEmpty());
        QCOMPARE(labels(s.store->undoStack()), (QStringList{u"删除围栏“启动台”"_s, u"关闭标签页“便签”"_s}));
    }

    // A tab closed in a fence, then the fence, then its workspace: three undos put back each in
    // turn, and the whole state is as it was. Deletions that removed nothing are not recorded.
    void nestedDeletionsUndoInOrder()
    {
        Scene s;
        const State before(*s.store);
        s.store->removeTab(s.notes.id, s.notes.tabs[1].id);
        // portal has one tab, and removing a fence's last tab leaves no entry on the stack.
        s.store->removeTab(s.portal.id, s.portal.tabs[0].id); // the last tab stays
        // An unknown tab id, like the unknown fence, rule and workspace ids below, adds no entry.
        s.store->removeTab(s.notes.id, newUuid());
        s.store->deleteFence(s.notes.id);
        s.store->deleteFence(newUuid());
        s.store->deleteSmartRule(newUuid());
        s.store->deleteWorkspace(s.workspaces[0].id);
        s.store->deleteWorkspace(newUuid());
        // The count is 1, because notes was deleted before and only portal remained in that
        // workspace.
        QCOMPARE(s.status(), u"已删除工作区“桌面”及其 1 个围栏"_s + undoHint);
        QCOMPARE(labels(s.store->undoStack()),
                 (QStringList{u"关闭标签页“待办”"_s, u"删除围栏“灵感”"_s, u"删除工作区“桌面”及其 1 个围栏"_s}));

        QVERIFY(s.store->undoLastFileOperation());
        QVERIFY(s.store->undoLastFileOperation());
        QVERIFY(s.store->undoLastFileOperation());
        QVERIFY(State(*s.store) == before);
        // The status names the last undo, which is the oldest entry.
        QCOMPARE(s.status(), u"已撤销：关闭标签页“待办”"_s);
    }

    // A tab whose fence has gone (replaced wholesale, as an import does) cannot come back: the
    // undo says so, drops the entry and changes nothing; the next undo goes on with the older.
    void undoWithoutItsPlaceFails()
    {
        Scene s;
        s.store->deleteSmartRule(s.rules[0].id);
        s.store->removeTab(s.notes.id, s.notes.tabs[0].id);
        // Replaces the fences without an undo entry, so the tab entry is still on top but its
        // fence is gone.
        QVERIFY(restoreWith(*s.store, [&](auto& state) { state.fences = {s.launcher}; }));
        const State replaced(*s.store);
        const int saves = s.saves();

        // The failed undo drops the tab entry, leaving only the rule deletion.
        QVERIFY(!s.store->undoLastFileOperation());
        QCOMPARE(s.status(), u"撤销失败：原来的位置已不存在或已被占用。"_s);
        QVERIFY(State(*s.store) == replaced);
        QCOMPARE(labels(s.store->undoStack()), QStringList{u"删除规则“文档”"_s});
        QVERIFY(s.store->redoStack().isEmpty());
        // A failed undo saves nothing.
        QCOMPARE(s.saves(), saves);

        QVERIFY(s.store->undoLastFileOperation());
        // The older entry still undoes, bringing back all three rules.
        QCOMPARE(s.store->smartRules(), s.rules);
    }
};

// Runs under QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(UndoDeletionsTest)
#include "tst_undodeletions.moc"
