#pragma once

#include "core/models/BackupDocument.h"
#include "core/models/FenceModels.h"
#include "core/models/SmartRuleModels.h"

#include <QList>
#include <QUuid>

#include <variant>

namespace mv {

// An element taken out of a list, with the index it had there. Put back in ascending order of
// index, a run of them rebuilds the list as it was.
template<class T>
struct Placed {
    qsizetype index = 0;
    T value;

    bool operator==(const Placed&) const = default;
};

// What a deletion took away, kept beside its entry on the undo or redo stack (in memory, like
// the stacks), so that an undo puts it back whole: the same ids, at the same places.

struct RemovedFences {
    QList<Placed<FenceModel>> fences;
    bool wasSelected = false;
};

struct RemovedWorkspace {
    QUuid workspaceID;
    QList<Placed<WorkspaceProfile>> workspaces;
    QList<Placed<FenceModel>> fences;
    bool wasActive = false;
    // The selection the removal cleared, when it named one of the fences.
    std::optional<QUuid> clearedSelection;
};

struct RemovedTabs {
    QUuid fenceID;
    QList<Placed<FenceTab>> tabs;
    QUuid activeTabID; // the fence's, before the removal
};

struct RemovedRules {
    QList<Placed<SmartRule>> rules;
};

// The whole rule list replaced at once ("重置默认"): what was there and what took its place.
struct ReplacedRules {
    QList<SmartRule> previous;
    QList<SmartRule> replacement;
};

// Tasks of a checklist, or quick-launch items, taken from one tab.
template<class T>
struct RemovedFromTab {
    QUuid fenceID;
    QUuid tabID;
    QList<Placed<T>> elements;
};
using RemovedTasks = RemovedFromTab<FenceChecklistTask>;
using RemovedItems = RemovedFromTab<FenceItem>;

// The whole state replaced at once (a backup imported, the demo configuration put back): what
// was there and what took its place. Undo and redo swap them, so each keeps the edits made
// before it.
struct ReplacedState {
    enum class Cause { import, reset };
    Cause cause = Cause::import;
    MorvanteelBackupDocument previous;
    MorvanteelBackupDocument replacement;
    std::optional<QUuid> previousSelection;
    std::optional<QUuid> replacementSelection;
};

using Removal = std::variant<RemovedFences, RemovedWorkspace, RemovedTabs, RemovedRules, ReplacedRules, RemovedTasks,
                             RemovedItems, ReplacedState>;

} // namespace mv
