// The store's operations on workspaces, fences, the content of their tabs and the smart
// rules. Each one re-reads what it changes by id at the moment it runs and ends with one save
// (or asks for it as its caller says); a refused operation writes nothing and does not save.

#include "core/engine/SmartRulesEngine.h"
#include "core/store/FiniteNumbers.h"
#include "core/store/MorvanteelStore.h"

#include <algorithm>

namespace mv {

namespace {

// A new tab of a kind is called by the kind's name and shows the kind's symbol.
const QString defaultWorkspaceName = QStringLiteral("新工作区");
// The starting note text and task title are given only by createFence to a new notes or checklist
// fence; addTab gives a new tab of those kinds no content.
const QString startingNoteText = QStringLiteral("在这里记录项目灵感、会议摘要或临时片段…");
const QString startingTaskTitle = QStringLiteral("第一项待办任务");

// The title a user gave, without surrounding white space and line breaks; the kind's tab
// title when nothing is left.
QString titleOrDefault(const QString& title, FenceKind kind)
{
    // Trimmed text is both tested and returned, so "  Inbox \n" gives "Inbox", while "   " falls
    // back to displayName(kind).
    const QString trimmed = title.trimmed();
    return trimmed.isEmpty() ? displayName(kind) : trimmed;
}

// The caller supplies the id, so an id is taken from the environment only once the caller has
// decided to build. Every new tab starts with the same view: no filter, hidden files off,
// extensions shown, sorted by name ascending. The portal path is kept exactly as given, with no
// standardizing.
FenceTab makeTab(const QUuid& id, const QString& title, FenceKind kind, std::optional<QString> portalPath,
                 std::optional<QString> portalBookmarkBase64)
{
    FenceTab tab;
    tab.id = id;
    tab.title = title;
    tab.symbolName = mv::symbolName(kind);
    tab.kind = kind;
    tab.portalPath = std::move(portalPath);
    tab.portalBookmarkBase64 = std::move(portalBookmarkBase64);
    tab.portalFilter = QString();
    tab.showHiddenFiles = false;
    tab.showExtensions = true;
    tab.sortMode = FenceSortMode::nameAsc;
    return tab;
}

// The frame a caller gave, or the default when none was given. A frame with a number that is
// not finite could never be saved; the default takes its place.
FenceFrameRect frameOrDefault(const std::optional<FenceFrameRect>& given, const FenceFrameRect& fallback)
{
    // The fallback is used whole: a frame with one non-finite number, such as {NaN, 0, 340, 280},
    // is replaced entirely, not field by field.
    return given && isFinite(*given) ? *given : fallback;
}

} // namespace

// -- workspaces ---------------------------------------------------------------------------

void MorvanteelStore::switchWorkspace(const QUuid& workspaceID)
{
    // An unknown id changes nothing and does not save. A switch to the workspace that is already
    // active still clears the selection and saves.
    const bool known = std::any_of(m_workspaces.cbegin(), m_workspaces.cend(),
                                   [&](const WorkspaceProfile& w) { return w.id == workspaceID; });
    if (!known)
        return;
    setActiveWorkspaceID(workspaceID);
    setSelectedFenceID(std::nullopt);
    save();
}

WorkspaceProfile MorvanteelStore::createWorkspace(const QString& name, const QString& symbolName,
                                                  FenceTintPalette accentTint, WallpaperPreset wallpaper)
{
    // The trimmed name only decides whether a name was given; a given name is kept as typed.
    const WorkspaceProfile workspace{m_environment.makeID(), name.trimmed().isEmpty() ? defaultWorkspaceName : name,
                                     symbolName, accentTint, wallpaper, m_environment.now()};
    // The new workspace is appended to a copy of the list, which goes back through setWorkspaces,
    // and then becomes the active one. Names are not checked for duplicates.
    QList<WorkspaceProfile> workspaces = m_workspaces;
    workspaces.append(workspace);
    setWorkspaces(std::move(workspaces));
    setActiveWorkspaceID(workspace.id);
    save();
    return workspace;
}

void MorvanteelStore::updateWorkspace(const WorkspaceProfile& workspace)
{
    // The whole profile is replaced, matched by id; an unknown id writes nothing and does not
    // save.
    QList<WorkspaceProfile> workspaces = m_workspaces;
    const auto found = std::find_if(workspaces.begin(), workspaces.end(),
                                    [&](const WorkspaceProfile& w) { return w.id == workspace.id; });
    if (found == workspaces.end())
        return;
    *found = workspace;
    setWorkspaces(std::move(workspaces));
    save();
}

void MorvanteelStore::deleteWorkspace(const QUuid& workspaceID)
{
    // The last workspace can never be deleted; that refusal returns before any save. What
    // takeWorkspace removes goes to recordRemoval, and undoLastFileOperation hands an entry found
    // in m_removals to undoRemoval.
    if (m_workspaces.size() < 2)
        return;
    if (auto removed = takeWorkspace(workspaceID))
        recordRemoval(std::move(*removed));
    // Saved even when no workspace had the id.
    save();
}

// -- fences -------------------------------------------------------------------------------

FenceModel MorvanteelStore::createFence(const QString& title, FenceKind kind, const std::optional<QString>& symbolName,
                                        FenceTintPalette tint, const std::optional<QString>& portalPath,
                                        const std::optional<QString>& portalBookmarkBase64,
                                        const std::optional<FenceFrameRect>& desktopFrame,
                                        const std::optional<FenceFrameRect>& canvasFrame)
{
    // Example: with 7 active fences, 7 % 5 = 2 and the cascade is 56. The desktop frame becomes
    // {166, 284, 340, 280} and the canvas frame {80, 80, 336, 250}; the cascade moves the desktop
    // frame up, not down.
    const QList<FenceModel> active = activeFences();
    // New fences step down and to the right, starting again with every sixth.
    const double cascade = double(active.size() % 5) * 28;
    const QDateTime now = m_environment.now();

    // A portal with no path given is bound to the desktop folder path; whether that folder exists
    // is not checked here.
    std::optional<QString> path = portalPath;
    if (kind == FenceKind::portal && !path)
        path = m_desktopFolderPath;
    // The tab is named by its kind, whatever title the fence gets; only the fence itself uses the
    // caller's title.
    FenceTab tab = makeTab(m_environment.makeID(), displayName(kind), kind, std::move(path), portalBookmarkBase64);
    if (kind == FenceKind::notes)
        tab.noteText = startingNoteText;
    if (kind == FenceKind::checklist)
        tab.tasks.append({m_environment.makeID(), startingTaskTitle, false, now, std::nullopt, false});

    // The fence is placed one past the highest bentoOrder among the active fences, or at 0 when
    // there are none. For example, orders 0, 3 and 4 give 5. Fences in other workspaces are not
    // counted, so a number may repeat across workspaces.
    qint64 bentoOrder = 0;
    if (!active.isEmpty()) {
        const auto highest = std::max_element(active.cbegin(), active.cend(), [](const FenceModel& a, const FenceModel& b) {
            return a.bentoOrder < b.bentoOrder;
        });
        bentoOrder = highest->bentoOrder + 1;
    }

    FenceModel fence;
    fence.id = m_environment.makeID();
    // A new fence always joins the active workspace.
    fence.workspaceID = m_activeWorkspaceID;
    fence.title = titleOrDefault(title, kind);
    fence.symbolName = symbolName.value_or(mv::symbolName(kind));
    fence.activeTabID = tab.id;
    fence.tabs = {std::move(tab)};
    fence.isCollapsed = false;
    fence.isPinned = false;
    fence.isLocked = false;
    fence.desktopFrame = frameOrDefault(desktopFrame, {110 + cascade, 340 - cascade, 340, 280});
    fence.canvasFrame = frameOrDefault(canvasFrame, {24 + cascade, 24 + cascade, 336, 250});
    fence.bentoOrder = bentoOrder;
    fence.bentoColumnSpan = 2;
    fence.style = {tint, 0.72, 22, 1.0, FenceDisplayDensity::grid, false, 0.48, true};
    fence.createdAt = now;
    fence.updatedAt = now;

    // The fence returned to the caller is the same value that was appended, selected and saved.
    QList<FenceModel> fences = m_fences;
    fences.append(fence);
    setFences(std::move(fences));
    setSelectedFenceID(fence.id);
    save();
    return fence;
}

void MorvanteelStore::updateFence(const FenceModel& fence)
{
    // Here and below, a save follows only when modifyFence reports true. A lambda that returns
    // false, as setCollapsed does with no change, means nothing was changed and nothing is saved.
    if (modifyFence(fence.id, [&](FenceModel& stored) {
            stored = fence;
            return true;
        }))
        save();
}

void MorvanteelStore::deleteFence(const QUuid& fenceID)
{
    if (auto removed = takeFences(fenceID))
        recordRemoval(std::move(*removed));
    // Saved even when no fence had the id.
    save();
}

void MorvanteelStore::moveFence(const QUuid& fenceID, const QUuid& workspaceID)
{
    // The target workspace must exist. A move to the fence's own workspace still counts as a
    // change and saves, and the selection is left as it is.
    const bool known = std::any_of(m_workspaces.cbegin(), m_workspaces.cend(),
                                   [&](const WorkspaceProfile& w) { return w.id == workspaceID; });
    if (!known)
        return;
    if (modifyFence(fenceID, [&](FenceModel& fence) {
            fence.workspaceID = workspaceID;
            return true;
        }))
        save();
}

void MorvanteelStore::toggleCollapse(const QUuid& fenceID)
{
    // This one always flips and saves; setCollapsed saves only when the state actually changes.
    if (modifyFence(fenceID, [](FenceModel& fence) {
            fence.isCollapsed = !fence.isCollapsed;
            return true;
        }))
        save();
}

void MorvanteelStore::setCollapsed(const QUuid& fenceID, bool collapsed)
{
    if (modifyFence(fenceID, [&](FenceModel& fence) {
            if (fence.isCollapsed == collapsed)
                return false;
            fence.isCollapsed = collapsed;
            return true;
        }))
        save();
}

void MorvanteelStore::renameFence(const QUuid& fenceID, const QString& title)
{
    // Unlike a new fence's title, an empty rename is refused rather than replaced by the kind's
    // name.
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return;
    if (modifyFence(fenceID, [&](FenceModel& fence) {
            fence.title = trimmed;
            return true;
        }))
        save();
}

void MorvanteelStore::updateDesktopFrame(const QUuid& fenceID, const FenceFrameRect& frame, SaveTiming timing)
{
    // Among the frame updates, only the desktop frame lets the caller choose the save timing,
    // through saveAsAsked; updateCanvasFrame always saves at once.
    if (modifyFence(fenceID, [&](FenceModel& fence) {
            fence.desktopFrame = frame;
            return true;
        }))
        saveAsAsked(timing);
}

void MorvanteelStore::updateCanvasFrame(const QUuid& fenceID, const FenceFrameRect& frame)
{
    if (modifyFence(fenceID, [&](FenceModel& fence) {
            fence.canvasFrame = frame;
            return true;
        }))
        save();
}

// -- tab content --------------------------------------------------------------------------

void MorvanteelStore::selectTab(const QUuid& fenceID, const QUuid& tabID)
{
    // A tab id that is not in this fence refuses the call. Reselecting the tab that is already
    // active still saves.
    if (modifyFence(fenceID, [&](FenceModel& fence) {
            const bool known = std::any_of(fence.tabs.cbegin(), fence.tabs.cend(),
                                           [&](const FenceTab& t) { return t.id == tabID; });
            if (!known)
                return false;
            fence.activeTabID = tabID;
            return true;
        }))
        save();
}

std::optional<FenceTab> MorvanteelStore::addTab(const QUuid& fenceID, const QString& title, FenceKind kind,
                                                const std::optional<QString>& portalPath)
{
    // The fence is checked before an id is made, so a call for an unknown fence takes no id. The
    // new tab is appended and made active.
    if (!fence(fenceID))
        return std::nullopt;
    std::optional<QString> path = portalPath;
    if (kind == FenceKind::portal && !path)
        path = m_desktopFolderPath;
    // No starting content here: a tab added to an existing fence starts empty.
    const FenceTab tab = makeTab(m_environment.makeID(), titleOrDefault(title, kind), kind, std::move(path), std::nullopt);
    if (!modifyFence(fenceID, [&](FenceModel& fence) {
            fence.tabs.append(tab);
            fence.activeTabID = tab.id;
            return true;
        }))
        return std::nullopt;
    save();
    return tab;
}

void MorvanteelStore::removeTab(const QUuid& fenceID, const QUuid& tabID)
{
    // When takeTabs gives nothing, the call is refused and nothing is saved. A result with no tabs
    // in it is saved but not kept for undo.
    auto removed = takeTabs(fenceID, tabID);
    if (!removed)
        return;
    if (!removed->tabs.isEmpty())
        recordRemoval(std::move(*removed));
    save();
}

void MorvanteelStore::updateActiveTab(const QUuid& fenceID, const std::function<void(FenceTab&)>& change)
{
    if (modifyFence(fenceID, [&](FenceModel& fence) {
            // A fence without a valid active tab is left untouched. The change runs on the stored
            // tab in place, and addItem, addItems, addTask and updateNoteText all go through here.
            const auto index = fence.activeTabIndex();
            if (!index)
                return false;
            change(fence.tabs[*index]);
            return true;
        }))
        save();
}

void MorvanteelStore::addItem(const FenceItem& item, const QUuid& fenceID)
{
    // Items are appended as given, without a check for duplicates.
    updateActiveTab(fenceID, [&](FenceTab& tab) { tab.items.append(item); });
}

void MorvanteelStore::addItems(const QList<FenceItem>& items, const QUuid& fenceID)
{
    // An empty list returns before updateActiveTab, so it does not save.
    if (!items.isEmpty())
        updateActiveTab(fenceID, [&](FenceTab& tab) { tab.items.append(items); });
}

void MorvanteelStore::addTask(const QString& title, const QUuid& fenceID)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return;
    // Made only once the fence is known to have a tab, so that a refused call takes no id.
    const auto target = fence(fenceID);
    if (!target || !target->activeTab())
        return;
    // New tasks are prepended, so the newest task is listed first.
    const FenceChecklistTask task{m_environment.makeID(), trimmed, false, m_environment.now(), std::nullopt, false};
    updateActiveTab(fenceID, [&](FenceTab& tab) { tab.tasks.prepend(task); });
}

void MorvanteelStore::toggleTask(const QUuid& taskID, const QUuid& fenceID)
{
    // The time is read before the lookup, so even a refused toggle reads the clock. Only the first
    // task with the id is flipped; reopening a task clears its completion time.
    const QDateTime now = m_environment.now();
    if (modifyFence(fenceID, [&](FenceModel& fence) {
            // Any tab of the fence, not only the active one: deep links and search name a task
            // whatever tab is showing.
            for (FenceTab& tab : fence.tabs) {
                for (FenceChecklistTask& task : tab.tasks) {
                    if (task.id != taskID)
                        continue;
                    task.isCompleted = !task.isCompleted;
                    task.completedAt = task.isCompleted ? std::optional<QDateTime>(now) : std::nullopt;
                    return true;
                }
            }
            return false;
        }))
        save();
}

void MorvanteelStore::updateNoteText(const QString& text, const QUuid& fenceID)
{
    // The text is stored and saved even when it equals the current note.
    updateActiveTab(fenceID, [&](FenceTab& tab) { tab.noteText = text; });
}

// -- smart rules --------------------------------------------------------------------------

bool MorvanteelStore::changeSmartRule(const QUuid& ruleID, const std::function<bool(SmartRule&)>& change,
                                      SaveTiming timing)
{
    // The change works on a copy of the rules. An unknown id, or a change that returns false,
    // leaves the rules as they were and skips the save; the return value says whether the change
    // was applied.
    QList<SmartRule> rules = m_smartRules;
    const auto rule = std::find_if(rules.begin(), rules.end(), [&](const SmartRule& r) { return r.id == ruleID; });
    if (rule == rules.end() || !change(*rule))
        return false;
    setSmartRules(std::move(rules));
    saveAsAsked(timing);
    return true;
}

SmartRule MorvanteelStore::addSmartRule()
{
    // The rule is built from the current list, appended at the end and saved; the returned value
    // is the rule that was stored.
    SmartRule rule = SmartRulesEngine::newCustomRule(m_smartRules);
    QList<SmartRule> rules = m_smartRules;
    rules.append(rule);
    setSmartRules(std::move(rules));
    save();
    return rule;
}

} // namespace mv
