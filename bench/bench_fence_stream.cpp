// Files streaming into a portal shown in a fence: the whole road a user pays for, beside the
// least any listing of the same changes can cost, each measured in the same run.
//
// A thread of its own writes `files` files of 16 KiB one at a time (each opened, written and
// closed before the next) into a folder, either as fast as it can or one every 2 ms, as a
// download or a build does. The paced writer keeps to its schedule (the i-th file at i x 2 ms),
// catching up after a late wake-up, so that a stream lasts as long on a busy machine as on a
// quiet one: what follows a stream pays by its length. Two followers are timed over the same
// stream, one after the other:
// - the program: a store with a portal fence bound to the folder, its listing kept by the
//   store (as a save and a search keep it), and the fence's content shown on the offscreen
//   platform with the thread pool the program sets up, so that the listing, its merging, the
//   entry model, the list view's layout and its painting all run as they do on a desktop;
// - the floor: the kernel's events for the folder drained and each name they told stat'ed once
//   per reading, in batches as the program's watch takes them (a reading, then the same rest),
//   nothing built, sorted or shown.
// Each figure is the CPU time of the whole process (user and system, every thread) minus the
// writer's own, from the first write until the follower shows every file, so waiting costs
// nothing.
//
// A machine shared with other work makes CPU time wander between runs far more than between
// two followers timed one after the other: each case runs `rounds` rounds of both, the order
// alternating, and prints medians. Counters: "cpu_ms" and "floor_ms" (medians per stream) with
// the floor's spread ("floor_min_ms", "floor_max_ms"), "ratio" (the median of each round's
// program over its floor; target at most 3), "us_per_file" (flat as the files double: linear
// in the files written), "stream_ms" (the stream's length), and the listings the view took
// ("updates") beside the floor's readings of the kernel's queue. Beside them, what the program
// costs over the stream's length while nothing changes ("rest_ms", measured on the same shown
// portal before its stream) and the ratio of the stream's own cost, less that, to the floor
// ("stream_ratio", against the floor's stream less its own rest): past its watch budget a
// listing looks at a share of the subfolders it does not watch each second, stream or not, and
// so does the floor (see Floor), whose cost at rest ("floor_rest_ms") is those bare looks;
// "follow_ratio" is the program's cost per second at rest over the floor's (target at most
// 1.5). Below the budget nothing costs at rest and the ratios agree.
//
// The folders: empty; 10,000 items of a real desktop's mix (a tenth of them folders); and
// folders of 5,000 and 20,000 subfolders, more than the kernel watches one listing takes for
// its subfolders, whose listing must not cost more per file than the others.
#include "core/store/FolderWatch.h"
#include "core/store/LiveFolderListing.h"
#include "core/store/MorvanteelStore.h"
#include "design/DesignEnvironment.h"
#include "design/GlassStyle.h"
#include "desktop/commands/DesktopCommands.h"
#include "desktop/content/MacFenceContentView.h"
#include "desktop/content/PortalBrowser.h"
#include "desktop/content/PortalEntryListView.h"
#include "desktop/content/PortalEntryModel.h"
#include "desktop/content/PortalTabView.h"
#include "platform/gui/SystemDesktopServices.h"
#include "support/DesktopItems.h"
#include "support/Median.h"
#include "support/PortalFenceStore.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <array>
#include <atomic>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <dirent.h>
#include <unistd.h>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

enum class Folder { empty, tenThousand, fiveThousandSubfolders, twentyThousandSubfolders };
enum class Pace { asFastAsItCan, twoMillisecondsApart };

const char* nameOf(Folder folder)
{
    switch (folder) {
    case Folder::empty: return "empty";
    case Folder::tenThousand: return "10000_items";
    case Folder::fiveThousandSubfolders: return "5000_subfolders";
    case Folder::twentyThousandSubfolders: return "20000_subfolders";
    }
    return "";
}

bool makeFile(const QByteArray& path, qsizetype size)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray content(size, 'x');
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

bool populate(const QString& folder, Folder kind)
{
    if (!QDir().mkpath(folder))
        return false;
    const int subfolders = kind == Folder::fiveThousandSubfolders ? 5000
                           : kind == Folder::twentyThousandSubfolders ? 20000 : 0;
    for (int i = 0; i < subfolders; ++i) {
        const QByteArray path = QFile::encodeName(folder + u"/Project %1"_s.arg(i));
        if (::mkdir(path.constData(), 0755) != 0 || !makeFile(path + "/README", 10))
            return false;
    }
    if (kind != Folder::tenThousand)
        return true;
    for (int i = 0; i < 10000; ++i) {
        bool isDirectory = false;
        const QByteArray path = QFile::encodeName(folder + u'/' + bench::desktopItemName(i, &isDirectory));
        if (isDirectory ? ::mkdir(path.constData(), 0755) != 0 : !makeFile(path, i % 4096))
            return false;
    }
    return true;
}

// CPU seconds (user and system) of the calling thread, or of the whole process.
double cpuSeconds(int who)
{
    struct rusage usage {};
    ::getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The program: a store with one portal fence bound to the folder, its listing kept by the
// store, the fence's content shown offscreen at a fence's size.
class ShownPortal final {
public:
    explicit ShownPortal(const QString& folder)
    {
        bench::PortalFenceStore made = bench::makePortalFenceStore(QDir(m_state.path()), folder);
        m_store = std::move(made.store);
        m_store->save(); // the store keeps the portal's listing from here on
        m_view = std::make_unique<MacFenceContentView>(*m_store, made.fenceID, m_commands, m_services, m_environment);
        m_view->resize(360, 420);
        m_view->show();
        QObject::connect(m_view->portalBrowser(), &PortalBrowser::listingChanged, [this] { ++m_updates; });
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    qsizetype listed() const { return m_view->portalTab()->entryModel()->rowCount(); }
    void wait() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }
    // The listings published to the view.
    int updates() const { return m_updates; }

private:
    int m_updates = 0;
    QTemporaryDir m_state;
    std::unique_ptr<MorvanteelStore> m_store;
    DesignEnvironment m_environment;
    DesktopCommands m_commands;
    platform::SystemDesktopServices m_services;
    std::unique_ptr<MacFenceContentView> m_view;
};

// The floor: the least that any listing following a folder's changes does. It drains the
// kernel's events for the folder (the events the program asks for) and stats each name they
// told once per reading, resting between readings as the program's watch does (40 ms, see
// FolderWatch): a listing that read each event as it came would pay a wake-up per file, one
// that rested longer would show the stream later. It builds, sorts and keeps nothing but the
// names it has seen.
//
// A change inside a subfolder moves that subfolder's time, which a listing shows. The kernel
// tells of it only to a watch on the subfolder, and a listing takes no more watches for its
// subfolders than FolderWatch::maxSubfolderWatches (the user's watches are shared by every
// program): the floor watches as many, and looks at each of the others on the program's
// schedule (LiveFolderListing::sweepShare of them each sweepMilliseconds), a bare statx each.
// Below the budget that costs nothing.
class Floor final {
public:
    explicit Floor(const QString& folder)
        : m_present(qsizetype(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size()))
    {
        const QByteArray path = QFile::encodeName(folder);
        m_events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        m_folder = ::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (m_events < 0)
            return;
        m_folderWatch = ::inotify_add_watch(m_events, path.constData(), events);
        if (DIR* listing = ::opendir(path.constData())) {
            while (const dirent* child = ::readdir(listing)) {
                const std::string name = child->d_name;
                if (child->d_type != DT_DIR || name == "." || name == "..")
                    continue;
                const int watch = m_subfolderWatches.size() < size_t(FolderWatch::maxSubfolderWatches)
                                      ? ::inotify_add_watch(m_events, (path + '/' + name.c_str()).constData(), events)
                                      : -1;
                if (watch >= 0)
                    m_subfolderWatches.emplace(watch, name);
                else
                    m_unwatched.push_back({name, modified(name)});
            }
            ::closedir(listing);
        }
        m_nextTurn = std::chrono::steady_clock::now() + sweepInterval;
    }
    ~Floor()
    {
        if (m_events >= 0)
            ::close(m_events);
        if (m_folder >= 0)
            ::close(m_folder);
    }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    qsizetype listed() const { return m_present + qsizetype(m_seen.size()); }
    int updates() const { return m_readings; }
    void wait()
    {
        // Asleep until the kernel tells or the next look is due, or at most a second (as the
        // program's guard, so that a wait can give up): a floor that woke more often would
        // cost more at rest than it needs to.
        const auto untilTurn = std::chrono::duration_cast<std::chrono::milliseconds>(
            m_nextTurn - std::chrono::steady_clock::now());
        const qint64 timeout = m_unwatched.empty() ? 1000 : std::clamp<qint64>(untilTurn.count(), 0, 1000);
        pollfd ready{m_events, POLLIN, 0};
        const int told = ::poll(&ready, 1, int(timeout));
        if (!m_unwatched.empty() && std::chrono::steady_clock::now() >= m_nextTurn) {
            sweepTurn();
            m_nextTurn += sweepInterval;
        }
        if (told > 0)
            read();
    }

private:
    static constexpr uint32_t events = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB
                                       | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ACCESS
                                       | IN_CLOSE_NOWRITE | IN_ONLYDIR;
    static constexpr auto sweepInterval = std::chrono::milliseconds(LiveFolderListing::sweepMilliseconds);

    struct Unwatched {
        std::string name;
        qint64 modified = -1;
    };

    qint64 modified(const std::string& name) const
    {
        struct statx info;
        if (::statx(m_folder, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_SYNC_AS_STAT,
                    STATX_TYPE | STATX_MTIME, &info)
            != 0)
            return -1;
        return qint64(info.stx_mtime.tv_sec) * 1000000000 + info.stx_mtime.tv_nsec;
    }

    void sweepTurn()
    {
        const size_t share = std::min(m_unwatched.size(), size_t(LiveFolderListing::sweepShare(qsizetype(m_unwatched.size()))));
        for (size_t i = 0; i < share; ++i) {
            Unwatched& subfolder = m_unwatched[m_sweepNext];
            m_sweepNext = (m_sweepNext + 1) % m_unwatched.size();
            subfolder.modified = modified(subfolder.name);
        }
    }

    void read()
    {
        ++m_readings;
        std::unordered_set<std::string> told;
        std::unordered_set<std::string> subfoldersTold;
        alignas(struct inotify_event) std::array<char, 16 * (sizeof(struct inotify_event) + NAME_MAX + 1)> buffer;
        for (ssize_t length; (length = ::read(m_events, buffer.data(), buffer.size())) > 0;) {
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(buffer.data() + offset);
                offset += ssize_t(sizeof(struct inotify_event) + event->len);
                if (event->wd != m_folderWatch) {
                    // A change inside a watched subfolder: its own entry changed, and is looked at.
                    if (const auto subfolder = m_subfolderWatches.find(event->wd); subfolder != m_subfolderWatches.end())
                        subfoldersTold.insert(subfolder->second);
                } else if (event->len > 0) {
                    told.insert(event->name);
                }
            }
        }
        for (const std::string& name : told) {
            struct statx info;
            if (::statx(m_folder, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_SYNC_AS_STAT,
                        STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_ATIME, &info)
                == 0)
                m_seen.insert(name);
            else
                m_seen.erase(name);
        }
        for (const std::string& name : subfoldersTold)
            (void)modified(name);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }

    qsizetype m_present;
    int m_readings = 0;
    int m_events = -1;
    int m_folder = -1;
    int m_folderWatch = -1;
    std::unordered_map<int, std::string> m_subfolderWatches;
    std::vector<Unwatched> m_unwatched;
    size_t m_sweepNext = 0;
    std::chrono::steady_clock::time_point m_nextTurn;
    std::unordered_set<std::string> m_seen;
};

struct Stream {
    double cpuSeconds = 0;
    double wallSeconds = 0; // from the first write until the follower showed every file
    int updates = 0;        // listings published, or readings of the floor
    // What the follower costs per second at rest, with nothing written (a share of the
    // subfolders the kernel does not watch looked at each second, for one).
    double restPerSecond = 0;
    // The same over the stream's length.
    double restSeconds() const { return restPerSecond * wallSeconds; }
};

// The CPU seconds the process spends per second while `follower` shows its folder and nothing
// changes there, over `span`.
template<class Follower>
double restingCost(Follower& follower, std::chrono::milliseconds span)
{
    QElapsedTimer rested;
    // Ends a wait on Qt's events (a precise timer, since a coarse one may end it early and
    // leave the wait with nothing to wake it); the floor's waits end by themselves.
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    bool over = false;
    QObject::connect(&end, &QTimer::timeout, [&over] { over = true; });
    end.start(span);
    rested.start();
    const double start = cpuSeconds(RUSAGE_SELF);
    while (!over && rested.elapsed() < span.count())
        follower.wait();
    return (cpuSeconds(RUSAGE_SELF) - start) / (double(rested.nsecsElapsed()) / 1e9);
}

// The process's CPU seconds, less the writer's, over one stream of `files` writes into a fresh
// folder of `kind`, with `Follower` following it here; none when the fixture or the stream
// failed, or the follower never showed every file.
template<class Follower>
std::optional<Stream> timeOneStream(int files, Folder kind, Pace pace)
{
    static const QByteArray content(16384, 'd');
    QTemporaryDir root;
    const QString folder = root.filePath(u"portal"_s);
    if (!root.isValid() || !populate(folder, kind))
        return std::nullopt;
    const qsizetype before = qsizetype(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
    std::optional<Follower> follower(std::in_place, folder);
    if (follower->listed() != before)
        return std::nullopt;
    // Each at rest as long as a paced stream lasts: every unwatched subfolder looked at in
    // that time, nothing below the watch budget.
    const double restPerSecond = restingCost(*follower, std::chrono::milliseconds(2 * files));
    const int updatesBefore = follower->updates();

    const double start = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer waited;
    waited.start();
    std::atomic<bool> failed = false;
    double written = 0;
    std::thread writer([&] {
        const double writerStart = cpuSeconds(RUSAGE_THREAD);
        const auto scheduled = std::chrono::steady_clock::now();
        for (int i = 0; i < files; ++i) {
            const QByteArray path = QFile::encodeName(folder + u"/download %1.part"_s.arg(i));
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            const bool ok = fd >= 0 && ::write(fd, content.constData(), size_t(content.size())) == content.size();
            if (fd >= 0)
                ::close(fd);
            if (!ok) {
                failed = true;
                break;
            }
            if (pace == Pace::twoMillisecondsApart)
                std::this_thread::sleep_until(scheduled + std::chrono::milliseconds(2) * (i + 1));
        }
        written = cpuSeconds(RUSAGE_THREAD) - writerStart;
    });
    // Only so that the wait can give up on a follower that never shows every file: each
    // update it shows ends a wait of its own. Seldom, since its wake-ups are counted as the
    // program's and the floor has none.
    QTimer wake;
    wake.start(10000);
    while (follower->listed() != before + files && !failed && waited.elapsed() < 120000)
        follower->wait();
    const double wall = double(waited.nsecsElapsed()) / 1e9;
    writer.join();
    const double spent = cpuSeconds(RUSAGE_SELF) - start - written;
    if (failed || follower->listed() != before + files)
        return std::nullopt;
    return Stream{spent, wall, follower->updates() - updatesBefore, restPerSecond};
}

void streamIntoShownPortal(benchmark::State& state, int files, Folder kind, Pace pace)
{
    std::vector<double> program;
    std::vector<double> floor;
    std::vector<double> ratios;
    std::vector<double> streamRatios;
    std::vector<double> rests;
    std::vector<double> floorRests;
    std::vector<double> followRatios;
    std::vector<double> lengths;
    std::vector<double> updates;
    std::vector<double> readings;
    for (auto _ : state) {
        // Alternately first: a machine that gets busier or quieter favours neither.
        std::optional<Stream> followed;
        std::optional<Stream> least;
        if (program.size() % 2 == 0) {
            followed = timeOneStream<ShownPortal>(files, kind, pace);
            least = timeOneStream<Floor>(files, kind, pace);
        } else {
            least = timeOneStream<Floor>(files, kind, pace);
            followed = timeOneStream<ShownPortal>(files, kind, pace);
        }
        if (!followed || !least) {
            state.SkipWithError("cannot build the folder or write the stream, or the follower does not show it");
            return;
        }
        state.SetIterationTime(followed->cpuSeconds);
        program.push_back(followed->cpuSeconds * 1e3);
        floor.push_back(least->cpuSeconds * 1e3);
        ratios.push_back(followed->cpuSeconds / least->cpuSeconds);
        rests.push_back(followed->restSeconds() * 1e3);
        floorRests.push_back(least->restSeconds() * 1e3);
        streamRatios.push_back((followed->cpuSeconds - followed->restSeconds())
                               / (least->cpuSeconds - least->restSeconds()));
        if (kind == Folder::fiveThousandSubfolders || kind == Folder::twentyThousandSubfolders)
            // Per second at rest, each measured over the same span: the two streams' lengths
            // differ, most of all for a short one, which says nothing of following.
            followRatios.push_back(followed->restPerSecond / least->restPerSecond);
        lengths.push_back(followed->wallSeconds * 1e3);
        updates.push_back(followed->updates);
        readings.push_back(least->updates);
    }
    state.counters["cpu_ms"] = bench::median(program);
    state.counters["floor_ms"] = bench::median(floor);
    state.counters["floor_min_ms"] = *std::min_element(floor.cbegin(), floor.cend());
    state.counters["floor_max_ms"] = *std::max_element(floor.cbegin(), floor.cend());
    state.counters["ratio"] = bench::median(ratios);
    state.counters["target_ratio"] = 3;
    state.counters["rest_ms"] = bench::median(rests);
    state.counters["floor_rest_ms"] = bench::median(floorRests);
    state.counters["stream_ratio"] = bench::median(streamRatios);
    // Following the subfolders past the watch budget, against its bare looks (at most 1.5).
    if (!followRatios.empty())
        state.counters["follow_ratio"] = bench::median(followRatios);
    state.counters["us_per_file"] = bench::median(program) * 1e3 / files;
    state.counters["floor_us_per_file"] = bench::median(floor) * 1e3 / files;
    state.counters["stream_ms"] = bench::median(lengths);
    state.counters["updates"] = bench::median(updates);
    state.counters["floor_readings"] = bench::median(readings);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program sets it up (see main.cpp): one worker for the raster painter's parted
    // fills, and the program's own look, which draws the list's scroll bar as a thumb alone
    // (the platform's style fills its whole groove, a fill tall enough to be parted).
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    mv::installGlassLook(app);
    benchmark::Initialize(&argc, argv);
    struct Case {
        int files;
        Folder folder;
    };
    // Rounds of the program and the floor per case; odd, so that a median is one of them.
    constexpr int rounds = 3;
    const Case cases[] = {{1000, Folder::empty},
                          {2000, Folder::empty},
                          {1000, Folder::tenThousand},
                          {2000, Folder::tenThousand},
                          {2000, Folder::fiveThousandSubfolders},
                          {2000, Folder::twentyThousandSubfolders}};
    for (const Pace pace : {Pace::asFastAsItCan, Pace::twoMillisecondsApart}) {
        for (const Case& c : cases) {
            const std::string name = std::string("streamIntoShownPortal/") + nameOf(c.folder) + "/"
                                     + std::to_string(c.files) + "_files/"
                                     + (pace == Pace::asFastAsItCan ? "as_fast_as_it_can" : "2ms_apart");
            benchmark::RegisterBenchmark(name.c_str(), [c, pace](benchmark::State& state) {
                streamIntoShownPortal(state, c.files, c.folder, pace);
            })
                ->UseManualTime()
                ->Iterations(rounds)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
