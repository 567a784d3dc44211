#pragma once

#include "base/Result.h"
#include "core/models/MoveRecords.h"
#include "platform/RenameWithoutReplacing.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <variant>

// Moving the user's files into portal folders, and back again for undo and redo.
//
// Every move keeps an existing name intact: renames never replace (a dangling symlink holds
// its name too), a copy is made only between file systems and only into a fresh name, and a
// failed copy removes what it made and leaves the source alone. Every source of a batch is
// checked before the first one moves. A batch or an undo that fails part-way returns the
// record of what did move together with the error, so that the caller can still undo it.
namespace mv::FolderPortalEngine {

// The refusals of the move operations; each has the text shown to the user.
struct PortalOperationError final {
    enum class Kind {
        destinationNotDirectory,     // detail: the destination's path
        cannotMoveDirectoryIntoSelf, // detail: the folder's name
        nothingMoved,                // detail: empty
        unreadableName,              // detail: the names as listed, with U+FFFD, joined by "、"
    };

    Kind kind = Kind::nothingMoved;
    QString detail;

    [[nodiscard]] static PortalOperationError destinationNotDirectory(const QString& path);
    [[nodiscard]] static PortalOperationError cannotMoveDirectoryIntoSelf(const QString& folderName);
    [[nodiscard]] static PortalOperationError nothingMoved();
    [[nodiscard]] static PortalOperationError unreadableName(const QStringList& shownNames);

    // "目标路径不是有效文件夹：" + path, "不能将文件夹“" + name + "”移动到其自身或子目录中。",
    // "没有需要移动的文件。", or "文件名含有无法识别的字符，无法移动：" + names.
    QString errorDescription() const;

    bool operator==(const PortalOperationError&) const = default;
};

// The step of a move that the file system refused.
enum class FileOperation {
    createFolder, // creating the destination folder or a former parent folder
    move,         // the rename itself
    copy,         // the copy between file systems
    removeSource, // removing the source after a complete copy (the copy stays)
};

// A file-system failure: which step, the errno it gave and the path it was about.
struct FileSystemError final {
    FileOperation operation = FileOperation::move;
    int code = 0;
    QString path;

    // A Chinese sentence naming the step, the path and the reason.
    QString errorDescription() const;

    bool operator==(const FileSystemError&) const = default;
};

using MoveError = std::variant<PortalOperationError, FileSystemError>;

// The text the caller shows for either kind of error.
QString errorDescription(const MoveError& error);

// Who a moved file is, taken right after it reached its destination, so that a later undo
// can tell whether the destination still holds that same file. Directories report size 0.
// The birth time is what tells a file apart from a later one that was handed the same inode:
// an edit in place changes size and modification time but never the birth time. Some file
// systems keep none; there size and modification time have to stand in for it.
struct FileIdentity final {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNanoseconds = 0;             // since the epoch
    std::optional<qint64> birthNanoseconds;     // since the epoch; none where none is kept
    bool isDirectory = false;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of what is at `path` now (not following a final symlink); none when nothing is.
[[nodiscard]] std::optional<FileIdentity> fileIdentity(const QString& path);

// Whether `now` is still the file that `moved` was taken from. Device, inode and kind must
// agree; then the birth time decides when both have one (the file may have been edited since).
// Without it a file must also keep its size and modification time, as a freed inode goes to
// the next new file at once; a folder goes by its inode, as every entry added or removed
// inside it changes its time.
[[nodiscard]] bool isSameFile(const FileIdentity& now, const FileIdentity& moved);

// A folder a batch made because it was missing, with its identity right after, so that an undo
// removes that folder and never one that someone else made later under the same name.
struct CreatedFolder final {
    QString path;
    FileIdentity identity;

    bool operator==(const CreatedFolder&) const = default;
};

// A batch of performed moves: the transaction, and beside it the identity of each moved file
// at its destination (identities[i] belongs to transaction.moves[i]) and the folders the batch
// made, every level that was missing, outermost first. Both live only in memory; they are not
// part of the recorded transaction.
struct MoveBatch final {
    UndoTransaction transaction;
    QList<FileIdentity> identities;
    QList<CreatedFolder> createdFolders;
};

// Told of each step of a batch the moment it is made, for a record that must outlive a crash of
// the caller. Either callback may be empty.
struct MoveProgress final {
    std::function<void(const MovedFilePair& move, const FileIdentity& identity)> moved;
    std::function<void(const CreatedFolder& folder)> createdFolder;
};

// Appends a move just made to `batch`, with the moved item's identity at its destination, and
// tells `progress`: every batch records its moves this one way, so none escapes its journal.
void recordMove(MoveBatch& batch, MovedFilePair move, const FileIdentity& identity, const MoveProgress* progress);

// A batch that stopped: the error, and the moves made before it, which stay made. The
// transaction of `completed` may have no pairs.
struct MoveFailure final {
    MoveError error;
    MoveBatch completed;
};

using MoveResult = Result<MoveBatch, MoveFailure>;

// A free name in a folder.
struct UniqueDestination final {
    QUrl url;
    bool didRename = false;
};

// The first of `preferredFileName`, "base 2.ext", "base 3.ext", ... that nothing in `folder`
// holds (tested with lstat) and that is not in `reservedPaths`; its standardized path is
// added to `reservedPaths`. An empty URL for a folder without an exact path. The extension is the text after the last dot, except for a dot
// that begins the name or ends it: ".bashrc" becomes ".bashrc 2", "Photos.app" becomes
// "Photos 2.app", "archive.tar.gz" becomes "archive.tar 2.gz".
[[nodiscard]] UniqueDestination uniqueDestinationURL(const QUrl& folder, const QString& preferredFileName,
                                                     QSet<QString>& reservedPaths);

// The same choice of name in `folder`, a standardized absolute path, with `isTaken` in place of
// lstat: whether something is at a candidate's path. A plan that asks for many names in one
// folder answers from the folder's names read once. Sets `chosenPath`; true when renamed.
bool uniqueNameIn(const QString& folder, const QString& preferredFileName, QSet<QString>& reservedPaths,
                  const std::function<bool(const QString& path)>& isTaken, QString& chosenPath);

// Moves one item to `to`, which must be free. A rename when both are on one file system;
// between file systems a copy that keeps symlinks, permissions and times, then removal of
// the source. Refuses to put a folder into itself or below itself. The result is the
// identity of the item at `to`.
[[nodiscard]] Result<FileIdentity, MoveError> performSafeMove(const QUrl& from, const QUrl& to);

// Moves `sources` into `destinationDirectory`, creating that folder when it is missing.
// Missing sources, repeated sources and sources already in that folder are skipped; a
// taken name gets the next free one. The label is `label`, or "移动 " + name for one
// item, or "移动 " + n + " 个项目到 " + the folder's name for several.
// A source whose name is not exact text (filepaths::isPresentInexactItem) stays where it is: the
// others move, and the result is then an unreadableName failure naming it, beside the
// moves made.
// Each move and each folder made is told to `progress` as it happens.
[[nodiscard]] MoveResult moveFiles(const QList<QUrl>& sources, const QUrl& destinationDirectory,
                                   const std::optional<QString>& label = std::nullopt,
                                   const MoveProgress* progress = nullptr);

// Moves the files of `transaction` back, last first, and returns the inverse transaction,
// labelled "恢复：" + label. A pair whose file is gone is skipped; a former place that has
// been taken meanwhile gets the next free name beside it, and a former folder that is gone is
// made again (and recorded as made). Redo is the inverse of the inverse.
[[nodiscard]] MoveResult undoTransaction(const UndoTransaction& transaction, const MoveProgress* progress = nullptr);

// Makes the folder at the standardized absolute `path` with every missing parent. Each level
// made is appended to `created`, outermost first, and told to `progress`; a level someone else
// made meanwhile is not. 0, or the errno of the level that could not be made.
[[nodiscard]] int makeFolders(const QString& path, QList<CreatedFolder>& created,
                              const MoveProgress* progress = nullptr);

// Removes, deepest first, the folders of `created` (as makeFolders lists them) that are empty and
// still the very folders that were made; a folder holding anything, or another folder that took
// the name since, stays. Returns the paths removed.
QStringList removeCreatedFolders(const QList<CreatedFolder>& created);

// The label moveFiles gives a batch without one: "移动 " + name for one move, else "移动 " + n +
// " 个项目到 " + the last component of `destination`.
[[nodiscard]] QString defaultMoveLabel(const QList<MovedFilePair>& moves, const QString& destination);

// How a batch ends that left the files named in `unreadableNames` alone (shown names, whose
// bytes are not UTF-8): the batch itself when there are none; otherwise an unreadableName
// failure beside the moves made. A batch without moves fails with nothingMoved, or with
// unreadableName when such files were its only ones.
[[nodiscard]] MoveResult concludeBatch(MoveBatch batch, const QStringList& unreadableNames);

namespace detail {

// The moves' rename that never replaces, shared with the trash's restore.
using platform::NoReplaceSupport;
using platform::renameWithoutReplacing;

} // namespace detail

} // namespace mv::FolderPortalEngine
