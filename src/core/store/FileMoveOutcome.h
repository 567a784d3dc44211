#pragma once

#include "core/models/MoveRecords.h"

#include <optional>

namespace mv {

// What a move of files that the store was asked for came to. Whoever asked reads it here,
// never from the undo stack, whose newest entry may be anything.
struct [[nodiscard]] FileMoveOutcome final {
    enum class Kind {
        moved,   // every file went
        refused, // nothing was tried: the fence has no folder, the folder is not there
        failed,  // the batch stopped, or found nothing to move
    };

    Kind kind = Kind::refused;
    // The moves made, as recorded for undo; none when nothing moved. A failed batch may have
    // moved some files before it stopped: they stay moved, and undo brings them back.
    std::optional<UndoTransaction> transaction;

    bool moved() const { return kind == Kind::moved; }
    // Whether any file is elsewhere now, the whole batch or a part.
    bool movedAny() const { return transaction.has_value(); }
    // Whether every file went, for a caller that needs to know no more.
    explicit operator bool() const { return moved(); }

    bool operator==(const FileMoveOutcome&) const = default;
};

} // namespace mv
