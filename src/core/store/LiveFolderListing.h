#pragma once

#include "core/engine/PortalListingOptions.h"
#include "core/engine/PortalTypes.h"
#include "core/store/FolderWatch.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace mv {

// The listings of one folder, kept up to date entry by entry from its watch instead of being
// read again whole: an entry made, removed, renamed or changed is read alone, once for every
// way the folder is listed, and put into its place by the order the full sort gives. The live
// view of a portal, the store's widget snapshot and its search share them: one reading of the
// folder per change, however many read the listing.
//
// A listing's entries are shared (SharedPortalEntry) with whoever holds it, and it keeps the
// last changes it went through as rows left and came (Change): a view that follows it takes
// those in, at the cost of the rows that changed, instead of the whole listing.
//
// A listing is read whole only at first, after the kernel lost changes, when the folder
// itself moved, is gone or the path names another folder, and while its changes cannot be
// followed at all (a network file system, a folder whose subfolders cannot be read); then
// current() gives none and the caller reads the folder itself, as before there was a watch.
//
// A subfolder's date moves with its own entries, which the folder hears nothing of: each
// subfolder is watched, up to a budget of the kernel's watches (see FolderWatch). Past it, the
// others are looked at instead: all of them when a listing is asked for with every change,
// and a share of them each second while a live view follows the listing, so that one shows
// such a change within a few seconds. Changes of the folder's own entries are followed one by
// one all the same.
//
// A file with other links can be changed through one in another folder, of which the folder
// hears nothing: each such file is watched on its own (FolderWatch::watchLinkedEntries), so
// ordinary files cost nothing more.
//
// Every entry shows its access time, which the orders by access time also sort by: the listings
// follow the reads of the folder's entries (see FolderWatch::followNames) and read such an
// entry again. They only ever stat an entry, which moves no access time, and their readings of
// the folder itself are not told, so nothing they do counts as a change.
//
// Everything lives on the thread that made it; a listing can be read first on a worker thread
// (warm), whose result is taken over here.
class LiveFolderListing final : public QObject {
    Q_OBJECT

public:
    using Options = FolderPortalEngine::PortalListingOptions;

    // A whole listing as a reading gives it, with what keeps it in order.
    struct Reading {
        PortalScanResult result;
        QList<QByteArray> keys; // each entry's collation key, in the entries' order
        QList<QByteArray> raws; // each entry's file-system name
        QSet<QByteArray> present; // the same names, to find a changed one among them
        QSet<QByteArray> linked;  // the names of files with other links, as read
        // The entries shared with their ids, as a listing holds them, when the reading made
        // them itself (`isShared`; a worker's does, keeping `result` beside): taking the reading
        // over then costs the thread that takes it nothing per entry.
        QList<SharedPortalEntry> shared;
        bool isShared = false;
    };
    // The folder at `path` read whole with `options`; safe on any thread. With `shared`, its
    // entries are shared too (see Reading::shared).
    [[nodiscard]] static Reading read(const QString& path, const Options& options, bool shared = false);

    // A listing whose entries are shared with the live listing it was taken from, and the
    // number of that listing's state.
    struct SharedListing {
        QList<SharedPortalEntry> entries;
        bool isMissing = false;
        quint64 version = 0;
    };
    // One bringing up to date of a listing, as rows of a list: the entries at the rows `left`
    // of the listing before (ascending) went, then those of `came` went in at their rows of the
    // listing after (ascending). An entry that changed, in place or to another row, leaves and
    // comes back under its name.
    struct Change {
        QList<qsizetype> left;
        QList<std::pair<qsizetype, SharedPortalEntry>> came;
    };
    // How far a listing is brought up to date when asked: with every change there is
    // (`exactly`: subfolders the kernel does not watch are looked at too), or with the changes
    // told so far (`asTold`: such subfolders as last looked at, see LiveFolderListing::changed).
    enum class Catch { exactly, asTold };

    // How often the subfolders the kernel does not watch are looked at, a share each turn, while
    // a live view shows the listing: each within sweepTurns turns.
    static constexpr int sweepMilliseconds = 1000;
    static constexpr qsizetype sweepTurns = 4;
    static constexpr qsizetype smallestSweep = 256;
    // The subfolders looked at in one turn, of `unwatched`.
    static constexpr qsizetype sweepShare(qsizetype unwatched)
    {
        return std::max<qsizetype>(smallestSweep, (unwatched + sweepTurns - 1) / sweepTurns);
    }

    // One way of listing the folder, shared by every holder that lists it so on this thread.
    class View final {
    public:
        ~View();
        View(const View&) = delete;
        View& operator=(const View&) = delete;

        // The listing as the folder holds it now, every change told so far applied; none when
        // the folder's changes cannot be followed now (the caller reads the folder itself).
        // Waits for a reading started on a worker thread that has not finished.
        std::optional<PortalScanResult> current(Catch catching = Catch::exactly);
        // The same with its entries shared, for a holder that follows it change by change.
        std::optional<SharedListing> currentShared(Catch catching = Catch::exactly);
        // The listing when it needs no reading of the folder whole, only of what changed: none
        // while it was never read, its changes were lost, a worker still reads it, or its changes
        // cannot be followed now (the caller reads the folder, elsewhere if it must not wait).
        // Never waits, and never goes through the whole folder to watch it.
        std::optional<PortalScanResult> currentIfKept();
        // The changes from the state numbered `version` to the current one, in order; none
        // when they are no longer all known (the listing was read whole meanwhile, or many
        // changes came): the holder then takes the listing whole.
        std::optional<QList<Change>> changesSince(quint64 version) const;
        const Options& options() const { return m_options; }
        LiveFolderListing& folder() const { return *m_folder; }
        // Whether a reading started on a worker thread is still under way, so that current()
        // would wait for it.
        bool isWarming() const
        {
            return m_warming.valid() && m_warming.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
        }

    private:
        friend class LiveFolderListing;
        View(std::shared_ptr<LiveFolderListing> folder, Options options);

        struct Changed {
            QByteArray raw;
            std::optional<PortalFileEntry> entry; // none when it is gone
        };
        // Brings the listing up to date; false when the folder's changes cannot be followed.
        bool catchUp(Catch catching);
        // The listing as held now, its entries copied out once per state.
        const PortalScanResult& heldResult();
        // Takes `reading` as the listing; gives the names of its files with other links.
        QSet<QByteArray> adopt(Reading reading);
        void apply(const std::vector<Changed>& changes);
        // Brings the entries, keys and names to the listing after `change`, whose rows that come
        // have `cameKeys` (collation key and file-system name, in their order).
        void takeIn(const Change& change, std::vector<std::pair<QByteArray, QByteArray>> cameKeys);
        // Takes over a reading of the worker that has finished (or, with `wait`, once it has).
        void takeWarmReading(bool wait);
        void record(Change change);

        std::shared_ptr<LiveFolderListing> m_folder;
        Options m_options;
        bool m_stale = true;
        // Held through a pointer that the taker moves the reading out of: the worker's task keeps
        // the shared state alive, and a reading copied out of it would be copied again, entry
        // by entry, at the first change made to its lists.
        std::shared_future<std::shared_ptr<Reading>> m_warming;
        std::future<void> m_worker; // joined when the view goes: the worker tells its end
        QSet<QByteArray> m_backlog; // names changed while the worker read
        // The listing: its entries, and each one's collation key and file-system name.
        QList<SharedPortalEntry> m_entries;
        bool m_isMissing = false;
        QList<QByteArray> m_keys;
        QList<QByteArray> m_raws;
        QSet<QByteArray> m_present; // the same names, to find a changed one among them
        // The entries as the portal engine lists them, made when first asked after a change.
        std::optional<PortalScanResult> m_result;
        // The number of the listing's state, and the last changes that led to it.
        quint64 m_version = 0;
        quint64 m_changesFrom = 0; // the changes kept go back to this state
        std::deque<Change> m_changes;
    };

    // The view of the folder at `path` (standardized, absolute) with `options` on this thread,
    // made when there is none.
    [[nodiscard]] static std::shared_ptr<View> view(const QString& path, const Options& options);
    // The same, read now on a worker thread unless this thread already holds it: the folder is
    // watched here first, so a change made while the worker reads is applied after.
    [[nodiscard]] static std::shared_ptr<View> warmView(const QString& path, const Options& options);

    ~LiveFolderListing() override;
    const QString& path() const { return m_path; }
    // Watches the folder the path names now, unless that is done; false when it cannot be
    // watched (not there, not a folder, its changes not seen, the kernel's limits).
    bool watch() { return ensureWatch(); }
    // Whether every subfolder is watched (see FolderWatch::coversSubfolders).
    bool coversSubfolders() const { return m_watch && m_watch->coversSubfolders(); }

Q_SIGNALS:
    // Changes arrived from the event loop: at most once per reading of the kernel's queue, the
    // first after a quiet spell at once, and while changes keep coming spaced out (see tell()),
    // the last of a stream once the spacing ends. current() of any view applies them; asking
    // takes every change told to the watch so far, held or not.
    void changed();
    // A reading started on a worker thread (warmView) has finished: current() no longer waits.
    void warmed();

public:
    // The least time between two news while a folder keeps changing (see tell()); a negative
    // value sets it back to the default, 400 ms. For tests that follow a stream at another pace.
    static void setStreamSpacing(int milliseconds);
    // Runs on the worker thread before each of its readings, with the folder's path; for tests
    // that make a worker read slowly. None by default.
    static void setWorkerReadHook(std::function<void(const QString& path)> hook);

private:
    explicit LiveFolderListing(QString path);
    // The entries of `names` in the folder at `path` as they are now, each read once.
    // With `linked`, the names among them that are files with other links are added to it.
    static std::vector<View::Changed> readChanged(const QString& path, const QSet<QByteArray>& names,
                                                  QSet<QByteArray>* linked = nullptr);
    static std::shared_ptr<LiveFolderListing> of(const QString& path);
    std::shared_ptr<View> find(const Options& options);
    // Watches the folder anew when needed, then applies what changed to every view; false
    // when its changes cannot be followed now.
    bool refresh(Catch catching);
    // Watches the files of `names`, which have other links, one by one (a change through a link
    // in another folder tells this one nothing), and reads again those newly watched.
    void followLinked(const QSet<QByteArray>& names);
    bool ensureWatch();
    void markStale();
    QList<std::shared_ptr<View>> liveViews();

    void watchTold();
    void holdEnded();
    // Starts or stops looking at the subfolders the kernel does not watch, by turns.
    void followUnwatchedSubfolders();
    void sweepTurn();
    // Tells of changes, and holds back those told after for a while: the stream's spacing, or
    // longer when following the last ones cost much.
    void tell();

    QString m_path;
    std::unique_ptr<FolderWatch> m_watch;
    QList<std::weak_ptr<View>> m_views;
    QTimer m_hold;
    QTimer m_sweep;
    bool m_toldWhileHeld = false;
    QElapsedTimer m_sinceTold;
    qint64 m_cpuWhenTold = 0; // the thread's CPU time when changes were last told
};

} // namespace mv
