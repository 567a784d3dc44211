// The store's record of items moved to the desktop's trash, so that they undo in the one history
// with the moves and deletions.
//
// The trashing itself happens outside the store (a view runs it off the interface thread); the
// store pushes an entry without moves for it and keeps beside it, by the entry's id, where the
// item was and where it lies in the trash. Undo puts the item back through the trash's records;
// redo trashes it again through the environment's trash.
#include "core/store/MorvanteelStore.h"

#include "base/FilePaths.h"
#include "core/models/Uuid.h"
#include "platform/TrashRecords.h"

namespace mv {

namespace {

QString trashLabel(const QString& originalPath)
{
    return QStringLiteral("移到回收站 ") + filepaths::lastComponent(originalPath);
}

std::optional<FolderPortalEngine::FileIdentity> identityInTrash(const platform::TrashedItem& item)
{
    if (item.pathInTrash.isEmpty())
        return std::nullopt;
    return FolderPortalEngine::fileIdentity(filepaths::decoded(item.pathInTrash.constData()));
}

bool isStill(const QString& path, const std::optional<FolderPortalEngine::FileIdentity>& identity)
{
    const auto now = FolderPortalEngine::fileIdentity(path);
    return identity && now && FolderPortalEngine::isSameFile(*now, *identity);
}

} // namespace

void MorvanteelStore::recordTrashed(const QString& originalPath, const platform::TrashedItem& item)
{
    const UndoTransaction entry{newUuid(), trashLabel(originalPath), m_environment.now(), {}};
    const std::optional<FolderPortalEngine::FileIdentity> identity = identityInTrash(item);
    // A trash whose records we cannot find (one the item's disk keeps in a way of its own) holds
    // it all the same, but no undo here could bring it back: said now, not at the undo.
    if (!identity) {
        setLastStatusMessage(entry.label + QStringLiteral("（无法在此撤销，可从文件管理器的回收站还原）"));
        return;
    }
    m_trashedItems.insert(entry.id, TrashedEntry{originalPath, item, identity});
    pushNewEntry(entry, entry.label + undoKeyHint());
    save();
}

bool MorvanteelStore::undoTrash()
{
    return stepKeptEntry<TrashedEntry>(HistoryStep::undo, m_trashedItems, [](TrashedEntry& trashed) {
        // Emptied and trashed again under the same name within the second, another item would
        // have a record alike to this one's: only the very item that went comes back.
        const QByteArray originalPath = filepaths::encoded(trashed.originalPath);
        if (!isStill(filepaths::decoded(trashed.item.pathInTrash.constData()), trashed.identity))
            return std::optional<QString>(platform::missingFromTrashReason(originalPath));
        return platform::restoreFromTrash(originalPath, trashed.item);
    });
}

bool MorvanteelStore::redoTrash()
{
    return stepKeptEntry<TrashedEntry>(HistoryStep::redo, m_trashedItems, [this](TrashedEntry& trashed) -> std::optional<QString> {
        if (!m_environment.trash)
            return QStringLiteral("回收站不可用");
        // Only the item the undo put back goes again, never one that took its place since.
        if (!isStill(trashed.originalPath, trashed.identity))
            return u'“' + filepaths::lastComponent(trashed.originalPath) + QStringLiteral("”已被移走或替换");
        // On this thread: the item was put back from the trash just now, and goes back the same way.
        const auto result = m_environment.trash->moveToTrash(QUrl::fromLocalFile(trashed.originalPath));
        if (!result)
            return result.error();
        trashed.item = result.value();
        trashed.identity = identityInTrash(trashed.item);
        return std::nullopt;
    });
}

} // namespace mv
