#include "core/engine/PortalListingOptions.h"
#include "core/store/FolderWatch.h"
#include "support/ListingChanges.h"
#include "support/StoreFixture.h"

#include <QtTest>

#include <functional>

using namespace mv;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(mv::FenceSortMode)
Q_DECLARE_METATYPE(mv::test::ListingChange)

namespace {

// Where the portal's listing stands when the save comes.
enum class Listing {
    kept,            // read and kept by an earlier snapshot
    neverRead,       // the fence added just before the save
    startUpWithLoop, // read by the start-up's worker, its end told through the event loop
    startUpNoLoop,   // read by the start-up's worker, with no turn of the event loop since
    beyondWatches,   // more subfolders than can be watched: never kept
};

bool watchable(const QString& folder)
{
    const auto watch = FolderWatch::open(folder);
    return watch && watch->stampBeforeReading();
}

FenceTab portalTab(const QString& path, FenceSortMode mode)
{
    FenceTab tab = plainTab(FenceKind::portal, u"传送门"_s);
    tab.portalPath = path;
    tab.sortMode = mode;
    tab.manualOrder = {u"delta"_s, u"Music"_s};
    return tab;
}

// The snapshot as JSON with the ids that are made afresh at every publication (those of portal
// entries and note lines) left out: two publications of the same state are then equal.
QByteArray withoutFreshIDs(WidgetSnapshotPayload payload)
{
    for (WidgetSnapshotFence& fence : payload.fences) {
        if (fence.kind != FenceKind::portal && fence.kind != FenceKind::notes)
            continue;
        for (WidgetSnapshotItem& item : fence.items)
            item.id = QUuid();
    }
    return json::encode(payload).value();
}

} // namespace

Q_DECLARE_METATYPE(Listing)

// A save publishes the widget snapshot without reading a portal folder on the caller's thread
// (what the kept listings cannot give is read on the saving thread): what it publishes is the
// snapshot makeWidgetSnapshot makes on the spot, whatever the listing was in at the save.
class SavedSnapshotTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void publishedEqualsTheSnapshotMadeHere_data()
    {
        QTest::addColumn<Listing>("listing");
        QTest::addColumn<FenceSortMode>("mode");
        QTest::addColumn<test::ListingChange>("change");
        const std::pair<const char*, Listing> listings[] = {{"kept", Listing::kept},
                                                            {"never read", Listing::neverRead},
                                                            {"read at start-up", Listing::startUpWithLoop},
                                                            {"read at start-up, no event loop", Listing::startUpNoLoop},
                                                            {"beyond the watches", Listing::beyondWatches}};
        QList<std::pair<const char*, test::ListingChange>> changes{
            {"no change", [](const QString&, test::KeptOpen&) { return true; }}};
        for (const auto& change : test::listingChanges()) {
            // It lowers this thread's capabilities alone: the saving thread would still read.
            if (QByteArrayView(change.first) != "folder made unreadable")
                changes.append(change);
        }
        for (const auto& [listingName, listing] : listings) {
            for (const auto& [changeName, change] : changes) {
                for (const FenceSortMode mode : {FenceSortMode::dateModifiedDesc, FenceSortMode::manual}) {
                    QTest::addRow("%s, %s, %s", listingName, changeName, rawValue(mode).toUtf8().constData())
                        << listing << mode << change;
                }
            }
        }
    }

    void publishedEqualsTheSnapshotMadeHere()
    {
        QFETCH(Listing, listing);
        QFETCH(FenceSortMode, mode);
        QFETCH(test::ListingChange, change);
        // In memory where there is a place for it: thousands of folders are slow to make on disk.
        QTemporaryDir inMemory(u"/dev/shm/saved-snapshot-XXXXXX"_s);
        TwoWorkspaceStore w;
        const QString folder = (listing == Listing::beyondWatches && inMemory.isValid() ? inMemory.path() : w.path(u"desk"_s))
                               + u"/portal"_s;
        QVERIFY(QDir().mkpath(folder) && test::makeListingFolder(folder));
        if (!watchable(folder))
            QSKIP("the folder cannot be watched here");
        if (listing == Listing::beyondWatches) {
            for (int i = 0; i <= 2048; ++i)
                QVERIFY(QDir().mkdir(folder + u"/sub %1"_s.arg(i)));
        }
        const FenceTab notes = plainTab(FenceKind::notes, u"便笺"_s);
        const FenceModel note = w.appendFence(w.desk, u"便笺"_s, {notes});
        if (listing != Listing::neverRead)
            w.appendFence(w.desk, u"下载"_s, {portalTab(folder, mode)});

        if (listing == Listing::kept || listing == Listing::beyondWatches) {
            w.store->save();
            (void)w.store->makeWidgetSnapshot();
        } else if (listing == Listing::startUpWithLoop || listing == Listing::startUpNoLoop) {
            w.store->save();
            w.flushSaves();
            w.store.reset();
            const int published = w.reloader->requestCount();
            w.store = w.makeStore(Seeding::disabled);
            // The snapshot held back for the reading is published once it is done.
            if (listing == Listing::startUpWithLoop)
                QTRY_VERIFY(w.reloader->requestCount() > published);
            else
                QThread::msleep(200);
        }
        test::KeptOpen open;
        QVERIFY(change(folder, open));
        if (listing == Listing::neverRead)
            w.appendFence(w.desk, u"下载"_s, {portalTab(folder, mode)});

        w.store->updateNoteText(u"第一行\n第二行"_s, note.id);
        w.flushSaves();
        const auto published = json::decode<WidgetSnapshotPayload>(StoreFixture::readFile(w.snapshotPath()));
        QVERIFY(published);
        const WidgetSnapshotPayload expected = w.store->makeWidgetSnapshot();
        QCOMPARE(withoutFreshIDs(published.value()), withoutFreshIDs(expected));
        // Not a comparison of two empty lists: the portal shows its head, unless it is gone.
        const auto portal = std::find_if(expected.fences.cbegin(), expected.fences.cend(),
                                         [](const WidgetSnapshotFence& f) { return f.kind == FenceKind::portal; });
        QVERIFY(portal != expected.fences.cend());
        QCOMPARE(portal->items.isEmpty(), !QFileInfo(folder).isDir());
    }
};

QTEST_GUILESS_MAIN(SavedSnapshotTest)
#include "tst_savedsnapshot.moc"
