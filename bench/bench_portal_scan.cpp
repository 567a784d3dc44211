// Portal listing speed, each pair timed in the same run and reported as a ratio (target: under
// 2 for both):
// - a scan (listing, entries, name sort) against find(1) reporting the same facts of the same
//   folder (type, size, modification and access time, name);
// - the name sort of 100,000 entries against a plain std::sort of their collation keys made
//   beforehand ("ratio"); "ratio_incl_keys" counts making those keys into the baseline, which
//   shows what the sort adds beyond the collation itself;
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
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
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
    QList<PortalFileEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        bool isDirectory = false;
        PortalFileEntry entry;
        entry.name = bench::desktopItemName(i, &isDirectory);
        entry.displayName = entry.name;
        entry.url = QUrl::fromLocalFile(u"/bench/"_s + entry.name);
        entry.isDirectory = isDirectory;
        entry.fileExtension = pathExtension(entry.name).toLower();
        entries.append(entry);
    }
    // The file system lists in no useful order; neither should the sort's input.
    std::shuffle(entries.begin(), entries.end(), *QRandomGenerator::global());
    return entries;
}

void nameSortAgainstKeySort(benchmark::State& state)
{
    const QList<PortalFileEntry> entries = sortFixture(int(state.range(0)));

    double sortSeconds = 0;
    double keySeconds = 0;
    double keySortSeconds = 0;
    double flatKeySeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QList<PortalFileEntry> sorted = sortEntries(entries, FenceSortMode::nameAsc, {});
        const double sort = double(timer.nsecsElapsed()) / 1e9;
        benchmark::DoNotOptimize(sorted);

        // The baseline: the same collation keys, made once, in a plain std::sort.
        timer.restart();
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(entries.size()));
        for (const PortalFileEntry& entry : entries)
            keys.push_back(text::nameSortKey(entry.name));
        const double keying = double(timer.nsecsElapsed()) / 1e9;
        timer.restart();
        std::sort(keys.begin(), keys.end(),
                  [](const QCollatorSortKey& a, const QCollatorSortKey& b) {
                      return a.compare(b) < 0;
                  });
        const double keySort = double(timer.nsecsElapsed()) / 1e9;
        benchmark::DoNotOptimize(keys);

        // What the sort itself spends on its keys: one flat buffer straight from ICU.
        timer.restart();
        text::NameSortKeys flatKeys;
        flatKeys.reserve(entries.size(), entries.size() * 16);
        for (const PortalFileEntry& entry : entries)
            flatKeys.append(entry.name);
        flatKeySeconds += double(timer.nsecsElapsed()) / 1e9;
        benchmark::DoNotOptimize(flatKeys);

        state.SetIterationTime(sort);
        sortSeconds += sort;
        keySeconds += keying;
        keySortSeconds += keySort;
    }
    const double runs = double(state.iterations());
    state.counters["sort_ms"] = sortSeconds * 1e3 / runs;
    state.counters["keys_ms"] = keySeconds * 1e3 / runs;
    state.counters["keysort_ms"] = keySortSeconds * 1e3 / runs;
    state.counters["flatkeys_ms"] = flatKeySeconds * 1e3 / runs;
    // Against the plain sort of keys made beforehand, and against making them plus that sort.
    state.counters["ratio"] = sortSeconds / keySortSeconds;
    state.counters["ratio_incl_keys"] = sortSeconds / (keySeconds + keySortSeconds);
    state.counters["target"] = 1.6; // for "ratio", as a median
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
