// Portal listing speed, each pair timed in the same run and reported as a ratio (target: under
// 2 for both):
// - a scan (listing, entries, name sort) against find(1) reporting the same facts of the same
//   folder (type, size, modification and access time, name);
// - the name sort of 100,000 entries, as a scan runs it (handed the listing, sorted in place),
//   against a plain std::sort of their collation keys made beforehand, which runs on one core:
//   the sort confined to one core ("ratio_one_core", target at most 2) and with every core,
//   making its keys on several threads ("ratio_all_core"); "ratio_one_core_incl_keys" counts
//   making those keys into the baseline, which shows what the sort adds beyond the collation;
// - files streaming into a watched folder: see bench_fence_stream, which follows them the whole
//   way to a portal shown in a fence, beside the least any listing of them costs.
#include "core/engine/PortalScan.h"
#include "core/models/Text.h"
#include "support/DesktopItems.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mv;
using namespace mv::FolderPortalEngine;
using namespace Qt::StringLiterals;

namespace {

bool populate(const QString& folder, int count)
{
    for (int i = 0; i < count; ++i) {
        bool isDirectory = false;
        const QByteArray path = QFile::encodeName(folder + u'/' + bench::desktopItemName(i, &isDirectory));
        if (isDirectory) {
            if (::mkdir(path.constData(), 0755) != 0)
                return false;
            continue;
        }
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const QByteArray content(i % 4096, 'x');
        const bool written = ::write(fd, content.constData(), size_t(content.size()))
                             == content.size();
        ::close(fd);
        if (!written)
            return false;
    }
    return true;
}

// One run of find(1) over the folder, its output read in full, as a user would run it.
qint64 runFind(const QString& folder)
{
    QProcess find;
    find.start(u"find"_s, {folder, u"-maxdepth"_s, u"1"_s, u"-printf"_s,
                           u"%y %s %T@ %A@ %f\\n"_s});
    qint64 bytes = 0;
    while (find.waitForReadyRead(-1))
        bytes += find.readAllStandardOutput().size();
    find.waitForFinished(-1);
    bytes += find.readAllStandardOutput().size();
    return find.exitCode() == 0 ? bytes : -1;
}

void scanAgainstFind(benchmark::State& state, const QString& folder)
{
    // One untimed pass of each first, so both read the same warm caches.
    benchmark::DoNotOptimize(scanDirectory(folder, {HiddenFiles::Skip, ExtensionDisplay::Hide, QString(), FenceSortMode::nameAsc, {}}));
    runFind(folder);

    double scanSeconds = 0;
    double findSeconds = 0;
    qsizetype listed = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const PortalScanResult result = scanDirectory(folder, {HiddenFiles::Skip, ExtensionDisplay::Hide, QString(), FenceSortMode::nameAsc, {}});
        const double scan = double(timer.nsecsElapsed()) / 1e9;
        listed = result.entries.size();
        benchmark::DoNotOptimize(result);

        timer.restart();
        const qint64 output = runFind(folder);
        const double find = double(timer.nsecsElapsed()) / 1e9;
        if (output < 0) {
            state.SkipWithError("find failed");
            return;
        }
        state.SetIterationTime(scan);
        scanSeconds += scan;
        findSeconds += find;
    }
    state.counters["entries"] = double(listed);
    state.counters["find_ms"] = findSeconds * 1e3 / double(state.iterations());
    state.counters["scan_ms"] = scanSeconds * 1e3 / double(state.iterations());
    state.counters["ratio"] = scanSeconds / findSeconds;
}

QList<PortalFileEntry> sortFixture(int count)
{
    // The file system lists in no useful order; neither should the sort's input. A scan makes
    // its entries in the order it lists them, so their names lie in memory in that order too.
    std::vector<int> listed(size_t(count), 0);
    std::iota(listed.begin(), listed.end(), 0);
    std::shuffle(listed.begin(), listed.end(), *QRandomGenerator::global());
    QList<PortalFileEntry> entries;
    entries.reserve(count);
    for (const int i : listed) {
        bool isDirectory = false;
        PortalFileEntry entry;
        entry.name = bench::desktopItemName(i, &isDirectory);
        entry.displayName = entry.name;
        entry.url = QUrl::fromLocalFile(u"/bench/"_s + entry.name);
        entry.isDirectory = isDirectory;
        entry.fileExtension = pathExtension(entry.name).toLower();
        entries.append(entry);
    }
    return entries;
}

// Confines the calling thread, and the threads it starts, to the one core it runs on; the
// mask it had comes back with the object. The sort asks how many cores it may use, so it then
// runs on one thread.
class OneCore final {
public:
    OneCore()
    {
        m_pinned = ::pthread_getaffinity_np(::pthread_self(), sizeof m_before, &m_before) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(std::max(::sched_getcpu(), 0), &one);
        m_pinned = m_pinned && ::pthread_setaffinity_np(::pthread_self(), sizeof one, &one) == 0;
    }
    ~OneCore()
    {
        if (m_pinned)
            ::pthread_setaffinity_np(::pthread_self(), sizeof m_before, &m_before);
    }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

    bool isPinned() const { return m_pinned; }

private:
    cpu_set_t m_before;
    bool m_pinned = false;
};

// CPU time of the whole process (every thread), in seconds: on a shared machine a figure that
// other programs' load stretches far less than wall time does.
double processCpuSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct SortTime {
    double wall = 0;
    double cpu = 0;
};

// The sort as a scan runs it, handed the listing it made (a list of its own, sorted in place).
SortTime timedSort(const QList<PortalFileEntry>& entries)
{
    QList<PortalFileEntry> input = entries;
    input.detach();
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = processCpuSeconds();
    QList<PortalFileEntry> sorted = sortEntries(std::move(input), FenceSortMode::nameAsc, {});
    const SortTime time{double(timer.nsecsElapsed()) / 1e9, processCpuSeconds() - cpuStart};
    benchmark::DoNotOptimize(sorted);
    return time;
}

void nameSortAgainstKeySort(benchmark::State& state)
{
    const QList<PortalFileEntry> entries = sortFixture(int(state.range(0)));

    double oneCoreSeconds = 0;
    double allCoreSeconds = 0;
    double allCoreCpuSeconds = 0;
    double keySeconds = 0;
    double keySortSeconds = 0;
    double flatKeySeconds = 0;
    for (auto _ : state) {
        // Everything on one core, timed in CPU time: the sort, its keys included, against the
        // reference, which runs on one thread anyway.
        const OneCore pinned;
        if (!pinned.isPinned()) {
            state.SkipWithError("cannot confine the bench to one core");
            return;
        }
        const double oneCore = timedSort(entries).cpu;

        // The reference: the same collation keys, made once, in a plain std::sort.
        double start = processCpuSeconds();
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(entries.size()));
        for (const PortalFileEntry& entry : entries)
            keys.push_back(text::nameSortKey(entry.name));
        const double keying = processCpuSeconds() - start;
        start = processCpuSeconds();
        std::sort(keys.begin(), keys.end(),
                  [](const QCollatorSortKey& a, const QCollatorSortKey& b) {
                      return a.compare(b) < 0;
                  });
        const double keySort = processCpuSeconds() - start;
        benchmark::DoNotOptimize(keys);

        // What the sort itself spends on its keys: one flat buffer straight from ICU.
        start = processCpuSeconds();
        text::NameSortKeys flatKeys;
        flatKeys.reserve(entries.size(), entries.size() * 16);
        for (const PortalFileEntry& entry : entries)
            flatKeys.append(entry.name);
        flatKeySeconds += processCpuSeconds() - start;
        benchmark::DoNotOptimize(flatKeys);

        state.SetIterationTime(oneCore);
        oneCoreSeconds += oneCore;
        keySeconds += keying;
        keySortSeconds += keySort;
    }
    // The sort with every core the process may use, its keys made on several threads.
    for (int64_t i = 0; i < state.iterations(); ++i) {
        const SortTime time = timedSort(entries);
        allCoreSeconds += time.wall;
        allCoreCpuSeconds += time.cpu;
    }

    const double runs = double(state.iterations());
    state.counters["one_core_ms"] = oneCoreSeconds * 1e3 / runs;
    // Wall time, what a user waits for, and the CPU time of all its threads.
    state.counters["all_core_ms"] = allCoreSeconds * 1e3 / runs;
    state.counters["all_core_cpu_ms"] = allCoreCpuSeconds * 1e3 / runs;
    state.counters["keys_ms"] = keySeconds * 1e3 / runs;
    state.counters["keysort_ms"] = keySortSeconds * 1e3 / runs;
    state.counters["flatkeys_ms"] = flatKeySeconds * 1e3 / runs;
    // Against the plain sort of keys made beforehand: on one core in CPU time (target at most
    // 2), and with every core in wall time; and on one core against making those keys plus that
    // sort.
    state.counters["ratio_one_core"] = oneCoreSeconds / keySortSeconds;
    state.counters["ratio_all_core"] = allCoreSeconds / keySortSeconds;
    state.counters["ratio_one_core_incl_keys"] = oneCoreSeconds / (keySeconds + keySortSeconds);
    state.counters["target_one_core"] = 2.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    // Each folder is built when its benchmark first runs, so a filtered run builds only what
    // it times.
    for (int count : {10000, 100000}) {
        auto folder = std::make_shared<std::unique_ptr<QTemporaryDir>>();
        benchmark::RegisterBenchmark(
            ("scanAgainstFind/" + std::to_string(count)).c_str(),
            [folder, count](benchmark::State& state) {
                if (!*folder) {
                    *folder = std::make_unique<QTemporaryDir>();
                    if (!(*folder)->isValid() || !populate((*folder)->path(), count)) {
                        state.SkipWithError("cannot build the fixture folder");
                        return;
                    }
                }
                scanAgainstFind(state, (*folder)->path());
            })
            ->UseManualTime()
            ->MinTime(3.0)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("nameSortAgainstKeySort", nameSortAgainstKeySort)
        ->Arg(100000)
        ->UseManualTime()
        ->MinTime(2.0)
        ->Unit(benchmark::kMillisecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
