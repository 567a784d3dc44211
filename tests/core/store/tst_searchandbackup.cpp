// QtTest first: moc reads this file with C++17 predefines and stumbles on <concepts> otherwise.
#include <QtTest>

#include "support/StoreFixture.h"

#include "core/models/Uuid.h"

#include <QSignalSpy>

#include <algorithm>
#include <limits>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

// Tests the store's display switches, preference setters, spot search over portal tabs and notes,
// and backup export and import. Each test builds a fresh store through World or StoreFixture,
// drives it only through public store calls, then checks memory, signal counts from QSignalSpy,
// save requests counted by the reloader and the state file decoded from disk. Helpers build portal
// and notes tabs, write one-byte files into fixture folders, reduce search results to sorted "tab
// title/file name" strings, and pad a document with spaces to an exact size. Import tests check
// that a failed import leaves state, signals and the state file as they were, and that a good one
// replaces workspaces, fences, rules and preferences.
FenceTab portalTab(const std::optional<QString>& path)
{
    FenceTab tab;
    // A fresh id per call keeps tabs on the same folder apart in the names hash that portalHits
    // looks results up in.
    tab.id = newUuid();
    tab.title = u"文件"_s;
    tab.symbolName = u"folder"_s;
    tab.kind = FenceKind::portal;
    tab.portalPath = path;
    tab.sortMode = FenceSortMode::nameAsc;
    return tab;
}

// Only id, title, symbol and kind are set; the note text keeps its default unless a test sets it,
// as searchFollowsEditedNotes does.
FenceTab notesTab()
{
    FenceTab tab;
    tab.id = newUuid();
    tab.title = u"便签"_s;
    tab.symbolName = u"note.text"_s;
    tab.kind = FenceKind::notes;
    return tab;
}

// An empty store with one active and one other workspace; tests add fences.
struct World : TwoWorkspaceStore {
    // Drops the FenceModel that appendFence returns; tests that need the fence's id call
    // appendFence directly.
    void addFence(const QUuid& workspace, const QString& title, const QList<FenceTab>& tabs)
    {
        appendFence(workspace, title, tabs);
    }

    // Each file holds the single byte "x"; a failed write fails the test through QVERIFY, which
    // returns from this helper only.
    void files(const QString& folder, const QStringList& names)
    {
        for (const QString& name : names)
            QVERIFY(writeFile(path(folder + u'/' + name), "x"));
    }
};

// The portal files among the results, as "tab title/file name", sorted.
QStringList portalHits(const QList<SpotSearchResult>& results, const QHash<QUuid, QString>& tabNames)
{
    QStringList hits;
    for (const SpotSearchResult& result : results) {
        if (result.category != SpotSearchCategory::portalFile)
            continue;
        // Every portal result is expected to carry a tab id and a URL; a tab id missing from
        // tabNames shows as "?", so an unexpected tab appears in the comparison instead of being
        // dropped.
        hits.append(tabNames.value(*result.tabID, u"?"_s) + u'/' + result.targetURL->fileName());
    }
    // Sorted so that the comparison does not depend on the order spotSearch returns its results
    // in.
    hits.sort();
    return hits;
}

// The size must be at least the document's own size; the padding is size minus that, so the result
// is exactly size bytes.
QByteArray oversized(QByteArray document, qsizetype size)
{
    // Still a good document: white space after it is allowed.
    document.append(QByteArray(size - document.size(), ' '));
    return document;
}

} // namespace

class SearchAndBackupTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows give the call, the Peek and curtain values put in place before it, and all three
    // switches expected after; the layout lock starts unlocked in every row.
    void displaySwitches_data()
    {
        // Peek turned on also lifts the curtain; nothing else couples the switches. Every
        // call saves, also one that changes nothing, and signals only a real change.
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("peekBefore");
        QTest::addColumn<bool>("curtainBefore");
        QTest::addColumn<bool>("peekAfter");
        QTest::addColumn<bool>("curtainAfter");
        QTest::addColumn<bool>("lockAfter");
        QTest::newRow("togglePeek on lifts the curtain") << u"togglePeek"_s << false << true << true << false << false;
        QTest::newRow("togglePeek off leaves the curtain off") << u"togglePeek"_s << true << false << false << false << false;
        QTest::newRow("togglePeek off leaves the curtain on") << u"togglePeek"_s << true << true << false << true << false;
        QTest::newRow("setPeek true lifts the curtain") << u"setPeek true"_s << false << true << true << false << false;
        QTest::newRow("setPeek true when on") << u"setPeek true"_s << true << false << true << false << false;
        QTest::newRow("setPeek false keeps the curtain") << u"setPeek false"_s << true << true << false << true << false;
        QTest::newRow("setPeek false when off") << u"setPeek false"_s << false << false << false << false << false;
        // Turning the curtain on leaves Peek on: the coupling runs only from Peek to the curtain.
        QTest::newRow("curtain on keeps Peek") << u"toggleDesktopCurtain"_s << true << false << true << true << false;
        QTest::newRow("curtain off") << u"toggleDesktopCurtain"_s << false << true << false << false << false;
        QTest::newRow("layout lock") << u"toggleGlobalLayoutLock"_s << true << true << true << true << true;
        QTest::newRow("curtain set, Peek kept") << u"setDesktopCurtainHidden true"_s << true << false << true << true << false;
        QTest::newRow("curtain set when set") << u"setDesktopCurtainHidden true"_s << false << true << false << true << false;
        QTest::newRow("curtain lifted") << u"setDesktopCurtainHidden false"_s << false << true << false << false << false;
        QTest::newRow("layout locked") << u"setGlobalLayoutLocked true"_s << false << false << false << false << true;
        QTest::newRow("layout unlocked when unlocked") << u"setGlobalLayoutLocked false"_s << true << true << true << true << false;
    }

    void displaySwitches()
    {
        QFETCH(QString, call);
        QFETCH(bool, peekBefore);
        QFETCH(bool, curtainBefore);
        QFETCH(bool, peekAfter);
        QFETCH(bool, curtainAfter);
        QFETCH(bool, lockAfter);
        // World starts with the store's own preferences; only Peek and the curtain are
        // overwritten.
        World w;
        GlobalPreferences before = w.store->preferences();
        before.isPeekActive = peekBefore;
        before.isDesktopCurtainHidden = curtainBefore;
        // Set through restoreWith rather than the setters, so the call under test is the only
        // thing that signals or saves.
        QVERIFY(restoreWith(*w.store, [&](auto& state) { state.preferences = before; }));
        QSignalSpy changes(w.store.get(), &MorvanteelStore::preferencesChanged);
        // Taken after the restore, so the one save expected below is the call's own.
        const int saves = w.reloader->requestCount();

        // Any call text not matched here falls through to toggleGlobalLayoutLock.
        if (call == u"togglePeek")
            w.store->togglePeek();
        else if (call == u"setPeek true")
            w.store->setPeek(true);
        else if (call == u"setPeek false")
            w.store->setPeek(false);
        else if (call == u"toggleDesktopCurtain")
            w.store->toggleDesktopCurtain();
        else if (call.startsWith(u"setDesktopCurtainHidden"))
            w.store->setDesktopCurtainHidden(call.endsWith(u"true"));
        else if (call.startsWith(u"setGlobalLayoutLocked"))
            w.store->setGlobalLayoutLocked(call.endsWith(u"true"));
        else
            w.store->toggleGlobalLayoutLock();

        const GlobalPreferences& after = w.store->preferences();
        QCOMPARE(after.isPeekActive, peekAfter);
        QCOMPARE(after.isDesktopCurtainHidden, curtainAfter);
        QCOMPARE(after.isLayoutLocked, lockAfter);
        // No signal when the preferences end as they began, for example "setPeek true when on".
        QCOMPARE(changes.count(), after == before ? 0 : 1);
        // Exactly one save for every call, also one that changes nothing.
        QCOMPARE(w.reloader->requestCount(), saves + 1);
        const auto saved = decodeDocument(w.stateOnDisk());
        QVERIFY(saved);
        QCOMPARE(saved.value().preferences, after);
        QVERIFY(!w.store->lastStatusMessage());
    }

    // Every value travels as a double: booleans as 0 or 1, the layout as an index into
    // allCases<iOSLayoutMode>().
    void preferenceSettings_data()
    {
        // Each setting changes its one preference and saves at once, also when the value is the
        // one it had; it signals only a real change. A distance that is not a finite number is
        // refused: nothing changes and nothing is saved.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("accepted");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();
        QTest::newRow("snapping off") << u"magnetic snapping"_s << 0.0 << true;
        QTest::newRow("snapping on when on") << u"magnetic snapping"_s << 1.0 << true;
        QTest::newRow("gap") << u"snap gap"_s << 20.0 << true;
        // 12 is the default gap checked below, so this row saves without signalling.
        QTest::newRow("gap unchanged") << u"snap gap"_s << 12.0 << true;
        QTest::newRow("gap not a number") << u"snap gap"_s << nan << false;
        QTest::newRow("gap infinite") << u"snap gap"_s << infinity << false;
        QTest::newRow("threshold") << u"snap threshold"_s << 8.0 << true;
        // Negative infinity is refused just as positive infinity and NaN are.
        QTest::newRow("threshold infinite") << u"snap threshold"_s << -infinity << false;
        QTest::newRow("chameleon on") << u"chameleon"_s << 1.0 << true;
        QTest::newRow("auto tidy on") << u"auto tidy"_s << 1.0 << true;
        QTest::newRow("canvas layout") << u"layout"_s << 1.0 << true;
        QTest::newRow("grid layout when grid") << u"layout"_s << 0.0 << true;
    }

    void preferenceSettings()
    {
        QFETCH(QString, setting);
        QFETCH(double, value);
        QFETCH(bool, accepted);
        World w;
        // Saving first gives a state file of this store's state, so the decode below has something
        // to read even when the value is refused.
        w.store->save();
        const GlobalPreferences before = w.store->preferences();
        QCOMPARE(before.snapGap, 12.0);
        QVERIFY(before.magneticSnappingEnabled);
        QCOMPARE(before.preferrediOSLayout, iOSLayoutMode::bentoGrid);
        QSignalSpy changes(w.store.get(), &MorvanteelStore::preferencesChanged);
        const int saves = w.savedStateWrites();

        GlobalPreferences expected = before;
        // Stays true for the setters that return nothing; only the gap and threshold setters can
        // refuse.
        bool taken = true;
        if (setting == u"magnetic snapping") {
            w.store->setMagneticSnappingEnabled(value != 0);
            expected.magneticSnappingEnabled = value != 0;
        } else if (setting == u"snap gap") {
            taken = w.store->setSnapGap(value);
            // Set before acceptance is known and put back to before further down when the value is
            // refused.
            expected.snapGap = value;
        } else if (setting == u"snap threshold") {
            taken = w.store->setSnapThreshold(value);
            expected.snapThreshold = value;
        } else if (setting == u"chameleon") {
            w.store->setChameleonGlobalEnabled(value != 0);
            expected.chameleonGlobalEnabled = value != 0;
        } else if (setting == u"auto tidy") {
            w.store->setAutoTidyOnDrop(value != 0);
            expected.autoTidyOnDrop = value != 0;
        } else {
            // The double is cut to an index, so 1.0 picks the second layout.
            const iOSLayoutMode layout = allCases<iOSLayoutMode>().at(qsizetype(value));
            w.store->setPreferrediOSLayout(layout);
            expected.preferrediOSLayout = layout;
        }

        QCOMPARE(taken, accepted);
        if (!accepted)
            expected = before;
        QCOMPARE(w.store->preferences(), expected);
        QCOMPARE(changes.count(), expected == before ? 0 : 1);
        // A refused value writes nothing; an accepted one writes once, changed or not.
        QCOMPARE(w.savedStateWrites(), saves + (accepted ? 1 : 0));
        const auto saved = decodeDocument(w.stateOnDisk());
        QVERIFY(saved);
        QCOMPARE(saved.value().preferences, expected);
    }

    void searchCoversEveryPortalTabOfTheActiveFences()
    {
        World w;
        // photo.png is the one name without the query, so it never appears among the hits.
        w.files(u"projects"_s, {u"季度报告.pdf"_s, u"报告草稿.txt"_s, u"photo.png"_s});
        w.files(u"shared"_s, {u"报告模板.docx"_s, u".报告备份"_s, u"图片报告.png"_s});
        w.files(u"archive"_s, {u"旧报告.pdf"_s});

        // The portal is the second, inactive tab of its fence.
        FenceTab projects = portalTab(w.path(u"projects"_s));
        // One folder through two tabs: hidden files in one, a filter in the other.
        FenceTab withHidden = portalTab(w.path(u"shared"_s));
        // Only hidden and its twin list .报告备份; the other tabs on the same folder leave hidden
        // files out.
        withHidden.showHiddenFiles = true;
        FenceTab filtered = portalTab(w.path(u"shared"_s));
        // The filter is trimmed to png, so filtered lists only 图片报告.png.
        filtered.portalFilter = u"  png \n"_s;
        FenceTab blankFilter = portalTab(w.path(u"shared"_s));
        // A filter of white space alone filters nothing: blank lists both visible matches but not
        // the hidden file.
        blankFilter.portalFilter = u" \t\n "_s;
        // A twin of a tab lists the same, under its own id.
        FenceTab twin = withHidden;
        twin.id = newUuid();
        // A folder that does not exist lists nothing and does not stop the rest of the search.
        FenceTab missing = portalTab(w.path(u"gone"_s));
        // The current directory set below would resolve this relative path, yet no relative/ hit
        // is expected: a relative portal path is not listed.
        FenceTab relative = portalTab(u"projects"_s);
        // Lives in the archive workspace, which is not active, so no archive/ hit is expected.
        FenceTab other = portalTab(w.path(u"archive"_s));
        QDir::setCurrent(w.dir.path());

        // The portal sits behind the notes tab and is still searched.
        w.addFence(w.desk, u"项目"_s, {notesTab(), projects});
        w.addFence(w.desk, u"共享"_s, {withHidden, filtered, blankFilter, missing, relative, twin});
        w.addFence(w.archive, u"归档"_s, {other});
        const QHash<QUuid, QString> names{{projects.id, u"projects"_s}, {withHidden.id, u"hidden"_s},
                                          {filtered.id, u"filtered"_s}, {blankFilter.id, u"blank"_s},
                                          {missing.id, u"missing"_s}, {relative.id, u"relative"_s},
                                          {other.id, u"archive"_s}, {twin.id, u"twin"_s}};
        const int saves = w.reloader->requestCount();

        // Eleven hits: blank 2, filtered 1, hidden 3, projects 2 and twin 3.
        const QStringList hits = portalHits(w.store->spotSearch(u"报告"_s), names);
        QCOMPARE(hits, (QStringList{u"blank/图片报告.png"_s, u"blank/报告模板.docx"_s,
                                    u"filtered/图片报告.png"_s,
                                    u"hidden/.报告备份"_s, u"hidden/图片报告.png"_s, u"hidden/报告模板.docx"_s,
                                    u"projects/季度报告.pdf"_s, u"projects/报告草稿.txt"_s,
                                    u"twin/.报告备份"_s, u"twin/图片报告.png"_s, u"twin/报告模板.docx"_s}));
        // Searching changes and saves nothing.
        QCOMPARE(w.reloader->requestCount(), saves);

        // Each query lists the folders again.
        w.files(u"projects"_s, {u"新报告.md"_s});
        // The new file shows up with no store call between the queries, so nothing listed earlier
        // is reused.
        QVERIFY(portalHits(w.store->spotSearch(u"报告"_s), names).contains(u"projects/新报告.md"_s));
    }

    // A name starting with U+FEFF is found as itself, beside the file named without it.
    void searchFindsNamesStartingWithFeffAsThemselves()
    {
        World w;
        // The last name holds two U+FEFF before the word; all three names are expected back as
        // distinct files.
        const QStringList names{u"\uFEFF报告.txt"_s, u"报告.txt"_s, u"\uFEFF\uFEFF报告"_s};
        w.files(u"projects"_s, names);
        w.addFence(w.desk, u"项目"_s, {portalTab(w.path(u"projects"_s))});
        QByteArrayList found;
        for (const SpotSearchResult& result : w.store->spotSearch(u"报告"_s)) {
            if (result.category == SpotSearchCategory::portalFile)
                found.append(QFile::encodeName(result.targetURL->toLocalFile()));
        }
        QByteArrayList expected;
        for (const QString& name : names)
            expected.append(QFile::encodeName(w.path(u"projects/"_s + name)));
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(found, expected);
    }

    void searchReturnsAtMost32()
    {
        World w;
        QStringList many;
        // Fifty matching names, so the cap of 32 is what limits the result.
        for (int i = 0; i < 50; ++i)
            many.append(u"发票 %1.pdf"_s.arg(i));
        w.files(u"bills"_s, many);
        w.addFence(w.desk, u"账单"_s, {portalTab(w.path(u"bills"_s))});
        QCOMPARE(w.store->spotSearch(u"发票"_s).size(), 32);
    }

    // Notes are compared in a form folded once, not once a keystroke; an edited note is
    // searched as it now reads, and one that leaves the active workspace is not searched.
    void searchFollowsEditedNotes()
    {
        World w;
        FenceTab notes = notesTab();
        // 400 characters ahead of the matching line; the result's title is the line that matched,
        // not the note's start.
        const QString filler(400, u'x');
        notes.noteText = filler + u"\n本周预算：三千元"_s;
        const QUuid fenceID = w.appendFence(w.desk, u"便签"_s, {notes}).id;
        const auto noteHits = [&](const QString& query) {
            QStringList titles;
            for (const SpotSearchResult& result : w.store->spotSearch(query)) {
                if (result.category == SpotSearchCategory::note)
                    titles.append(result.title);
            }
            return titles;
        };
        QCOMPARE(noteHits(u"预算"_s), QStringList{u"本周预算：三千元"_s});

        // Each edit goes through updateNoteText, the path whose folded form the search must
        // follow.
        w.store->updateNoteText(filler + u"\n本周计划：三千元"_s, fenceID);
        QCOMPARE(noteHits(u"预算"_s), QStringList());
        QCOMPARE(noteHits(u"计划"_s), QStringList{u"本周计划：三千元"_s});

        w.store->updateNoteText(filler + u"\nBudget: 3000"_s, fenceID);
        QCOMPARE(noteHits(u"计划"_s), QStringList());
        // An upper-case query finds the mixed-case line: notes are matched without regard to case.
        QCOMPARE(noteHits(u"BUDGET"_s), QStringList{u"Budget: 3000"_s});

        // With the archive workspace active, the desk's note is out of the search.
        restoreWith(*w.store, [&](auto& state) { state.activeWorkspaceID = w.archive; });
        QCOMPARE(noteHits(u"budget"_s), QStringList());
    }

    void exportImportRoundTrip()
    {
        StoreFixture from;
        const auto source = from.makeStore();
        source->toggleGlobalLayoutLock();
        // The clock moves 60 seconds so the export time differs from the store's creation time.
        const QDateTime exportTime = from.clock.addSecs(60);
        from.clock = exportTime;

        const auto exported = source->exportBackupJSON();
        QVERIFY(exported);
        QCOMPARE(exported.value().exportedAt, exportTime);
        // Not stamped until the file is written.
        QVERIFY(!source->preferences().lastExportDate);
        const auto document = decodeDocument(exported.value().bytes);
        QVERIFY(document);
        QCOMPARE(document.value().preferences.lastExportDate, std::optional<QDateTime>(exportTime));
        QCOMPARE(document.value().exportedAt, exportTime);
        QVERIFY(!decodeDocument(from.stateOnDisk()).value().preferences.lastExportDate);

        // Marks the date in memory only; the state file gets it with the next save.
        source->markBackupExported(exported.value().exportedAt);
        QCOMPARE(source->preferences().lastExportDate, std::optional<QDateTime>(exportTime));
        // The state file takes the date with the next save.
        QVERIFY(!decodeDocument(from.stateOnDisk()).value().preferences.lastExportDate);
        source->save();
        QCOMPARE(decodeDocument(from.stateOnDisk()).value().preferences.lastExportDate,
                 std::optional<QDateTime>(exportTime));

        StoreFixture to;
        to.clock = exportTime.addSecs(3600);
        const auto target = to.makeStore();
        // Each fixture seeds its own ids, so equal fences after the import show the import
        // replaced them.
        QVERIFY(target->fences() != source->fences()); // seeds of their own ids
        const auto imported = target->importBackupJSON(exported.value().bytes);
        QVERIFY2(imported, qPrintable(imported ? QString() : imported.error().message));
        QCOMPARE(target->workspaces(), source->workspaces());
        QCOMPARE(target->activeWorkspaceID(), source->activeWorkspaceID());
        QCOMPARE(target->fences(), source->fences());
        QCOMPARE(target->smartRules(), source->smartRules());
        QCOMPARE(target->preferences(), source->preferences());
        // The count in the message is that of the imported fences: eight in the seeded backup.
        QCOMPARE(target->lastStatusMessage(), std::optional<QString>(u"已成功导入配置备份（8 个围栏）。（可用 Ctrl+Z 撤销）"_s));

        // The state file says the same, apart from when it was written.
        MorvanteelBackupDocument saved = decodeDocument(to.stateOnDisk()).value();
        // The state file is stamped with the target's clock when saved, so that field is set back
        // before comparing whole documents.
        QCOMPARE(saved.exportedAt, to.clock);
        saved.exportedAt = exportTime;
        QCOMPARE(saved, document.value());
    }

    // Unreadable bytes give 422, a backup without workspaces 400 and one over the size limit 413.
    void failedImportsChangeNothing_data()
    {
        // Whatever is wrong with the bytes, the state, its signals and the state file's bytes
        // stay as they were, and the error says why.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message"); // the whole text, or its start when it ends in "…"
        QTest::newRow("garbage") << u"garbage"_s << 422 << u"导入失败：备份文件无法读取（…"_s;
        QTest::newRow("truncated document") << u"truncated"_s << 422 << u"导入失败：备份文件无法读取（…"_s;
        QTest::newRow("no workspaces") << u"empty"_s << 400 << u"备份文件中没有工作区配置。"_s;
        QTest::newRow("over 64 MB") << u"oversized"_s << 413 << u"导入失败：备份文件超过 64 MB。"_s;
    }

    void failedImportsChangeNothing()
    {
        QFETCH(QString, kind);
        QFETCH(int, code);
        QFETCH(QString, message);

        StoreFixture other;
        const auto donor = other.makeStore();
        QByteArray good = donor->exportBackupJSON().value().bytes;
        QByteArray bytes;
        if (kind == u"garbage") {
            // Not JSON at all, so decoding fails at once.
            bytes = "PK\x03\x04 this is a zip, not a backup";
        } else if (kind == u"truncated") {
            // Half a valid document is no longer valid JSON and fails as unreadable.
            bytes = good.left(good.size() / 2);
        } else if (kind == u"empty") {
            MorvanteelBackupDocument document = decodeDocument(good).value();
            document.workspaces.clear();
            bytes = encodeDocument(document).value();
        } else {
            // One byte over 64 MiB, 67108865 bytes in all; the test below imports exactly 67108864
            // bytes successfully.
            bytes = oversized(good, qsizetype(64) * 1024 * 1024 + 1);
        }

        StoreFixture f;
        const auto store = f.makeStore();
        // A selection and a status message are put in place so that an import that touched either
        // would show.
        store->selectFence(store->fences().first().id);
        store->setLastStatusMessage(u"之前的消息"_s);
        const QByteArray stateBefore = f.stateOnDisk();
        // The state packed as a document so it compares as one value; version and time are fixed
        // so only the store's parts can differ.
        const MorvanteelBackupDocument before{1, f.clock, store->preferences(), store->activeWorkspaceID(),
                                              store->workspaces(), store->fences(), store->smartRules()};
        const int saves = f.reloader->requestCount();
        QSignalSpy workspaces(store.get(), &MorvanteelStore::workspacesChanged);
        QSignalSpy fences(store.get(), &MorvanteelStore::fencesChanged);
        QSignalSpy status(store.get(), &MorvanteelStore::lastStatusMessageChanged);

        const auto result = store->importBackupJSON(bytes);
        QVERIFY(!result);
        QCOMPARE(result.error().domain, u"Morvanteel"_s);
        QCOMPARE(result.error().code, code);
        if (message.endsWith(u'…'))
            QVERIFY2(result.error().message.startsWith(message.chopped(1)), qPrintable(result.error().message));
        else
            QCOMPARE(result.error().message, message);

        QCOMPARE(f.stateOnDisk(), stateBefore);
        const MorvanteelBackupDocument after{1, f.clock, store->preferences(), store->activeWorkspaceID(),
                                             store->workspaces(), store->fences(), store->smartRules()};
        QCOMPARE(after, before);
        QCOMPARE(store->selectedFenceID(), std::optional<QUuid>(store->fences().first().id));
        QCOMPARE(store->lastStatusMessage(), std::optional<QString>(u"之前的消息"_s));
        // None of the three signals fires, not even the status message.
        QCOMPARE(workspaces.count() + fences.count() + status.count(), 0);
        QCOMPARE(f.reloader->requestCount(), saves);
    }

    void importAtTheSizeLimitAndOfALaterSchema()
    {
        StoreFixture other;
        const auto donor = other.makeStore();
        MorvanteelBackupDocument document = decodeDocument(donor->exportBackupJSON().value().bytes).value();
        // A later schema version is still taken, and written back below as version 1.
        document.schemaVersion = 2;
        // Exactly 64 MiB, the largest size accepted.
        const QByteArray bytes = oversized(encodeDocument(document).value(), qsizetype(64) * 1024 * 1024);

        StoreFixture f;
        const auto store = f.makeStore();
        const auto result = store->importBackupJSON(bytes);
        QVERIFY2(result, qPrintable(result ? QString() : result.error().message));
        QCOMPARE(store->fences(), donor->fences());
        // Written as this program writes it.
        QCOMPARE(decodeDocument(f.stateOnDisk()).value().schemaVersion, 1);
    }

    void importThatCannotBeSavedIsRolledBack()
    {
        StoreFixture other;
        const auto donor = other.makeStore();
        const QByteArray bytes = donor->exportBackupJSON().value().bytes;

        StoreFixture f;
        const QString folder = f.dir.filePath(u"state"_s);
        const QString snapshot = f.dir.filePath(u"snapshot.json"_s);
        // Built with its state file inside a subfolder so that subfolder can be swapped for a
        // plain file below.
        MorvanteelStore store({folder + u"/state.json"_s, snapshot, f.demoPath()}, Seeding::enabled, f.environment());
        f.track(store);
        QVERIFY(!store.lastSaveError());
        const QList<FenceModel> fencesBefore = store.fences();
        const QUuid activeBefore = store.activeWorkspaceID();
        store.selectFence(fencesBefore.first().id);

        // The state file's folder gives way to a plain file: no save can succeed now.
        const QString kept = f.dir.filePath(u"kept"_s);
        // The saved state is moved aside so its bytes can be read afterwards and checked
        // untouched.
        QVERIFY(QDir().rename(folder, kept));
        QVERIFY(StoreFixture::writeFile(folder, "in the way"));
        const QByteArray stateBefore = StoreFixture::readFile(kept + u"/state.json"_s);

        const auto result = store.importBackupJSON(bytes);
        QVERIFY(!result);
        // A save failure during import gives 500 and puts the earlier fences, workspace and
        // selection back.
        QCOMPARE(result.error().code, 500);
        QVERIFY2(result.error().message.startsWith(u"导入失败：配置未能保存（"_s), qPrintable(result.error().message));
        QCOMPARE(store.fences(), fencesBefore);
        QCOMPARE(store.activeWorkspaceID(), activeBefore);
        QCOMPARE(store.selectedFenceID(), std::optional<QUuid>(fencesBefore.first().id));
        QVERIFY(!store.lastStatusMessage());
        // The failed import's save does not set lastSaveError; the failure is reported through the
        // result alone.
        QVERIFY(!store.lastSaveError());
        // Flushed so that a pending write would have landed before the files are checked.
        f.flushSaves();
        QCOMPARE(StoreFixture::readFile(folder), QByteArray("in the way"));
        QCOMPARE(StoreFixture::readFile(kept + u"/state.json"_s), stateBefore);
        // The widget shows the state that was kept, not the one that could not be.
        QCOMPARE(MorvanteelStore::loadWidgetSnapshot(snapshot)->activeWorkspaceID, activeBefore);
    }

    // The selection survives an import only when the imported fences still hold the selected id.
    void importDropsASelectionThatNamesNoFence()
    {
        StoreFixture other;
        const auto donor = other.makeStore();
        StoreFixture f;
        const auto store = f.makeStore();

        // Its own export keeps the selection; another installation's does not know the fence.
        const QUuid selected = store->fences().first().id;
        store->selectFence(selected);
        QVERIFY(store->importBackupJSON(store->exportBackupJSON().value().bytes));
        QCOMPARE(store->selectedFenceID(), std::optional<QUuid>(selected));
        QVERIFY(store->importBackupJSON(donor->exportBackupJSON().value().bytes));
        QVERIFY(!store->selectedFenceID());
    }
};

// Runs without a GUI application object: none of these tests draws anything.
QTEST_GUILESS_MAIN(SearchAndBackupTest)
#include "tst_searchandbackup.moc"
