// save() takes the document and the snapshot on the calling thread and hands the encoding and
// the writes to the store's saving thread (with any portal head the kept listings cannot give
// without reading the folder). So each save bench gives two figures beside each other: the
// calling thread's time (target: under 1 ms) and the time until the state, the snapshot and the
// defaults file are on disk, against the bare writing of those same three files encoded and
// written in a plain sequence on one thread in the same loop (target: at most 1.5 times it).
// BM_Save* time a plain save of the seed and of stores of 1 MB and 10 MB, BM_NoteEdit* one note
// keystroke, with the defaults in a file as in a real run.
//
// With large portals in the active workspace, the calling thread's time of a save, and of a
// slider step of the appearance page with its save, is within one 16 ms frame in every case:
// every sort order (BM_SaveWithLargePortalsByOrder), the save right after a change in one of
// the four folders (the "AfterAChange" runs: the changed entry alone is read again, or for the
// access order a file read), a folder with more subfolders than its watch budget
// (BM_SaveWithManySubfolders*: its listing cannot be kept, its head is read off the calling
// thread), and the first save after start-up (BM_FirstSaveAfterStartUp: a store made anew from
// a state file that holds the portals, its first save after a pause of the length given; with
// no pause the start-up's worker is still reading and the snapshot is published when it is done;
// BM_FirstSaveAfterStartUpReading: once that reading is done, 4 x 10,000, 4 x 20,000 and the
// folder beyond its watch budget, with and without the event loop running meanwhile).
#include "base/FilePaths.h"
#include "core/engine/PortalListingOptions.h"
#include "core/engine/PortalScan.h"
#include "core/store/LiveFolderListing.h"
#include "core/store/MorvanteelStore.h"
#include "platform/AtomicFile.h"
#include "platform/KeyValueStore.h"
#include "platform/WidgetReloader.h"
#include "support/Median.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mv;

namespace {

StoreEnvironment quietEnvironment()
{
    StoreEnvironment environment;
    environment.standardDefaults = std::make_shared<platform::MemoryKeyValueStore>();
    return environment;
}

// As a real run has it: the standard defaults in their file, which takes the snapshot too.
StoreEnvironment environmentWithDefaultsFile(const QTemporaryDir& dir)
{
    StoreEnvironment environment;
    environment.standardDefaults = std::make_shared<platform::FileKeyValueStore>(dir.filePath(QStringLiteral("defaults.json")));
    return environment;
}

// The store's files, and its demo folder, in `dir`.
StoreLocations locationsIn(const QTemporaryDir& dir)
{
    return {dir.filePath(QStringLiteral("state.json")), dir.filePath(QStringLiteral("snapshot.json")),
            dir.filePath(QStringLiteral("demo"))};
}

// Returns once the start-up's reading of the portal folders is done. Until then a save holds
// the snapshot back and costs nothing worth timing; the snapshot held is published from the
// event loop once the reading is done, which the widget reload recorder tells.
void waitForStartUpReading(MorvanteelStore& store)
{
    const platform::WidgetReloader& reloader = *store.environment().widgetReloader;
    const int before = reloader.requestCount();
    store.save();
    QElapsedTimer clock;
    clock.start();
    while (reloader.requestCount() == before && clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(1);
    }
    store.flushPendingSaves();
}

// A seeded store whose active workspace gets extra fences until the state holds about `bytes`.
std::unique_ptr<MorvanteelStore> storeOfSize(const QTemporaryDir& dir, qsizetype bytes,
                                             StoreEnvironment environment = quietEnvironment())
{
    auto store = std::make_unique<MorvanteelStore>(locationsIn(dir), Seeding::enabled, std::move(environment));
    waitForStartUpReading(*store);
    if (bytes == 0)
        return store;
    QList<FenceModel> fences = store->fences();
    const FenceModel pattern = fences[1]; // the launcher fence: items with every field
    // Fences of another workspace: they weigh on the document but not on the snapshot.
    const QUuid elsewhere = store->workspaces()[2].id;
    while (encodeDocument({1, QDateTime::currentDateTimeUtc(), store->preferences(), store->activeWorkspaceID(),
                           store->workspaces(), fences, store->smartRules()}).value().size() < bytes) {
        for (int i = 0; i < 50; ++i) {
            FenceModel copy = pattern;
            copy.id = QUuid::createUuid();
            copy.workspaceID = elsewhere;
            copy.tabs[0].noteText = QString(400, u'记');
            fences.append(copy);
        }
    }
    MorvanteelBackupDocument document = store->currentDocument();
    document.fences = fences;
    (void)store->restore(document);
    store->flushPendingSaves();
    return store;
}

double medianMs(std::vector<qint64> nanoseconds)
{
    return bench::median(std::move(nanoseconds)) / 1e6;
}

// What an edit costs against the work no save can avoid. Each iteration, with the saving thread
// idle as keystrokes a frame or more apart find it: the save (or a note keystroke, which saves)
// timed on the calling thread, then on until the state, the snapshot and the defaults file are
// on disk; then the bare writing of those same three files, encoded and written in a plain
// sequence on one thread with nothing around them. Both in the same loop, so that the load of a
// shared machine weighs on them alike. The iteration's time is the time until on disk.
// Targets: the calling thread under 1 ms; until on disk at most 1.5 times the bare writing.
void runSaveAgainstBareWrite(benchmark::State& state, qsizetype bytes, bool noteKeystroke)
{
    QTemporaryDir dir;
    auto store = storeOfSize(dir, bytes, environmentWithDefaultsFile(dir));
    QUuid note;
    for (const FenceModel& fence : store->activeFences()) {
        if (fence.activeTab() && fence.activeTab()->kind == FenceKind::notes)
            note = fence.id;
    }
    if (noteKeystroke && note.isNull()) {
        state.SkipWithError("the seed has no note fence");
        return;
    }
    platform::FileKeyValueStore defaults(dir.filePath(QStringLiteral("defaults.json")));
    std::vector<qint64> callingThread;
    std::vector<qint64> untilOnDisk;
    std::vector<qint64> bareWriting;
    int keystroke = 0;
    store->flushPendingSaves();
    for (auto _ : state) {
        const QString text = QStringLiteral("记一笔 ") + QString::number(keystroke++);
        QElapsedTimer clock;
        clock.start();
        if (noteKeystroke)
            store->updateNoteText(text, note);
        else
            store->save();
        const qint64 handedOver = clock.nsecsElapsed();
        store->flushPendingSaves();
        const qint64 onDisk = clock.nsecsElapsed();

        const MorvanteelBackupDocument document{1, QDateTime::currentDateTimeUtc(), store->preferences(),
                                                store->activeWorkspaceID(), store->workspaces(), store->fences(),
                                                store->smartRules()};
        const WidgetSnapshotPayload snapshot = store->makeWidgetSnapshot();
        clock.start();
        benchmark::DoNotOptimize(platform::writeFileAtomically(store->persistencePath(), encodeDocument(document).value()));
        const QByteArray published = json::encode(snapshot).value();
        benchmark::DoNotOptimize(platform::writeFileAtomically(store->widgetSnapshotPath(), published));
        benchmark::DoNotOptimize(defaults.setData(MorvanteelStore::widgetDefaultsKey, published));
        const qint64 bare = clock.nsecsElapsed();

        state.SetIterationTime(double(onDisk) / 1e9);
        callingThread.push_back(handedOver);
        untilOnDisk.push_back(onDisk);
        bareWriting.push_back(bare);
    }
    if (store->lastSaveError())
        state.SkipWithError(store->lastSaveError()->toUtf8().constData());
    state.counters["stateBytes"] = double(QFileInfo(store->persistencePath()).size());
    state.counters["callingThreadMs"] = medianMs(callingThread);
    state.counters["untilOnDiskMs"] = medianMs(untilOnDisk);
    state.counters["bareWriteMs"] = medianMs(bareWriting);
    state.counters["onDiskPerBare"] = medianMs(untilOnDisk) / std::max(medianMs(bareWriting), 1e-6);
    state.SetLabel("medians; targets: calling thread under 1 ms, until on disk at most 1.5x the bare writing");
}

void BM_SaveSeed(benchmark::State& state) { runSaveAgainstBareWrite(state, 0, false); }
void BM_Save1MB(benchmark::State& state) { runSaveAgainstBareWrite(state, 1 << 20, false); }
void BM_Save10MB(benchmark::State& state) { runSaveAgainstBareWrite(state, 10 << 20, false); }
void BM_NoteEdit1MB(benchmark::State& state) { runSaveAgainstBareWrite(state, 1 << 20, true); }
void BM_NoteEdit10MB(benchmark::State& state) { runSaveAgainstBareWrite(state, 10 << 20, true); }

// A portal folder of `count` items as a desktop holds them: photos, Chinese documents, code,
// archives, a tenth folders; sizes up to 4 KiB; modification times spread over a year, a few
// in the same second (as an unpacked archive leaves them).
bool populatePortal(const QString& folder, int count)
{
    if (!QDir().mkpath(folder))
        return false;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < count; ++i) {
        QString name;
        switch (i % 10) {
        case 0: name = QStringLiteral("文件夹 %1").arg(i); break;
        case 1: name = QStringLiteral("IMG_%1.JPG").arg(i, 5, 10, QChar(u'0')); break;
        case 2: name = QStringLiteral("报告 %1.pdf").arg(i); break;
        case 3: name = QStringLiteral("Report %1 final.docx").arg(i); break;
        case 4: name = QStringLiteral("notes-%1.md").arg(i); break;
        case 5: name = QStringLiteral("source_%1.cpp").arg(i); break;
        case 6: name = QStringLiteral("backup.%1.tar.gz").arg(i); break;
        case 7: name = QStringLiteral("Screenshot 2026-01-%1.png").arg(i); break;
        case 8: name = QStringLiteral("README%1").arg(i); break;
        default: name = QStringLiteral("数据表 %1.xlsx").arg(i); break;
        }
        const QByteArray path = QFile::encodeName(folder + u'/' + name);
        if (i % 10 == 0) {
            if (::mkdir(path.constData(), 0755) != 0)
                return false;
        } else {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0)
                return false;
            // Written, not truncated to size: ext4 flushes a truncated file at close.
            static const QByteArray content(4096, 'x');
            const size_t size = size_t((i * 7919) % 4096);
            const bool sized = ::write(fd, content.constData(), size) == ssize_t(size);
            ::close(fd);
            if (!sized)
                return false;
        }
        struct timespec times[2];
        times[0].tv_sec = now - (qint64(i) * 104729) % (365 * 86400);
        times[0].tv_nsec = 0;
        times[1].tv_sec = i % 50 == 0 ? now - 30 * 86400 : now - (qint64(i) * 7793) % (365 * 86400);
        times[1].tv_nsec = long((qint64(i) * 1000003) % 1000000000);
        if (::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
    }
    return true;
}

// A set of portal folders of the same make: `portals` folders of `files` items each.
struct PortalSet {
    int portals = 4;
    int files = 10000;
};

// The portal folders, each set built once for every benchmark that reads it: benchmark runs
// each function several times, and building 40,000 files dwarfs what is timed.
const QTemporaryDir* portalFolders(PortalSet set = {})
{
    static std::map<std::pair<int, int>, std::unique_ptr<QTemporaryDir>> built;
    std::unique_ptr<QTemporaryDir>& folders = built[{set.portals, set.files}];
    if (!folders) {
        auto dir = std::make_unique<QTemporaryDir>();
        for (int p = 0; p < set.portals && dir->isValid(); ++p) {
            if (!populatePortal(dir->filePath(QStringLiteral("portal%1").arg(p)), set.files))
                return nullptr;
        }
        if (dir->isValid())
            folders = std::move(dir);
    }
    return folders.get();
}

// What changes in one of the four folders before each timed save.
enum class Change { None, FileTouched, FileMade, InsideSubfolder, OpenFileWritten, FileRead };

// The seed plus a portal fence for each folder of the set (four of 10,000 items by default) in
// the active workspace, their sort modes from `modes` in turn. A tenth of each folder's items
// are subfolders, each watched for its own entries up to the watch budget (2,048 a folder).
std::unique_ptr<MorvanteelStore> storeWithLargePortals(const QTemporaryDir& dir, const QTemporaryDir& portals,
                                                       const QList<FenceSortMode>& modes, PortalSet set = {})
{
    auto store = storeOfSize(dir, 0);
    QList<FenceModel> fences = store->fences();
    for (int p = 0; p < set.portals; ++p) {
        const QString folder = portals.filePath(QStringLiteral("portal%1").arg(p));
        FenceModel fence = fences[0];
        fence.id = QUuid::createUuid();
        fence.tabs = {fence.tabs[0]};
        fence.tabs[0].id = QUuid::createUuid();
        fence.activeTabID = fence.tabs[0].id;
        fence.tabs[0].portalPath = folder;
        fence.tabs[0].sortMode = modes[p % modes.size()];
        fences.append(fence);
    }
    MorvanteelBackupDocument document = store->currentDocument();
    document.fences = fences;
    (void)store->restore(document);
    return store;
}

// The listings of the active workspace's portals as their fences show them: a shown portal
// watches its folder and keeps its live listing, which the store's snapshot shares, read once as
// the fence appears. The saves then take the heads from it and apply what changed; a portal no
// one shows is read off the calling thread at each save instead.
using ShownPortals = std::vector<std::shared_ptr<LiveFolderListing::View>>;

ShownPortals showPortals(const MorvanteelStore& store)
{
    ShownPortals shown;
    for (const FenceModel& fence : store.activeFences()) {
        const FenceTab* tab = fence.activeTab();
        const std::optional<QString> folder =
            tab && tab->kind == FenceKind::portal && tab->portalPath ? filepaths::standardizedPath(*tab->portalPath)
                                                                      : std::nullopt;
        if (!folder)
            continue;
        std::shared_ptr<LiveFolderListing::View> view =
            LiveFolderListing::view(*folder, FolderPortalEngine::PortalListingOptions::of(*tab));
        (void)view->folder().watch();
        (void)view->current();
        shown.push_back(std::move(view));
    }
    return shown;
}

// With `untilOnDisk`, each save finds the saving thread idle, and the time until it is on disk
// is given beside (a counter): a head its listing cannot give is read there.
void runSaveWithLargePortals(benchmark::State& state, QList<FenceSortMode> modes, Change change = Change::None,
                             PortalSet set = {}, bool untilOnDisk = false)
{
    const QTemporaryDir* portals = portalFolders(set);
    if (!portals) {
        state.SkipWithError("cannot build the portal folders");
        return;
    }
    QTemporaryDir dir;
    auto store = storeWithLargePortals(dir, *portals, modes, set);
    const ShownPortals shown = showPortals(*store);
    const QByteArray touched = QFile::encodeName(portals->filePath(QStringLiteral("portal0/notes-4.md")));
    const QByteArray made = QFile::encodeName(portals->filePath(QStringLiteral("portal0/new.txt")));
    const QByteArray inSubfolder = QFile::encodeName(portals->filePath(QStringLiteral("portal0/文件夹 10/new.txt")));
    const int download = change == Change::OpenFileWritten ? ::open(touched.constData(), O_WRONLY | O_APPEND | O_CLOEXEC) : -1;
    store->save();
    qint64 written = 0;
    std::vector<qint64> onDisk;
    for (auto _ : state) {
        state.PauseTiming();
        if (untilOnDisk)
            store->flushPendingSaves();
        switch (change) {
        case Change::None:
            break;
        case Change::FileTouched:
            ::utimensat(AT_FDCWD, touched.constData(), nullptr, 0); // now, as a new download would be
            break;
        case Change::FileMade:
        case Change::InsideSubfolder: {
            // Made and removed in turn; inside a subfolder, its date moves either way.
            const QByteArray& path = change == Change::FileMade ? made : inSubfolder;
            if (::unlink(path.constData()) != 0)
                ::close(::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            break;
        }
        case Change::OpenFileWritten:
            written += ::write(download, "x", 1);
            break;
        case Change::FileRead: {
            // Its access time put far back, then the file read, as another program opens it.
            const struct timespec times[2] = {{QDateTime::currentSecsSinceEpoch() - 400 * 86400, 0}, {0, UTIME_OMIT}};
            ::utimensat(AT_FDCWD, touched.constData(), times, 0);
            const int fd = ::open(touched.constData(), O_RDONLY | O_CLOEXEC);
            char buffer[64];
            if (fd < 0 || ::read(fd, buffer, sizeof buffer) < 0)
                state.SkipWithError("cannot read the file");
            ::close(fd);
            break;
        }
        }
        QElapsedTimer clock;
        clock.start();
        state.ResumeTiming();
        store->save();
        if (untilOnDisk) {
            state.PauseTiming();
            store->flushPendingSaves();
            onDisk.push_back(clock.nsecsElapsed());
            state.ResumeTiming();
        }
    }
    if (untilOnDisk)
        state.counters["untilOnDiskMs"] = medianMs(onDisk);
    if (download >= 0) {
        // Back to its size, for the benchmarks that share the folders.
        const off_t end = ::lseek(download, 0, SEEK_END);
        ::close(download);
        if (end >= written && ::truncate(touched.constData(), end - written) != 0)
            state.SkipWithError("cannot restore the file written");
    }
    ::unlink(inSubfolder.constData());
    ::unlink(made.constData());
    state.counters["targetMs"] = 16;
}

const QList<FenceSortMode>& everyOrder()
{
    static const QList<FenceSortMode> modes = allCases<FenceSortMode>();
    return modes;
}

// Four portals in one order, the order given by the argument (its index in FenceSortMode).
void BM_SaveWithLargePortalsByOrder(benchmark::State& state)
{
    const FenceSortMode mode = everyOrder()[state.range(0)];
    state.SetLabel(rawValue(mode).toStdString() + ", target 16 ms");
    runSaveWithLargePortals(state, {mode});
}
void BM_SaveWithLargePortalsByOrderAfterAChange(benchmark::State& state)
{
    const FenceSortMode mode = everyOrder()[state.range(0)];
    state.SetLabel(rawValue(mode).toStdString() + ", target 16 ms");
    runSaveWithLargePortals(state, {mode}, mode == FenceSortMode::lastAccessedDesc ? Change::FileRead : Change::FileTouched);
}

// The first save of a store made anew over the state file of a store with the four portals.
void BM_FirstSaveAfterStartUp(benchmark::State& state)
{
    const FenceSortMode mode = everyOrder()[state.range(0)];
    const int pauseMs = int(state.range(1));
    const QTemporaryDir* portals = portalFolders();
    if (!portals) {
        state.SkipWithError("cannot build the portal folders");
        return;
    }
    QTemporaryDir dir;
    const StoreLocations locations = locationsIn(dir);
    storeWithLargePortals(dir, *portals, {mode})->save();
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto store = std::make_unique<MorvanteelStore>(locations, Seeding::enabled, quietEnvironment());
            if (pauseMs > 0)
                QThread::msleep(pauseMs);
            state.ResumeTiming();
            store->save();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["targetMs"] = 16;
    state.counters["pauseMs"] = pauseMs;
    state.SetLabel(rawValue(mode).toStdString() + (pauseMs > 0 ? ", target 16 ms" : ", start-up reading not done (the snapshot waits for it), target 16 ms"));
}

// The first save once the start-up's reading of the portals is done, in a store made anew over
// the state file of a store with the portals of the set (named and dated portals in turn), the
// way a program linking the store meets it. With the event loop running (the argument `loop`),
// the reading ends there and the snapshot held for it is published there: the longest turn of
// the loop until the snapshot is on disk is given beside the save. Without it, the save comes
// after a pause long enough for the worker to have read every folder, and it is the snapshot's
// first publication with the read listings. Each first save is compared with the save that
// follows it. Targets: the first save, the later save and the longest turn under 16 ms.
void BM_FirstSaveAfterStartUpReading(benchmark::State& state)
{
    const PortalSet set{int(state.range(0)), int(state.range(1))};
    const bool loop = state.range(2) != 0;
    const QTemporaryDir* portals = portalFolders(set);
    if (!portals) {
        state.SkipWithError("cannot build the portal folders");
        return;
    }
    QTemporaryDir dir;
    const StoreLocations locations = locationsIn(dir);
    storeWithLargePortals(dir, *portals, {FenceSortMode::nameAsc, FenceSortMode::dateModifiedDesc}, set)->save();
    std::vector<qint64> firstSaves;
    std::vector<qint64> laterSaves;
    std::vector<qint64> longestTurns;
    int held = 0;
    for (auto _ : state) {
        QFile::remove(locations.widgetSnapshotPath.value());
        auto store = std::make_unique<MorvanteelStore>(locations, Seeding::enabled, quietEnvironment());
        QElapsedTimer clock;
        clock.start();
        qint64 longestTurn = 0;
        if (loop) {
            // Until the held snapshot is on disk, then a little longer for what follows it.
            qint64 settledAt = -1;
            while (clock.elapsed() < 60000 && (settledAt < 0 || clock.elapsed() < settledAt + 200)) {
                QElapsedTimer turn;
                turn.start();
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                longestTurn = std::max(longestTurn, turn.nsecsElapsed());
                if (settledAt < 0 && QFile::exists(locations.widgetSnapshotPath.value()))
                    settledAt = clock.elapsed();
                QThread::msleep(1);
            }
            if (settledAt < 0) {
                state.SkipWithError("the start-up's snapshot was never published");
                return;
            }
        } else {
            // A whole reading of such a folder takes well under a second on a loaded machine.
            QThread::msleep(500 + 100 * set.files / 1000);
        }
        const platform::WidgetReloader& reloader = *store->environment().widgetReloader;
        const int published = reloader.requestCount();
        clock.start();
        store->save();
        const qint64 first = clock.nsecsElapsed();
        // A save during the reading holds the snapshot back: no figure for the first publication.
        held += reloader.requestCount() == published ? 1 : 0;
        clock.start();
        store->save();
        const qint64 later = clock.nsecsElapsed();
        store->flushPendingSaves();
        state.SetIterationTime(double(first) / 1e9);
        firstSaves.push_back(first);
        laterSaves.push_back(later);
        longestTurns.push_back(longestTurn);
    }
    if (held > 0)
        state.SkipWithError("the start-up's reading was not done at the first save: pause longer");
    state.counters["firstSaveMs"] = medianMs(firstSaves);
    state.counters["laterSaveMs"] = medianMs(laterSaves);
    if (loop)
        state.counters["longestTurnMs"] = medianMs(longestTurns);
    state.counters["targetMs"] = 16;
    state.SetLabel(std::to_string(set.portals) + " x " + std::to_string(set.files)
                   + (loop ? " files, event loop running" : " files, no event loop") + "; medians, target 16 ms");
}

// A switch to a workspace whose portals no listing has read yet (the four of 10,000 or of
// 20,000 items, in a workspace of their own), which saves: the first save with those portals,
// before any fence shows them. Each iteration switches there (timed) and back. Their heads are
// read on the saving thread: the time until the snapshot is on disk is given beside. Target:
// the calling thread under 16 ms.
void BM_SwitchToWorkspaceWithLargePortals(benchmark::State& state)
{
    const PortalSet set{4, int(state.range(0))};
    const QTemporaryDir* portals = portalFolders(set);
    if (!portals) {
        state.SkipWithError("cannot build the portal folders");
        return;
    }
    QTemporaryDir dir;
    auto store = storeWithLargePortals(dir, *portals, {FenceSortMode::nameAsc, FenceSortMode::dateModifiedDesc}, set);
    const QUuid home = store->activeWorkspaceID();
    const QUuid elsewhere = store->workspaces()[1].id;
    QList<FenceModel> fences = store->fences();
    for (FenceModel& fence : fences) {
        if (fence.workspaceID == home && fence.activeTab() && fence.activeTab()->portalPath
            && fence.activeTab()->portalPath->startsWith(portals->path()))
            fence.workspaceID = elsewhere;
    }
    MorvanteelBackupDocument document = store->currentDocument();
    document.fences = fences;
    (void)store->restore(document);
    store->save();
    store->flushPendingSaves();
    std::vector<qint64> untilOnDisk;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        store->switchWorkspace(elsewhere);
        state.PauseTiming();
        store->flushPendingSaves();
        untilOnDisk.push_back(clock.nsecsElapsed());
        store->switchWorkspace(home);
        store->flushPendingSaves();
        state.ResumeTiming();
    }
    state.counters["untilOnDiskMs"] = medianMs(untilOnDisk);
    state.counters["targetMs"] = 16;
    state.SetLabel("4 x " + std::to_string(set.files) + " files, target 16 ms");
}

// A folder of 21,000 items of which 2,100 are subfolders: more than the folder's watch budget
// of 2,048, so its listing cannot be kept up to date change by change, and its head is read on
// the saving thread at each save. Its save after each kind of change, as above, with the time
// until on disk beside. Target: the calling thread under 16 ms in every case.
const PortalSet manySubfolders{1, 21000};

void BM_SaveWithManySubfolders(benchmark::State& state)
{
    runSaveWithLargePortals(state, {FenceSortMode::dateModifiedDesc}, Change::None, manySubfolders, true);
}
void BM_SaveWithManySubfoldersAfterAChange(benchmark::State& state)
{
    runSaveWithLargePortals(state, {FenceSortMode::dateModifiedDesc}, Change::FileTouched, manySubfolders, true);
}
void BM_SaveWithManySubfoldersAfterAFileMade(benchmark::State& state)
{
    runSaveWithLargePortals(state, {FenceSortMode::dateModifiedDesc}, Change::FileMade, manySubfolders, true);
}
void BM_SaveWithManySubfoldersAfterASubfolderChange(benchmark::State& state)
{
    runSaveWithLargePortals(state, {FenceSortMode::dateModifiedDesc}, Change::InsideSubfolder, manySubfolders, true);
}

// Portals listed in name order and in date order, alternately.
void BM_SaveWithLargePortals(benchmark::State& state)
{
    runSaveWithLargePortals(state, {FenceSortMode::nameAsc, FenceSortMode::dateModifiedDesc});
}
void BM_SaveWithLargeNamePortals(benchmark::State& state)
{
    runSaveWithLargePortals(state, {FenceSortMode::nameAsc});
}
void BM_SaveWithLargeDatePortals(benchmark::State& state)
{
    runSaveWithLargePortals(state, {FenceSortMode::dateModifiedDesc});
}
void BM_SaveWithLargePortalsAfterAChange(benchmark::State& state)
{
    runSaveWithLargePortals(state, {FenceSortMode::nameAsc, FenceSortMode::dateModifiedDesc}, Change::FileTouched);
}
void BM_SaveWithLargeDatePortalsAfterAChange(benchmark::State& state)
{
    runSaveWithLargePortals(state, {FenceSortMode::dateModifiedDesc}, Change::FileTouched);
}
// A file made or removed: the folder's subfolders are looked at again for new ones to watch.
void BM_SaveWithLargeDatePortalsAfterAFileMade(benchmark::State& state)
{
    runSaveWithLargePortals(state, {FenceSortMode::dateModifiedDesc}, Change::FileMade);
}
void BM_SaveWithLargeDatePortalsAfterASubfolderChange(benchmark::State& state)
{
    runSaveWithLargePortals(state, {FenceSortMode::dateModifiedDesc}, Change::InsideSubfolder);
}
void BM_SaveWithLargeDatePortalsDuringADownload(benchmark::State& state)
{
    runSaveWithLargePortals(state, {FenceSortMode::dateModifiedDesc}, Change::OpenFileWritten);
}

// One step of a slider of the appearance page, as a drag makes it many times a second: the
// fence re-read, one style field changed, updateFence and the save that follows. Target: one
// 16 ms frame.
void BM_SliderStepWithLargePortals(benchmark::State& state)
{
    const QTemporaryDir* portals = portalFolders();
    if (!portals) {
        state.SkipWithError("cannot build the portal folders");
        return;
    }
    QTemporaryDir dir;
    auto store = storeWithLargePortals(dir, *portals, {FenceSortMode::nameAsc, FenceSortMode::dateModifiedDesc});
    const ShownPortals shown = showPortals(*store);
    const QUuid id = store->activeFences().first().id;
    store->save();
    int step = 0;
    for (auto _ : state) {
        FenceModel fence = store->fence(id).value();
        fence.style.glassOpacity = 0.35 + 0.65 * double(step++ % 100) / 100.0;
        store->updateFence(fence);
    }
    state.counters["targetMs"] = 16;
    state.SetLabel("target: one 16 ms frame");
}

// One portal's share: the head the snapshot keeps, against the full listing it replaced.
void runPortalListing(benchmark::State& state, FenceSortMode mode, bool headOnly)
{
    const QTemporaryDir* portals = portalFolders();
    if (!portals) {
        state.SkipWithError("cannot build the portal folders");
        return;
    }
    const QString folder = portals->filePath(QStringLiteral("portal0"));
    using namespace FolderPortalEngine;
    for (auto _ : state) {
        if (headOnly) {
            benchmark::DoNotOptimize(scanDirectoryHead(folder, {HiddenFiles::Skip, ExtensionDisplay::Hide, QString(), mode, {}}, 8));
        } else {
            benchmark::DoNotOptimize(scanDirectory(folder, {HiddenFiles::Skip, ExtensionDisplay::Hide, QString(), mode, {}}));
        }
    }
}
void BM_PortalHeadName(benchmark::State& state) { runPortalListing(state, FenceSortMode::nameAsc, true); }
void BM_PortalHeadDate(benchmark::State& state) { runPortalListing(state, FenceSortMode::dateModifiedDesc, true); }
void BM_PortalFullName(benchmark::State& state) { runPortalListing(state, FenceSortMode::nameAsc, false); }
void BM_PortalFullDate(benchmark::State& state) { runPortalListing(state, FenceSortMode::dateModifiedDesc, false); }

} // namespace

BENCHMARK(BM_SaveSeed)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100);
BENCHMARK(BM_Save1MB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_Save10MB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_NoteEdit1MB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_NoteEdit10MB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_SaveWithLargePortals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWithLargeNamePortals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWithLargeDatePortals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWithLargePortalsAfterAChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWithLargeDatePortalsAfterAChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWithLargeDatePortalsAfterAFileMade)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWithLargeDatePortalsAfterASubfolderChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWithLargeDatePortalsDuringADownload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SliderStepWithLargePortals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWithLargePortalsByOrder)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWithLargePortalsByOrderAfterAChange)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSaveAfterStartUp)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 5, 1), {0, 300}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSaveAfterStartUpReading)
    ->Args({4, 10000, 1})
    ->Args({4, 20000, 1})
    ->Args({1, 21000, 1})
    ->Args({4, 10000, 0})
    ->Args({4, 20000, 0})
    ->Args({1, 21000, 0})
    ->ArgNames({"portals", "files", "loop"})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchToWorkspaceWithLargePortals)->Arg(10000)->Arg(20000)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWithManySubfolders)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_SaveWithManySubfoldersAfterAChange)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_SaveWithManySubfoldersAfterAFileMade)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_SaveWithManySubfoldersAfterASubfolderChange)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_PortalHeadName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PortalHeadDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PortalFullName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PortalFullDate)->Unit(benchmark::kMillisecond);

// The start-up's readings end in the event loop of the thread that made the store.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
