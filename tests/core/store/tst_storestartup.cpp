/*
 * Checks how the store starts from its state file: a missing file is seeded and saved, a file that
 * decodes is applied and left as written, load-time defects are mended in memory only, and an
 * unusable file is copied aside byte for byte before the seed takes its place. Each test builds a
 * StoreFixture, may write bytes to its state path, then constructs the store with makeStore and
 * inspects memory, the files on disk, the widget snapshot and the reloader's request count. Other
 * tests cover save failures and their status messages, restores refused for non-finite numbers,
 * text round trips containing U+FEFF, the order of active fences, and reset. seededDocument and
 * edited derive damaged files from the seed by editing one JSON path.
 */
#include "support/JsonEdit.h"
#include "support/StoreFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace mv;

namespace {

// The exact status message expected after a file was set aside; several tests compare against it,
// so a change to the store's wording must be made here too.
const QString quarantined = QStringLiteral("检测到异常配置文件，已隔离备份并恢复默认工作区。");
// The name the first quarantine copy takes in the support folder; the stamp in it comes from the
// fixture's clock, and quarantineNeverReplacesAnEarlierOne shows that later copies with the same
// stamp get " 2", " 3" before the extension.
const QString quarantineName = QStringLiteral("corrupted-state-2026-12-09T08-19-47Z.json");

// The state file a seeded store writes, as a parsed object to damage.
QJsonObject seededDocument()
{
    // A throwaway fixture: making its store writes the seed to disk, and those bytes are what gets
    // parsed.
    StoreFixture seeded;
    seeded.makeStore();
    // The fixture and its folder go away on return, so only the parsed object outlives this call.
    return QJsonDocument::fromJson(seeded.stateOnDisk()).object();
}

// The seed document with one path set to value, or dropped when value is std::nullopt as the
// "missing nested key" row uses it, serialized back to JSON bytes.
QByteArray edited(const QString& path, const std::optional<QJsonValue>& value)
{
    return QJsonDocument(editJson(seededDocument(), path, value)).toJson();
}

} // namespace

// Every test starts from a fresh StoreFixture, so no state file, snapshot or demo folder leaks
// from one test into another.
class StoreStartupTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With no state file the store seeds three workspaces, sets no status message, marks the demo
    // folder, saves a document equal to memory and stamped with the fixture clock, writes the
    // snapshot and widget defaults, and asks the reloader exactly once.
    void firstStartSavesTheSeed()
    {
        StoreFixture f;
        const auto store = f.makeStore();
        QCOMPARE(store->workspaces().size(), 3);
        QCOMPARE(store->activeWorkspace()->name, QStringLiteral("高效工作台"));
        QVERIFY(!store->lastStatusMessage());
        QCOMPARE(store->preferences().demoPortalRootPath, f.demoPath());
        QVERIFY(QFileInfo(f.demoPath() + QStringLiteral("/.morvanteel-seeded")).isFile());

        const auto saved = decodeDocument(f.stateOnDisk());
        QVERIFY(saved);
        QCOMPARE(saved.value().workspaces, store->workspaces());
        QCOMPARE(saved.value().fences, store->fences());
        QCOMPARE(saved.value().exportedAt, f.clock);
        QVERIFY(MorvanteelStore::loadWidgetSnapshot(f.snapshotPath()));
        QVERIFY(f.defaults->data(MorvanteelStore::widgetDefaultsKey));
        QCOMPARE(f.reloader->requestCount(), 1);
    }

    // A file that decodes is taken as it stands: the bytes on disk stay identical and the support
    // folder holds only the state file and the snapshot, so nothing was quarantined or rewritten.
    void goodFileIsAppliedWithoutBeingRewritten()
    {
        StoreFixture f;
        const QByteArray good = QJsonDocument(seededDocument()).toJson();
        QVERIFY(StoreFixture::writeFile(f.statePath(), good));
        const auto store = f.makeStore();
        QCOMPARE(f.stateOnDisk(), good);
        const auto document = decodeDocument(good).value();
        QCOMPARE(store->fences(), document.fences);
        QCOMPARE(store->activeWorkspaceID(), document.activeWorkspaceID);
        QCOMPARE(store->smartRules(), document.smartRules);
        QVERIFY(!store->lastStatusMessage());
        // Published, though nothing was saved.
        QCOMPARE(f.reloader->requestCount(), 1);
        // The snapshot is built from the loaded state, so it names the file's active workspace.
        QCOMPARE(MorvanteelStore::loadWidgetSnapshot(f.snapshotPath())->activeWorkspaceID, document.activeWorkspaceID);
        QCOMPARE(f.supportFiles(), (QStringList{QStringLiteral("state.json"), QStringLiteral("widget_snapshot.json")}));
    }

    // Two defects are mended on load: an active id that names no workspace falls back to the first
    // workspace, and an empty demo path takes the fixture's demo path. The file keeps its bytes,
    // so the mended values reach disk only with a later save.
    void loadRepairsWhatItMustInMemoryOnly()
    {
        StoreFixture f;
        // An id that none of the seeded workspaces has.
        QJsonObject document = editJson(seededDocument(), QStringLiteral("activeWorkspaceID"),
                                        QJsonValue(QStringLiteral("00000000-0000-4000-8000-000000000000")));
        document = editJson(document, QStringLiteral("preferences.demoPortalRootPath"), QJsonValue(QString()));
        const QByteArray bytes = QJsonDocument(document).toJson();
        QVERIFY(StoreFixture::writeFile(f.statePath(), bytes));

        const auto store = f.makeStore();
        QCOMPARE(store->activeWorkspaceID(), store->workspaces().first().id);
        QCOMPARE(store->preferences().demoPortalRootPath, f.demoPath());
        QCOMPARE(f.stateOnDisk(), bytes);

        // Without workspaces the active id is new and names nothing.
        StoreFixture g;
        QVERIFY(StoreFixture::writeFile(g.statePath(), QJsonDocument(editJson(seededDocument(), QStringLiteral("workspaces"), QJsonValue(QJsonArray()))).toJson()));
        const auto empty = g.makeStore();
        QVERIFY(empty->workspaces().isEmpty());
        QVERIFY(!empty->activeWorkspace());
        QVERIFY(empty->activeFences().isEmpty());
        // The active id is still a fresh non-null id, yet with no workspaces activeWorkspace()
        // finds nothing and no fence counts as active.
        QVERIFY(!empty->activeWorkspaceID().isNull());
    }

    // Every row must be refused as a whole; rows built by edited differ from the seed in one place
    // only, so each one pins down a single rule of the decoder.
    void unusableFilesAreQuarantinedByteForByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("this is not json");
        QTest::newRow("top-level array") << QByteArray("[1, 2]");
        QTest::newRow("missing nested key") << edited(QStringLiteral("fences[2].tabs[0].tasks[1].isFlagged"), std::nullopt);
        QTest::newRow("bad enumeration") << edited(QStringLiteral("fences[0].tabs[0].kind"), QJsonValue(QStringLiteral("Portal")));
        QTest::newRow("braced id") << edited(QStringLiteral("workspaces[1].id"), QJsonValue(QStringLiteral("{00000000-0000-4000-8000-000000000000}")));
        QTest::newRow("date without zone") << edited(QStringLiteral("exportedAt"), QJsonValue(QStringLiteral("2026-12-09T08:19:47")));
        // A file that would load but could never be saved again is no usable state either.
        QTest::newRow("date an offset carries past 9999") << edited(QStringLiteral("fences[1].updatedAt"), QJsonValue(QStringLiteral("9999-12-31T23:00:00-02:00")));
        // The seed's JSON cut after 700 bytes, so the document ends in the middle and no longer
        // parses.
        QTest::newRow("truncated") << QJsonDocument(seededDocument()).toJson().left(700);
    }

    // For each row the quarantine copy holds exactly the written bytes, the quarantine status is
    // set, the three seed workspaces are loaded, and the seed is saved where the unusable file
    // was.
    void unusableFilesAreQuarantinedByteForByte()
    {
        QFETCH(QByteArray, bytes);
        StoreFixture f;
        QVERIFY(StoreFixture::writeFile(f.statePath(), bytes));
        const auto store = f.makeStore();

        QCOMPARE(StoreFixture::readFile(f.supportPath() + u'/' + quarantineName), bytes);
        QCOMPARE(store->lastStatusMessage(), std::optional<QString>(quarantined));
        QCOMPARE(store->workspaces().size(), 3);
        // The seed took the state file's place.
        const auto saved = decodeDocument(f.stateOnDisk());
        QVERIFY(saved);
        QCOMPARE(saved.value().fences, store->fences());
    }

    // Copies with the same stamp are never overwritten: the plain name and the " 2" name are
    // taken, so the new copy goes to the first free suffix, " 3".
    void quarantineNeverReplacesAnEarlierOne()
    {
        StoreFixture f;
        QVERIFY(StoreFixture::writeFile(f.supportPath() + u'/' + quarantineName, "first"));
        QVERIFY(StoreFixture::writeFile(f.supportPath() + QStringLiteral("/corrupted-state-2026-12-09T08-19-47Z 2.json"), "second"));
        // "third" is not JSON, so it is the file the store sets aside.
        QVERIFY(StoreFixture::writeFile(f.statePath(), "third"));
        f.makeStore();
        QCOMPARE(StoreFixture::readFile(f.supportPath() + u'/' + quarantineName), QByteArray("first"));
        QCOMPARE(StoreFixture::readFile(f.supportPath() + QStringLiteral("/corrupted-state-2026-12-09T08-19-47Z 2.json")), QByteArray("second"));
        QCOMPARE(StoreFixture::readFile(f.supportPath() + QStringLiteral("/corrupted-state-2026-12-09T08-19-47Z 3.json")), QByteArray("third"));
    }

    void fileThatCannotBePreservedIsNeverOverwritten()
    {
        // A file of /proc can be read but neither moved nor copied beside itself.
        StoreFixture f;
        const QString unmovable = QStringLiteral("/proc/self/status");
        const QByteArray before = StoreFixture::readFile(unmovable);
        QVERIFY(!before.isEmpty());
        // Built directly, with the /proc path as its state path and seeding on, so the store finds
        // a file it cannot decode and cannot move aside.
        MorvanteelStore store({unmovable, f.snapshotPath(), f.demoPath()}, Seeding::enabled, f.environment());

        // A different message from the quarantine one: the file could not be backed up and is left
        // alone for this run, while the seed still fills memory.
        QCOMPARE(store.lastStatusMessage(),
                 std::optional<QString>(QStringLiteral("检测到异常配置文件，但无法隔离备份；本次运行不会覆盖它。")));
        QCOMPARE(store.workspaces().size(), 3);
        // Saving does not even try to write the state file, so it reports no failure.
        store.save();
        store.flushPendingSaves();
        QVERIFY(!store.lastSaveError());
        // The snapshot path is writable, so the snapshot is still published.
        QVERIFY(MorvanteelStore::loadWidgetSnapshot(f.snapshotPath()));
    }

    // With seeding off the store stays empty with default preferences and a fresh non-null active
    // id, and it creates neither the support folder nor the demo folder, not even after pending
    // saves are flushed; no reload is requested and no widget defaults are stored.
    void seedingOffStaysEmptyAndWritesNothing()
    {
        StoreFixture f;
        const auto store = f.makeStore(Seeding::disabled);
        QVERIFY(store->workspaces().isEmpty() && store->fences().isEmpty() && store->smartRules().isEmpty());
        QCOMPARE(store->preferences(), defaultGlobalPreferences());
        QVERIFY(!store->activeWorkspaceID().isNull());
        QVERIFY(!QFileInfo::exists(f.supportPath()));
        QVERIFY(!QFileInfo::exists(f.demoPath()));
        f.flushSaves();
        QCOMPARE(f.reloader->requestCount(), 0);
        QVERIFY(!f.defaults->data(MorvanteelStore::widgetDefaultsKey));

        // An unusable file is still set aside, and the store stays empty.
        StoreFixture g;
        QVERIFY(StoreFixture::writeFile(g.statePath(), "{"));
        const auto other = g.makeStore(Seeding::disabled);
        QCOMPARE(other->lastStatusMessage(), std::optional<QString>(quarantined));
        QVERIFY(other->workspaces().isEmpty());
        // The quarantine copy is the only file in the support folder; with seeding off no state
        // file is written in its place.
        QCOMPARE(g.supportFiles(), QStringList{quarantineName});
    }

    void saveFailureIsReportedOnceAndClearedBySuccess()
    {
        StoreFixture f;
        // A plain file where the state file's folder must go, so every save fails until the file
        // is removed.
        const QString blocker = f.dir.filePath(QStringLiteral("blocker"));
        QVERIFY(StoreFixture::writeFile(blocker, "a file where a folder should be"));
        MorvanteelStore store({blocker + QStringLiteral("/state.json"), f.snapshotPath(), f.demoPath()}, Seeding::enabled, f.environment());
        // The spy is attached after construction, so it counts only changes after the failed seed
        // save.
        QSignalSpy errors(&store, &MorvanteelStore::lastSaveErrorChanged);

        // The seed save already failed.
        QVERIFY(store.lastSaveError());
        QVERIFY(store.lastStatusMessage()->startsWith(QStringLiteral("配置保存失败：")));
        // The snapshot is published all the same.
        QVERIFY(MorvanteelStore::loadWidgetSnapshot(f.snapshotPath()));

        // A status that is not a save failure is kept by a save that fails again, and the repeated
        // failure emits no lastSaveErrorChanged.
        store.setLastStatusMessage(QStringLiteral("别的消息"));
        store.save();
        store.flushPendingSaves();
        QCOMPARE(store.lastStatusMessage(), std::optional<QString>(QStringLiteral("别的消息")));
        QCOMPARE(errors.count(), 0);

        // Once the folder can be made, the next save succeeds and the error is gone.
        QVERIFY(QFile::remove(blocker));
        // A status carrying the save-failure prefix is what a successful save clears; the error is
        // reset and its change signalled exactly once.
        store.setLastStatusMessage(QStringLiteral("配置保存失败：旧的"));
        store.save();
        store.flushPendingSaves();
        QVERIFY(!store.lastSaveError());
        QVERIFY(!store.lastStatusMessage());
        QCOMPARE(errors.count(), 1);
        QVERIFY(decodeDocument(StoreFixture::readFile(blocker + QStringLiteral("/state.json"))));
    }

    // restore returns false for a state holding NaN or an infinity anywhere tested (a frame width,
    // an opacity, the snap gap), and it emits no change signal.
    void aStateWithNumbersThatCannotBeSavedIsRefused()
    {
        StoreFixture f;
        const auto store = f.makeStore();
        QSignalSpy fences(store.get(), &MorvanteelStore::fencesChanged);
        QList<FenceModel> changed = store->fences();
        changed[0].desktopFrame.width = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(!restoreWith(*store, [&](auto& state) { state.fences = changed; }));
        changed[0].desktopFrame.width = 100;
        changed[1].style.idleOpacity = std::numeric_limits<double>::infinity();
        QVERIFY(!restoreWith(*store, [&](auto& state) { state.fences = changed; }));
        QCOMPARE(fences.count(), 0);

        GlobalPreferences preferences = store->preferences();
        preferences.snapGap = -std::numeric_limits<double>::infinity();
        QVERIFY(!restoreWith(*store, [&](auto& state) { state.preferences = preferences; }));
        // The snap gap from before the refused restore is still in place.
        QCOMPARE(store->preferences().snapGap, 12.0);
        store->save();
        store->flushPendingSaves();
        // The refusals left nothing behind that would make the next save fail.
        QVERIFY(!store->lastSaveError());

        // All or nothing: the rest of a refused state is not taken either.
        QSignalSpy workspaces(store.get(), &MorvanteelStore::workspacesChanged);
        // Removing a workspace would be valid on its own, but the invalid fences refuse the whole
        // state, so workspacesChanged does not fire either.
        QVERIFY(!restoreWith(*store, [&](auto& state) {
            state.workspaces.removeFirst();
            state.fences = changed;
        }));
        QCOMPARE(workspaces.count(), 0);
        QCOMPARE(fences.count(), 0);
    }

    // A restored state is taken as it is: an active id that names no workspace stays (loading
    // the state file mends it), only what changed is signalled, and nothing is saved.
    // What the user typed comes back from the state file as typed, U+FEFF at its start
    // included, and the file stays JSON that another reader reads alike.
    void textsComeBackAsTyped_data()
    {
        // Rows place U+FEFF first, alone, twice, before a slash and inside the text.
        QTest::addColumn<QString>("text");
        QTest::newRow("U+FEFF before the text") << QStringLiteral("\uFEFF周报");
        QTest::newRow("U+FEFF alone") << QStringLiteral("\uFEFF");
        QTest::newRow("U+FEFF twice") << QStringLiteral("\uFEFF\uFEFF");
        QTest::newRow("U+FEFF before a slash") << QStringLiteral("\uFEFF/周报");
        QTest::newRow("U+FEFF inside the text") << QStringLiteral("周\uFEFF报");
    }

    // The text goes into a workspace name, a fence title, a curated item, a note and a task; after
    // saving, a second store with seeding off reads the same files and must give back identical
    // workspaces and fences.
    void textsComeBackAsTyped()
    {
        QFETCH(QString, text);
        TwoWorkspaceStore w;
        FenceTab items = plainTab(FenceKind::curated, text);
        FenceItem item;
        item.id = newUuid();
        item.title = text;
        item.target = QStringLiteral("/tmp");
        item.symbolName = QStringLiteral("folder");
        items.items = {item};
        FenceTab notes = plainTab(FenceKind::notes, text);
        notes.noteText = text;
        FenceTab tasks = plainTab(FenceKind::checklist, text);
        tasks.tasks = {FenceChecklistTask{newUuid(), text, false, w.clock, std::nullopt, false}};
        w.appendFence(w.desk, text, {items, notes, tasks});
        // Renames the first workspace through a restore, the only path these tests use for it.
        QVERIFY(restoreWith(*w.store, [&](MorvanteelBackupDocument& state) { state.workspaces[0].name = text; }));
        w.store->save();
        const QByteArray saved = w.stateOnDisk();

        // Seeding is off so that nothing could be added over the saved state before the
        // comparison.
        const auto loaded = w.makeStore(Seeding::disabled);
        QCOMPARE(loaded->workspaces(), w.store->workspaces());
        QCOMPARE(loaded->fences(), w.store->fences());
        QCOMPARE(loaded->workspaces().at(0).name, text);
        const FenceModel fence = loaded->fences().at(0);
        QCOMPARE(fence.title, text);
        QCOMPARE(fence.tabs.at(0).items.at(0).title, text);
        QCOMPARE(fence.tabs.at(1).noteText, text);
        QCOMPARE(fence.tabs.at(2).tasks.at(0).title, text);

        // Qt's own reader parses the raw saved bytes, independent of the store's decoder, and must
        // see the same text.
        QJsonParseError error{};
        const QJsonObject plain = QJsonDocument::fromJson(saved, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(plain.value(u"workspaces").toArray().at(0).toObject().value(u"name").toString(), text);
        QCOMPARE(plain.value(u"fences").toArray().at(0).toObject().value(u"title").toString(), text);
    }

    void restoreTakesTheStateAsItIs()
    {
        StoreFixture f;
        const auto store = f.makeStore();
        // The number of state writes so far; restore must not add to it.
        const int saves = f.savedStateWrites();
        QSignalSpy workspaces(store.get(), &MorvanteelStore::workspacesChanged);
        QSignalSpy active(store.get(), &MorvanteelStore::activeWorkspaceIDChanged);
        QSignalSpy fences(store.get(), &MorvanteelStore::fencesChanged);
        QSignalSpy rules(store.get(), &MorvanteelStore::smartRulesChanged);
        QSignalSpy preferences(store.get(), &MorvanteelStore::preferencesChanged);

        MorvanteelBackupDocument document = store->currentDocument();
        QVERIFY(!document.smartRules.isEmpty());
        document.smartRules.removeFirst();
        const QUuid unknown = QUuid::createUuid();
        document.activeWorkspaceID = unknown;
        // An unknown active id is kept as given; only activeWorkspaceIDChanged and
        // smartRulesChanged fire, once each.
        QVERIFY(store->restore(document));
        QCOMPARE(store->activeWorkspaceID(), unknown);
        QCOMPARE(store->smartRules(), document.smartRules);
        QCOMPARE(active.count(), 1);
        QCOMPARE(rules.count(), 1);
        QCOMPARE(workspaces.count() + fences.count() + preferences.count(), 0);
        QCOMPARE(f.savedStateWrites(), saves);

        store->save();
        f.flushSaves();
        // Reloading the saved file mends the unknown active id to the first workspace, while the
        // shorter rule list survives.
        const auto loaded = f.makeStore();
        QCOMPARE(loaded->activeWorkspaceID(), loaded->workspaces().first().id);
        QCOMPARE(loaded->smartRules(), document.smartRules);
    }

    // activeFences returns fences of the active workspace sorted by bento order, and by creation
    // time, oldest first, within one order.
    void activeFencesFollowBentoOrderThenAge()
    {
        StoreFixture f;
        const auto store = f.makeStore();
        QList<FenceModel> fences = store->fences();
        const QUuid active = store->activeWorkspaceID();
        // Two fences of the active workspace on one bento order: the older first.
        fences[0].bentoOrder = 5;
        fences[1].bentoOrder = 5;
        fences[0].createdAt = f.clock.addSecs(10);
        fences[1].createdAt = f.clock;
        QVERIFY(restoreWith(*store, [&](auto& state) { state.fences = fences; }));
        QStringList titles;
        for (const FenceModel& fence : store->activeFences()) {
            QCOMPARE(fence.workspaceID, active);
            titles.append(fence.title);
        }
        // The seed's fence titles in the expected order; fence 1 now precedes fence 0 because it
        // is ten seconds older.
        QCOMPARE(titles, (QStringList{QStringLiteral("今日聚焦清单"), QStringLiteral("澄栩便签 · 快捷键"),
                                      QStringLiteral("高频启动台"), QStringLiteral("桌面收纳盒")}));

        // An active id that names no workspace: the first workspace stands in, no fences are active.
        restoreWith(*store, [&](auto& state) { state.activeWorkspaceID = QUuid::createUuid(); });
        QCOMPARE(store->activeWorkspace()->id, store->workspaces().first().id);
        QVERIFY(store->activeFences().isEmpty());
        // fence() looks a fence up by id even when no fence is active.
        QCOMPARE(store->fence(fences[7].id)->title, QStringLiteral("阅读摘录"));
        QVERIFY(!store->fence(QUuid::createUuid()));
    }

    // resetToDefaults(true) replaces the data with a fresh seed (new ids) but keeps the user's
    // preferences, except that the demo path returns to the fixture's demo folder.
    void resetKeepsPreferencesButTheDemoPath()
    {
        StoreFixture f;
        const auto store = f.makeStore();
        GlobalPreferences preferences = store->preferences();
        preferences.snapGap = 30;
        preferences.isPeekActive = true;
        preferences.demoPortalRootPath = QStringLiteral("/elsewhere");
        QVERIFY(restoreWith(*store, [&](auto& state) { state.preferences = preferences; }));
        store->selectFence(store->fences()[2].id);
        store->setLastStatusMessage(QStringLiteral("状态"));
        const QUuid before = store->workspaces()[0].id;

        store->resetToDefaults(true);
        QVERIFY(store->workspaces()[0].id != before);
        QCOMPARE(store->preferences().snapGap, 30.0);
        QVERIFY(store->preferences().isPeekActive);
        QCOMPARE(store->preferences().demoPortalRootPath, f.demoPath());
        // A fence is selected after the reset, even though the ids selected before are gone.
        QVERIFY(store->selectedFenceID());
        // The status says the reset, and how to take it back.
        QCOMPARE(store->lastStatusMessage(), std::optional<QString>(QStringLiteral("已恢复默认演示数据（可用 Ctrl+Z 撤销）")));
        // The reset is saved at once: the state file already holds the new workspaces.
        QCOMPARE(decodeDocument(f.stateOnDisk()).value().workspaces, store->workspaces());
    }
};

// Runs the test class under QCoreApplication, as no widgets are involved.
QTEST_GUILESS_MAIN(StoreStartupTest)
#include "tst_storestartup.moc"
