#pragma once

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

using Removal = std::variant<RemovedFences, RemovedWorkspace, RemovedTabs, RemovedRules, ReplacedRules>;

} // namespace mv
