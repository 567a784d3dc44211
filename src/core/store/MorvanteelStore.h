#pragma once

#include "core/engine/PortalMoves.h"
#include "core/engine/SpotSearchEngine.h"
#include "core/models/BackupDocument.h"
#include "core/models/MoveRecords.h"
#include "core/models/WidgetSnapshot.h"
#include "core/store/FileMoveOutcome.h"
#include "core/store/MoveJournal.h"
#include "core/store/PortalListingCache.h"
#include "core/store/StoreEnvironment.h"
#include "core/store/StoreRemovals.h"
#include "core/store/StoreSaveQueue.h"
#include "platform/FileTrash.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace mv {

// When a change reaches the state file.
enum class SaveTiming {
    now,        // at once
    afterBurst, // once a burst of such changes is over: a panel dragged writes its frame many
                // times a second, and only where it comes to rest needs the disk
    later,      // with the next save, whatever asks for it: a field still being typed into
};

// An error the store hands to its caller: the backup export and import.
struct StoreError {
    QString domain = QStringLiteral("Morvanteel");
    int code = 0;
    QString message; // the text shown to the user

    bool operator==(const StoreError&) const = default;
};

// The one object that owns the workspace state of the running program. Every change goes
// through it; it saves the state file after each change and republishes the widget
// snapshot. Each published property has its own change signal, emitted only on a real change.
// It never opens a dialog: failures become its status message (and, for saving, lastSaveError).
class MorvanteelStore final : public QObject {
    Q_OBJECT

public:
    static inline const QString appGroupIdentifier = QStringLiteral("group.morvanteel.shared");
    static inline const QString widgetDefaultsKey = QStringLiteral("Morvanteel.WidgetSnapshot.JSON");
    // How long a burst of changes saved SaveTiming::afterBurst stays quiet before it is saved.
    static constexpr int burstSaveDelayMs = 180;

    // Loads the state file, or quarantines an unusable one and, with seeding on, starts from the
    // demo seed. Then it offers for undo what each batch of file moves that a crash cut short had
    // moved (the journals beside the state file). Everything is done when the constructor returns.
    explicit MorvanteelStore(StoreLocations locations = {}, Seeding seeding = Seeding::enabled,
                             StoreEnvironment environment = {}, QObject* parent = nullptr);
    ~MorvanteelStore() override;

    // -- locations ------------------------------------------------------------------------
    static QString defaultSupportDirectory();
    static QString defaultWidgetSnapshotPath(const QString& fallbackBase);
    const QString& persistencePath() const { return m_persistencePath; }
    const QString& widgetSnapshotPath() const { return m_widgetSnapshotPath; }
    const QString& demoRootPath() const { return m_demoRootPath; }
    // The user's desktop folder: new portals bind to it, and files dropped onto the program's
    // own folders go there.
    const QString& desktopFolderPath() const { return m_desktopFolderPath; }

    // -- published state ------------------------------------------------------------------
    const QList<WorkspaceProfile>& workspaces() const { return m_workspaces; }
    const QUuid& activeWorkspaceID() const { return m_activeWorkspaceID; }
    const QList<FenceModel>& fences() const { return m_fences; }
    const QList<SmartRule>& smartRules() const { return m_smartRules; }
    const GlobalPreferences& preferences() const { return m_preferences; }
    const QList<UndoTransaction>& undoStack() const { return m_undoStack; }
    const QList<UndoTransaction>& redoStack() const { return m_redoStack; }
    const std::optional<QUuid>& selectedFenceID() const { return m_selectedFenceID; }
    const std::optional<QString>& lastStatusMessage() const { return m_lastStatusMessage; }

    // The status line, where any part of the program tells the user what came of what it did:
    // the store's own operations, and views that carry out an action themselves (a launch, a
    // backup written, a hot key another program holds). Not saved.
    void setLastStatusMessage(std::optional<QString> message);

    // -- derived views --------------------------------------------------------------------
    // The workspace named by activeWorkspaceID, else the first, else none.
    std::optional<WorkspaceProfile> activeWorkspace() const;
    // The fences of activeWorkspaceID itself, by bentoOrder, then createdAt, else stored order.
    QList<FenceModel> activeFences() const;
    std::optional<FenceModel> fence(const QUuid& id) const;

    // -- persistence ----------------------------------------------------------------------
    // The state as the state file keeps it, stamped now.
    MorvanteelBackupDocument currentDocument() const;
    // Puts the document's workspaces, active workspace, fences, rules and preferences in place,
    // as they are: loading the state file and importing a backup end here, after mending what
    // they read, and tests and benches start from a state of their own this way. Each property
    // that changes emits its signal; nothing is saved. Refused (false, nothing changed) when a
    // frame, a style or a snapping distance is not a finite number: it could never be saved.
    bool restore(const MorvanteelBackupDocument& document);
    // Takes the state as it is now and has it written to the state file, then publishes the
    // widget snapshot. The encoding and the writing happen off this thread, in order, as does
    // the reading of any portal folder whose head the kept listings cannot give; a save asked
    // for while one is being written replaces any still waiting, so the newest state is the one
    // that reaches the disk. A failure comes back to lastSaveError on this thread.
    void save();
    // Waits until everything saved so far is on disk and its outcome is in lastSaveError (and
    // the status line). Called before reading the files back and before the program ends.
    void flushPendingSaves();
    // Saves now what waits for its burst to end, if anything does: the program is about to end.
    // The store does the same when it goes.
    void saveWaitingBurst();
    // Replaces workspaces, active workspace, fences and rules by the demo seed, keeps every
    // preference but the demo folder path, and saves. Undoable: undo brings back the whole
    // state it replaced.
    void resetToDefaults(bool reseedDemoFiles);
    // Why the last save did not reach the disk, in Chinese with the path it was about
    // ("磁盘空间不足：/…/state.json"); none after a save that did. The status line shows it after
    // "配置保存失败：".
    const std::optional<QString>& lastSaveError() const { return m_lastSaveError; }

    // -- widget snapshot ------------------------------------------------------------------
    // The snapshot of the state as it is now, every portal head read here.
    WidgetSnapshotPayload makeWidgetSnapshot() const;
    // Publishes the snapshot, or, while the start-up's worker still reads portal listings,
    // once it is done (a save meanwhile writes the state at once and waits for nothing);
    // flushPendingSaves publishes one still held back.
    void publishWidgetSnapshot();
    // The snapshot as the widget and the intents read it: the file, else the app group's
    // defaults, else the standard defaults. Needs no store.
    static std::optional<WidgetSnapshotPayload> loadWidgetSnapshot(
        const std::optional<QString>& path = std::nullopt,
        const platform::KeyValueStore* appGroupDefaults = nullptr,
        const platform::KeyValueStore* standardDefaults = nullptr);

    // -- workspaces and fences (refused operations change nothing and do not save) -------
    void switchWorkspace(const QUuid& workspaceID);
    WorkspaceProfile createWorkspace(const QString& name, const QString& symbolName, FenceTintPalette accentTint,
                                     WallpaperPreset wallpaper);
    void updateWorkspace(const WorkspaceProfile& workspace);
    // Deletions (of a workspace, a fence, a tab, rules) go onto the undo stack like file moves,
    // empty the redo stack and say what went, with the undo key: undo brings it all back.
    void deleteWorkspace(const QUuid& workspaceID);
    FenceModel createFence(const QString& title, FenceKind kind, const std::optional<QString>& symbolName,
                           FenceTintPalette tint, const std::optional<QString>& portalPath = std::nullopt,
                           const std::optional<QString>& portalBookmarkBase64 = std::nullopt,
                           const std::optional<FenceFrameRect>& desktopFrame = std::nullopt,
                           const std::optional<FenceFrameRect>& canvasFrame = std::nullopt);
    void updateFence(const FenceModel& fence);
    void deleteFence(const QUuid& fenceID);
    void moveFence(const QUuid& fenceID, const QUuid& workspaceID);
    void toggleCollapse(const QUuid& fenceID);
    void setCollapsed(const QUuid& fenceID, bool collapsed);
    void renameFence(const QUuid& fenceID, const QString& title);
    // A fence's frame on the desktop, in memory at once and saved as `timing` says.
    void updateDesktopFrame(const QUuid& fenceID, const FenceFrameRect& frame, SaveTiming timing = SaveTiming::now);
    void updateCanvasFrame(const QUuid& fenceID, const FenceFrameRect& frame);

    // -- tab content -----------------------------------------------------------------------
    void selectTab(const QUuid& fenceID, const QUuid& tabID);
    std::optional<FenceTab> addTab(const QUuid& fenceID, const QString& title, FenceKind kind,
                                   const std::optional<QString>& portalPath = std::nullopt);
    // Undoable, like the deletions above.
    void removeTab(const QUuid& fenceID, const QUuid& tabID);
    // Applies `change` to the fence's active tab (the first tab when the id names none).
    void updateActiveTab(const QUuid& fenceID, const std::function<void(FenceTab&)>& change);
    void addItem(const FenceItem& item, const QUuid& fenceID);
    // Appends every item, in order, with one change and one save; nothing for none.
    void addItems(const QList<FenceItem>& items, const QUuid& fenceID);
    // Undoable, like the deletions above.
    void removeItem(const QUuid& itemID, const QUuid& fenceID);
    void addTask(const QString& title, const QUuid& fenceID);
    // Undoable, like the deletions above.
    void deleteTask(const QUuid& taskID, const QUuid& fenceID);
    void toggleTask(const QUuid& taskID, const QUuid& fenceID);
    void updateNoteText(const QString& text, const QUuid& fenceID);

    // -- smart rules ------------------------------------------------------------------------
    // Applies `change` to the rule with `ruleID` and saves as `timing` says. `change` returns
    // false to refuse, leaving the rule as it was. False when no rule has the id or the change
    // was refused; nothing is saved then. Not undoable.
    bool changeSmartRule(const QUuid& ruleID, const std::function<bool(SmartRule&)>& change,
                         SaveTiming timing = SaveTiming::now);
    // Appends the rule "添加规则" makes (newCustomRule) and saves; returns it. Not undoable.
    SmartRule addSmartRule();
    // Removes every rule with the id, undoably; saves when one went.
    void deleteSmartRule(const QUuid& ruleID);
    // Puts `rules` in place of the whole list ("重置默认"), undoably; saves.
    void replaceSmartRules(QList<SmartRule> rules);

    // -- file moves, smart tidy, undo and redo --------------------------------------------
    // Moves files into the folder of the fence's portal tab; the moves made are recorded for
    // undo and the status says what happened. Refused, with its reason as the status, when the
    // fence's active tab is bound to no folder. The user's files dropped onto one of the
    // program's own folders, which the desktop does not show, go to the desktop folder instead.
    FileMoveOutcome moveFiles(const QList<QUrl>& files, const QUuid& portalFenceID);
    // The same move into a folder the caller names (a folder tile, a subfolder shown), with the
    // same record, status and save. A folder that is not there is refused, never made.
    FileMoveOutcome moveFilesToExplicitDirectory(const QList<QUrl>& files, const QUrl& directory);
    DryRunMovePlan buildSmartTidyDryRun(const std::optional<QString>& sourceDirectory = std::nullopt) const;
    bool executeSmartTidyPlan(const DryRunMovePlan& plan);
    // Undo and redo take the newest entry of their stack, whether a batch of moves, a deletion
    // or a trash.
    bool undoLastFileOperation();
    bool redoLastFileOperation();
    // Records a batch of moves made outside the store (the fence content's move into an opened
    // subfolder): pushed for undo, redo cleared, status label + `statusSuffix`, saved. Returns
    // the transaction as recorded; none, recording nothing, for a batch without moves.
    std::optional<UndoTransaction> recordFileOperation(const FolderPortalEngine::MoveBatch& batch, const QString& statusSuffix);
    // Records an item moved to the trash outside the store (a portal entry's menu) from
    // `originalPath`, a standardized absolute path: pushed for undo as "移到回收站 <name>", redo
    // cleared, status the label with the undo key, saved. Undo puts the item back from the
    // trash; redo trashes it again through the environment's trash. An item whose place in the
    // trash is not known is not recorded: the status says it cannot be undone here.
    void recordTrashed(const QString& originalPath, const platform::TrashedItem& item);

    // -- search and display switches ------------------------------------------------------
    QList<SpotSearchResult> spotSearch(const QString& query) const;
    // The first `limit` entries of each tab's folder as that tab lists it, in the order of
    // `tabs` (a tab bound to no folder lists as missing). Read through the kept listings, so a
    // folder unchanged since its last reading of this length is not read again; heads of this
    // length not asked for in the call are let go, so a view asks for all the heads it shows at
    // once. Changes no state.
    QList<PortalScanResult> portalHeads(const QList<FenceTab>& tabs, qsizetype limit) const;
    void togglePeek();
    void setPeek(bool active);
    // The curtain hides every fence of the desktop; saved at once.
    void setDesktopCurtainHidden(bool hidden);
    void toggleDesktopCurtain();
    void setGlobalLayoutLocked(bool locked);
    void toggleGlobalLayoutLock();
    // The snapping and layout preferences, each saved at once. A distance that is not a finite
    // number is refused (false) and nothing is saved.
    void setMagneticSnappingEnabled(bool enabled);
    bool setSnapGap(double gap);
    bool setSnapThreshold(double threshold);
    void setChameleonGlobalEnabled(bool enabled);
    void setAutoTidyOnDrop(bool enabled);
    void setPreferrediOSLayout(iOSLayoutMode layout);

    // -- selection --------------------------------------------------------------------------
    // The fence the user picked, in a panel or the control center; any id is kept, one that
    // names no fence selects nothing shown. Not saved.
    void selectFence(const QUuid& fenceID);

    // -- backup ---------------------------------------------------------------------------
    // The whole state as a backup document. The export date is stamped into the state only
    // once the caller has written the file and calls markBackupExported with the time given.
    struct BackupExport {
        QByteArray bytes;
        QDateTime exportedAt;
    };
    Result<BackupExport, StoreError> exportBackupJSON() const;
    void markBackupExported(const QDateTime& exportedAt);
    // Replaces the whole state by a backup document. Any failure leaves the state and the
    // state file as they were. Every failure's message begins with one "导入失败：", except the
    // document without workspaces, whose message is "备份文件中没有工作区配置。" alone.
    Result<bool, StoreError> importBackupJSON(const QByteArray& bytes);
    // The same for the backup file at `path`, refused unread when it is larger than any backup.
    Result<bool, StoreError> importBackupFile(const QString& path);

    const StoreEnvironment& environment() const { return m_environment; }

Q_SIGNALS:
    void workspacesChanged();
    void activeWorkspaceIDChanged();
    void fencesChanged();
    void smartRulesChanged();
    void preferencesChanged();
    void undoStackChanged();
    void redoStackChanged();
    void selectedFenceIDChanged();
    void lastStatusMessageChanged();
    void lastSaveErrorChanged();
    // A search during start-up listed a portal folder still being read as empty: that reading
    // is done now, and the same search would find more.
    void portalListingsWarmed();

private:
    void loadOrSeed(Seeding seeding);
    // Puts the demo seed in place of the state, without saving or recording it.
    void applySeed(bool reseedDemoFiles);
    // Restores what was read, with an active workspace and a demo folder filled in where the
    // document names none that can be used.
    void applyLoadedDocument(const MorvanteelBackupDocument& document);
    // Moves an unusable state file aside; false when its bytes could not be kept anywhere.
    // A free path in the state file's folder for a file set aside now: `prefix`, the time with
    // each ":" as "-", " 2", " 3"… when taken, then `extension`.
    QString freeAsideName(const QString& prefix, const QString& extension) const;
    bool quarantineStateFile();
    void recordSaveResult(std::optional<QString> error);
    // Hands the outcomes of the writes that ended to recordSaveResult, oldest first.
    void deliverSaveOutcomes();
    // Starts reading, off this thread, the portal listings the first save and the first search
    // keystroke need: those of every portal tab of the active workspace.
    void warmPortalListings();
    // A worker's reading of a portal listing is done: a held-back snapshot and the searches
    // that went without it can be made now.
    void portalListingWarmed();
    void publishHeldSnapshot();
    // The snapshot as makeWidgetSnapshot gives it. With `later`, the portal heads the kept
    // listings cannot give without reading their folders are left out, to be read by the
    // saving thread as `later` says.
    WidgetSnapshotPayload buildWidgetSnapshot(QList<StoreSaveQueue::LaterItems>* later) const;

    void saveAsAsked(SaveTiming timing);

    // Writes of one published property, each signalling a real change. Numbers that are not
    // finite are refused (false).
    void setWorkspaces(QList<WorkspaceProfile> workspaces);
    void setActiveWorkspaceID(const QUuid& id);
    bool setFences(QList<FenceModel> fences);
    void setSmartRules(QList<SmartRule> rules);
    bool setPreferences(GlobalPreferences preferences);
    void setSelectedFenceID(std::optional<QUuid> id);

    void setUndoStack(QList<UndoTransaction> stack);
    // Moves into `folder` (a standardized absolute path) and records what moved.
    FileMoveOutcome moveFilesIntoFolder(const QList<QUrl>& files, const QString& folder);
    // The same move with its journal and record; the status ends with `suffix` after a batch
    // that went whole.
    FileMoveOutcome moveJournalled(const QList<QUrl>& files, const QString& folder, const QString& suffix);
    // The same into the desktop folder, made when it is missing, for files of the user's that
    // were dropped onto one of the program's own folders.
    FileMoveOutcome moveFilesToDesktopFolder(const QList<QUrl>& files);
    // Whether `path` is the demo folder or the folder of the state file, or lies below either:
    // places the desktop does not show.
    bool isInOwnFolders(const QString& path) const;
    // Records what a batch of moves did, the part made before a failure too; the status ends
    // with `suffix` after a batch that went whole.
    FileMoveOutcome recordMoveResult(const FolderPortalEngine::MoveResult& result, const QString& suffix);
    // A refusal, with its reason as the status.
    FileMoveOutcome refuseMove(const QString& reason);
    // Runs a batch of moves with its journal beside the state file: `run` reports each step to the
    // progress it is handed. The journal's error, and nothing run, when it cannot be written.
    Result<FolderPortalEngine::MoveResult, platform::FileError> runJournalled(
        MoveJournal::BatchKind kind, const QString& label, const QList<MoveJournal::PlannedMove>& planned,
        const std::function<FolderPortalEngine::MoveResult(const FolderPortalEngine::MoveProgress*)>& run);
    // At start: offers for undo, one entry each, what the batches a crash cut short had moved.
    void recoverInterruptedMoves();
    // Moves a journal that cannot be read out of the way; the path where it is kept now.
    QString setJournalAside(const QString& path);
    // Removes the journal of a recovered entry once nothing of that entry is left to undo.
    void releaseRecoveredJournal(const QUuid& id);
    void forgetRecoveredJournals();
    void setRedoStack(QList<UndoTransaction> stack);
    // The undo key's hint after an undoable action's status: "（可用 Ctrl+Z 撤销）".
    static QString undoKeyHint();

    // Deletions: each take* removes what it names as it is now and returns the record of
    // what went, none when nothing did; it neither records nor saves.
    std::optional<RemovedFences> takeFences(const QUuid& fenceID);
    std::optional<RemovedWorkspace> takeWorkspace(const QUuid& workspaceID);
    std::optional<RemovedTabs> takeTabs(const QUuid& fenceID, const QUuid& tabID);
    std::optional<RemovedRules> takeRules(const QUuid& ruleID);
    // Takes the elements with `elementID` from the list `list` of a fence's tab: the tab with
    // `tabID`, else the active one. None when there is no such fence or tab; otherwise the fence
    // is touched, as the operations do, even when nothing had the id.
    template<class T>
    std::optional<RemovedFromTab<T>> takeFromTab(const QUuid& fenceID, const std::optional<QUuid>& tabID,
                                                 const QUuid& elementID);
    // Redo and undo of such a removal: none or false, changing nothing, when the tab is gone or
    // (for redo) no longer holds the element, or (for undo) holds one with its id again.
    template<class T>
    std::optional<Removal> takeAgainFromTab(const RemovedFromTab<T>& removed);
    template<class T>
    bool putBackInTab(RemovedFromTab<T>& removed);
    // Puts the whole state back as `document` holds it, with the selection it had.
    void putState(const MorvanteelBackupDocument& document, const std::optional<QUuid>& selection);
    ReplacedRules swapRules(QList<SmartRule> replacement);
    // Takes away again what an undone removal put back (redo); none when it is no longer there.
    std::optional<Removal> takeAgain(const Removal& removal);
    // Puts back what a removal took (undo); false, changing nothing, when its place is gone.
    // A replacement of the rules keeps the list it undoes, for the redo.
    bool putBack(Removal& removal);
    // Pushes the removal for undo, empties the redo stack and says what went; does not save.
    void recordRemoval(Removal removal);
    // Pushes a new action's entry for undo, empties the redo stack and sets the status; does
    // not save.
    void pushNewEntry(const UndoTransaction& entry, const QString& status);
    void forgetRedoEntries();
    // Undo (or redo) of the newest entry of the undo (or redo) stack whose record is kept in
    // `records`: `carryOut` does it, changing the record as the other direction needs, and
    // returns why it could not. Done, the entry goes to the other stack and the store saves;
    // not done, the entry is dropped, as a move that cannot go back is, not retried.
    enum class HistoryStep { undo, redo };
    template<class Record>
    bool stepKeptEntry(HistoryStep step, QHash<QUuid, Record>& records,
                       const std::function<std::optional<QString>(Record&)>& carryOut);
    bool undoRemoval();
    bool redoRemoval();
    bool undoTrash();
    bool redoTrash();

    // The fence with `id`, changed by `change` in place; then its updatedAt is set to now and
    // fencesChanged emitted. `change` returns false to refuse, leaving everything as it was.
    // False when there is no such fence or the change was refused.
    bool modifyFence(const QUuid& id, const std::function<bool(FenceModel&)>& change);
    // The preferences with `change` made to a copy of them (kept in memory, not saved); false
    // when the copy was refused.
    bool changePreferences(const std::function<void(GlobalPreferences&)>& change);

    StoreEnvironment m_environment;
    QString m_persistencePath;
    QString m_widgetSnapshotPath;
    QString m_demoRootPath;
    QString m_desktopFolderPath;

    QList<WorkspaceProfile> m_workspaces;
    QUuid m_activeWorkspaceID;
    QList<FenceModel> m_fences;
    QList<SmartRule> m_smartRules;
    GlobalPreferences m_preferences;
    QList<UndoTransaction> m_undoStack;
    QList<UndoTransaction> m_redoStack;
    std::optional<QUuid> m_selectedFenceID;
    std::optional<QString> m_lastStatusMessage;

    // Who each moved file of a recorded transaction is (by transaction id), so that undo and
    // redo never move a file that merely took the name since. Memory only, like the stacks.
    QHash<QUuid, QList<FolderPortalEngine::FileIdentity>> m_moveIdentities;
    // The folders each such batch made, removed by its undo once empty. Memory only too.
    QHash<QUuid, QList<FolderPortalEngine::CreatedFolder>> m_createdFolders;
    // The journal of each entry recovered at start, kept on disk until the entry is undone (or the
    // store ends normally), so that a second crash still offers it.
    QHash<QUuid, QString> m_recoveredJournals;
    // What each deletion entry of the stacks took away (by transaction id); an entry without
    // one is a batch of moves. Memory only, like the stacks.
    QHash<QUuid, Removal> m_removals;
    // Where each trash entry's item was and where it lies in the trash, with its identity there,
    // so that an undo never brings back another item that took its name in the trash since (by
    // transaction id). Memory only, like the stacks.
    struct TrashedEntry {
        QString originalPath;
        platform::TrashedItem item;
        std::optional<FolderPortalEngine::FileIdentity> identity;
    };
    QHash<QUuid, TrashedEntry> m_trashedItems;

    // Portal listings between snapshots and searches; reading them changes no state.
    mutable PortalListingCache m_portalListings;
    // The notes as searches compare them, folded once a change rather than once a keystroke.
    mutable SpotSearchEngine::FoldedTexts m_foldedTexts;
    bool m_snapshotHeld = false;

    // The save that waits for a burst of changes to end (SaveTiming::afterBurst).
    QTimer m_burstSave;

    std::optional<QString> m_lastSaveError;
    // Set when an unusable state file could not be preserved: this run must not write over it.
    bool m_stateFileProtected = false;

    // Writes the state file, the snapshot and the defaults off this thread.
    std::unique_ptr<StoreSaveQueue> m_saves;
};

} // namespace mv
