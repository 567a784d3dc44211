/*
 * Builds a portal folder of files with varied names, sizes and times. It points every portal tab
 * of the first fence at that folder, each tab with its own sort order, hidden-file, extension and
 * filter settings. For each query it then checks that store->spotSearch returns exactly what
 * SpotSearchEngine::search returns over listings that scanDirectory read in full.
 */
#include "support/StoreFixture.h"
#include "support/TestStrings.h"

#include "core/engine/PortalScan.h"
#include "core/engine/SpotSearchEngine.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace mv;

// The store reads in full only the portal files whose names a query can find. Its results must
// be those of the search over the complete listings, whatever the query and the tab settings.
class SearchNarrowingTest final : public QObject {
    Q_OBJECT

private:
    static void makeFolder(const QString& folder)
    {
        QDir().mkpath(folder + QStringLiteral("/报告文件夹"));
        const QStringList names = utf8List({"report.pdf", "Report 2.PDF", "季度报告.docx", "readme.md", ".hidden-report",
                                            "photo 10.png", "photo 9.png", "预算表.xlsx", "budget-final.xlsx", "notes.txt",
                                            "Quarterly Review.key", "rpt.zip", "e\xcc\x81t\xc3\xa9.txt", "😀 emoji.txt"});
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString path = folder + u'/' + names[i];
            // File i gets (i * 37) % 300 bytes, so sizes do not follow name order: i = 3 gives 111
            // bytes, i = 9 gives 33.
            QVERIFY(StoreFixture::writeFile(path, QByteArray((i * 37) % 300, 'x')));
            // Distinct times, so the date orders differ from the name order.
            const timespec times[2] = {{1700000000 + i * 1000, 0}, {1700000000 + ((i * 7) % 13) * 1000, 0}};
            // times[0] is the access time and times[1] the modification time; the modification
            // step is (i * 7) % 13, so i = 1 gets +7000 s and i = 2 gets +1000 s, and a zero
            // result means the call succeeded.
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        }
    }

private Q_SLOTS:
    void resultsEqualTheSearchOverFullListings_data()
    {
        QTest::addColumn<QString>("query");
        // The queries mix case, padding, an empty string, a query with no match, CJK text and an
        // emoji; each query also serves as its row name.
        for (const char* query : {"rep", "report", "RE", "pdf", "报告", "photo", "p1", "x", "预算", "et", "😀", "zzz", "  rep  ", ""})
            QTest::newRow(query) << QString::fromUtf8(query);
    }

    void resultsEqualTheSearchOverFullListings()
    {
        QFETCH(QString, query);
        StoreFixture f;
        const QString folder = f.dir.filePath(QStringLiteral("portal"));
        makeFolder(folder);
        const auto store = f.makeStore();

        // Portal tabs over the folder with every sort order, hidden files, hidden extensions and a filter.
        QList<FenceModel> fences = store->fences();
        FenceModel& portal = fences[0];
        const QList<FenceSortMode> modes = allCases<FenceSortMode>();
        // Sort modes repeat through i % modes.size(), so every mode is used as long as there are
        // at least as many tabs as modes.
        for (qsizetype i = 0; i < portal.tabs.size(); ++i) {
            portal.tabs[i].portalPath = folder;
            portal.tabs[i].sortMode = modes[i % modes.size()];
        }
        portal.tabs[1].showHiddenFiles = true;
        portal.tabs[2].showExtensions = false;
        // Tab 3 carries both a filter and a manual order, so the narrowed reading has to honour
        // both the same way the full scan does.
        portal.tabs[3].portalFilter = QStringLiteral("/^[pr]/");
        portal.tabs[3].manualOrder = utf8List({"rpt.zip", "notes.txt"});
        QVERIFY(restoreWith(*store, [&](auto& state) { state.fences = fences; }));

        // The reference listings are keyed by tab id and scanned with the tab's own listing
        // options; non-portal tabs and tabs without a path are skipped, as the store would skip
        // them.
        PortalListings full;
        for (const FenceModel& fence : store->activeFences()) {
            for (const FenceTab& tab : fence.tabs) {
                if (tab.kind != FenceKind::portal || !tab.portalPath)
                    continue;
                using namespace FolderPortalEngine;
                full.insert(tab.id, scanDirectory(*tab.portalPath, PortalListingOptions::of(tab))
                                        .entries);
            }
        }
        // 32 is the result limit, passed to both sides through the store's own search.
        const QList<SpotSearchResult> expected = SpotSearchEngine::search(query, store->activeFences(), full, 32);
        QCOMPARE(store->spotSearch(query), expected);
        // Shows that the comparison is not empty: at least one portal file must match "report".
        if (query == u"report")
            QVERIFY(std::any_of(expected.cbegin(), expected.cend(),
                                [](const SpotSearchResult& r) { return r.category == SpotSearchCategory::portalFile; }));
    }
};

QTEST_GUILESS_MAIN(SearchNarrowingTest)
#include "tst_searchnarrowing.moc"
