// The store's file moves: drops onto portal fences, the smart tidy, and undo and redo.
//
// Every path that moves files ends in recordFileOperation, so the stack discipline, the status
// line and the save cannot differ between them. Undo and redo only move a file that is still
// the one that was moved: its identity, taken when it arrived, is kept beside the transaction
// (in memory, like the stacks) and compared before anything moves back. The folders a batch made
// are kept beside it the same way, and go again with its undo once they are empty.
//
// Every batch the store runs keeps a journal beside the state file while it runs (MoveJournal):
// a crash part-way leaves what moved on record, and the next start offers it for undo.
#include "core/store/MorvanteelStore.h"

#include "base/FilePaths.h"
#include "core/engine/PortalScan.h"
#include "core/engine/SmartRulesEngine.h"
#include "core/models/PlatformWords.h"
#include "core/models/Uuid.h"
#include "core/store/MoveJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>


namespace mv {

namespace {

using FolderPortalEngine::CreatedFolder;
using FolderPortalEngine::FileIdentity;
using FolderPortalEngine::MoveBatch;
using FolderPortalEngine::MoveResult;
using MoveJournal::BatchKind;
using MoveJournal::PlannedMove;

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

// Said after an undo or redo that left files alone: they are no longer the files the move put
// there. The first few are named, so that the user knows what to look for.
QString skippedNote(const QStringList& skipped)
{
    if (skipped.isEmpty())
        return QString();
    constexpr qsizetype named = 3;
    return QStringLiteral("（跳过 ") + QString::number(skipped.size()) + QStringLiteral(" 个已被移走、替换或改动的项目：")
           + skipped.first(std::min(named, skipped.size())).join(u'、')
           + (skipped.size() > named ? QStringLiteral(" 等") : QString()) + u'）';
}

// The part of a recorded transaction that may run: the pairs whose destination still holds the
// file that was moved there, with their identities. The rest are left alone, and named.
struct Checked {
    UndoTransaction runnable;
    QList<FileIdentity> identities;
    QStringList skipped; // the names of the files left where they are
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
            checked.skipped.append(filepaths::lastComponent(pair.destinationPath));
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

// The moves a reversal of `checked` is about to make, for its journal.
QList<PlannedMove> plannedReversal(const Checked& checked)
{
    QList<PlannedMove> planned;
    planned.reserve(checked.runnable.moves.size());
    for (qsizetype i = 0; i < checked.runnable.moves.size(); ++i) {
        const MovedFilePair& pair = checked.runnable.moves[i];
        planned.append(PlannedMove{pair.destinationPath, pair.originalPath, checked.identities[i]});
    }
    return planned;
}

// The status of a batch that did not start because its journal could not be written.
QString journalRefusal(const platform::FileError& error)
{
    return QStringLiteral("无法写入文件移动记录，未移动任何文件：") + error.errorDescription();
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
    if (!batch.createdFolders.isEmpty())
        m_createdFolders.insert(transaction.id, batch.createdFolders);

    pushNewEntry(transaction, transaction.label + statusSuffix);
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
    return moveJournalled(files, folder, undoKeyHint());
}

FileMoveOutcome MorvanteelStore::moveJournalled(const QList<QUrl>& files, const QString& folder, const QString& suffix)
{
    // Each file is expected under its own name in the folder, or a free name beside it.
    QList<PlannedMove> planned;
    QSet<QString> seen;
    for (const QUrl& url : files) {
        const std::optional<QString> source = filepaths::standardizedPath(url);
        if (!source || seen.contains(*source))
            continue;
        seen.insert(*source);
        if (const auto identity = FolderPortalEngine::fileIdentity(*source))
            planned.append(PlannedMove{*source, filepaths::joined(folder, filepaths::lastComponent(*source)), *identity});
    }
    const auto result = runJournalled(BatchKind::other, QString(), planned, [&](const FolderPortalEngine::MoveProgress* progress) {
        return FolderPortalEngine::moveFiles(files, QUrl::fromLocalFile(folder), std::nullopt, progress);
    });
    if (!result)
        return refuseMove(journalRefusal(result.error()));
    return recordMoveResult(result.value(), suffix);
}

Result<MoveResult, platform::FileError> MorvanteelStore::runJournalled(
    MoveJournal::BatchKind kind, const QString& label, const QList<MoveJournal::PlannedMove>& planned,
    const std::function<MoveResult(const FolderPortalEngine::MoveProgress*)>& run)
{
    // Nothing is there to move: nothing to keep a record of.
    if (planned.isEmpty())
        return run(nullptr);
    const QUuid batchID = newUuid();
    const QString path = QFileInfo(m_persistencePath).dir().filePath(MoveJournal::fileName(batchID));
    auto journal = MoveJournal::Writer::begin(path, {batchID, kind, label, m_environment.now(), planned},
                                              m_environment.writeFile);
    if (!journal)
        return journal.error();
    const FolderPortalEngine::MoveProgress progress = journal.value()->progress();
    MoveResult result = run(&progress);
    journal.value()->finish();
    return result;
}

void MorvanteelStore::recoverInterruptedMoves()
{
    const QDir folder = QFileInfo(m_persistencePath).dir();
    QStringList said;
    struct Interrupted {
        QString path;
        MoveJournal::Contents contents;
    };
    QList<Interrupted> interrupted;
    const QStringList names = folder.entryList({QStringLiteral("moves-*.journal")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        const std::optional<QUuid> batch = MoveJournal::batchOfFileName(name);
        if (!batch)
            continue;
        const QString path = folder.filePath(name);
        QFile file(path);
        std::optional<MoveJournal::Contents> contents;
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            if (file.error() == QFileDevice::NoError)
                contents = MoveJournal::decode(bytes);
        }
        if (contents && contents->header.batchID == *batch) {
            interrupted.append({path, std::move(*contents)});
            continue;
        }
        // Never trusted, never thrown away: kept aside for whoever wants to look.
        said.append(QStringLiteral("上次中断的文件移动记录无法读取，已保留为 ") + setJournalAside(path));
    }
    std::stable_sort(interrupted.begin(), interrupted.end(), [](const Interrupted& a, const Interrupted& b) {
        return a.contents.header.startedAt < b.contents.header.startedAt;
    });

    QList<UndoTransaction> undo = m_undoStack;
    for (const Interrupted& journal : std::as_const(interrupted)) {
        const MoveBatch batch = MoveJournal::verifiedMoves(journal.contents);
        if (batch.transaction.moves.isEmpty()) {
            // Nothing to undo; only the folders made before the first move, once more empty.
            (void)FolderPortalEngine::removeCreatedFolders(batch.createdFolders);
            (void)::unlink(filepaths::encoded(journal.path).constData());
            continue;
        }
        const UndoTransaction& transaction = batch.transaction;
        m_moveIdentities.insert(transaction.id, batch.identities);
        if (!batch.createdFolders.isEmpty())
            m_createdFolders.insert(transaction.id, batch.createdFolders);
        // Kept until the entry is undone, so that another crash before then still offers it.
        m_recoveredJournals.insert(transaction.id, journal.path);
        undo.append(transaction);
        said.append((journal.contents.header.kind == BatchKind::tidy ? QStringLiteral("上次整理被中断：已移动 ")
                                                                      : QStringLiteral("上次移动被中断：已移动 "))
                    + QString::number(transaction.moves.size()) + QStringLiteral(" 个项目（可撤销）"));
    }
    setUndoStack(std::move(undo));
    if (!said.isEmpty())
        setLastStatusMessage(said.join(u'；'));
}

QString MorvanteelStore::setJournalAside(const QString& path)
{
    const QString target = freeAsideName(QStringLiteral("broken-moves-"), QStringLiteral(".journal"));
    // Where it cannot be moved it stays as it is, and is named there.
    if (!FolderPortalEngine::performSafeMove(QUrl::fromLocalFile(path), QUrl::fromLocalFile(target)))
        return path;
    return target;
}

void MorvanteelStore::releaseRecoveredJournal(const QUuid& id)
{
    const auto journal = m_recoveredJournals.constFind(id);
    if (journal == m_recoveredJournals.constEnd())
        return;
    // A part that did not go back is still on the stack, under the same id.
    if (std::any_of(m_undoStack.cbegin(), m_undoStack.cend(), [&](const UndoTransaction& t) { return t.id == id; }))
        return;
    (void)::unlink(filepaths::encoded(*journal).constData());
    m_recoveredJournals.erase(journal);
}

void MorvanteelStore::forgetRecoveredJournals()
{
    for (const QString& path : std::as_const(m_recoveredJournals))
        (void)::unlink(filepaths::encoded(path).constData());
    m_recoveredJournals.clear();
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
    return moveJournalled(files, desktop, whereTheyWent + undoKeyHint());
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
    QList<PlannedMove> planned;
    planned.reserve(plan.matchedMoves.size());
    for (const DryRunMoveItem& item : plan.matchedMoves) {
        const auto source = filepaths::standardizedPath(item.sourcePath);
        const auto destination = filepaths::standardizedPath(item.proposedDestinationPath);
        if (!source || !destination)
            continue;
        if (const auto identity = FolderPortalEngine::fileIdentity(*source))
            planned.append(PlannedMove{*source, *destination, *identity});
    }
    const auto result = runJournalled(BatchKind::tidy, QString(), planned, [&](const FolderPortalEngine::MoveProgress* progress) {
        return SmartRulesEngine::executePlan(plan, progress);
    });
    if (!result) {
        setLastStatusMessage(journalRefusal(result.error()));
        return false;
    }
    return recordMoveResult(result.value(), tidySuffix()).moved();
}

namespace {

// One undo or redo: the newest transaction of `from` is reversed as far as it may and can go.
// Its reversed part goes onto `to`; a part that did not go back stays on `from`.
struct Reversal {
    QList<UndoTransaction> from;
    QList<UndoTransaction> to;
    QStringList skipped;
    std::optional<FolderPortalEngine::MoveError> error;
    // Why nothing was tried (the journal could not be written); the stacks are as they were.
    std::optional<platform::FileError> refusal;
    bool movedSome = false;
    QString label; // of the reversed transaction
};

// Runs a batch with its journal, as MorvanteelStore::runJournalled does.
using Journalled = std::function<Result<MoveResult, platform::FileError>(
    BatchKind, const QString& label, const QList<PlannedMove>&,
    const std::function<MoveResult(const FolderPortalEngine::MoveProgress*)>&)>;

// The stacks' entries keep beside them, by id, who each moved file is and which folders the
// batch made.
struct Kept {
    QHash<QUuid, QList<FileIdentity>>& identities;
    QHash<QUuid, QList<CreatedFolder>>& folders;
};

// The reversal runs with its journal, labelled `journalLabel`: should it be cut short, the next
// start offers to move the files back where the entry had them.
Reversal reverseNewest(QList<UndoTransaction> from, QList<UndoTransaction> to, Kept kept, const QDateTime& now,
                       const QString& journalLabel, const Journalled& journalled)
{
    Reversal reversal;
    const UndoTransaction transaction = from.constLast();
    reversal.label = transaction.label;
    const Checked checked = checkIdentities(transaction, kept.identities.value(transaction.id));
    reversal.skipped = checked.skipped;

    const auto ran = journalled(BatchKind::other, journalLabel, plannedReversal(checked),
                                [&](const FolderPortalEngine::MoveProgress* progress) {
                                    return FolderPortalEngine::undoTransaction(checked.runnable, progress);
                                });
    if (!ran) {
        reversal.refusal = ran.error();
        reversal.from = std::move(from);
        reversal.to = std::move(to);
        return reversal;
    }
    from.removeLast();
    kept.identities.remove(transaction.id);
    const MoveResult& result = ran.value();
    const MoveBatch* inverse = result ? &result.value() : &result.error().completed;
    // The folders the batch made go with it once the files are out of them; one that still holds
    // anything stays, with the part of the batch that stays.
    QList<CreatedFolder> made = kept.folders.take(transaction.id);
    const QStringList removed = FolderPortalEngine::removeCreatedFolders(made);
    made.removeIf([&](const CreatedFolder& folder) { return removed.contains(folder.path); });
    if (!result) {
        reversal.error = result.error().error;
        const Checked rest = leftOver(checked, inverse->transaction);
        if (!rest.runnable.moves.isEmpty()) {
            kept.identities.insert(rest.runnable.id, rest.identities);
            if (!made.isEmpty())
                kept.folders.insert(rest.runnable.id, made);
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
        kept.identities.insert(reversed.id, inverse->identities);
        if (!inverse->createdFolders.isEmpty())
            kept.folders.insert(reversed.id, inverse->createdFolders);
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
    const QUuid undoneID = m_undoStack.constLast().id;
    Reversal reversal = reverseNewest(m_undoStack, m_redoStack, {m_moveIdentities, m_createdFolders}, m_environment.now(),
                                      QStringLiteral("恢复：") + m_undoStack.constLast().label,
                                      std::bind_front(&MorvanteelStore::runJournalled, this));
    if (reversal.refusal) {
        setLastStatusMessage(QStringLiteral("撤销失败：") + journalRefusal(*reversal.refusal));
        return false;
    }
    setUndoStack(std::move(reversal.from));
    setRedoStack(std::move(reversal.to));
    releaseRecoveredJournal(undoneID);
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
    Reversal reversal = reverseNewest(m_redoStack, m_undoStack, {m_moveIdentities, m_createdFolders}, m_environment.now(),
                                      m_redoStack.constLast().label, std::bind_front(&MorvanteelStore::runJournalled, this));
    if (reversal.refusal) {
        setLastStatusMessage(QStringLiteral("重做失败：") + journalRefusal(*reversal.refusal));
        return false;
    }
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
