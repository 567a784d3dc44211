#pragma once

#include "base/Result.h"
#include "core/engine/PortalMoves.h"
#include "core/models/MoveRecords.h"
#include "platform/AtomicFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

// The record of a batch of file moves while it runs, kept in a file of its own beside the state
// file, so that a crash, a kill or a power cut part-way still leaves the way back: the next start
// finds the file, checks what it says against the disk and offers what did move for undo.
//
// The file is text, one record a line. Its first part says what is about to happen and is
// written whole before the first move; each move made and each folder made is then appended as
// a line of its own. Fields are separated by one blank; a path or a label is written as its
// bytes, with "%" and every byte that is a blank, a control character or DEL written as "%XX".
namespace mv::MoveJournal {

enum class BatchKind {
    tidy,  // a smart tidy
    other, // a drop, a move into a folder, an undo or a redo
};

// One move the batch is about to make: the source, where it is expected to arrive (a free name
// beside it when that is taken), and who the source is before the batch.
struct PlannedMove {
    QString source;
    QString destination;
    FolderPortalEngine::FileIdentity identity;

    bool operator==(const PlannedMove&) const = default;
};

struct Header {
    QUuid batchID;
    BatchKind kind = BatchKind::other;
    // The batch's label; empty for a move whose label follows from the moves made.
    QString label;
    QDateTime startedAt;
    QList<PlannedMove> planned;

    bool operator==(const Header&) const = default;
};

struct CompletedMove {
    MovedFilePair move;
    FolderPortalEngine::FileIdentity identity; // at the destination, right after the move

    bool operator==(const CompletedMove&) const = default;
};

// What a journal file says.
struct Contents {
    Header header;
    QList<CompletedMove> moves;
    QList<FolderPortalEngine::CreatedFolder> createdFolders;

    bool operator==(const Contents&) const = default;
};

// The file name of a batch's journal: "moves-<batch id>.journal"; and the batch id such a name
// holds, none for any other name.
QString fileName(const QUuid& batchID);
std::optional<QUuid> batchOfFileName(const QString& name);

QByteArray encodeHeader(const Header& header);
QByteArray movedLine(const MovedFilePair& move, const FolderPortalEngine::FileIdentity& identity);
QByteArray createdFolderLine(const FolderPortalEngine::CreatedFolder& folder);

// The journal's contents, read strictly. None when its first part is incomplete or anything in
// it cannot be read: another format or version, a line that does not parse, a path that is not
// absolute and plain or whose bytes are not exact text. A last line without its line feed (cut
// short by a kill or a power cut) is left out: everything before it stands.
std::optional<Contents> decode(QByteArrayView bytes);

// What of an interrupted batch is on disk as the journal says, as one batch to undo: each move
// recorded whose destination holds the file that was moved there, then each planned move without
// a record whose source file is found at its expected destination or at a free name that the
// move would have taken in that folder (for the destination's name or the source's), up to the
// first of those names that is free; and the folders recorded as made that are still those
// folders. The transaction has the batch's id and start time, and is labelled as the finished
// batch would have been.
FolderPortalEngine::MoveBatch verifiedMoves(const Contents& contents);

// The open journal of a running batch. Lines are appended as moves are made, each with one
// write: a kill loses none that was written. They reach the disk every few hundred lines and at
// the end, not each one: a tidy of thousands of files must not wait for the disk each file.
class Writer final {
public:
    using WriteFile = std::function<std::optional<platform::FileError>(const QString& path, const QByteArray& bytes)>;

    // Writes the header to `path` with `writeFile` (atomically, on disk with its folder before it
    // returns) and opens it for the lines to come. The error when either fails.
    static Result<std::unique_ptr<Writer>, platform::FileError> begin(const QString& path, const Header& header,
                                                                    const WriteFile& writeFile);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Appends each move and each folder made as the engine reports it.
    FolderPortalEngine::MoveProgress progress();
    void append(const QByteArray& line);

    // The batch has ended, whichever way: the journal goes, the history in memory takes over.
    void finish();

    const QString& path() const { return m_path; }

private:
    Writer(QString path, int fd) : m_path(std::move(path)), m_fd(fd) {}

    QString m_path;
    int m_fd = -1;
    int m_unsynced = 0;
};

} // namespace mv::MoveJournal
