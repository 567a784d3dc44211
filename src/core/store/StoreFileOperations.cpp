// The store's file moves: drops onto portal fences, the smart tidy, and undo and redo.
//
// Every path that moves files ends in recordFileOperation, so the stack discipline, the status
// line and the save cannot differ between them. Undo and redo only move a file that is still
// the one that was moved: its identity, taken when it arrived, is kept beside the transaction
// (in memory, like the stacks) and compared before anything moves back.
#include "core/store/MorvanteelStore.h"

#include "base/FilePaths.h"
#include "core/engine/PortalScan.h"
#include "core/engine/SmartRulesEngine.h"
#include "core/models/PlatformWords.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <sys/stat.h>


namespace mv {

namespace {

using FolderPortalEngine::FileIdentity;
using FolderPortalEngine::MoveBatch;

const QString unboundMessage = QStringLiteral("当前围栏未绑定文件夹传送门。");
const QString nothingToUndoMessage = QStringLiteral("没有可撤销的文件移动记录。");
const QString nothingToRedoMessage = QStringLiteral("没有可重做的记录。");

QString tidySuffix()
{
    return QStringLiteral("（可撤销）");
}

// The suffix of a batch that stopped part-way: what moved can be undone, then why the rest did not.
QString partialSuffix(const QString& undoHint, const FolderPortalEngine::MoveError& error)
{
    return undoHint + u'；' + FolderPortalEngine::errorDescription(error);
}

// Said after an undo or redo that left files alone: they are no longer the files the move put there.
QString skippedNote(qsizetype skipped)
{
    if (skipped == 0)
        return QString();
    return QStringLiteral("（跳过 ") + QString::number(skipped) + QStringLiteral(" 个已被移走、替换或改动的项目）");
}

// The part of a recorded transaction that may run: the pairs whose destination still holds the
// file that was moved there, with their identities. The rest are counted and left alone.
struct Checked {
    UndoTransaction runnable;
    QList<FileIdentity> identities;
    qsizetype skipped = 0;
};

Checked checkIdentities(const UndoTransaction& transaction, const QList<FileIdentity>& identities)
{
    Checked checked;
    checked.runnable = transaction;
    checked.runnable.moves.clear();
    for (qsizetype i = 0; i < transaction.moves.size(); ++i) {
        const MovedFilePair& pair = transaction.moves[i];
        const auto now = FolderPortalEngine::fileIdentity(pair.destinationPath);
        // Without a remembered identity the file cannot be vouched for, so it stays where it is.
        if (i < identities.size() && now && FolderPortalEngine::isSameFile(*now, identities[i])) {
            checked.runnable.moves.append(pair);
            checked.identities.append(identities[i]);
        } else {
            ++checked.skipped;
        }
    }
    return checked;
}

// What of `checked` a reversal that stopped did not move: each pair whose destination is not
// among the sources of the partial inverse.
Checked leftOver(const Checked& checked, const UndoTransaction& partialInverse)
{
    QSet<QString> done;
    for (const MovedFilePair& pair : partialInverse.moves)
        done.insert(filepaths::standardizedOrRelative(pair.originalPath));
    Checked rest;
    rest.runnable = checked.runnable;
    rest.runnable.moves.clear();
    for (qsizetype i = 0; i < checked.runnable.moves.size(); ++i) {
        const MovedFilePair& pair = checked.runnable.moves[i];
        if (done.contains(filepaths::standardizedOrRelative(pair.destinationPath)))
            continue;
        rest.runnable.moves.append(pair);
        rest.identities.append(checked.identities[i]);
    }
    return rest;
}

} // namespace

QString MorvanteelStore::undoKeyHint()
{
    return withPlatformWords(QStringLiteral("（可用 ⌘Z 撤销）"));
}

std::optional<UndoTransaction> MorvanteelStore::recordFileOperation(const FolderPortalEngine::MoveBatch& batch,
                                                                    const QString& statusSuffix)
{
    // Nothing moved, nothing to undo.
    if (batch.transaction.moves.isEmpty())
        return std::nullopt;
    UndoTransaction transaction = batch.transaction;
    transaction.timestamp = m_environment.now();
    m_moveIdentities.insert(transaction.id, batch.identities);

    QList<UndoTransaction> undo = m_undoStack;
    undo.append(transaction);
    setUndoStack(std::move(undo));
    forgetRedoEntries();
    setLastStatusMessage(transaction.label + statusSuffix);
    save();
    return transaction;
}

FileMoveOutcome MorvanteelStore::moveFiles(const QList<QUrl>& files, const QUuid& portalFenceID)
{
    const auto target = fence(portalFenceID);
    const FenceTab* tab = target ? target->activeTab() : nullptr;
    if (!tab || tab->kind != FenceKind::portal || !tab->portalPath || !FolderPortalEngine::isBoundPath(*tab->portalPath))
        return refuseMove(unboundMessage);
    return moveFilesIntoFolder(files, filepaths::standardizedOrRelative(*tab->portalPath));
}

FileMoveOutcome MorvanteelStore::moveFilesToExplicitDirectory(const QList<QUrl>& files, const QUrl& directory)
{
    // Only a local absolute path is a folder here; anything else is refused under its own name.
    const std::optional<QString> local = directory.isLocalFile() ? filepaths::localPath(directory) : std::nullopt;
    if (!local || !FolderPortalEngine::isBoundPath(*local)) {
        return refuseMove(FolderPortalEngine::PortalOperationError::destinationNotDirectory(
                              local.value_or(directory.toString()))
                              .errorDescription());
    }
    return moveFilesIntoFolder(files, filepaths::standardizedOrRelative(*local));
}

FileMoveOutcome MorvanteelStore::moveFilesIntoFolder(const QList<QUrl>& files, const QString& folder)
{
    // The program's own folders lie where the desktop does not show them: a file of the user's
    // dropped there would be out of sight, so the batch goes to the desktop folder instead.
    // Files moved among those folders themselves (the demo's own) go where they were asked.
    const auto fromOwnFolder = [this](const QUrl& file) {
        const std::optional<QString> local = filepaths::localPath(file);
        const std::optional<QString> path = local ? filepaths::standardizedPath(*local) : std::nullopt;
        return path && isInOwnFolders(filepaths::parentPath(*path));
    };
    if (isInOwnFolders(folder) && !std::all_of(files.cbegin(), files.cend(), fromOwnFolder))
        return moveFilesToDesktopFolder(files);
    // A folder that is gone is not made again under the user's hands: the drop is refused.
    if (!FolderPortalEngine::isBoundFolder(folder))
        return refuseMove(FolderPortalEngine::PortalOperationError::destinationNotDirectory(folder).errorDescription());
    return recordMoveResult(FolderPortalEngine::moveFiles(files, QUrl::fromLocalFile(folder)), undoKeyHint());
}

FileMoveOutcome MorvanteelStore::moveFilesToDesktopFolder(const QList<QUrl>& files)
{
    const QString desktop = filepaths::standardizedOrRelative(m_desktopFolderPath);
    // That folder alone is made: one whose parent is missing is no place the desktop shows.
    if (FolderPortalEngine::isBoundPath(desktop) && !filepaths::existsNoFollow(desktop)
        && ::mkdir(filepaths::encoded(desktop).constData(), 0777) != 0) {
        const FolderPortalEngine::FileSystemError error{FolderPortalEngine::FileOperation::createFolder, errno, desktop};
        return refuseMove(error.errorDescription());
    }
    if (!FolderPortalEngine::isBoundFolder(desktop))
        return refuseMove(FolderPortalEngine::PortalOperationError::destinationNotDirectory(desktop).errorDescription());
    const QString whereTheyWent = QStringLiteral("（演示文件夹不在桌面上，已放到桌面文件夹 ") + desktop + u'）';
    return recordMoveResult(FolderPortalEngine::moveFiles(files, QUrl::fromLocalFile(desktop)),
                            whereTheyWent + undoKeyHint());
}

FileMoveOutcome MorvanteelStore::refuseMove(const QString& reason)
{
    setLastStatusMessage(reason);
    return FileMoveOutcome{FileMoveOutcome::Kind::refused, std::nullopt};
}

FileMoveOutcome MorvanteelStore::recordMoveResult(const FolderPortalEngine::MoveResult& result, const QString& suffix)
{
    if (result)
        return FileMoveOutcome{FileMoveOutcome::Kind::moved, recordFileOperation(result.value(), suffix)};
    const FolderPortalEngine::MoveFailure& failure = result.error();
    // A failure that moved nothing has only its reason to say; what moved before the batch
    // stopped stays moved and is recorded like any move.
    if (failure.completed.transaction.moves.isEmpty())
        setLastStatusMessage(FolderPortalEngine::errorDescription(failure.error));
    return FileMoveOutcome{FileMoveOutcome::Kind::failed,
                           recordFileOperation(failure.completed, partialSuffix(suffix, failure.error))};
}

DryRunMovePlan MorvanteelStore::buildSmartTidyDryRun(const std::optional<QString>& sourceDirectory) const
{
    const QUrl source = QUrl::fromLocalFile(sourceDirectory.value_or(m_demoRootPath));
    // Every workspace's fences: a rule may send files to a fence that is not on the desktop now.
    DryRunMovePlan plan = SmartRulesEngine::buildDryRunPlan(source, m_smartRules, m_fences, source);
    plan.generatedAt = m_environment.now();
    return plan;
}

bool MorvanteelStore::executeSmartTidyPlan(const DryRunMovePlan& plan)
{
    return recordMoveResult(SmartRulesEngine::executePlan(plan), tidySuffix()).moved();
}

namespace {

// One undo or redo: the newest transaction of `from` is reversed as far as it may and can go.
// Its reversed part goes onto `to`; a part that did not go back stays on `from`.
struct Reversal {
    QList<UndoTransaction> from;
    QList<UndoTransaction> to;
    qsizetype skipped = 0;
    std::optional<FolderPortalEngine::MoveError> error;
    bool movedSome = false;
    QString label; // of the reversed transaction
};

Reversal reverseNewest(QList<UndoTransaction> from, QList<UndoTransaction> to,
                       QHash<QUuid, QList<FileIdentity>>& identities, const QDateTime& now)
{
    Reversal reversal;
    const UndoTransaction transaction = from.takeLast();
    reversal.label = transaction.label;
    const Checked checked = checkIdentities(transaction, identities.take(transaction.id));
    reversal.skipped = checked.skipped;

    const auto result = FolderPortalEngine::undoTransaction(checked.runnable);
    const MoveBatch* inverse = result ? &result.value() : &result.error().completed;
    if (!result) {
        reversal.error = result.error().error;
        const Checked rest = leftOver(checked, inverse->transaction);
        if (!rest.runnable.moves.isEmpty()) {
            identities.insert(rest.runnable.id, rest.identities);
            from.append(rest.runnable);
        }
    }
    reversal.movedSome = !inverse->transaction.moves.isEmpty();
    // A reversal that succeeded is recorded even without pairs (every file was gone), so that
    // the stacks keep their shape; a failed one only for what it did move.
    if (result || reversal.movedSome) {
        UndoTransaction reversed = inverse->transaction;
        // Each stack names the action the user took, once: the engine's "恢复：" prefix would
        // pile up with every undo and redo ("撤销：恢复：恢复：…").
        reversed.label = transaction.label;
        reversed.timestamp = now;
        identities.insert(reversed.id, inverse->identities);
        to.append(std::move(reversed));
    }
    reversal.from = std::move(from);
    reversal.to = std::move(to);
    return reversal;
}

} // namespace

bool MorvanteelStore::undoLastFileOperation()
{
    if (m_undoStack.isEmpty()) {
        setLastStatusMessage(nothingToUndoMessage);
        return false;
    }
    if (m_removals.contains(m_undoStack.last().id))
        return undoRemoval();
    if (m_trashedItems.contains(m_undoStack.last().id))
        return undoTrash();
    Reversal reversal = reverseNewest(m_undoStack, m_redoStack, m_moveIdentities, m_environment.now());
    setUndoStack(std::move(reversal.from));
    setRedoStack(std::move(reversal.to));
    if (reversal.error) {
        setLastStatusMessage(QStringLiteral("撤销失败：") + FolderPortalEngine::errorDescription(*reversal.error)
                             + skippedNote(reversal.skipped));
        if (reversal.movedSome)
            save();
        return false;
    }
    setLastStatusMessage(QStringLiteral("已撤销：") + reversal.label + skippedNote(reversal.skipped));
    save();
    return true;
}

bool MorvanteelStore::redoLastFileOperation()
{
    if (m_redoStack.isEmpty()) {
        setLastStatusMessage(nothingToRedoMessage);
        return false;
    }
    if (m_removals.contains(m_redoStack.last().id))
        return redoRemoval();
    if (m_trashedItems.contains(m_redoStack.last().id))
        return redoTrash();
    // Redo reverses the inverse; the rest of the redo stack stays for further redos.
    Reversal reversal = reverseNewest(m_redoStack, m_undoStack, m_moveIdentities, m_environment.now());
    setRedoStack(std::move(reversal.from));
    setUndoStack(std::move(reversal.to));
    if (reversal.error) {
        setLastStatusMessage(QStringLiteral("重做失败：") + FolderPortalEngine::errorDescription(*reversal.error)
                             + skippedNote(reversal.skipped));
        if (reversal.movedSome)
            save();
        return false;
    }
    setLastStatusMessage(QStringLiteral("已重做") + skippedNote(reversal.skipped));
    save();
    return true;
}

} // namespace mv
