#include "core/store/LiveFolderListing.h"

#include "base/FilePaths.h"
#include "core/engine/PortalNameFilter.h"
#include "core/engine/PortalScan.h"
#include "core/engine/PortalSortKeys.h"
#include "core/models/Text.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMetaMethod>

#include <algorithm>
#include <atomic>
#include <numeric>

#include <time.h>

namespace mv {

using namespace FolderPortalEngine;

namespace {

// The listings of this thread by path, made with the first and gone with the last: a listing
// may outlive the thread's own storage (one held by an object of static duration).
using Listings = QHash<QString, std::weak_ptr<LiveFolderListing>>;
thread_local Listings* listingsOfThread = nullptr;

std::function<void(const QString&)>& workerReadHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

QByteArray rawNameOf(const PortalFileEntry& entry)
{
    if (entry.hasExactName())
        return QFile::encodeName(entry.name);
    // The URL of an inexact name keeps its very bytes.
    const QByteArray path = entry.url.toUrl().path(QUrl::FullyEncoded).toLatin1();
    return QByteArray::fromPercentEncoding(path.mid(path.lastIndexOf('/') + 1));
}

// The room a listing read whole keeps for the rows that come after: a stream of new files
// then goes in without the listing's lists being copied whole into fresh memory at its first
// file (Qt grows a long list by steps that double its bytes, the first of them often small).
// Pages of that room no row uses are never touched.
qsizetype withRoomToGrow(qsizetype rows)
{
    return rows + std::max<qsizetype>(rows / 4, 16);
}

// One entry as the order reads it, with its key and its name on disk, the last tie-break:
// only names that decode alike are equal in everything else.
struct Row {
    const PortalFileEntry* entry;
    detail::SortItem item; // what the order reads before the name
    const QByteArray* key;
    const QByteArray* raw;
};

} // namespace

std::vector<LiveFolderListing::View::Changed> LiveFolderListing::readChanged(const QString& path,
                                                                            const QSet<QByteArray>& names,
                                                                            QSet<QByteArray>* linked)
{
    const QList<QByteArray> raws = names.values();
    std::vector<std::optional<PortalFileEntry>> entries = readEntries(path, raws, ExtensionDisplay::Show, linked);
    std::vector<View::Changed> changes;
    changes.reserve(entries.size());
    for (qsizetype i = 0; i < raws.size(); ++i)
        changes.push_back({raws.at(i), std::move(entries[size_t(i)])});
    return changes;
}

namespace {

// The entries of `reading` shared, each with the id its folder's path and name make; `keep`
// leaves its result whole beside them, else the entries are moved out of it.
void shareEntries(LiveFolderListing::Reading& reading, const QString& path, bool keep)
{
    QList<PortalFileEntry>& entries = reading.result.entries;
    QList<SharedPortalEntry> shared;
    shared.reserve(withRoomToGrow(entries.size()));
    const ListedEntryIds ids(entryPathPrefix(path));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        PortalFileEntry& entry = entries[i];
        QString id = ids.of(entry.name, i < reading.raws.size() && filepaths::isExactName(reading.raws.at(i)));
        shared.append(keep ? SharedPortalEntry(entry, std::move(id)) : SharedPortalEntry(std::move(entry), std::move(id)));
    }
    reading.shared = std::move(shared);
}

} // namespace

LiveFolderListing::Reading LiveFolderListing::read(const QString& path, const Options& options, bool shared)
{
    Reading reading;
    reading.result = scanDirectory(path, options, {}, &reading.linked);
    const QList<PortalFileEntry>& entries = reading.result.entries;
    text::NameSortKeys keys;
    qsizetype length = 0;
    for (const PortalFileEntry& entry : entries)
        length += entry.name.size();
    keys.reserve(entries.size(), length);
    keys.appendAll(entries.size(), [&entries](qsizetype i) -> QStringView { return entries.at(i).name; });
    reading.keys.reserve(withRoomToGrow(entries.size()));
    reading.raws.reserve(withRoomToGrow(entries.size()));
    reading.present.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        reading.keys.append(keys.key(i).toByteArray());
        reading.raws.append(rawNameOf(entries.at(i)));
        reading.present.insert(reading.raws.constLast());
    }
    if (shared) {
        shareEntries(reading, path, true);
        reading.isShared = true;
    }
    return reading;
}

void LiveFolderListing::setWorkerReadHook(std::function<void(const QString& path)> hook)
{
    workerReadHook() = std::move(hook);
}

// -- the folder -----------------------------------------------------------------------------

// How the news of a folder that keeps changing is paced. The first change after a quiet spell
// is told at once; while changes keep coming, the news follows at most every
// streamSpacingMilliseconds: a view drawn anew two or three times a second shows a stream as
// it goes (files written into a download folder appear in batches, which is what a user can
// follow), where one drawn for every reading of the kernel's queue (25 times a second) shows
// nothing more anyone can read, at several times the cost; the desktop's own file monitors
// wait twice as long. It is also held back by updateShareDivisor times what the last news
// cost, so that however costly following a folder gets, a folder written without pause leaves
// all but a small share of the thread to everything else; never more than
// longestHoldMilliseconds. A news that comes after the folder rested restedMilliseconds owes
// nothing to the one before.
constexpr int defaultStreamSpacingMilliseconds = 400;
constexpr qint64 updateShareDivisor = 50;
constexpr int longestHoldMilliseconds = 1000;
constexpr qint64 restedMilliseconds = 1000;

namespace {

std::atomic<int> streamSpacingMilliseconds = defaultStreamSpacingMilliseconds;

qint64 threadCpuNanoseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

LiveFolderListing::LiveFolderListing(QString path)
    : m_path(std::move(path))
{
    m_hold.setSingleShot(true);
    connect(&m_hold, &QTimer::timeout, this, &LiveFolderListing::holdEnded);
    m_sweep.setInterval(sweepMilliseconds);
    connect(&m_sweep, &QTimer::timeout, this, &LiveFolderListing::sweepTurn);
}

void LiveFolderListing::watchTold()
{
    if (m_hold.isActive()) {
        m_toldWhileHeld = true;
        return;
    }
    tell();
}

void LiveFolderListing::holdEnded()
{
    if (std::exchange(m_toldWhileHeld, false))
        tell();
}

void LiveFolderListing::setStreamSpacing(int milliseconds)
{
    streamSpacingMilliseconds = milliseconds < 0 ? defaultStreamSpacingMilliseconds : milliseconds;
}

void LiveFolderListing::tell()
{
    // What the last news cost this thread, up to this one: the listings brought up to date,
    // and all that its listeners did with it in the turns that followed (a view takes the
    // changes in, lays its rows out and paints them). The next news waits that many times
    // over, so that a folder written without pause is caught up with at a rate that leaves
    // all but a small share of the thread to everything else.
    const qint64 cpu = threadCpuNanoseconds();
    const bool rested = !m_sinceTold.isValid() || m_sinceTold.elapsed() >= restedMilliseconds;
    const qint64 cost = rested ? 0 : cpu - m_cpuWhenTold;
    m_sinceTold.start();
    m_cpuWhenTold = cpu;
    // Held from here on: a change told meanwhile waits for the end, one that comes after it is
    // told at once.
    const qint64 share = std::min<qint64>(longestHoldMilliseconds, cost * updateShareDivisor / 1000000);
    if (const int hold = int(std::max<qint64>(streamSpacingMilliseconds.load(), share)); hold > 0)
        m_hold.start(hold);
    Q_EMIT changed();
}

LiveFolderListing::~LiveFolderListing()
{
    if (!listingsOfThread)
        return;
    const auto known = listingsOfThread->constFind(m_path);
    if (known != listingsOfThread->cend() && known->expired())
        listingsOfThread->erase(known);
    if (listingsOfThread->isEmpty()) {
        delete listingsOfThread;
        listingsOfThread = nullptr;
    }
}

std::shared_ptr<LiveFolderListing> LiveFolderListing::of(const QString& path)
{
    if (!listingsOfThread)
        listingsOfThread = new Listings;
    if (std::shared_ptr<LiveFolderListing> known = listingsOfThread->value(path).lock())
        return known;
    std::shared_ptr<LiveFolderListing> made(new LiveFolderListing(path));
    listingsOfThread->insert(path, made);
    return made;
}

std::shared_ptr<LiveFolderListing::View> LiveFolderListing::find(const Options& options)
{
    for (const std::shared_ptr<View>& view : liveViews()) {
        if (view->m_options == options)
            return view;
    }
    return nullptr;
}

std::shared_ptr<LiveFolderListing::View> LiveFolderListing::view(const QString& path, const Options& options)
{
    std::shared_ptr<LiveFolderListing> folder = of(path);
    if (std::shared_ptr<View> known = folder->find(options))
        return known;
    std::shared_ptr<View> made(new View(folder, options));
    folder->m_views.append(made);
    return made;
}

std::shared_ptr<LiveFolderListing::View> LiveFolderListing::warmView(const QString& path, const Options& options)
{
    std::shared_ptr<LiveFolderListing> folder = of(path);
    if (std::shared_ptr<View> known = folder->find(options))
        return known;
    std::shared_ptr<View> made = view(path, options);
    // Watched before the worker reads: what changes meanwhile is applied to its reading.
    if (folder->ensureWatch() && folder->m_watch->stampBeforeReading()) {
        // The reading is handed over before the end is told, so that a view asked on that news
        // does not wait; the news goes through a carrier of this thread, which may outlive
        // the folder.
        auto promise = std::make_shared<std::promise<std::shared_ptr<Reading>>>();
        made->m_warming = promise->get_future().share();
        std::shared_ptr<QObject> carrier(new QObject, [](QObject* object) { object->deleteLater(); });
        std::weak_ptr<LiveFolderListing> told = folder;
        std::function<void(const QString&)> hook = workerReadHook();
        made->m_worker = std::async(std::launch::async, [path, options, promise, carrier, told, hook] {
            if (hook)
                hook(path);
            promise->set_value(std::make_shared<Reading>(read(path, options, true)));
            QMetaObject::invokeMethod(carrier.get(), [told] {
                if (const std::shared_ptr<LiveFolderListing> listing = told.lock())
                    Q_EMIT listing->warmed();
            }, Qt::QueuedConnection);
        });
        made->m_stale = false;
    }
    return made;
}

QList<std::shared_ptr<LiveFolderListing::View>> LiveFolderListing::liveViews()
{
    QList<std::shared_ptr<View>> views;
    m_views.removeIf([&views](const std::weak_ptr<View>& weak) {
        std::shared_ptr<View> view = weak.lock();
        if (!view)
            return true;
        views.append(std::move(view));
        return false;
    });
    return views;
}

void LiveFolderListing::markStale()
{
    for (const std::shared_ptr<View>& view : liveViews()) {
        view->m_warming = {};
        view->m_backlog.clear();
        view->m_stale = true;
    }
}

bool LiveFolderListing::ensureWatch()
{
    // Deleted, moved away, replaced, a link pointed elsewhere: the folder the path names now.
    if (m_watch && m_watch->isArmed() && m_watch->pathStillNamesFolder())
        return true;
    m_watch.reset();
    markStale();
    if (!FolderWatch::seesEveryChangeAt(m_path))
        return false;
    m_watch = FolderWatch::open(m_path);
    if (!m_watch)
        return false;
    // Every entry shows its access time, whatever the order: reads are followed by all.
    m_watch->followNames(true);
    (void)m_watch->takeNamedChanges(); // every view reads whole anyway
    connect(m_watch.get(), &FolderWatch::changed, this, &LiveFolderListing::watchTold);
    return true;
}

bool LiveFolderListing::refresh(Catch catching)
{
    // Subfolders not watched are all looked at when every change is asked for; otherwise by
    // turns, in the listing's own time (see sweepTurn).
    if (!ensureWatch() || !m_watch->catchUp(catching == Catch::exactly ? -1 : 0)) {
        // Changes not seen, or subfolders that cannot be read: what is told is not all there is.
        markStale();
        return false;
    }
    followUnwatchedSubfolders();
    const FolderWatch::NamedChanges changes = m_watch->takeNamedChanges();
    if (changes.everything) {
        // Every view reads whole, and names the linked files anew.
        m_watch->forgetAllLinkedEntries();
        markStale();
        return true;
    }
    const QList<std::shared_ptr<View>> views = liveViews();
    for (const std::shared_ptr<View>& view : views)
        view->takeWarmReading(false);
    if (changes.names.isEmpty())
        return true;
    // Each changed entry read once, for every view.
    QSet<QByteArray> linked;
    const std::vector<View::Changed> read = readChanged(m_path, changes.names, &linked);
    m_watch->forgetLinkedEntries(changes.names - linked);
    for (const std::shared_ptr<View>& view : views) {
        if (view->m_warming.valid()) {
            view->m_backlog.unite(changes.names);
        } else if (!view->m_stale) {
            view->apply(read);
        }
    }
    followLinked(linked);
    return true;
}

void LiveFolderListing::followUnwatchedSubfolders()
{
    // Only while someone follows the listing as it changes: a reader that asks is answered
    // with every subfolder looked at.
    const bool followed = m_watch && m_watch->unwatchedSubfolderCount() > 0
                          && isSignalConnected(QMetaMethod::fromSignal(&LiveFolderListing::changed));
    if (!followed)
        m_sweep.stop();
    else if (!m_sweep.isActive())
        m_sweep.start();
}

void LiveFolderListing::sweepTurn()
{
    followUnwatchedSubfolders();
    if (!m_sweep.isActive())
        return;
    // A share of them each turn: every one is looked at within sweepTurns turns, each turn
    // short however many there are.
    if (m_watch->sweepUnwatchedSubfolders(sweepShare(m_watch->unwatchedSubfolderCount())) > 0)
        watchTold();
}

void LiveFolderListing::followLinked(const QSet<QByteArray>& names)
{
    if (names.isEmpty() || !m_watch)
        return;
    // Read again once watched: a change made between the reading and the watch went unseen.
    const QSet<QByteArray> added = m_watch->watchLinkedEntries(names);
    if (added.isEmpty())
        return;
    const std::vector<View::Changed> read = readChanged(m_path, added);
    for (const std::shared_ptr<View>& view : liveViews()) {
        if (view->m_warming.valid())
            view->m_backlog.unite(added);
        else if (!view->m_stale)
            view->apply(read);
    }
}

// -- one view ---------------------------------------------------------------------------------

LiveFolderListing::View::View(std::shared_ptr<LiveFolderListing> folder, Options options)
    : m_folder(std::move(folder))
    , m_options(std::move(options))
{
}

LiveFolderListing::View::~View() = default;

bool LiveFolderListing::View::catchUp(Catch catching)
{
    if (!m_folder->refresh(catching))
        return false;
    takeWarmReading(true);
    if (m_stale) {
        QSet<QByteArray> linked = adopt(read(m_folder->m_path, m_options));
        m_stale = false;
        m_folder->followLinked(linked);
    }
    return true;
}

std::optional<PortalScanResult> LiveFolderListing::View::current(Catch catching)
{
    if (!catchUp(catching))
        return std::nullopt;
    return heldResult();
}

const PortalScanResult& LiveFolderListing::View::heldResult()
{
    if (!m_result) {
        PortalScanResult result;
        result.isMissing = m_isMissing;
        result.entries.reserve(m_entries.size());
        for (const SharedPortalEntry& entry : std::as_const(m_entries))
            result.entries.append(*entry);
        m_result = std::move(result);
    }
    return *m_result;
}

std::optional<LiveFolderListing::SharedListing> LiveFolderListing::View::currentShared(Catch catching)
{
    if (!catchUp(catching))
        return std::nullopt;
    return SharedListing{m_entries, m_isMissing, m_version};
}

std::optional<QList<LiveFolderListing::Change>> LiveFolderListing::View::changesSince(quint64 version) const
{
    if (version < m_changesFrom || version > m_version)
        return std::nullopt;
    // The changes kept lead from m_changesFrom to m_version, one state each.
    return QList<Change>(m_changes.cbegin() + qsizetype(version - m_changesFrom), m_changes.cend());
}

void LiveFolderListing::View::record(Change change)
{
    // A holder that follows the listing takes a few changes in step by step; past this many
    // it takes the listing whole, which costs it no more.
    constexpr size_t mostKeptChanges = 16;
    ++m_version;
    m_changes.push_back(std::move(change));
    if (m_changes.size() > mostKeptChanges) {
        m_changes.pop_front();
        ++m_changesFrom;
    }
    m_result.reset();
}

std::optional<PortalScanResult> LiveFolderListing::View::currentIfKept()
{
    // A listing to be read whole anyway is left alone where its folder's watch is not opened or
    // not every subfolder is watched: opening it, or looking for subfolders to watch, goes
    // through the whole folder.
    if (isWarming() || (m_stale && !m_folder->coversSubfolders()) || !m_folder->refresh(Catch::exactly))
        return std::nullopt;
    takeWarmReading(false);
    if (m_stale)
        return std::nullopt;
    return heldResult();
}

void LiveFolderListing::View::takeWarmReading(bool wait)
{
    if (!m_warming.valid())
        return;
    if (!wait && m_warming.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    Reading warmed = std::move(*m_warming.get());
    m_warming = {};
    QSet<QByteArray> linked = adopt(std::move(warmed));
    m_stale = false;
    apply(readChanged(m_folder->m_path, std::exchange(m_backlog, {}), &linked));
    m_folder->followLinked(linked);
}

QSet<QByteArray> LiveFolderListing::View::adopt(Reading reading)
{
    // A reading that shared its entries itself kept its result beside them: the listing's
    // result until the first change.
    const bool resultKept = reading.isShared;
    if (!resultKept)
        shareEntries(reading, m_folder->m_path, false);
    m_entries = std::move(reading.shared);
    m_isMissing = reading.result.isMissing;
    m_keys = std::move(reading.keys);
    m_raws = std::move(reading.raws);
    m_present = std::move(reading.present);
    if (resultKept)
        m_result = std::move(reading.result);
    else
        m_result.reset();
    // Read whole: whoever follows the listing takes it whole too.
    ++m_version;
    m_changes.clear();
    m_changesFrom = m_version;
    return std::move(reading.linked);
}

void LiveFolderListing::View::apply(const std::vector<Changed>& changes)
{
    if (changes.empty() || m_isMissing)
        return;
    const detail::EntryOrder order(m_options.sortMode, m_options.manualOrder);
    const QString query = m_options.filter.trimmed();
    const std::optional<detail::NameFilter> filter =
        query.isEmpty() ? std::nullopt : std::optional<detail::NameFilter>(std::in_place, query);

    // The changed entries as this view lists them (their order in inOrder, below).
    struct Made {
        PortalFileEntry entry;
        detail::SortItem item;
        QByteArray key;
        QByteArray raw;
    };
    std::vector<Made> made;
    made.reserve(changes.size());
    // Of the changed entries, those the listing holds now drop out (looked for only among them,
    // and only until each is found); one look-up of each name keeps the names listed after.
    std::vector<QByteArray> dropping;
    for (const Changed& change : changes) {
        const bool listed = change.entry
                            && !(change.raw.startsWith('.')
                                 && (m_options.hiddenFiles == HiddenFiles::Skip
                                     || filepaths::isPartialMoveName(change.raw.constData())))
                            && (!filter || filter->keeps(change.entry->name, change.entry->fileExtension));
        const qsizetype before = m_present.size();
        if (listed)
            m_present.insert(change.raw);
        else
            m_present.remove(change.raw);
        if (m_present.size() == before ? listed : !listed)
            dropping.push_back(change.raw);
        if (!listed)
            continue;
        PortalFileEntry entry = withExtensionDisplay(*change.entry, m_options.extensions);
        const detail::SortItem item = order.itemOf(entry);
        QByteArray key = detail::collationKey(entry.name);
        made.push_back({std::move(entry), item, std::move(key), change.raw});
    }
    const auto less = [&order](const Row& a, const Row& b) {
        if (const int byOrder = order.compare(*a.entry, a.item, *a.key, *b.entry, b.item, *b.key))
            return byOrder < 0;
        return *a.raw < *b.raw;
    };
    const auto madeRow = [](const Made& m) { return Row{&m.entry, m.item, &m.key, &m.raw}; };
    // Their order, sorted as indices: an entry is large to move.
    std::vector<quint32> inOrder(made.size());
    std::iota(inOrder.begin(), inOrder.end(), 0);
    std::sort(inOrder.begin(), inOrder.end(),
              [&](quint32 a, quint32 b) { return less(madeRow(made[a]), madeRow(made[b])); });

    const QSet<QByteArray> droppingSet = dropping.size() > 8
                                             ? QSet<QByteArray>(dropping.cbegin(), dropping.cend())
                                             : QSet<QByteArray>();
    size_t toDrop = dropping.size();
    const auto drops = [&](const QByteArray& raw) {
        if (toDrop == 0)
            return false;
        const bool found = droppingSet.isEmpty()
                               ? std::find(dropping.cbegin(), dropping.cend(), raw) != dropping.cend()
                               : droppingSet.contains(raw);
        toDrop -= found ? 1 : 0;
        return found;
    };

    const qsizetype count = m_entries.size();
    const auto keptRow = [&](qsizetype i) {
        const PortalFileEntry& entry = *m_entries.at(i);
        return Row{&entry, order.itemOf(entry), &m_keys.at(i), &m_raws.at(i)};
    };

    // The place of each changed entry among the kept ones (the ones dropping out still there,
    // which are in order too), from the place of the one before: by steps that double, then
    // by halving the last step. Entries that go in next to each other (the files of a stream)
    // cost a comparison or two each, a few changes in a long listing a few halvings each.
    std::vector<qsizetype> places(made.size());
    qsizetype from = 0;
    for (size_t m = 0; m < made.size(); ++m) {
        const Row row = madeRow(made[inOrder[m]]);
        qsizetype low = from; // every row before it comes before the entry
        qsizetype high = count;
        for (qsizetype step = 1; low < high;) {
            const qsizetype probe = std::min(low + step - 1, high - 1);
            if (!less(keptRow(probe), row)) {
                high = probe;
                break;
            }
            low = probe + 1;
            step *= 2;
        }
        while (low < high) {
            const qsizetype middle = low + (high - low) / 2;
            if (less(keptRow(middle), row))
                low = middle + 1;
            else
                high = middle;
        }
        places[m] = from = low;
    }

    const ListedEntryIds ids(entryPathPrefix(m_folder->m_path));
    // The change as rows: the kept entries dropping out leave, the changed ones as they are now
    // come in at their places. An entry read again and found as it was stays as it was: no
    // change.
    Change change;
    std::vector<std::pair<QByteArray, QByteArray>> cameKeys; // each one's key and name, as change.came
    qsizetype row = 0;                                         // in the listing after
    size_t next = 0;
    for (qsizetype i = 0; i <= count; ++i) {
        bool unchanged = false;
        for (; next < made.size() && places[next] == i; ++next) {
            Made& entry = made[inOrder[next]];
            if (i < count && entry.raw == m_raws.at(i) && *m_entries.at(i) == entry.entry) {
                unchanged = true; // the last placed here: it ties with none but itself
                continue;
            }
            QString id = ids.of(entry.entry.name, filepaths::isExactName(entry.raw));
            change.came.append({row++, SharedPortalEntry(std::move(entry.entry), std::move(id))});
            cameKeys.emplace_back(std::move(entry.key), std::move(entry.raw));
        }
        if (i == count)
            break;
        if (drops(m_raws.at(i)) && !unchanged)
            change.left.append(i);
        else
            ++row;
    }
    if (change.left.isEmpty() && change.came.isEmpty())
        return;
    takeIn(change, std::move(cameKeys));
    record(std::move(change));
}

void LiveFolderListing::View::takeIn(const Change& change, std::vector<std::pair<QByteArray, QByteArray>> cameKeys)
{
    // A few rows that leave and runs that come (the files of a stream go in next to each other)
    // are taken out and put in where they are, each at the cost of shifting the rows after it.
    // Else, or while someone holds the entries, they are made anew in one pass.
    constexpr qsizetype fewShifts = 8;
    qsizetype runs = 0;
    for (qsizetype j = 0; j < change.came.size(); ++j)
        runs += j == 0 || change.came.at(j).first != change.came.at(j - 1).first + 1 ? 1 : 0;
    if (m_entries.isDetached() && change.left.size() + runs <= fewShifts) {
        for (qsizetype k = change.left.size() - 1; k >= 0; --k) {
            const qsizetype gone = change.left.at(k);
            m_entries.removeAt(gone);
            m_keys.removeAt(gone);
            m_raws.removeAt(gone);
        }
        for (qsizetype j = 0; j < change.came.size();) {
            qsizetype end = j + 1;
            while (end < change.came.size() && change.came.at(end).first == change.came.at(end - 1).first + 1)
                ++end;
            const qsizetype first = change.came.at(j).first;
            m_entries.insert(first, end - j, change.came.at(j).second);
            m_keys.insert(first, end - j, QByteArray());
            m_raws.insert(first, end - j, QByteArray());
            for (qsizetype k = j; k < end; ++k) {
                m_entries[first + k - j] = change.came.at(k).second;
                m_keys[first + k - j] = std::move(cameKeys[size_t(k)].first);
                m_raws[first + k - j] = std::move(cameKeys[size_t(k)].second);
            }
            j = end;
        }
        return;
    }
    // Entries no one else holds move over instead of being copied.
    const bool own = m_entries.isDetached();
    const qsizetype total = m_entries.size() - change.left.size() + change.came.size();
    QList<SharedPortalEntry> entries;
    QList<QByteArray> keys;
    QList<QByteArray> raws;
    entries.reserve(withRoomToGrow(total));
    keys.reserve(withRoomToGrow(total));
    raws.reserve(withRoomToGrow(total));
    qsizetype kept = 0; // the next row of the listing before
    qsizetype left = 0;
    qsizetype came = 0;
    for (qsizetype row = 0; row < total; ++row) {
        if (came < change.came.size() && change.came.at(came).first == row) {
            entries.append(change.came.at(came).second);
            keys.append(std::move(cameKeys[size_t(came)].first));
            raws.append(std::move(cameKeys[size_t(came)].second));
            ++came;
            continue;
        }
        for (; left < change.left.size() && change.left.at(left) == kept; ++left)
            ++kept;
        if (own)
            entries.append(std::move(m_entries[kept]));
        else
            entries.append(m_entries.at(kept));
        keys.append(std::move(m_keys[kept]));
        raws.append(std::move(m_raws[kept]));
        ++kept;
    }
    m_entries = std::move(entries);
    m_keys = std::move(keys);
    m_raws = std::move(raws);
}

} // namespace mv
