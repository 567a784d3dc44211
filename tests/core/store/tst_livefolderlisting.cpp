#include "core/store/LiveFolderListing.h"

#include "core/engine/PortalScan.h"
#include "core/store/FolderWatch.h"
#include "support/FolderWatchFlush.h"
#include "support/InotifyWatches.h"
#include "support/ChangeSequence.h"
#include "support/ListingChanges.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mv;
using namespace mv::FolderPortalEngine;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(mv::FenceSortMode)

namespace {

constexpr int deliveryTimeout = 5000;

using Options = PortalListingOptions;
using test::setTimes;
using test::writeBytes;

// The options a sort order is checked with: hidden files and extensions each shown and not,
// a filter, and for the manual order the names it places first.
QList<Options> optionsFor(FenceSortMode mode)
{
    const QList<QString> manual = {u"zeta"_s, u"Music"_s, u"报告.pdf"_s, u"nothing here"_s};
    QList<Options> all;
    for (const HiddenFiles hidden : {HiddenFiles::Skip, HiddenFiles::Show}) {
        for (const ExtensionDisplay extensions : {ExtensionDisplay::Hide, ExtensionDisplay::Show})
            all.append({hidden, extensions, QString(), mode, manual});
    }
    all.append({HiddenFiles::Show, ExtensionDisplay::Hide, u" a "_s, mode, manual});
    all.append({HiddenFiles::Skip, ExtensionDisplay::Show, u"/^[a-z]+\\./"_s, mode, manual});
    return all;
}

QString describe(const PortalScanResult& result)
{
    QStringList lines;
    for (const PortalFileEntry& entry : result.entries)
        lines.append(u"%1 %2 %3 %4"_s.arg(entry.name).arg(entry.fileSize).arg(entry.modifiedAt.toMSecsSinceEpoch())
                         .arg(entry.lastAccessedAt.toMSecsSinceEpoch()));
    return lines.join(u"; "_s);
}

bool followable(const QString& folder)
{
    const auto watch = FolderWatch::open(folder);
    return watch && watch->stampBeforeReading();
}


} // namespace

class LiveFolderListingTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // After every change of a long random sequence, each kept listing equals a fresh reading
    // of the folder with its options. Some changes are taken up by the event loop's reading
    // of the kernel's queue before the listing is asked for, the others by the asking alone.
    // A long listing takes a few changes in by looking up their places, a short one by walking
    // along it: both are followed in every order.
    void everyChangeOfARandomSequence_data()
    {
        QTest::addColumn<FenceSortMode>("mode");
        QTest::addColumn<int>("moreFiles");
        for (const FenceSortMode mode : allCases<FenceSortMode>()) {
            QTest::newRow(qPrintable(rawValue(mode))) << mode << 0;
            QTest::newRow(qPrintable(rawValue(mode) + u" long"_s)) << mode << 120;
        }
    }

    void everyChangeOfARandomSequence()
    {
        QFETCH(FenceSortMode, mode);
        QFETCH(int, moreFiles);
        QTemporaryDir root;
        const QString folder = root.filePath(u"portal"_s);
        const QString outside = root.filePath(u"outside"_s);
        const QString flushFolder = root.filePath(u"flush"_s);
        QVERIFY(test::makeListingFolder(folder));
        // Sizes and times spread among those of the changes, so they go in between.
        for (int i = 0; i < moreFiles; ++i)
            QVERIFY(test::makeListedFile(folder + u"/more %1.txt"_s.arg(i), (i * 97) % 5000, test::listingBase + (i * 523) % 60000));
        QVERIFY(QDir().mkpath(outside) && QDir().mkpath(flushFolder));
        if (!followable(folder))
            QSKIP("the temporary folder lies on a file system whose changes are not seen");
        const quint32 seed = test::sequenceSeed();
        qInfo("seed %u (MORVANTEEL_SEED=%u repeats it)", seed, seed);

        const QList<Options> options = optionsFor(mode);
        std::vector<std::shared_ptr<LiveFolderListing::View>> views;
        for (const Options& option : options)
            views.push_back(LiveFolderListing::view(folder, option));
        QSignalSpy told(&views.front()->folder(), &LiveFolderListing::changed);
        for (size_t i = 0; i < views.size(); ++i)
            QCOMPARE(views[i]->current(), std::optional(scanDirectory(folder, options[qsizetype(i)])));

        test::ChangeSequence changes(folder, outside, seed);
        QRandomGenerator waits(seed ^ 0x5bd1e995u);
        int flushes = 0;
        for (int step = 0; step < 160; ++step) {
            const QString change = changes.step();
            QVERIFY2(!change.isEmpty(), qPrintable(u"step %1 could not be made (seed %2)"_s.arg(step).arg(seed)));
            if (waits.bounded(4) == 0)
                QVERIFY(test::deliverQueuedChanges(flushFolder, flushes, deliveryTimeout));
            for (size_t i = 0; i < views.size(); ++i) {
                const PortalScanResult fresh = scanDirectory(folder, options[qsizetype(i)]);
                const std::optional<PortalScanResult> kept = views[i]->current();
                QVERIFY2(kept, qPrintable(u"step %1: %2 left the folder unfollowed"_s.arg(step).arg(change)));
                QVERIFY2(*kept == fresh, qPrintable(u"seed %1, step %2 (%3), options %4:\n kept  %5\n fresh %6"_s.arg(seed)
                                                        .arg(step).arg(change).arg(i).arg(describe(*kept), describe(fresh))));
            }
        }
        QVERIFY(!told.isEmpty());
    }

    // A folder that keeps changing: a follower that reads the listing only when told ends with
    // the folder as it is once the changes stop, however far apart the news is spaced (the
    // last changes, held back for the spacing, are told when it ends).
    void streamEndsToldWhateverTheSpacing_data()
    {
        QTest::addColumn<int>("spacing");
        QTest::newRow("every reading of the queue") << 0;
        QTest::newRow("a tenth of a second") << 100;
        QTest::newRow("as the program spaces it") << -1;
    }

    void streamEndsToldWhateverTheSpacing()
    {
        QFETCH(int, spacing);
        LiveFolderListing::setStreamSpacing(spacing);
        const auto spaced = qScopeGuard([] { LiveFolderListing::setStreamSpacing(-1); });
        QTemporaryDir root;
        const QString folder = root.filePath(u"portal"_s);
        const QString outside = root.filePath(u"outside"_s);
        const QString flushFolder = root.filePath(u"flush"_s);
        QVERIFY(test::makeListingFolder(folder));
        QVERIFY(QDir().mkpath(outside) && QDir().mkpath(flushFolder));
        if (!followable(folder))
            QSKIP("the temporary folder lies on a file system whose changes are not seen");
        const quint32 seed = test::sequenceSeed();
        qInfo("seed %u (MORVANTEEL_SEED=%u repeats it)", seed, seed);

        const Options byName{HiddenFiles::Skip, ExtensionDisplay::Show, QString(), FenceSortMode::nameAsc, {}};
        const auto view = LiveFolderListing::view(folder, byName);
        std::optional<PortalScanResult> followed = view->current();
        int told = 0;
        connect(&view->folder(), &LiveFolderListing::changed, this, [&] {
            ++told;
            followed = view->current(LiveFolderListing::Catch::asTold);
        });
        test::ChangeSequence changes(folder, outside, seed);
        int flushes = 0;
        for (int step = 0; step < 60; ++step) {
            QVERIFY2(!changes.step().isEmpty(), qPrintable(u"step %1 could not be made (seed %2)"_s.arg(step).arg(seed)));
            // The stream goes on while the event loop reads the kernel's queue.
            if (step % 3 == 0)
                QVERIFY(test::deliverQueuedChanges(flushFolder, flushes, deliveryTimeout));
        }
        const PortalScanResult fresh = scanDirectory(folder, byName);
        QTRY_VERIFY_WITH_TIMEOUT(followed == fresh, 10000);
        QVERIFY(told > 0);
    }

    // The first change after a quiet spell is told at once, in the delivery of the kernel's
    // news; the changes that follow while the folder keeps changing wait for the stream's
    // spacing, and one who asks meanwhile finds them all the same.
    void firstChangeAfterQuietIsToldAtOnce()
    {
        // Longer than the test: whatever follows the first change is held back.
        LiveFolderListing::setStreamSpacing(3600 * 1000);
        const auto spaced = qScopeGuard([] { LiveFolderListing::setStreamSpacing(-1); });
        QTemporaryDir root;
        const QString folder = root.filePath(u"portal"_s);
        const QString flushFolder = root.filePath(u"flush"_s);
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(flushFolder));
        if (!followable(folder))
            QSKIP("the temporary folder lies on a file system whose changes are not seen");
        const Options byName{HiddenFiles::Skip, ExtensionDisplay::Show, QString(), FenceSortMode::nameAsc, {}};
        const auto view = LiveFolderListing::view(folder, byName);
        QSignalSpy told(&view->folder(), &LiveFolderListing::changed);
        QCOMPARE(view->current(), std::optional(scanDirectory(folder, byName)));

        int flushes = 0;
        QVERIFY(test::makeListedFile(folder + u"/first.txt"_s, 10, test::listingBase));
        QVERIFY(test::deliverQueuedChanges(flushFolder, flushes, deliveryTimeout));
        QCOMPARE(told.size(), 1);
        QVERIFY(test::makeListedFile(folder + u"/second.txt"_s, 20, test::listingBase + 1));
        QVERIFY(test::deliverQueuedChanges(flushFolder, flushes, deliveryTimeout));
        QCOMPARE(told.size(), 1);
        const std::optional<PortalScanResult> asked = view->current(LiveFolderListing::Catch::asTold);
        QVERIFY(asked && asked->entries.size() == 2);
        QCOMPARE(asked, std::optional(scanDirectory(folder, byName)));
    }

    // A folder with more subfolders than the kernel watches for one listing: its changes are
    // still taken one by one, never by reading it whole, and the listing stays equal to a
    // fresh reading after changes in the folder and inside its subfolders, those past the
    // budget included. Asked for every change, they show at once; a live view that follows
    // the listing sees those inside subfolders past the budget within a few seconds.
    void folderPastTheSubfolderBudgetIsFollowedByChanges()
    {
        QTemporaryDir inMemory(u"/dev/shm/listing-XXXXXX"_s);
        QTemporaryDir onDisk;
        QTemporaryDir& root = inMemory.isValid() ? inMemory : onDisk;
        const QString folder = root.filePath(u"portal"_s);
        const QString flushFolder = root.filePath(u"flush"_s);
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(flushFolder));
        constexpr int subfolders = 2300;
        for (int i = 0; i < subfolders; ++i)
            QVERIFY(QDir().mkdir(folder + u"/sub %1"_s.arg(i)));
        const auto watch = FolderWatch::open(folder);
        if (!watch || !watch->stampBeforeReading())
            QSKIP("the temporary folder lies on a file system whose changes are not seen");
        QVERIFY(watch->unwatchedSubfolderCount() > 0);

        const Options byDate{HiddenFiles::Skip, ExtensionDisplay::Show, QString(), FenceSortMode::dateModifiedDesc, {}};
        const auto view = LiveFolderListing::view(folder, byDate);
        QSignalSpy told(&view->folder(), &LiveFolderListing::changed);
        QCOMPARE(view->current(), std::optional(scanDirectory(folder, byDate)));
        quint64 version = view->currentShared()->version;
        const auto takenAsChanges = [&] {
            const std::optional<LiveFolderListing::SharedListing> now = view->currentShared();
            const bool changes = now && view->changesSince(version).has_value();
            version = now ? now->version : version;
            return changes;
        };
        int flushes = 0;
        for (int round = 0; round < 3; ++round) {
            // In the folder itself.
            QVERIFY(test::makeListedFile(folder + u"/file %1.txt"_s.arg(round), 10 + round, test::listingBase + round));
            QCOMPARE(view->current(), std::optional(scanDirectory(folder, byDate)));
            QVERIFY(takenAsChanges());
            // Inside every subfolder, watched or not: asked for every change, all show at once.
            for (int i = 0; i < subfolders; ++i)
                QVERIFY(test::setTimes(folder + u"/sub %1"_s.arg(i), test::listingBase, test::listingBase + 10 * i + round));
            QCOMPARE(view->current(), std::optional(scanDirectory(folder, byDate)));
            QVERIFY(takenAsChanges());
            // Followed live: a file made inside each subfolder is told, past the budget too,
            // and taken in as told.
            told.clear();
            for (int i = 0; i < subfolders; ++i)
                QVERIFY(writeBytes(QFile::encodeName(folder + u"/sub %1/inner %2"_s.arg(i).arg(round)), 1, O_CREAT));
            QVERIFY(test::deliverQueuedChanges(flushFolder, flushes, deliveryTimeout));
            QTRY_VERIFY_WITH_TIMEOUT(view->current(LiveFolderListing::Catch::asTold) == scanDirectory(folder, byDate), 15000);
            // The news itself may be held back a while by what the last cost the thread (up to
            // a second): asking caught up sooner.
            QTRY_VERIFY_WITH_TIMEOUT(!told.isEmpty(), 15000);
            QVERIFY(takenAsChanges());
        }
    }

    // A listing read on a worker thread equals a fresh reading, changes made while it was being
    // read included; every holder of one folder and options shares one view. Taken over with
    // no change, the worker's own result is what the listing gives, its shared entries the
    // same, with the ids the entries give.
    void warmedListingTakesTheChangesMadeMeanwhile_data()
    {
        QTest::addColumn<bool>("changedMeanwhile");
        QTest::newRow("changed while read") << true;
        QTest::newRow("unchanged") << false;
    }

    void warmedListingTakesTheChangesMadeMeanwhile()
    {
        QFETCH(bool, changedMeanwhile);
        QTemporaryDir root;
        const QString folder = root.filePath(u"portal"_s);
        QVERIFY(test::makeListingFolder(folder));
        if (!followable(folder))
            QSKIP("the temporary folder lies on a file system whose changes are not seen");
        for (int i = 0; i < 2000; ++i)
            QVERIFY(writeBytes(QFile::encodeName(folder + u"/bulk %1.txt"_s.arg(i)), i % 97, O_CREAT));
        const Options byDate{HiddenFiles::Skip, ExtensionDisplay::Hide, QString(), FenceSortMode::dateModifiedDesc, {}};
        const auto warmed = LiveFolderListing::warmView(folder, byDate);
        QCOMPARE(LiveFolderListing::view(folder, byDate), warmed);
        QCOMPARE(LiveFolderListing::warmView(folder, byDate), warmed);
        if (changedMeanwhile) {
            // Made while the worker reads, or after: either way in the listing.
            QVERIFY(writeBytes(QFile::encodeName(folder + u"/during.txt"_s), 5, O_CREAT));
            QVERIFY(::unlink(QFile::encodeName(folder + u"/bulk 7.txt"_s).constData()) == 0);
            QVERIFY(QFile::rename(folder + u"/bulk 8.txt"_s, folder + u"/renamed.txt"_s));
        }
        const std::optional<PortalScanResult> listed = warmed->current();
        QCOMPARE(listed, std::optional(scanDirectory(folder, byDate)));
        const std::optional<LiveFolderListing::SharedListing> shared = warmed->currentShared();
        QVERIFY(shared);
        QCOMPARE(shared->entries.size(), listed->entries.size());
        for (qsizetype i = 0; i < shared->entries.size(); ++i) {
            QCOMPARE(*shared->entries.at(i), listed->entries.at(i));
            QCOMPARE(shared->entries.at(i).id(), listed->entries.at(i).id());
        }
    }

    // A file with another name in another folder changes through that name without a word to
    // its own folder: each listing still follows it, and tells of it, whether the file was in
    // the folder when the listing was read or moved in after. Once the other name is gone the
    // file is an ordinary one again, watched through its folder alone.
    void filesChangedThroughALinkElsewhere_data()
    {
        QTest::addColumn<bool>("linkedBeforeReading");
        QTest::newRow("there when the listing was read") << true;
        QTest::newRow("moved in after") << false;
    }

    void filesChangedThroughALinkElsewhere()
    {
        QFETCH(bool, linkedBeforeReading);
        QTemporaryDir root;
        const QString folder = root.filePath(u"portal"_s);
        const QString elsewhere = root.filePath(u"elsewhere"_s);
        const QString flushFolder = root.filePath(u"flush"_s);
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(elsewhere) && QDir().mkpath(flushFolder));
        for (int i = 0; i < 6; ++i)
            QVERIFY(test::makeListedFile(folder + u"/file %1.txt"_s.arg(i), 10 * (i + 1), test::listingBase + 100 * i));
        if (!followable(folder))
            QSKIP("the temporary folder lies on a file system whose changes are not seen");
        const QByteArray file = QFile::encodeName(folder + (linkedBeforeReading ? u"/file 0.txt"_s : u"/moved in.txt"_s));
        const QByteArray link = QFile::encodeName(elsewhere + u"/other name.txt"_s);
        const QByteArray incoming = QFile::encodeName(elsewhere + u"/incoming.txt"_s);
        if (linkedBeforeReading)
            QCOMPARE(::link(file.constData(), link.constData()), 0);
        else
            QVERIFY(test::makeListedFile(QFile::decodeName(link), 3, test::listingBase + 50));

        QList<Options> options;
        for (const FenceSortMode mode : {FenceSortMode::nameAsc, FenceSortMode::dateModifiedDesc, FenceSortMode::sizeDesc})
            options.append({HiddenFiles::Skip, ExtensionDisplay::Show, QString(), mode, {}});
        std::vector<std::shared_ptr<LiveFolderListing::View>> views;
        for (const Options& option : options)
            views.push_back(LiveFolderListing::view(folder, option));
        const auto allFresh = [&] {
            for (size_t i = 0; i < views.size(); ++i) {
                const PortalScanResult fresh = scanDirectory(folder, options[qsizetype(i)]);
                const std::optional<PortalScanResult> kept = views[i]->current();
                if (!kept || *kept != fresh) {
                    qWarning("options %d:\n kept  %s\n fresh %s", int(i), qPrintable(kept ? describe(*kept) : u"none"_s),
                             qPrintable(describe(fresh)));
                    return false;
                }
            }
            return true;
        };
        QVERIFY(allFresh());
        int flushes = 0;
        if (!linkedBeforeReading) {
            QCOMPARE(::link(link.constData(), incoming.constData()), 0);
            QCOMPARE(::rename(incoming.constData(), file.constData()), 0);
            QVERIFY(allFresh());
        }
        QSignalSpy told(&views.front()->folder(), &LiveFolderListing::changed);

        // Written through the other name: the oldest and smallest becomes the newest and largest.
        QVERIFY(writeBytes(link, 500, O_APPEND));
        QVERIFY(test::deliverQueuedChanges(flushFolder, flushes, deliveryTimeout));
        QVERIFY(!told.isEmpty());
        QVERIFY(allFresh());
        QVERIFY(setTimes(link, test::listingBase - 5000, test::listingBase - 4000));
        QVERIFY(allFresh());

        // The other name removed, the file is changed through its own name as any other.
        QCOMPARE(::unlink(link.constData()), 0);
        QVERIFY(allFresh());
        QVERIFY(writeBytes(file, 7, O_APPEND));
        QVERIFY(allFresh());
    }

    // Changes the kernel could not queue are lost: the listing is read whole again.
    void lostChangesReadTheFolderAgain()
    {
        const std::optional<int> limit = test::inotifyQueueLimit();
        if (!limit)
            QSKIP("the kernel's queue size is unknown");
        const int queued = *limit;
        if (queued > 65536)
            QSKIP("the kernel's queue is too large to fill in a test");
        QTemporaryDir root;
        const QString folder = root.filePath(u"portal"_s);
        QVERIFY(test::makeListingFolder(folder));
        if (!followable(folder))
            QSKIP("the temporary folder lies on a file system whose changes are not seen");
        const Options byName;
        const auto view = LiveFolderListing::view(folder, byName);
        QVERIFY(view->current());
        const QByteArray files[2] = {QFile::encodeName(folder + u"/alpha.txt"_s), QFile::encodeName(folder + u"/delta"_s)};
        for (int i = 0; i <= queued; ++i)
            QCOMPARE(::chmod(files[i % 2].constData(), (i / 2 % 2) ? 0600 : 0644), 0);
        // Its event finds the queue full.
        QVERIFY(writeBytes(QFile::encodeName(folder + u"/unseen.txt"_s), 3, O_CREAT));
        QCOMPARE(view->current(), std::optional(scanDirectory(folder, byName)));
    }

    // Reads of the folder's entries move their access times, which every listing shows and the
    // access order sorts by: each listing follows them. Reading the folder itself, as a
    // listing does, is told to none.
    void readsOfEntriesAreFollowedReadsOfTheFolderAreNot_data()
    {
        QTest::addColumn<FenceSortMode>("mode");
        QTest::newRow("by access") << FenceSortMode::lastAccessedDesc;
        QTest::newRow("by name") << FenceSortMode::nameAsc;
    }

    void readsOfEntriesAreFollowedReadsOfTheFolderAreNot()
    {
        QFETCH(FenceSortMode, mode);
        // Which reads are news, not when: each news told as it is read, none held back for a
        // stream, so that no news of the times set below comes after the read.
        LiveFolderListing::setStreamSpacing(0);
        const auto spaced = qScopeGuard([] { LiveFolderListing::setStreamSpacing(-1); });
        QTemporaryDir root;
        const QString folder = root.filePath(u"portal"_s);
        const QString flushFolder = root.filePath(u"flush"_s);
        QVERIFY(test::makeListingFolder(folder) && QDir().mkpath(flushFolder));
        if (!followable(folder))
            QSKIP("the temporary folder lies on a file system whose changes are not seen");
        const Options options{HiddenFiles::Skip, ExtensionDisplay::Hide, QString(), mode, {}};
        int flushes = 0;
        const auto view = LiveFolderListing::view(folder, options);
        QSignalSpy told(&view->folder(), &LiveFolderListing::changed);
        QCOMPARE(view->current(), std::optional(scanDirectory(folder, options)));
        QVERIFY(QDir(folder).entryList().size() > 2); // read as another program lists it
        QCOMPARE(view->current(), std::optional(scanDirectory(folder, options)));
        QVERIFY(test::deliverQueuedChanges(flushFolder, flushes, deliveryTimeout));
        QCOMPARE(told.count(), 0);
        // Access times far back, so that the next read moves them whatever the mount's policy
        // (relatime moves one older than the modification time).
        for (const QString& name : {u"alpha.txt"_s, u"gamma.png"_s})
            QVERIFY(test::setTimes(folder + u'/' + name, test::listingBase - 86400 * 30, test::listingBase));
        QCOMPARE(view->current(), std::optional(scanDirectory(folder, options)));
        QVERIFY(test::deliverQueuedChanges(flushFolder, flushes, deliveryTimeout));
        told.clear();
        QFile read(folder + u"/gamma.png"_s);
        QVERIFY(read.open(QIODevice::ReadOnly) && !read.readAll().isEmpty());
        read.close();
        QVERIFY(test::deliverQueuedChanges(flushFolder, flushes, deliveryTimeout));
        QVERIFY(!told.isEmpty());
        QCOMPARE(view->current(), std::optional(scanDirectory(folder, options)));
    }
};

QTEST_GUILESS_MAIN(LiveFolderListingTest)
#include "tst_livefolderlisting.moc"
