/*
 * Tests PortalBrowser, the browser for a portal fence tab in a store. The tests cover which folder
 * it takes as root, how entering, going up, jumping to a crumb and going to the root change the
 * breadcrumb trail, the listing and the watched path, how selection is reported, and which store
 * edits reset or resync it. Each test builds a fresh Browsing fixture over a small real folder
 * tree. It then drives the browser through its own methods or through store edits, and checks the
 * getters, the watcher's last config and watched path, and signal counts. Tests that touch the
 * file system wait with QTRY for the watcher-driven update.
 */
#include "core/store/support/StoreFixture.h"
#include "desktop/content/PortalBrowser.h"
#include "desktop/content/PortalDirectoryWatcher.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

// A portal fence over a real folder (two files and a subfolder three levels deep), with a notes
// tab beside it, and its browser, watching as a shown fence's does.
struct Browsing : TwoWorkspaceStore {
    // Absolute paths from the fixture's path(); subfolder sits inside folder, and otherFolder is
    // bound only by the rebind case.
    QString folder = path(u"portal"_s);
    QString subfolder = path(u"portal/sub"_s);
    QString otherFolder = path(u"other"_s);
    // Snapshot returned when the fence was appended; tests that need current tabs read
    // store->fence(fence.id) instead.
    FenceModel fence;
    std::unique_ptr<PortalBrowser> browser;
    // Created after the constructor's syncWatch, so these count only emissions caused by the test
    // body.
    std::unique_ptr<QSignalSpy> trailChanges;
    std::unique_ptr<QSignalSpy> selectionChanges;

    // With nullopt the tab binds folder; an empty QString is still a given value, so it binds an
    // empty path rather than folder.
    explicit Browsing(const std::optional<QString>& portalPath = std::nullopt)
    {
        // The sizes differ (ten bytes against one) so a size sort has a distinct order.
        writeFile(folder + u"/b.txt"_s, "bbbbbbbbbb");
        writeFile(folder + u"/a.txt"_s, "a");
        writeFile(subfolder + u"/inner.txt"_s, "x");
        // Gives the chain sub/two/three for the trail and vanishing tests; sub itself then lists
        // two and inner.txt.
        writeFile(subfolder + u"/two/three/leaf.txt"_s, "x");
        writeFile(otherFolder + u"/elsewhere.txt"_s, "x");

        // Tab 0 is the portal and tab 1 the notes tab; tests pick tabs by these indexes.
        FenceTab tab = plainTab(FenceKind::portal, u"下载"_s);
        tab.portalPath = portalPath ? *portalPath : folder;
        fence = appendFence(desk, u"下载"_s, {tab, plainTab(FenceKind::notes, u"便笺"_s)});
        browser = std::make_unique<PortalBrowser>(*store, fence.id);
        // Lists and starts watching the bound folder before the spies exist.
        browser->syncWatch();
        trailChanges = std::make_unique<QSignalSpy>(browser.get(), &PortalBrowser::breadcrumbsChanged);
        selectionChanges = std::make_unique<QSignalSpy>(browser.get(), &PortalBrowser::selectionChanged);
    }

    QUrl url(const QString& path) const { return QUrl::fromLocalFile(path); }
    // The configuration last handed to the watcher; nullopt when nothing is watched.
    std::optional<PortalDirectoryWatcher::WatchConfig> config() const { return browser->watcher().lastConfig(); }
    const FenceTab& storedTab(int index) const { return store->fence(fence.id)->tabs.at(index); }

    QStringList listed() const
    {
        QStringList names;
        for (const PortalFileEntry& entry : browser->listing().entries)
            names.append(entry.name);
        return names;
    }

    // Selects by displayed name and returns false when the name is not in the current listing, so
    // callers can QVERIFY it.
    bool select(const QString& name) const
    {
        for (const PortalFileEntry& entry : browser->listing().entries) {
            if (entry.name == name) {
                browser->selectEntry(entry);
                return true;
            }
        }
        return false;
    }

    // Browses into the subfolder and selects its one entry.
    [[nodiscard]] bool browseIntoSubfolder() const
    {
        browser->enterFolder(url(subfolder));
        // The id is checked only when the select succeeded; it is the entry's full path, not its
        // name.
        return select(u"inner.txt"_s) && browser->selectedEntryID() == subfolder + u"/inner.txt"_s;
    }

    // Runs "enter sub/two", "up", "crumb 0", "root": folders relative to the bound folder.
    bool run(const QString& command) const
    {
        // "crumb -1" gives verb "crumb" and argument "-1"; for "up" and "root" the argument is
        // empty and unused.
        const QString verb = command.section(u' ', 0, 0);
        const QString argument = command.section(u' ', 1);
        // The argument is appended unstandardized, so "sub/two/../" reaches the browser as written
        // and cleaning is left to it.
        if (verb == u"enter")
            browser->enterFolder(url(folder + u'/' + argument));
        else if (verb == u"up")
            browser->goUp();
        else if (verb == u"crumb")
            browser->goToCrumb(argument.toInt());
        else if (verb == u"root")
            browser->goToRoot();
        else
            return false;
        // An unknown verb returns false so trailCommands can report which command failed.
        return true;
    }
};

} // namespace

class PortalBrowserTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Makes QStandardPaths point at test locations rather than the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // -- the root -----------------------------------------------------------------------------

    void rootIsTheBoundFolder_data()
    {
        QTest::addColumn<QString>("portalPath"); // relative to the test folder when it starts with "@"
        QTest::addColumn<QString>("root");       // the same; empty for none
        // Only an absolute path binds; it is standardized, never resolved against the working
        // directory, and a "~" is taken as it stands.
        QTest::newRow("bound") << u"@portal"_s << u"@portal"_s;
        // folder/sub/../ must come back as folder itself, compared against the cleaned expected
        // path.
        QTest::newRow("standardized") << u"@portal/sub/../"_s << u"@portal"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("relative") << u"relative/folder"_s << QString();
        QTest::newRow("tilde") << u"~/portal"_s << QString();
    }

    void rootIsTheBoundFolder()
    {
        QFETCH(QString, portalPath);
        QFETCH(QString, root);
        // A fresh directory this test does not populate, so the bound folder in the "bound" row
        // need not exist; the root is still expected from the path alone.
        QTemporaryDir base;
        const auto resolved = [&](const QString& text) {
            return text.startsWith(u'@') ? base.filePath(text.mid(1)) : text;
        };
        Browsing f(resolved(portalPath));
        // An empty root column means both the root and the current URL must be nullopt.
        const std::optional<QUrl> expected =
            root.isEmpty() ? std::nullopt : std::optional<QUrl>(f.url(QDir::cleanPath(resolved(root))));
        QCOMPARE(f.browser->rootPortalURL(), expected);
        QCOMPARE(f.browser->currentPortalURL(), expected);
        // With nothing bound, the listing reports missing and the watcher has no path.
        if (!expected) {
            QVERIFY(f.browser->listing().isMissing);
            QVERIFY(!f.browser->watcher().watchedPath());
        }
    }

    // -- the trail ---------------------------------------------------------------------------

    void trailCommands_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QStringList>("trail"); // relative to the bound folder, innermost last
        QTest::addColumn<int>("changes");       // breadcrumbsChanged, once per real change
        QTest::addColumn<QStringList>("listed");
        // A folder entered goes at the end of the trail, standardized; up drops the last; a
        // crumb keeps the trail up to itself; root empties it. What changes nothing says nothing.
        const QStringList rootListing{u"sub"_s, u"a.txt"_s, u"b.txt"_s};
        QTest::newRow("enter") << QStringList{u"enter sub"_s} << QStringList{u"sub"_s} << 1
                               << QStringList{u"two"_s, u"inner.txt"_s};
        QTest::newRow("enter standardizes") << QStringList{u"enter sub/two/../"_s} << QStringList{u"sub"_s} << 1
                                            << QStringList{u"two"_s, u"inner.txt"_s};
        QTest::newRow("three deep") << QStringList{u"enter sub"_s, u"enter sub/two"_s, u"enter sub/two/three"_s}
                                    << QStringList{u"sub"_s, u"sub/two"_s, u"sub/two/three"_s} << 3
                                    << QStringList{u"leaf.txt"_s};
        // Crumb 0 cuts a three-deep trail back to sub, a fourth change.
        QTest::newRow("first crumb") << QStringList{u"enter sub"_s, u"enter sub/two"_s, u"enter sub/two/three"_s,
                                                    u"crumb 0"_s}
                                     << QStringList{u"sub"_s} << 4 << QStringList{u"two"_s, u"inner.txt"_s};
        // Crumb 1 of two crumbs is the folder already shown, so the count stays at the two enters.
        QTest::newRow("last crumb") << QStringList{u"enter sub"_s, u"enter sub/two"_s, u"crumb 1"_s}
                                    << QStringList{u"sub"_s, u"sub/two"_s} << 2 << QStringList{u"three"_s};
        // Crumb 1 on a one-crumb trail and crumb -1 are both ignored; only the enter counts.
        QTest::newRow("crumbs outside the trail") << QStringList{u"enter sub"_s, u"crumb 1"_s, u"crumb -1"_s}
                                                  << QStringList{u"sub"_s} << 1
                                                  << QStringList{u"two"_s, u"inner.txt"_s};
        // Up from sub/two back to sub adds a third change.
        QTest::newRow("up one level") << QStringList{u"enter sub"_s, u"enter sub/two"_s, u"up"_s}
                                      << QStringList{u"sub"_s} << 3 << QStringList{u"two"_s, u"inner.txt"_s};
        QTest::newRow("up to the root") << QStringList{u"enter sub"_s, u"up"_s} << QStringList() << 2 << rootListing;
        // Up and root at the root change nothing, so zero signals.
        QTest::newRow("up at the root") << QStringList{u"up"_s} << QStringList() << 0 << rootListing;
        QTest::newRow("root") << QStringList{u"enter sub"_s, u"enter sub/two"_s, u"root"_s} << QStringList() << 3
                              << rootListing;
        QTest::newRow("root at the root") << QStringList{u"root"_s} << QStringList() << 0 << rootListing;
    }

    void trailCommands()
    {
        QFETCH(QStringList, commands);
        QFETCH(QStringList, trail);
        QFETCH(int, changes);
        QFETCH(QStringList, listed);
        Browsing f;
        for (const QString& command : std::as_const(commands))
            QVERIFY2(f.run(command), qPrintable(command));
        QList<QUrl> expected;
        // Trail entries are relative to the bound folder, turned into URLs to compare with
        // breadcrumbURLs.
        for (const QString& folder : std::as_const(trail))
            expected.append(f.url(f.folder + u'/' + folder));
        QCOMPARE(f.browser->breadcrumbURLs(), expected);
        QCOMPARE(f.trailChanges->size(), changes);
        // The folder shown is the innermost one entered, and it is what is listed and watched.
        const QUrl shown = expected.isEmpty() ? f.url(f.folder) : expected.last();
        QCOMPARE(f.browser->currentPortalURL(), std::optional<QUrl>(shown));
        QCOMPARE(f.browser->rootPortalURL(), std::optional<QUrl>(f.url(f.folder)));
        QCOMPARE(f.listed(), listed);
        // The watcher follows the shown folder, compared as a local path.
        QCOMPARE(f.browser->watcher().watchedPath(), std::optional<QString>(shown.toLocalFile()));
    }

    void enteringAFolderClearsTheSelectionAndListsItFirst()
    {
        Browsing f;
        QVERIFY(f.select(u"a.txt"_s));
        QCOMPARE(f.selectionChanges->size(), 1);
        // Captures the listing at the moment breadcrumbsChanged fires, to prove it was relisted
        // before the signal.
        QStringList listedWhenTold;
        QObject::connect(f.browser.get(), &PortalBrowser::breadcrumbsChanged, f.browser.get(),
                         [&] { listedWhenTold = f.listed(); });
        f.browser->enterFolder(f.url(f.subfolder));
        // Whoever hears of the new trail finds the new folder's entries already.
        QCOMPARE(listedWhenTold, (QStringList{u"two"_s, u"inner.txt"_s}));
        QVERIFY(!f.browser->selectedEntryID());
        // Clearing the selection on entry is the second selectionChanged after the first select.
        QCOMPARE(f.selectionChanges->size(), 2);
    }

    // -- the selection -------------------------------------------------------------------------

    void selectionSaysOnlyWhatChanged()
    {
        Browsing f;
        QVERIFY(f.select(u"b.txt"_s));
        // Selecting the same entry again must not emit, so the count stays at 1.
        QVERIFY(f.select(u"b.txt"_s));
        QCOMPARE(f.browser->selectedEntryID(), std::optional<QString>(f.folder + u"/b.txt"_s));
        QCOMPARE(f.selectionChanges->size(), 1);
        QVERIFY(f.select(u"a.txt"_s));
        QCOMPARE(f.selectionChanges->size(), 2);
        f.browser->clearSelection();
        // The second clear finds nothing selected and emits nothing: three changes in total.
        f.browser->clearSelection();
        QVERIFY(!f.browser->selectedEntryID());
        QCOMPARE(f.selectionChanges->size(), 3);
    }

    void listedSelectionIsOnlyAnEntryStillListed()
    {
        Browsing f;
        QVERIFY(!f.browser->listedSelection());
        QVERIFY(f.select(u"a.txt"_s));
        QCOMPARE(f.browser->listedSelection()->url, f.url(f.folder + u"/a.txt"_s));
        QCOMPARE(f.browser->listedSelection()->displayName, u"a.txt"_s);
        // Deleted behind the fence's back: no longer listed, so no longer selected, and that
        // is said before the listing is.
        QSignalSpy listings(f.browser.get(), &PortalBrowser::listingChanged);
        // Starts non-null so that, had the handler never run, the check below fails.
        std::optional<QString> selectedWhenListed = f.folder;
        QObject::connect(f.browser.get(), &PortalBrowser::listingChanged, f.browser.get(),
                         [&] { selectedWhenListed = f.browser->selectedEntryID(); });
        // Baseline so the removal is checked for exactly one further selection change.
        const qsizetype selectionChanges = f.selectionChanges->size();
        QVERIFY(QFile::remove(f.folder + u"/a.txt"_s));
        // Waits for the watcher to notice the removal and relist.
        QTRY_VERIFY(!f.listed().contains(u"a.txt"_s));
        QVERIFY(!listings.isEmpty());
        QVERIFY(!f.browser->selectedEntryID());
        QVERIFY(!selectedWhenListed);
        QCOMPARE(f.selectionChanges->size(), selectionChanges + 1);
        QVERIFY(!f.browser->listedSelection());
    }

    // A folder entered below the bound folder vanishes (renamed or deleted elsewhere): the
    // fence goes back to the innermost folder of its trail still there and says so, rather than
    // call the whole bound folder unavailable.
    void aVanishedSubfolderGoesBackToTheNearestFolder_data()
    {
        QTest::addColumn<QString>("entered"); // relative to the bound folder
        QTest::addColumn<bool>("deleted");    // else renamed
        QTest::addColumn<QString>("status");
        QTest::newRow("renamed, deep") << u"sub/two/three"_s << false << u"文件夹“three”已不在，已回到“two”"_s;
        QTest::newRow("deleted, deep") << u"sub/two/three"_s << true << u"文件夹“three”已不在，已回到“two”"_s;
        QTest::newRow("renamed, below the bound folder") << u"sub"_s << false << u"文件夹“sub”已不在，已回到“portal”"_s;
    }

    void aVanishedSubfolderGoesBackToTheNearestFolder()
    {
        QFETCH(QString, entered);
        QFETCH(bool, deleted);
        QFETCH(QString, status);
        Browsing f;
        QString path;
        // Builds "sub", "sub/two", "sub/two/three" cumulatively so each level is entered in turn,
        // as a user would.
        for (const QString& step : entered.split(u'/')) {
            path += (path.isEmpty() ? QString() : u"/"_s) + step;
            QVERIFY(f.run(u"enter "_s + path));
        }
        // Crumb count equals path components, e.g. "sub/two/three" has two slashes, so depth 3.
        const int depth = int(entered.count(u'/')) + 1;
        QCOMPARE(f.browser->breadcrumbURLs().size(), depth);
        const QString shown = f.folder + u'/' + entered;
        // Renaming appends a suffix, so the entered path no longer exists either way.
        QVERIFY(deleted ? QDir(shown).removeRecursively() : QDir().rename(shown, shown + u" 改名"_s));

        // The trail loses exactly its last crumb once the watcher reacts.
        QTRY_COMPARE(f.browser->breadcrumbURLs().size(), depth - 1);
        QCOMPARE(f.store->lastStatusMessage().value_or(QString()), status);
        QVERIFY(!f.browser->isListingMissing());
        // Dropping the last component gives the expected folder: folder/sub/two for the deep rows,
        // the bound folder itself for "sub".
        QCOMPARE(f.browser->currentPortalURL(), f.url(shown.section(u'/', 0, -2)));
    }

    // -- following the store -------------------------------------------------------------------

    void tabChangesResetOrResync_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("resets");
        QTest::addColumn<bool>("watching");
        // Another tab, a closed tab, a new folder or a vanished fence: the trail and the
        // selection go, and the folder the active tab shows now is listed, if any. Each listing
        // option of the tab lists the folder shown anew; the trail and the selection stay.
        QTest::newRow("another tab") << u"select"_s << true << false;
        // Closing tab 0 leaves the notes tab active, so nothing is watched.
        QTest::newRow("tab closed") << u"close"_s << true << false;
        QTest::newRow("folder rebound") << u"rebind"_s << true << true;
        QTest::newRow("fence deleted") << u"delete"_s << true << false;
        QTest::newRow("filter") << u"filter"_s << false << true;
        QTest::newRow("hidden files") << u"hidden"_s << false << true;
        QTest::newRow("extensions") << u"extensions"_s << false << true;
        QTest::newRow("sort mode") << u"sort"_s << false << true;
    }

    void tabChangesResetOrResync()
    {
        QFETCH(QString, change);
        QFETCH(bool, resets);
        QFETCH(bool, watching);
        Browsing f;
        // Starts with a one-crumb trail and a selection, so a reset is visible on both.
        QVERIFY(f.browseIntoSubfolder());
        const int trailChanges = int(f.trailChanges->size());
        const int selectionChanges = int(f.selectionChanges->size());
        // Copied before the change because "delete" removes the fence and the tab ids are still
        // needed.
        const FenceModel fence = *f.store->fence(f.fence.id);
        // Edits the active tab, which here is still portal tab 0.
        const auto changeTab = [&](const std::function<void(FenceTab&)>& edit) {
            f.store->updateActiveTab(fence.id, edit);
        };
        if (change == u"select")
            f.store->selectTab(fence.id, fence.tabs.at(1).id);
        else if (change == u"close")
            f.store->removeTab(fence.id, fence.tabs.at(0).id);
        else if (change == u"rebind")
            changeTab([&](FenceTab& tab) { tab.portalPath = f.otherFolder; });
        else if (change == u"delete")
            f.store->deleteFence(fence.id);
        else if (change == u"filter")
            changeTab([](FenceTab& tab) { tab.portalFilter = u"inner"_s; });
        else if (change == u"hidden")
            changeTab([](FenceTab& tab) { tab.showHiddenFiles = true; });
        else if (change == u"extensions")
            changeTab([](FenceTab& tab) { tab.showExtensions = false; });
        else
            changeTab([](FenceTab& tab) { tab.sortMode = FenceSortMode::sizeDesc; });

        QCOMPARE(f.config().has_value(), watching);
        QCOMPARE(f.browser->watcher().watchedPath().has_value(), watching);
        if (resets) {
            QVERIFY(f.browser->breadcrumbURLs().isEmpty());
            QVERIFY(!f.browser->selectedEntryID());
            // A reset emits exactly one trail change and one selection change, not one per cleared
            // part.
            QCOMPARE(f.trailChanges->size(), trailChanges + 1);
            QCOMPARE(f.selectionChanges->size(), selectionChanges + 1);
            if (watching) {
                QCOMPARE(f.config()->url, f.url(f.otherFolder));
                QCOMPARE(f.listed(), QStringList{u"elsewhere.txt"_s});
            }
            return;
        }
        // Read after the edit, so the options compared are the edited ones.
        const FenceTab& tab = f.storedTab(0);
        QCOMPARE(f.config()->url, f.url(f.subfolder));
        // A resync relists the subfolder still shown, with the options the tab now has.
        QVERIFY(f.config()->options == FolderPortalEngine::PortalListingOptions::of(tab));
        QCOMPARE(f.browser->breadcrumbURLs(), QList<QUrl>{f.url(f.subfolder)});
        QVERIFY(f.browser->selectedEntryID());
        QCOMPARE(f.trailChanges->size(), trailChanges);
        QCOMPARE(f.selectionChanges->size(), selectionChanges);
    }

    void manualOrderAloneDoesNotResync()
    {
        Browsing f;
        const QList<QString> order{u"b.txt"_s, u"a.txt"_s};
        // Changing only the manual order leaves the watcher's options as they were, so the order
        // is not yet in them.
        f.store->updateActiveTab(f.fence.id, [&](FenceTab& tab) { tab.manualOrder = order; });
        QVERIFY(f.config());
        QVERIFY(f.config()->options.manualOrder.isEmpty());
        // It is passed along with the next change that does resync.
        f.store->updateActiveTab(f.fence.id, [](FenceTab& tab) { tab.sortMode = FenceSortMode::manual; });
        QCOMPARE(f.config()->options.manualOrder, order);
        // Only the first two names are checked, which the stored order puts as b.txt then a.txt.
        QCOMPARE(f.listed().mid(0, 2), (QStringList{u"b.txt"_s, u"a.txt"_s}));
    }

    void otherFencesPassBy()
    {
        Browsing f;
        QVERIFY(f.browseIntoSubfolder());
        // A second fence whose rename, like renaming this fence, is not a tab change and must
        // leave trail and selection alone.
        const FenceModel other = f.appendFence(f.desk, u"其他"_s, {plainTab(FenceKind::notes, u"其他"_s)});
        f.store->renameFence(other.id, u"还在"_s);
        f.store->renameFence(f.fence.id, u"新名字"_s);
        QCOMPARE(f.browser->breadcrumbURLs(), QList<QUrl>{f.url(f.subfolder)});
        QVERIFY(f.browser->selectedEntryID());
    }

    void stoppingKeepsTheListing()
    {
        Browsing f;
        // Stopping drops the watched path but keeps the last listing.
        f.browser->stopWatching();
        QVERIFY(!f.browser->watcher().watchedPath());
        QCOMPARE(f.listed(), (QStringList{u"sub"_s, u"a.txt"_s, u"b.txt"_s}));
        // Syncing again watches the bound folder.
        f.browser->syncWatch();
        QCOMPARE(f.browser->watcher().watchedPath(), std::optional<QString>(f.folder));
    }
};

QTEST_MAIN(PortalBrowserTest)
#include "tst_portalbrowser.moc"
