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
    QList<UndoTransaction> undo = m_undoStack;
    undo.append(entry);
    setUndoStack(std::move(undo));
    forgetRedoEntries();
    setLastStatusMessage(entry.label + undoKeyHint());
    save();
}

bool MorvanteelStore::undoTrash()
{
    QList<UndoTransaction> undo = m_undoStack;
    UndoTransaction entry = undo.takeLast();
    TrashedEntry trashed = m_trashedItems.take(entry.id);
    // Like a move that cannot go back, an entry that cannot is dropped, not retried.
    setUndoStack(std::move(undo));
    const QByteArray originalPath = filepaths::encoded(trashed.originalPath);
    // Emptied and trashed again under the same name within the second, another item would have
    // a record alike to this one's: only the very item that went comes back.
    std::optional<QString> failure;
    if (!isStill(filepaths::decoded(trashed.item.pathInTrash.constData()), trashed.identity))
        failure = platform::missingFromTrashReason(originalPath);
    else
        failure = platform::restoreFromTrash(originalPath, trashed.item);
    if (failure) {
        setLastStatusMessage(QStringLiteral("撤销失败：") + *failure);
        return false;
    }
    entry.timestamp = m_environment.now();
    m_trashedItems.insert(entry.id, std::move(trashed));
    QList<UndoTransaction> redo = m_redoStack;
    redo.append(entry);
    setRedoStack(std::move(redo));
    setLastStatusMessage(QStringLiteral("已撤销：") + entry.label);
    save();
    return true;
}

bool MorvanteelStore::redoTrash()
{
    QList<UndoTransaction> redo = m_redoStack;
    UndoTransaction entry = redo.takeLast();
    TrashedEntry trashed = m_trashedItems.take(entry.id);
    setRedoStack(std::move(redo));
    const auto fail = [this](const QString& reason) {
        setLastStatusMessage(QStringLiteral("重做失败：") + reason);
        return false;
    };
    if (!m_environment.trash)
        return fail(QStringLiteral("回收站不可用"));
    // Only the item the undo put back goes again, never one that took its place since.
    if (!isStill(trashed.originalPath, trashed.identity))
        return fail(u'“' + filepaths::lastComponent(trashed.originalPath) + QStringLiteral("”已被移走或替换"));
    // On this thread: the item was put back from the trash just now, and goes back the same way.
    const auto result = m_environment.trash->moveToTrash(QUrl::fromLocalFile(trashed.originalPath));
    if (!result)
        return fail(result.error());
    trashed.item = result.value();
    trashed.identity = identityInTrash(trashed.item);
    entry.timestamp = m_environment.now();
    m_trashedItems.insert(entry.id, std::move(trashed));
    QList<UndoTransaction> undo = m_undoStack;
    undo.append(entry);
    setUndoStack(std::move(undo));
    setLastStatusMessage(QStringLiteral("已重做"));
    save();
    return true;
}

} // namespace mv
