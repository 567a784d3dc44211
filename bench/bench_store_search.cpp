// One SpotSearch keystroke through the store: every portal tab of the active fences as it lists
// its folder now, then scored. Four portal fences of 10,000 files each. Target: a keystroke
// under 50 ms in every case: listings kept (BM_SpotSearchKeystroke), every sort order
// (BM_SpotSearchKeystrokeByOrder, last access included), the keystroke right after a change in
// one folder (BM_SpotSearchKeystrokeAfterAChange), and the first keystroke after start-up
// (BM_FirstKeystrokeAfterStartUp: a store made anew from the state file, its first search after
// the pause given, the time the start-up's worker has to read the listings; with no pause the
// keystroke searches without the folders still being read, and a shown search refreshes when
// they are).
//
// The reference, BM_PlainLoopFloor, is the least any search over these files must do per
// keystroke: the four listings already in memory, and one case-insensitive substring test of
// the query against each file name in a plain loop, keeping the names that contain it. The
// store's search does more (it also looks at extensions, fences, items, tasks and notes,
// scores and ranks), so its time over the floor's is what that costs.
#include "core/engine/PortalScan.h"
#include "core/models/Uuid.h"
#include "core/store/MorvanteelStore.h"
#include "platform/KeyValueStore.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <random>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

constexpr int portalCount = 4;
constexpr int filesPerPortal = 10000;

QString fileName(std::mt19937& random, int index)
{
    static const QStringList words{u"report"_s, u"budget"_s, u"invoice"_s, u"plan"_s, u"draft"_s,
                                   u"meeting"_s, u"photo"_s, u"summary"_s, u"季度"_s, u"报告"_s,
                                   u"会议"_s, u"预算"_s, u"照片"_s, u"合同"_s, u"客户"_s};
    static const QStringList extensions{u"pdf"_s, u"txt"_s, u"png"_s, u"docx"_s, u"md"_s, u"zip"_s};
    std::uniform_int_distribution<qsizetype> word(0, words.size() - 1);
    std::uniform_int_distribution<qsizetype> extension(0, extensions.size() - 1);
    return words[word(random)] + u' ' + words[word(random)] + u' ' + QString::number(index) + u'.'
           + extensions[extension(random)];
}

// The store with `fences` in place of its own, put there as loading the state file puts them.
bool restoreFences(MorvanteelStore& store, QList<FenceModel> fences)
{
    MorvanteelBackupDocument document = store.currentDocument();
    document.fences = std::move(fences);
    return store.restore(document);
}

// The folders and the store over them, made once for every benchmark of the run.
struct Portals {
    QTemporaryDir dir;
    std::unique_ptr<MorvanteelStore> store;
    QList<FenceTab> tabs;

    StoreLocations locations() const
    {
        return {dir.filePath(u"state.json"_s), dir.filePath(u"snapshot.json"_s), dir.filePath(u"demo"_s)};
    }
    static StoreEnvironment environment()
    {
        StoreEnvironment environment;
        environment.standardDefaults = std::make_shared<platform::MemoryKeyValueStore>();
        return environment;
    }
    // The store over the state file, as the program starts.
    std::unique_ptr<MorvanteelStore> startedStore() const
    {
        return std::make_unique<MorvanteelStore>(locations(), Seeding::enabled, environment());
    }
    // Every portal tab in `mode`.
    void sortAllBy(FenceSortMode mode)
    {
        QList<FenceModel> fences = store->fences();
        for (FenceModel& fence : fences) {
            for (FenceTab& tab : fence.tabs) {
                if (tab.kind == FenceKind::portal && tab.portalPath && tab.portalPath->contains(u"/portal"_s))
                    tab.sortMode = mode;
            }
        }
        if (!restoreFences(*store, fences))
            qFatal("fences refused");
    }

    Portals()
    {
        std::mt19937 random(20261209);
        store = std::make_unique<MorvanteelStore>(locations(), Seeding::enabled, environment());

        // The seed's fences stay: their notes, items and tasks are searched too.
        QList<FenceModel> fences = store->fences();
        const FenceSortMode modes[portalCount] = {FenceSortMode::nameAsc, FenceSortMode::dateModifiedDesc,
                                                  FenceSortMode::kindAsc, FenceSortMode::sizeDesc};
        for (int p = 0; p < portalCount; ++p) {
            const QString folder = dir.filePath(u"portal%1"_s.arg(p));
            QDir().mkpath(folder);
            for (int i = 0; i < filesPerPortal; ++i) {
                QFile file(folder + u'/' + fileName(random, i));
                if (!file.open(QIODevice::WriteOnly))
                    qFatal("cannot make the bench files");
                file.write(QByteArray(i % 97, 'x'));
            }
            FenceTab tab;
            tab.id = newUuid();
            tab.title = u"Portal %1"_s.arg(p);
            tab.symbolName = u"folder"_s;
            tab.kind = FenceKind::portal;
            tab.portalPath = folder;
            tab.showExtensions = p % 2 == 0;
            tab.sortMode = modes[p];
            tabs.append(tab);

            FenceModel fence;
            fence.id = newUuid();
            fence.workspaceID = store->activeWorkspaceID();
            fence.title = u"传送门 %1"_s.arg(p);
            fence.symbolName = u"folder"_s;
            fence.tabs = {tab};
            fence.activeTabID = tab.id;
            fence.bentoOrder = 100 + p;
            fence.createdAt = QDateTime::currentDateTimeUtc();
            fence.updatedAt = fence.createdAt;
            fences.append(fence);
        }
        if (!restoreFences(*store, fences))
            qFatal("fences refused");
        store->save();
    }
};

// Made at the first use and let go at the end of main: a store destroyed among the static
// objects would publish its held snapshot through engine tables already gone.
std::unique_ptr<Portals> sharedPortals;

Portals& portals()
{
    if (!sharedPortals)
        sharedPortals = std::make_unique<Portals>();
    return *sharedPortals;
}

// What a user types, one keystroke at a time.
const QStringList& keystrokes()
{
    static const QStringList list{u"r"_s, u"re"_s, u"rep"_s, u"repo"_s, u"报"_s, u"报告"_s, u"报告 1"_s,
                                  u"invoice 42"_s};
    return list;
}

void BM_SpotSearchKeystroke(benchmark::State& state)
{
    Portals& p = portals();
    const QString query = keystrokes()[state.range(0)];
    state.SetLabel(query.toStdString());
    qsizetype results = 0;
    for (auto _ : state) {
        const QList<SpotSearchResult> found = p.store->spotSearch(query);
        results = found.size();
        benchmark::DoNotOptimize(found.constData());
    }
    state.counters["results"] = double(results);
    state.counters["targetMs"] = 50;
}

void BM_SpotSearchKeystrokeAfterAChange(benchmark::State& state)
{
    Portals& p = portals();
    const QString query = keystrokes()[state.range(0)];
    state.SetLabel(query.toStdString());
    for (auto _ : state) {
        state.PauseTiming();
        // A file made and removed: the folder changed, its listing did not.
        QFile made(*p.tabs.first().portalPath + u"/new download.tmp"_s);
        if (!made.open(QIODevice::WriteOnly))
            state.SkipWithError("cannot change the folder");
        made.close();
        made.remove();
        state.ResumeTiming();
        benchmark::DoNotOptimize(p.store->spotSearch(query).constData());
    }
    state.counters["targetMs"] = 50;
}

void BM_SpotSearchKeystrokeByOrder(benchmark::State& state)
{
    Portals& p = portals();
    const FenceSortMode mode = allCases<FenceSortMode>()[state.range(0)];
    const QList<FenceModel> before = p.store->fences();
    p.sortAllBy(mode);
    const QString query = u"报告 1"_s;
    benchmark::DoNotOptimize(p.store->spotSearch(query).constData()); // lists them in this order
    for (auto _ : state)
        benchmark::DoNotOptimize(p.store->spotSearch(query).constData());
    if (!restoreFences(*p.store, before))
        state.SkipWithError("fences refused");
    state.counters["targetMs"] = 50;
    state.SetLabel(rawValue(mode).toStdString() + ", target 50 ms");
}

void BM_FirstKeystrokeAfterStartUp(benchmark::State& state)
{
    Portals& p = portals();
    const int pauseMs = int(state.range(0));
    // No other store may hold the listings: each run starts with none.
    p.store.reset();
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto store = p.startedStore();
            if (pauseMs > 0)
                QThread::msleep(pauseMs);
            state.ResumeTiming();
            benchmark::DoNotOptimize(store->spotSearch(u"报告 1"_s).constData());
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    p.store = p.startedStore();
    state.counters["targetMs"] = 50;
    state.counters["pauseMs"] = pauseMs;
    state.SetLabel(pauseMs > 0 ? "target 50 ms" : "start-up reading not done (searched without it), target 50 ms");
}

// The floor (see the top of the file): listings in memory, one substring test per name.
void BM_PlainLoopFloor(benchmark::State& state)
{
    Portals& p = portals();
    QList<QList<PortalFileEntry>> listings;
    qsizetype entries = 0;
    for (const FenceTab& tab : std::as_const(p.tabs)) {
        using namespace FolderPortalEngine;
        listings.append(scanDirectory(*tab.portalPath, PortalListingOptions::of(tab)).entries);
        entries += listings.last().size();
    }
    const QString query = keystrokes()[state.range(0)];
    state.SetLabel(query.toStdString());
    qsizetype found = 0;
    for (auto _ : state) {
        std::vector<const PortalFileEntry*> kept;
        for (const QList<PortalFileEntry>& listing : std::as_const(listings)) {
            for (const PortalFileEntry& entry : listing) {
                if (entry.name.contains(query, Qt::CaseInsensitive))
                    kept.push_back(&entry);
            }
        }
        found = qsizetype(kept.size());
        benchmark::DoNotOptimize(kept.data());
    }
    state.counters["entries"] = double(entries);
    state.counters["found"] = double(found);
}

// The listing alone: the same four folders with the same settings, as the search reads them.
void BM_BareScansOfTheSameFolders(benchmark::State& state)
{
    Portals& p = portals();
    qsizetype entries = 0;
    for (auto _ : state) {
        entries = 0;
        for (const FenceTab& tab : std::as_const(p.tabs)) {
            using namespace FolderPortalEngine;
            const PortalScanResult scan =
                scanDirectory(*tab.portalPath, PortalListingOptions::of(tab));
            entries += scan.entries.size();
            benchmark::DoNotOptimize(scan.entries.constData());
        }
    }
    state.counters["entries"] = double(entries);
}

} // namespace

BENCHMARK(BM_PlainLoopFloor)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareScansOfTheSameFolders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpotSearchKeystroke)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpotSearchKeystrokeByOrder)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpotSearchKeystrokeAfterAChange)->DenseRange(0, 7, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstKeystrokeAfterStartUp)->Arg(0)->Arg(300)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sharedPortals.reset();
    return 0;
}
