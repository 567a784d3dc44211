// The store's undoable deletions: of a workspace with its fences, of a fence, of a tab, of smart
// rules, of checklist tasks and quick-launch items, the replacement of every rule by the
// defaults, and the replacement of the whole state by a backup or the demo configuration.
//
// Nothing asks before a deletion, so each one goes onto the undo stack beside the file moves, in
// one order: its entry is an UndoTransaction without moves (the label is what the menus show),
// and what it took away is kept by the entry's id. Undo puts the records back at their indexes
// with their ids; redo takes them away again as they are then.
#include "core/store/MorvanteelStore.h"

#include "core/models/Uuid.h"

#include <algorithm>


namespace mv {

namespace {

// Reason given after the undo-failure prefix when putBack refuses a record, because an id it would
// restore is already present or its fence or tab is gone.
const QString placeGoneMessage = QStringLiteral("原来的位置已不存在或已被占用。");
// Reason given after the redo-failure prefix when takeAgain finds nothing left to take.
const QString alreadyGoneMessage = QStringLiteral("要删除的内容已不存在。");

// Splits the list into the matches, each paired with its index in the list as it was, and the
// rest. Example: [a,b,c,d] with b and d matching yields taken {1,b},{3,d} in ascending order and
// leaves [a,c].
template<class T, class Predicate>
QList<Placed<T>> takeMatching(QList<T>& list, Predicate matches)
{
    QList<Placed<T>> taken;
    QList<T> kept;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (matches(list[i]))
            taken.append({i, list[i]});
        else
            kept.append(list[i]);
    }
    // A miss leaves the caller's list untouched rather than rebuilt.
    if (!taken.isEmpty())
        list = std::move(kept);
    return taken;
}

// Inserts in ascending order of index, so each lands where it was among the others that are back.
template<class T>
void insertPlaced(QList<T>& list, const QList<Placed<T>>& placed)
{
    // The clamp puts an index past the end at the end. Example: {1,b},{3,d} into [a,c] gives
    // [a,b,c,d]; into [a] it gives [a,b], then d at 3 clamped to 2, so [a,b,d].
    for (const Placed<T>& element : placed)
        list.insert(std::clamp<qsizetype>(element.index, 0, list.size()), element.value);
}

// True when any taken record's id is already in the list; putBack uses it to refuse a restore that
// would duplicate an id. Each record is compared with every present element.
template<class T>
bool anyIDIn(const QList<Placed<T>>& placed, const QList<T>& list)
{
    return std::any_of(placed.cbegin(), placed.cend(), [&](const Placed<T>& element) {
        return std::any_of(list.cbegin(), list.cend(), [&](const T& present) { return present.id == element.value.id; });
    });
}

// Wraps a name in curly quotation marks for the history labels.
QString quoted(const QString& name)
{
    return u'“' + name + u'”';
}

// The list of a tab that holds elements of type T.
template<class T>
constexpr QList<T> FenceTab::*tabList();
// Maps checklist tasks to the tab's task list; tasks and items are the only element types given a
// list here.
template<>
constexpr QList<FenceChecklistTask> FenceTab::*tabList()
{
    return &FenceTab::tasks;
}
// Maps quick-launch items to the tab's item list.
template<>
constexpr QList<FenceItem> FenceTab::*tabList()
{
    return &FenceTab::items;
}

// Linear search by id; the pointer refers into fence.tabs and holds only while that list is not
// resized.
FenceTab* tabWithID(FenceModel& fence, const QUuid& tabID)
{
    for (FenceTab& tab : fence.tabs) {
        if (tab.id == tabID)
            return &tab;
    }
    return nullptr;
}

// Whether the tab's list for T has an element with this id.
template<class T>
bool holds(const FenceTab& tab, const QUuid& id)
{
    const QList<T>& list = tab.*tabList<T>();
    return std::any_of(list.cbegin(), list.cend(), [&](const T& element) { return element.id == id; });
}

// Builds the label the menus show for a removal. Most branches read the first taken record, so a
// removal must have taken at least one record before it is labelled; the workspace branch also
// handles an empty workspace list.
QString removalLabel(const Removal& removal)
{
    struct Label {
        QString operator()(const RemovedFences& r) const
        {
            return QStringLiteral("删除围栏") + quoted(r.fences.first().value.title);
        }
        QString operator()(const RemovedWorkspace& r) const
        {
            const QString count = QString::number(r.fences.size());
            // Only fences were taken, so the label counts them alone.
            if (r.workspaces.isEmpty())
                return QStringLiteral("删除 ") + count + QStringLiteral(" 个围栏");
            QString label = QStringLiteral("删除工作区") + quoted(r.workspaces.first().value.name);
            // The fence count is added only when the workspace took fences with it.
            if (!r.fences.isEmpty())
                label += QStringLiteral("及其 ") + count + QStringLiteral(" 个围栏");
            return label;
        }
        QString operator()(const RemovedTabs& r) const
        {
            return QStringLiteral("关闭标签页") + quoted(r.tabs.first().value.title);
        }
        QString operator()(const RemovedRules& r) const
        {
            return QStringLiteral("删除规则") + quoted(r.rules.first().value.name);
        }
        QString operator()(const ReplacedRules&) const { return QStringLiteral("重置默认规则"); }
        QString operator()(const RemovedTasks& r) const
        {
            return QStringLiteral("删除任务") + quoted(r.elements.first().value.title);
        }
        QString operator()(const RemovedItems& r) const
        {
            return QStringLiteral("移除入口") + quoted(r.elements.first().value.title);
        }
        QString operator()(const ReplacedState& r) const
        {
            // Import labels a backup import; any other cause labels the return to the demo data.
            return r.cause == ReplacedState::Cause::import ? QStringLiteral("导入配置备份")
                                                           : QStringLiteral("恢复默认演示数据");
        }
    };
    return std::visit(Label{}, removal);
}

} // namespace

// -- taking away ----------------------------------------------------------------------------

std::optional<RemovedFences> MorvanteelStore::takeFences(const QUuid& fenceID)
{
    // Works on a copy and installs it with setFences even when nothing matched. wasSelected is
    // read before the selection is cleared, and a selection naming fenceID is cleared even if no
    // fence had that id.
    QList<FenceModel> fences = m_fences;
    RemovedFences removed;
    removed.fences = takeMatching(fences, [&](const FenceModel& f) { return f.id == fenceID; });
    removed.wasSelected = m_selectedFenceID == fenceID;
    setFences(std::move(fences));
    if (m_selectedFenceID == fenceID)
        setSelectedFenceID(std::nullopt);
    if (removed.fences.isEmpty())
        return std::nullopt;
    return removed;
}

// Takes the workspace record and every fence whose workspaceID matches, in that order, so the
// first remaining workspace can become active. Nothing here keeps the last workspace; that guard
// is in takeAgain.
std::optional<RemovedWorkspace> MorvanteelStore::takeWorkspace(const QUuid& workspaceID)
{
    RemovedWorkspace removed;
    removed.workspaceID = workspaceID;
    QList<WorkspaceProfile> workspaces = m_workspaces;
    removed.workspaces = takeMatching(workspaces, [&](const WorkspaceProfile& w) { return w.id == workspaceID; });
    setWorkspaces(std::move(workspaces));

    QList<FenceModel> fences = m_fences;
    removed.fences = takeMatching(fences, [&](const FenceModel& f) { return f.workspaceID == workspaceID; });
    setFences(std::move(fences));

    removed.wasActive = m_activeWorkspaceID == workspaceID;
    // If no workspace remains, the active id is left as it was.
    if (removed.wasActive && !m_workspaces.isEmpty())
        setActiveWorkspaceID(m_workspaces.first().id);

    // A selection that named a removed fence would point every reader at a fence that is gone.
    const auto isSelected = [&](const Placed<FenceModel>& f) { return f.value.id == m_selectedFenceID; };
    const bool selectionRemoved = std::any_of(removed.fences.cbegin(), removed.fences.cend(), isSelected);
    // The fence lookup runs after setFences, so the selection is cleared only when no fence with
    // that id is left; clearedSelection keeps the id for putBack.
    if (selectionRemoved && !fence(*m_selectedFenceID)) {
        removed.clearedSelection = m_selectedFenceID;
        setSelectedFenceID(std::nullopt);
    }

    // Lists are installed even when nothing matched; only the returned record is withheld.
    if (removed.workspaces.isEmpty() && removed.fences.isEmpty())
        return std::nullopt;
    return removed;
}

// A fence with fewer than two tabs refuses, leaving the result empty, so a fence keeps at least
// one tab. The old activeTabID is stored before it is moved. Example: tabs [A,B,C] with B active
// gives the record {1,B} with active B, and A becomes active.
std::optional<RemovedTabs> MorvanteelStore::takeTabs(const QUuid& fenceID, const QUuid& tabID)
{
    std::optional<RemovedTabs> removed;
    modifyFence(fenceID, [&](FenceModel& fence) {
        if (fence.tabs.size() < 2)
            return false;
        removed = RemovedTabs{fence.id, takeMatching(fence.tabs, [&](const FenceTab& t) { return t.id == tabID; }),
                              fence.activeTabID};
        if (fence.activeTabID == tabID && !fence.tabs.isEmpty())
            fence.activeTabID = fence.tabs.first().id;
        // An unknown tab id still counts as a change: the fence is touched and saved.
        return true;
    });
    return removed;
}

// Rules are installed only when a rule matched; an unknown id changes nothing.
std::optional<RemovedRules> MorvanteelStore::takeRules(const QUuid& ruleID)
{
    QList<SmartRule> rules = m_smartRules;
    RemovedRules removed{takeMatching(rules, [&](const SmartRule& r) { return r.id == ruleID; })};
    if (removed.rules.isEmpty())
        return std::nullopt;
    setSmartRules(std::move(rules));
    return removed;
}

// Without tabID the fence's active tab is used; with one, that tab. No tab found leaves the result
// empty. A tab that lacks the element still yields a record with no elements, and the fence counts
// as changed.
template<class T>
std::optional<RemovedFromTab<T>> MorvanteelStore::takeFromTab(const QUuid& fenceID, const std::optional<QUuid>& tabID,
                                                              const QUuid& elementID)
{
    std::optional<RemovedFromTab<T>> removed;
    modifyFence(fenceID, [&](FenceModel& fence) {
        FenceTab* tab = nullptr;
        if (tabID)
            tab = tabWithID(fence, *tabID);
        else if (const auto index = fence.activeTabIndex())
            tab = &fence.tabs[*index];
        if (!tab)
            return false;
        removed = RemovedFromTab<T>{fence.id, tab->id,
                                    takeMatching(tab->*tabList<T>(), [&](const T& e) { return e.id == elementID; })};
        return true;
    });
    return removed;
}

// Replaces the whole state with the document, then sets the selection the record kept for it.
void MorvanteelStore::putState(const MorvanteelBackupDocument& document, const std::optional<QUuid>& selection)
{
    // Documents taken from this store hold finite numbers only, so the restore is not refused.
    restore(document);
    setSelectedFenceID(selection);
}

// Both lists are copied into the record before the replacement is moved in, giving {rules before,
// rules after}.
ReplacedRules MorvanteelStore::swapRules(QList<SmartRule> replacement)
{
    ReplacedRules replaced{m_smartRules, replacement};
    setSmartRules(std::move(replacement));
    return replaced;
}

// Redo re-takes each record by id from the state as it is now; the result replaces the stored
// record, so its indexes describe the current lists. Empty means nothing could be taken.
std::optional<Removal> MorvanteelStore::takeAgain(const Removal& removal)
{
    struct Again {
        MorvanteelStore& store;

        std::optional<Removal> operator()(const RemovedFences& r) const
        {
            // Fence removals are re-taken by their first fence's id.
            return store.takeFences(r.fences.first().value.id);
        }
        std::optional<Removal> operator()(const RemovedWorkspace& r) const
        {
            // As the deletion itself: the last workspace stays.
            if (store.m_workspaces.size() < 2)
                return std::nullopt;
            return store.takeWorkspace(r.workspaceID);
        }
        std::optional<Removal> operator()(const RemovedTabs& r) const
        {
            // The tab must still exist first, because takeTabs reports a change even for an
            // unknown tab id.
            const QUuid tabID = r.tabs.first().value.id;
            const auto fence = store.fence(r.fenceID);
            const auto isTab = [&](const FenceTab& t) { return t.id == tabID; };
            if (!fence || std::none_of(fence->tabs.cbegin(), fence->tabs.cend(), isTab))
                return std::nullopt;
            auto removed = store.takeTabs(r.fenceID, tabID);
            // Empty when the fence is down to one tab or the tab went missing meanwhile.
            if (!removed || removed->tabs.isEmpty())
                return std::nullopt;
            return removed;
        }
        std::optional<Removal> operator()(const RemovedRules& r) const
        {
            return store.takeRules(r.rules.first().value.id);
        }
        // Puts the stored replacement back, yielding {current rules, replacement} for the next
        // undo.
        std::optional<Removal> operator()(const ReplacedRules& r) const { return store.swapRules(r.replacement); }
        std::optional<Removal> operator()(const RemovedTasks& r) const { return store.takeAgainFromTab(r); }
        std::optional<Removal> operator()(const RemovedItems& r) const { return store.takeAgainFromTab(r); }
        std::optional<Removal> operator()(const ReplacedState& r) const
        {
            // The current document and selection become the state a later undo returns to, before
            // the replacement goes in.
            ReplacedState again{r.cause, store.currentDocument(), r.replacement, store.m_selectedFenceID,
                                r.replacementSelection};
            store.putState(r.replacement, r.replacementSelection);
            return again;
        }
    };
    return std::visit(Again{*this}, removal);
}

// Redo succeeds only if the recorded tab still holds the element; passing that tab id keeps a
// change of active tab from redirecting the removal.
template<class T>
std::optional<Removal> MorvanteelStore::takeAgainFromTab(const RemovedFromTab<T>& removed)
{
    const QUuid id = removed.elements.first().value.id;
    const auto fence = this->fence(removed.fenceID);
    const bool present = fence && std::any_of(fence->tabs.cbegin(), fence->tabs.cend(), [&](const FenceTab& t) {
        return t.id == removed.tabID && holds<T>(t, id);
    });
    if (!present)
        return std::nullopt;
    return takeFromTab<T>(removed.fenceID, removed.tabID, id);
}

// -- putting back ---------------------------------------------------------------------------

template<class T>
bool MorvanteelStore::putBackInTab(RemovedFromTab<T>& removed)
{
    // Refuses when the tab is gone or any recorded id is already in it; otherwise every element
    // goes back at its recorded index.
    return modifyFence(removed.fenceID, [&](FenceModel& fence) {
        FenceTab* tab = tabWithID(fence, removed.tabID);
        if (!tab || anyIDIn(removed.elements, tab->*tabList<T>()))
            return false;
        insertPlaced(tab->*tabList<T>(), removed.elements);
        return true;
    });
}

// Returns false and changes nothing when a record cannot go back; state and rule replacements
// always succeed. The record is taken by reference because those two rewrite it for a later redo.
bool MorvanteelStore::putBack(Removal& removal)
{
    struct Back {
        MorvanteelStore& store;

        // A fence whose workspace has gone since (a backup import) comes back to the active
        // one rather than into a workspace nobody can show.
        QList<Placed<FenceModel>> homed(QList<Placed<FenceModel>> fences) const
        {
            for (Placed<FenceModel>& placed : fences) {
                const QUuid& workspaceID = placed.value.workspaceID;
                const bool known = std::any_of(store.m_workspaces.cbegin(), store.m_workspaces.cend(),
                                               [&](const WorkspaceProfile& w) { return w.id == workspaceID; });
                // The fence goes to the active workspace, which for a workspace undo is read after
                // the workspaces are back in place.
                if (!known)
                    placed.value.workspaceID = store.m_activeWorkspaceID;
            }
            return fences;
        }

        // Only an empty selection is filled, so a fence selected since the deletion stays
        // selected.
        void restoreSelection(const std::optional<QUuid>& id) const
        {
            if (id && !store.m_selectedFenceID)
                store.setSelectedFenceID(id);
        }

        bool operator()(RemovedFences& r) const
        {
            // All or nothing: one fence id already present refuses the whole undo.
            if (anyIDIn(r.fences, store.m_fences))
                return false;
            QList<FenceModel> fences = store.m_fences;
            insertPlaced(fences, homed(r.fences));
            store.setFences(std::move(fences));
            restoreSelection(r.wasSelected ? std::optional<QUuid>(r.fences.first().value.id) : std::nullopt);
            return true;
        }
        bool operator()(RemovedWorkspace& r) const
        {
            // Refused if any workspace or fence id is back already, so nothing is restored twice.
            if (anyIDIn(r.workspaces, store.m_workspaces) || anyIDIn(r.fences, store.m_fences))
                return false;
            QList<WorkspaceProfile> workspaces = store.m_workspaces;
            insertPlaced(workspaces, r.workspaces);
            store.setWorkspaces(std::move(workspaces));
            QList<FenceModel> fences = store.m_fences;
            insertPlaced(fences, homed(r.fences));
            store.setFences(std::move(fences));
            // The workspace becomes active again only if it was active and its record was actually
            // taken.
            if (r.wasActive && !r.workspaces.isEmpty())
                store.setActiveWorkspaceID(r.workspaceID);
            restoreSelection(r.clearedSelection);
            return true;
        }
        bool operator()(RemovedTabs& r) const
        {
            return store.modifyFence(r.fenceID, [&](FenceModel& fence) {
                // A tab id already present leaves the fence unchanged and the undo fails.
                if (anyIDIn(r.tabs, fence.tabs))
                    return false;
                insertPlaced(fence.tabs, r.tabs);
                // The tab that was showing shows again; otherwise the tab chosen since stays.
                const bool wasActive = std::any_of(r.tabs.cbegin(), r.tabs.cend(),
                                                   [&](const Placed<FenceTab>& t) { return t.value.id == r.activeTabID; });
                if (wasActive)
                    fence.activeTabID = r.activeTabID;
                return true;
            });
        }
        bool operator()(RemovedRules& r) const
        {
            if (anyIDIn(r.rules, store.m_smartRules))
                return false;
            QList<SmartRule> rules = store.m_smartRules;
            insertPlaced(rules, r.rules);
            store.setSmartRules(std::move(rules));
            return true;
        }
        bool operator()(RemovedTasks& r) const { return store.putBackInTab(r); }
        bool operator()(RemovedItems& r) const { return store.putBackInTab(r); }
        bool operator()(ReplacedState& r) const
        {
            // What the undo replaces is what a redo brings back, edits since included.
            r.replacement = store.currentDocument();
            r.replacementSelection = store.m_selectedFenceID;
            // The stored earlier document and selection go back in.
            store.putState(r.previous, r.previousSelection);
            return true;
        }
        bool operator()(ReplacedRules& r) const
        {
            // What the undo replaces is what a redo brings back, edits since the reset included.
            r = store.swapRules(r.previous);
            std::swap(r.previous, r.replacement);
            return true;
        }
    };
    return std::visit(Back{*this}, removal);
}

// -- the stacks -----------------------------------------------------------------------------

void MorvanteelStore::forgetRedoEntries()
{
    // Redo entries cannot be reached after a new action, so each one's records in the four
    // per-entry tables are dropped by its id before the stack is emptied.
    for (const UndoTransaction& dropped : std::as_const(m_redoStack)) {
        m_moveIdentities.remove(dropped.id);
        m_createdFolders.remove(dropped.id);
        m_removals.remove(dropped.id);
        m_trashedItems.remove(dropped.id);
    }
    setRedoStack({});
}

void MorvanteelStore::pushNewEntry(const UndoTransaction& entry, const QString& status)
{
    // The undo stack is updated before the redo entries are forgotten.
    QList<UndoTransaction> undo = m_undoStack;
    undo.append(entry);
    setUndoStack(std::move(undo));
    forgetRedoEntries();
    setLastStatusMessage(status);
}

// Moves the top entry of one stack to the other. The stack for this step must not be empty. On
// failure the entry is left off its stack and its record is not put back, so that step is gone
// from the history.
template<class Record>
bool MorvanteelStore::stepKeptEntry(HistoryStep step, QHash<QUuid, Record>& records,
                                    const std::function<std::optional<QString>(Record&)>& carryOut)
{
    const bool undoing = step == HistoryStep::undo;
    const auto setFrom = [&](QList<UndoTransaction> stack) {
        undoing ? setUndoStack(std::move(stack)) : setRedoStack(std::move(stack));
    };
    QList<UndoTransaction> from = undoing ? m_undoStack : m_redoStack;
    UndoTransaction entry = from.takeLast();
    Record record = records.take(entry.id);
    if (const std::optional<QString> failure = carryOut(record)) {
        setFrom(std::move(from));
        setLastStatusMessage((undoing ? QStringLiteral("撤销失败：") : QStringLiteral("重做失败：")) + *failure);
        return false;
    }
    // The entry is stamped with the time of this step, not of the first action.
    entry.timestamp = m_environment.now();
    // The record, possibly rewritten by carryOut, is kept under the same id for the opposite step.
    records.insert(entry.id, std::move(record));
    QList<UndoTransaction> to = undoing ? m_redoStack : m_undoStack;
    to.append(entry);
    setFrom(std::move(from));
    undoing ? setRedoStack(std::move(to)) : setUndoStack(std::move(to));
    setLastStatusMessage(undoing ? QStringLiteral("已撤销：") + entry.label : QStringLiteral("已重做"));
    // Saved only after a successful step.
    save();
    return true;
}

// Explicitly instantiated for TrashedEntry records so the template can be used with them from
// other translation units.
template bool MorvanteelStore::stepKeptEntry(HistoryStep, QHash<QUuid, TrashedEntry>&,
                                             const std::function<std::optional<QString>(TrashedEntry&)>&);

void MorvanteelStore::recordRemoval(Removal removal)
{
    // A fresh id keys the stored removal; the entry carries no file moves.
    const UndoTransaction entry{newUuid(), removalLabel(removal), m_environment.now(), {}};
    m_removals.insert(entry.id, std::move(removal));
    // The status message adds the undo key hint after the label.
    pushNewEntry(entry, u'已' + entry.label + undoKeyHint());
}

bool MorvanteelStore::undoRemoval()
{
    // Undo fails with the occupied-place message when putBack refuses.
    return stepKeptEntry<Removal>(HistoryStep::undo, m_removals, [this](Removal& removal) -> std::optional<QString> {
        if (!putBack(removal))
            return placeGoneMessage;
        return std::nullopt;
    });
}

bool MorvanteelStore::redoRemoval()
{
    // The new record from takeAgain replaces the stored one, so a later undo restores what this
    // redo took.
    return stepKeptEntry<Removal>(HistoryStep::redo, m_removals, [this](Removal& removal) -> std::optional<QString> {
        std::optional<Removal> again = takeAgain(removal);
        if (!again)
            return alreadyGoneMessage;
        removal = std::move(*again);
        return std::nullopt;
    });
}

// -- the operations -------------------------------------------------------------------------

void MorvanteelStore::removeItem(const QUuid& itemID, const QUuid& fenceID)
{
    // Acts on the fence's active tab; an unknown fence or no active tab returns without saving.
    auto removed = takeFromTab<FenceItem>(fenceID, std::nullopt, itemID);
    if (!removed)
        return;
    // Only a removal that took an item goes onto the history.
    if (!removed->elements.isEmpty())
        recordRemoval(std::move(*removed));
    // Saved even when no item had the id.
    save();
}

void MorvanteelStore::deleteTask(const QUuid& taskID, const QUuid& fenceID)
{
    // As for items, the active tab's task list is searched.
    auto removed = takeFromTab<FenceChecklistTask>(fenceID, std::nullopt, taskID);
    if (!removed)
        return;
    if (!removed->elements.isEmpty())
        recordRemoval(std::move(*removed));
    // Saved even when no task had the id.
    save();
}

// An unknown rule id records nothing and saves nothing.
void MorvanteelStore::deleteSmartRule(const QUuid& ruleID)
{
    auto removed = takeRules(ruleID);
    if (!removed)
        return;
    recordRemoval(std::move(*removed));
    save();
}

// Always recorded, even when the new list equals the old one.
void MorvanteelStore::replaceSmartRules(QList<SmartRule> rules)
{
    recordRemoval(swapRules(std::move(rules)));
    save();
}

} // namespace mv
