// QtTest first: moc reads this file with C++17 predefines and stumbles on <concepts> otherwise.
#include <QtTest>

#include "base/FilePaths.h"
#include "core/engine/PortalMoves.h"
#include "core/engine/PortalScan.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mv;
using namespace Qt::StringLiterals;
using namespace mv::FolderPortalEngine;

// Registers FileIdentity with Qt's metatype system. QTest::addColumn<FileIdentity> and QFETCH in
// sameFileRules can only carry a type in their data rows once it is registered.
Q_DECLARE_METATYPE(mv::FolderPortalEngine::FileIdentity)

namespace {

// Turns a QString path into the local 8-bit bytes that QFile itself uses. The raw POSIX calls
// below then see the same name as Qt's file functions, for non-ASCII names such as 报告.pdf too.
QByteArray enc(const QString& path)
{
    return QFile::encodeName(path);
}

// QVERIFY2 and QCOMPARE inside this void helper record a failure and return from the helper only.
// The calling test keeps running and may report follow-on failures.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(content), content.size());
}

// Returns the marker text "<unreadable>" when the file cannot be opened. A comparison against the
// expected content then fails and shows that marker, instead of quietly comparing an empty array.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// mkpath creates every missing parent and also succeeds when the folder is already there.
void makeFolder(const QString& path)
{
    QVERIFY2(QDir().mkpath(path), qPrintable(path));
}

// symlink stores the target text as given, without resolving it. A relative target is read from
// the link's own folder, and a missing target leaves a dangling link.
void makeSymlink(const QString& target, const QString& path)
{
    QCOMPARE(::symlink(enc(target).constData(), enc(path).constData()), 0);
}

// lstat does not follow symlinks, so a dangling link counts as existing here. The tests rely on
// this to show that such a link holds its name.
bool exists(const QString& path)
{
    struct stat st;
    return ::lstat(enc(path).constData(), &st) == 0;
}

// Uses lstat as well, so the link itself is classified and not whatever it points to.
bool isSymlink(const QString& path)
{
    struct stat st;
    return ::lstat(enc(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// readlink writes no terminating zero, so the returned length bounds the QByteArray. An empty
// QString means the path could not be read as a link.
QString linkTarget(const QString& path)
{
    char buffer[4096];
    const ssize_t length = ::readlink(enc(path).constData(), buffer, sizeof buffer);
    return length < 0 ? QString() : QFile::decodeName(QByteArray(buffer, length));
}

// The stat is zero-initialised and the lstat result goes unchecked. A missing path therefore gives
// all-zero fields, which the comparisons in renameNeverReplaces rely on when the target was never
// made.
struct stat statOf(const QString& path)
{
    struct stat st{};
    ::lstat(enc(path).constData(), &st);
    return st;
}

// The same nanoseconds go into both the access and the modification time. AT_SYMLINK_NOFOLLOW sets
// the times of a symlink itself rather than of its target.
void setTimes(const QString& path, qint64 accessSeconds, qint64 modifiedSeconds, long nanoseconds)
{
    const timespec times[2] = {{time_t(accessSeconds), nanoseconds}, {time_t(modifiedSeconds), nanoseconds}};
    QCOMPARE(::utimensat(AT_FDCWD, enc(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// A folder in memory and one on disk: two file systems, for the moves that copy.
struct TwoFileSystems {
    // QTemporaryDir replaces the XXXXXX with random characters and removes the whole folder on
    // destruction. /dev/shm is normally a memory file system, separate from /tmp.
    QTemporaryDir shm{QStringLiteral("/dev/shm/morvanteel-moves-XXXXXX")};
    QTemporaryDir tmp{QStringLiteral("/tmp/morvanteel-moves-XXXXXX")};

    // Why the cross-device copy cannot be exercised here; null when it can.
    const char* whyNot() const
    {
        // The returned text goes straight into QSKIP, so a machine without both folders skips the
        // test instead of failing it.
        if (!shm.isValid() || !tmp.isValid())
            return "needs writable /dev/shm and /tmp";
        // With equal st_dev a rename between the two folders succeeds, and the engine's copy path
        // would never run.
        if (statOf(shm.path()).st_dev == statOf(tmp.path()).st_dev)
            return "/dev/shm and /tmp are one file system here; the cross-device copy is not exercised";
        return nullptr;
    }
};

// Each path goes through QUrl::fromLocalFile unchanged. A relative path stays relative, which lets
// the tests hand the engine unbound sources and destinations.
QList<QUrl> urls(const QStringList& paths)
{
    QList<QUrl> result;
    for (const QString& path : paths)
        result.append(QUrl::fromLocalFile(path));
    return result;
}

// std::get_if yields null when the error variant holds the other alternative. Tests can therefore
// check the kind with QVERIFY and then dereference.
const PortalOperationError* portalError(const MoveFailure& failure)
{
    return std::get_if<PortalOperationError>(&failure.error);
}

// Same as portalError, for the file-system branch carrying operation, errno code and path.
const FileSystemError* fileError(const MoveFailure& failure)
{
    return std::get_if<FileSystemError>(&failure.error);
}

// Used as the QVERIFY2 message, so a move that fails unexpectedly shows the engine's own error
// text in the test log.
QString describe(const MoveResult& result)
{
    return result.ok() ? QStringLiteral("ok") : errorDescription(result.error().error);
}

} // namespace

// Each private slot is a test function. A slot ending in _data fills the table of rows that the
// same-named slot then runs once per row.
class PortalMovesTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows give files already present, names already handed out, the preferred name, and the
    // expected name and rename flag.
    void uniqueName_data();
    void uniqueName();
    void reservedNamesAcrossOneBatch();
    void errorTexts();
    void batchLabels();
    void intoItself_data();
    void intoItself();
    void safeMoveRefusesFolderIntoItself();
    void fileAlreadyInPlace();
    void destinationChecks();
    void missingRepeatedAndForeignSourcesSkipped();
    void danglingSymlinkHoldsName();
    void crossDeviceKeepsTimesPermissionsAndSymlinks();
    void crossDeviceFailedCopyLeavesSourceUntouched();
    void crossDeviceMoveKilledAtAnyInstant();
    void abandonedPartialMovesAreClearedByTheNextMove();
    void undoAfterOriginalPlaceTaken();
    void undoRestoresLastMovedFirstAndRecreatesFolders();
    void undoOfVanishedFiles();
    void partialBatchStillUndoes();
    void partialUndoStillRedoes();
    void renameNeverReplaces_data();
    void renameNeverReplaces();
    void sameFileRules_data();
    void sameFileRules();
    void identityCarriesBirthTime();
    void batchesRecordTheFoldersTheyMake();
    void createdFoldersGoOnlyEmptyAndTheSame_data();
    void createdFoldersGoOnlyEmptyAndTheSame();
};

// Columns: entries made in the folder first, names reserved earlier in the batch, the name asked
// for, the name expected back, and whether it differs from the one asked for.
void PortalMovesTest::uniqueName_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("reserved");
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("didRename");

    // The first free of name, "base 2.ext", "base 3.ext"...; the extension follows the last
    // dot unless that dot begins or ends the name, and keeps its letter case; names given
    // out earlier in the batch (reserved) count as taken.
    QTest::newRow("free name kept") << QStringList() << QStringList() << "a.txt" << "a.txt" << false;
    // Both "a.txt" and "a 2.txt" are taken, so the counter moves on to 3 and gives "a 3.txt".
    QTest::newRow("a and a 2 taken") << QStringList{u"a.txt"_s, u"a 2.txt"_s} << QStringList() << "a.txt"
                                     << "a 3.txt" << true;
    // The trailing slash makes Photos.app a folder. A folder's name is split at its last dot just
    // like a file's, so the number goes before ".app".
    QTest::newRow("bundle folder") << QStringList{u"Photos.app/"_s} << QStringList() << "Photos.app"
                                   << "Photos 2.app" << true;
    QTest::newRow("bundle 2 taken too") << QStringList{u"Photos.app/"_s, u"Photos 2.app/"_s} << QStringList()
                                        << "Photos.app" << "Photos 3.app" << true;
    // The preferred name is already numbered, but its stem "Photos 2" is kept whole. The new
    // number is appended after it and not incremented, giving "Photos 2 2.app".
    QTest::newRow("Photos 2.app itself") << QStringList{u"Photos 2.app/"_s} << QStringList() << "Photos 2.app"
                                         << "Photos 2 2.app" << true;
    QTest::newRow("no extension") << QStringList{u"Makefile"_s} << QStringList() << "Makefile"
                                  << "Makefile 2" << true;
    QTest::newRow("folder without extension") << QStringList{u"Assets/"_s} << QStringList() << "Assets"
                                              << "Assets 2" << true;
    // The only dot begins the name, so there is no extension and the number goes at the end:
    // ".bashrc 2".
    QTest::newRow("dot file") << QStringList{u".bashrc"_s} << QStringList() << ".bashrc" << ".bashrc 2" << true;
    // The last dot here is not the leading one, so ".json" is the extension and ".config" the
    // stem.
    QTest::newRow("dot file with extension") << QStringList{u".config.json"_s} << QStringList() << ".config.json"
                                             << ".config 2.json" << true;
    // Only the last dot counts: the stem is "archive.tar" and the extension ".gz".
    QTest::newRow("two dots") << QStringList{u"archive.tar.gz"_s} << QStringList() << "archive.tar.gz"
                              << "archive.tar 2.gz" << true;
    // A dot that ends the name gives no extension, so the number follows the whole name: "file.
    // 2".
    QTest::newRow("trailing dot") << QStringList{u"file."_s} << QStringList() << "file." << "file. 2" << true;
    // A non-ASCII stem and an upper-case extension come through unchanged.
    QTest::newRow("upper-case extension") << QStringList{u"报告.PDF"_s} << QStringList() << "报告.PDF"
                                          << "报告 2.PDF" << true;
    // The trailing @ makes a link to a missing "nowhere". A name held by a dangling link is still
    // taken.
    QTest::newRow("dangling symlink holds it") << QStringList{u"link.txt@"_s} << QStringList() << "link.txt"
                                               << "link 2.txt" << true;
    // Nothing is on disk, yet a reserved path alone makes the name taken.
    QTest::newRow("reserved only") << QStringList() << QStringList{u"notes.md"_s} << "notes.md"
                                   << "notes 2.md" << true;
    // "notes.md" is on disk and "notes 2.md" is reserved; both sources count together, leaving
    // "notes 3.md".
    QTest::newRow("reserved and on disk") << QStringList{u"notes.md"_s} << QStringList{u"notes 2.md"_s}
                                          << "notes.md" << "notes 3.md" << true;
}

// Builds the row's entries in a fresh folder, asks for a name, and checks both the answer and its
// side effect on the reserved set.
void PortalMovesTest::uniqueName()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, reserved);
    QFETCH(QString, preferred);
    QFETCH(QString, expected);
    QFETCH(bool, didRename);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // "name/" is a folder, "name@" a dangling symlink, anything else a file.
    for (const QString& entry : existing) {
        if (entry.endsWith(u'/'))
            makeFolder(dir.filePath(entry.chopped(1)));
        else if (entry.endsWith(u'@'))
            makeSymlink(dir.filePath(QStringLiteral("nowhere")), dir.filePath(entry.chopped(1)));
        else
            writeFile(dir.filePath(entry), "x");
    }
    // The reserved set holds full paths, not bare names, so each reserved name is joined to the
    // folder.
    QSet<QString> reservedPaths;
    for (const QString& name : reserved)
        reservedPaths.insert(dir.filePath(name));

    // reservedPaths is passed so the function can both read and add to it, as the checks below
    // show.
    const UniqueDestination result = uniqueDestinationURL(QUrl::fromLocalFile(dir.path()), preferred, reservedPaths);
    QCOMPARE(result.url.toLocalFile(), dir.filePath(expected));
    QCOMPARE(result.didRename, didRename);
    // The chosen path is added to the reserved set. A later call in the same batch therefore
    // cannot hand out the same name again.
    QVERIFY(reservedPaths.contains(dir.filePath(expected)));
    // Only a name is chosen; nothing is created at it on disk.
    QVERIFY(!exists(dir.filePath(expected)));
}

void PortalMovesTest::reservedNamesAcrossOneBatch()
{
    // Two notes.md from different folders land as notes.md and notes 2.md, though neither
    // existed in the target before.
    QTemporaryDir dir;
    // Two files with one name in different folders, moved together into a folder that does not
    // exist yet.
    const QString one = dir.filePath(u"one/notes.md"_s);
    const QString two = dir.filePath(u"two/notes.md"_s);
    makeFolder(dir.filePath(u"one"_s));
    makeFolder(dir.filePath(u"two"_s));
    writeFile(one, "first");
    writeFile(two, "second");
    const QString target = dir.filePath(u"target"_s);

    // The target folder is created by moveFiles. Both names are free on disk, so only the
    // reservation from the first move pushes the second to "notes 2.md".
    const MoveResult result = moveFiles(urls({one, two}), QUrl::fromLocalFile(target));
    QVERIFY2(result.ok(), qPrintable(describe(result)));
    // Moves are recorded in the order the sources were given, each as a pair of source and
    // destination path.
    const auto& moves = result.value().transaction.moves;
    QCOMPARE(moves.size(), 2);
    QCOMPARE(moves[0], (MovedFilePair{one, target + u"/notes.md"_s}));
    QCOMPARE(moves[1], (MovedFilePair{two, target + u"/notes 2.md"_s}));
    QCOMPARE(readFile(target + u"/notes.md"_s), QByteArray("first"));
    QCOMPARE(readFile(target + u"/notes 2.md"_s), QByteArray("second"));
    // A rename keeps the file itself: the identity at the destination is the same inode.
    QCOMPARE(result.value().identities.size(), 2);
    // identities runs parallel to moves by index. fileIdentity returns an optional-like value,
    // dereferenced here because the file surely exists.
    QCOMPARE(result.value().identities[1], *fileIdentity(target + u"/notes 2.md"_s));
}

void PortalMovesTest::errorTexts()
{
    // The user-facing texts are fixed Chinese strings. These checks pin each kind of error to its
    // exact wording and show where the path or folder name is placed.
    QCOMPARE(PortalOperationError::destinationNotDirectory(QStringLiteral("/x/a.txt")).errorDescription(),
             QStringLiteral("目标路径不是有效文件夹：/x/a.txt"));
    QCOMPARE(PortalOperationError::cannotMoveDirectoryIntoSelf(QStringLiteral("Work")).errorDescription(),
             QStringLiteral("不能将文件夹“Work”移动到其自身或子目录中。"));
    QCOMPARE(PortalOperationError::nothingMoved().errorDescription(), QStringLiteral("没有需要移动的文件。"));
    // A FileSystemError is formatted from its operation, errno code and path. EACCES becomes the
    // phrase for insufficient permission.
    QCOMPARE(errorDescription(MoveError(FileSystemError{FileOperation::move, EACCES, QStringLiteral("/x/a")})),
             QStringLiteral("无法移动“/x/a”：权限不足。"));
    // removeSource is the case where the copy has landed but the original could not be deleted;
    // EROFS adds the read-only file system phrase.
    QCOMPARE(errorDescription(MoveError(FileSystemError{FileOperation::removeSource, EROFS, QStringLiteral("/m/a")})),
             QStringLiteral("已复制到目标位置，但无法删除原项目“/m/a”：文件系统是只读的。"));
}

void PortalMovesTest::batchLabels()
{
    QTemporaryDir dir;
    // Each file's content is its own name, which is enough to tell them apart.
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        writeFile(dir.filePath(QString::fromUtf8(name)), name);

    // The destination "下载" does not exist yet and is created by the first move.
    const MoveResult one = moveFiles(urls({dir.filePath(u"a.txt"_s)}), QUrl::fromLocalFile(dir.filePath(u"下载"_s)));
    QVERIFY2(one.ok(), qPrintable(describe(one)));
    // A batch of one item is labelled with that item's file name.
    QCOMPARE(one.value().transaction.label, QStringLiteral("移动 a.txt"));
    // Every batch gets a non-null id and a valid timestamp, which an undo history can key on.
    QVERIFY(!one.value().transaction.id.isNull());
    QVERIFY(one.value().transaction.timestamp.isValid());

    const MoveResult two = moveFiles(urls({dir.filePath(u"b.txt"_s), dir.filePath(u"c.txt"_s)}),
                                     QUrl::fromLocalFile(dir.filePath(u"下载"_s)));
    QVERIFY2(two.ok(), qPrintable(describe(two)));
    // Several items give a label with their count and the destination folder's own name, not its
    // full path.
    QCOMPARE(two.value().transaction.label, QStringLiteral("移动 2 个项目到 下载"));
    // Each call starts a new transaction with its own id.
    QVERIFY(two.value().transaction.id != one.value().transaction.id);

    // The optional third argument replaces the generated label as given.
    const MoveResult given = moveFiles(urls({dir.filePath(u"d.txt"_s)}), QUrl::fromLocalFile(dir.filePath(u"下载"_s)),
                                       QStringLiteral("整理"));
    QVERIFY2(given.ok(), qPrintable(describe(given)));
    QCOMPARE(given.value().transaction.label, QStringLiteral("整理"));
}

void PortalMovesTest::intoItself_data()
{
    // Each row names a destination relative to the test folder and whether moving the Work folder
    // there must be refused.
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("refused");

    // A folder may go neither into itself nor anywhere below itself, however the destination
    // is spelt (symlinks, "..", a subfolder that does not exist yet); a destination that only
    // shares a prefix of the name is another folder.
    QTest::newRow("into itself") << "Work" << true;
    QTest::newRow("into its child") << "Work/Sub" << true;
    QTest::newRow("into a missing grandchild") << "Work/Sub/New/Deeper" << true;
    // "link" points at Work, so link/Sub is inside Work once the link is resolved.
    QTest::newRow("through a symlink") << "link/Sub" << true;
    // "Workshop/../Work/Sub" cleans to Work/Sub, so the ".." must be resolved before containment
    // is judged.
    QTest::newRow("with dot-dot") << "Workshop/../Work/Sub" << true;
    // "Workshop" starts with the letters "Work" but is a sibling folder. Containment is judged by
    // whole path components, not by a string prefix.
    QTest::newRow("shared prefix") << "Workshop" << false;
    // A missing destination that only shares a prefix is created and used like any other.
    QTest::newRow("missing, shared prefix") << "Work2/New" << false;
}

void PortalMovesTest::intoItself()
{
    QFETCH(QString, destination);
    QFETCH(bool, refused);

    QTemporaryDir dir;
    makeFolder(dir.filePath(u"Work/Sub"_s));
    makeFolder(dir.filePath(u"Workshop"_s));
    // The link's target is Work's absolute path, so it resolves from anywhere.
    makeSymlink(dir.filePath(u"Work"_s), dir.filePath(u"link"_s));
    writeFile(dir.filePath(u"Work/plan.txt"_s), "plan");
    writeFile(dir.filePath(u"loose.txt"_s), "loose");

    // The loose file comes first: a refusal must leave it where it was.
    const MoveResult result = moveFiles(urls({dir.filePath(u"loose.txt"_s), dir.filePath(u"Work"_s)}),
                                        QUrl::fromLocalFile(dir.path() + u'/' + destination));
    // A refused batch is checked for its error kind and text, and for having changed nothing on
    // disk.
    if (refused) {
        QVERIFY(!result.ok());
        const PortalOperationError* error = portalError(result.error());
        QVERIFY2(error, qPrintable(describe(result)));
        QCOMPARE(error->kind, PortalOperationError::Kind::cannotMoveDirectoryIntoSelf);
        QCOMPARE(error->errorDescription(), QStringLiteral("不能将文件夹“Work”移动到其自身或子目录中。"));
        // The refusal comes before any move, so even the loose file listed first was not moved and
        // the completed batch is empty.
        QVERIFY(result.error().completed.transaction.moves.isEmpty());
        QCOMPARE(readFile(dir.filePath(u"loose.txt"_s)), QByteArray("loose"));
        QCOMPARE(readFile(dir.filePath(u"Work/plan.txt"_s)), QByteArray("plan"));
        // For the missing-grandchild row no folders were created either, so the check precedes
        // making the destination.
        QVERIFY(!exists(dir.filePath(u"Work/Sub/New"_s)));
    } else {
        QVERIFY2(result.ok(), qPrintable(describe(result)));
        // cleanPath strips any "." and ".." from the row's destination so the expected paths
        // match.
        const QString target = QDir::cleanPath(dir.path() + u'/' + destination);
        QCOMPARE(result.value().transaction.moves.size(), 2);
        QCOMPARE(readFile(target + u"/Work/plan.txt"_s), QByteArray("plan"));
        QCOMPARE(readFile(target + u"/loose.txt"_s), QByteArray("loose"));
        // Work moved whole, contents included, into the sibling destination.
        QVERIFY(!exists(dir.filePath(u"Work"_s)));
    }
}

void PortalMovesTest::safeMoveRefusesFolderIntoItself()
{
    // The single move is used on its own by the smart tidy, without the batch's checks.
    QTemporaryDir dir;
    makeFolder(dir.filePath(u"Work/Sub"_s));
    // performSafeMove takes the full destination path of the item, here Work/Sub/Work, and not the
    // folder it goes into.
    const auto result = performSafeMove(QUrl::fromLocalFile(dir.filePath(u"Work"_s)),
                                        QUrl::fromLocalFile(dir.filePath(u"Work/Sub/Work"_s)));
    QVERIFY(!result.ok());
    // Here result.error() is the error itself; there is no completed batch around it as with
    // moveFiles.
    QCOMPARE(errorDescription(result.error()), QStringLiteral("不能将文件夹“Work”移动到其自身或子目录中。"));
    // The refused move leaves the tree as it was and creates nothing at the destination.
    QVERIFY(exists(dir.filePath(u"Work/Sub"_s)));
    QVERIFY(!exists(dir.filePath(u"Work/Sub/Work"_s)));
}

void PortalMovesTest::fileAlreadyInPlace()
{
    QTemporaryDir dir;
    makeFolder(dir.filePath(u"portal"_s));
    makeFolder(dir.filePath(u"other"_s));
    writeFile(dir.filePath(u"portal/a.txt"_s), "here");
    writeFile(dir.filePath(u"other/b.txt"_s), "there");
    // "alias" reaches the same portal folder through a symlink.
    makeSymlink(dir.filePath(u"portal"_s), dir.filePath(u"alias"_s));

    // Alone, a file already in the portal is nothing to move.
    const MoveResult alone = moveFiles(urls({dir.filePath(u"portal/a.txt"_s)}), QUrl::fromLocalFile(dir.filePath(u"portal"_s)));
    // A batch in which every source is already in place is reported as nothingMoved instead of
    // succeeding empty.
    QVERIFY(!alone.ok());
    QCOMPARE(errorDescription(alone.error().error), QStringLiteral("没有需要移动的文件。"));

    // Reached through a symlinked path it is still in place, and is not renamed beside itself.
    const MoveResult aliased = moveFiles(urls({dir.filePath(u"alias/a.txt"_s)}), QUrl::fromLocalFile(dir.filePath(u"portal"_s)));
    QVERIFY(!aliased.ok());
    QVERIFY(portalError(aliased.error()));
    QCOMPARE(portalError(aliased.error())->kind, PortalOperationError::Kind::nothingMoved);

    // Beside a file that does move, it is skipped.
    const MoveResult mixed = moveFiles(urls({dir.filePath(u"portal/a.txt"_s), dir.filePath(u"other/b.txt"_s)}),
                                       QUrl::fromLocalFile(dir.filePath(u"portal"_s)));
    QVERIFY2(mixed.ok(), qPrintable(describe(mixed)));
    // Only b.txt moves. The label counts what moved, so it names b.txt alone and not a two-item
    // batch.
    QCOMPARE(mixed.value().transaction.moves,
             (QList<MovedFilePair>{{dir.filePath(u"other/b.txt"_s), dir.filePath(u"portal/b.txt"_s)}}));
    QCOMPARE(mixed.value().transaction.label, QStringLiteral("移动 b.txt"));
    QCOMPARE(readFile(dir.filePath(u"portal/a.txt"_s)), QByteArray("here"));
    // The skipped file was not copied or renamed beside itself.
    QVERIFY(!exists(dir.filePath(u"portal/a 2.txt"_s)));
}

void PortalMovesTest::destinationChecks()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"a.txt"_s), "a");
    writeFile(dir.filePath(u"plain"_s), "not a folder");
    makeSymlink(dir.filePath(u"nowhere"_s), dir.filePath(u"dangling"_s));

    // An existing regular file and a dangling symlink are both refused as destinations, with a
    // message ending in that path, and the source stays put.
    for (const QString& name : {u"plain"_s, u"dangling"_s}) {
        const MoveResult result = moveFiles(urls({dir.filePath(u"a.txt"_s)}), QUrl::fromLocalFile(dir.filePath(name)));
        QVERIFY(!result.ok());
        QCOMPARE(errorDescription(result.error().error), QStringLiteral("目标路径不是有效文件夹：") + dir.filePath(name));
        QCOMPARE(readFile(dir.filePath(u"a.txt"_s)), QByteArray("a"));
    }

    // A relative destination is unbound: nothing is created under the working directory.
    const MoveResult relative = moveFiles(urls({dir.filePath(u"a.txt"_s)}), QUrl::fromLocalFile(u"relative-target"_s));
    QVERIFY(!relative.ok());
    QVERIFY(portalError(relative.error()));
    QCOMPARE(portalError(relative.error())->kind, PortalOperationError::Kind::destinationNotDirectory);
    // The check looks in the current working directory because that is where a relative path would
    // otherwise have landed.
    QVERIFY(!QFileInfo::exists(QDir::current().filePath(u"relative-target"_s)));

    // A missing destination is created with its missing parents.
    const MoveResult created = moveFiles(urls({dir.filePath(u"a.txt"_s)}), QUrl::fromLocalFile(dir.filePath(u"new/deeper"_s)));
    QVERIFY2(created.ok(), qPrintable(describe(created)));
    QCOMPARE(readFile(dir.filePath(u"new/deeper/a.txt"_s)), QByteArray("a"));

    // A destination whose parent is a regular file cannot be created.
    writeFile(dir.filePath(u"b.txt"_s), "b");
    // "plain" is a regular file, so making "plain/sub" fails. This is a FileSystemError with the
    // createFolder operation, unlike the destinationNotDirectory refusal for an existing
    // non-folder.
    const MoveResult blocked = moveFiles(urls({dir.filePath(u"b.txt"_s)}), QUrl::fromLocalFile(dir.filePath(u"plain/sub"_s)));
    QVERIFY(!blocked.ok());
    QVERIFY2(fileError(blocked.error()), qPrintable(describe(blocked)));
    QCOMPARE(fileError(blocked.error())->operation, FileOperation::createFolder);
    QCOMPARE(readFile(dir.filePath(u"b.txt"_s)), QByteArray("b"));
}

void PortalMovesTest::missingRepeatedAndForeignSourcesSkipped()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"a.txt"_s), "a");
    const QString target = dir.filePath(u"target"_s);

    // A batch whose only source is missing moves nothing, and the target folder is not created for
    // it.
    const MoveResult none = moveFiles(urls({dir.filePath(u"gone.txt"_s)}), QUrl::fromLocalFile(target));
    QVERIFY(!none.ok());
    QCOMPARE(portalError(none.error())->kind, PortalOperationError::Kind::nothingMoved);
    // The folder is made only once there is something to move.
    QVERIFY(!exists(target));

    // "./a.txt" names the same file as "a.txt", so it is a duplicate. The missing gone.txt is
    // dropped silently.
    QList<QUrl> sources = urls({dir.filePath(u"gone.txt"_s), dir.filePath(u"a.txt"_s), dir.filePath(u"./a.txt"_s)});
    // A non-file URL is not a local source and is skipped.
    sources.append(QUrl(QStringLiteral("https://example.invalid/a.txt")));
    // A relative local path is unbound and is skipped as well.
    sources.append(QUrl::fromLocalFile(QStringLiteral("a.txt")));
    const MoveResult result = moveFiles(sources, QUrl::fromLocalFile(target));
    QVERIFY2(result.ok(), qPrintable(describe(result)));
    // Of the five sources exactly one move is recorded.
    QCOMPARE(result.value().transaction.moves,
             (QList<MovedFilePair>{{dir.filePath(u"a.txt"_s), target + u"/a.txt"_s}}));
    // The duplicate was not moved a second time under a renamed form.
    QVERIFY(!exists(target + u"/a 2.txt"_s));
}

void PortalMovesTest::danglingSymlinkHoldsName()
{
    QTemporaryDir dir;
    makeFolder(dir.filePath(u"portal"_s));
    // The relative target resolves from the portal folder to a missing nowhere.txt beside it, so
    // portal/a.txt is a dangling link.
    makeSymlink(QStringLiteral("../nowhere.txt"), dir.filePath(u"portal/a.txt"_s));
    writeFile(dir.filePath(u"a.txt"_s), "real");
    // A dangling link used as a source, to show that it moves as a link.
    makeSymlink(QStringLiteral("missing-target"), dir.filePath(u"loose-link"_s));

    // The file arriving under a dangling symlink's name takes the next name; a dangling
    // symlink is itself something to move, and moves as a symlink.
    const MoveResult result = moveFiles(urls({dir.filePath(u"a.txt"_s), dir.filePath(u"loose-link"_s)}),
                                        QUrl::fromLocalFile(dir.filePath(u"portal"_s)));
    QVERIFY2(result.ok(), qPrintable(describe(result)));
    QCOMPARE(result.value().transaction.moves,
             (QList<MovedFilePair>{{dir.filePath(u"a.txt"_s), dir.filePath(u"portal/a 2.txt"_s)},
                                   {dir.filePath(u"loose-link"_s), dir.filePath(u"portal/loose-link"_s)}}));
    // The dangling link in the portal was neither followed nor replaced.
    QVERIFY(isSymlink(dir.filePath(u"portal/a.txt"_s)));
    QCOMPARE(linkTarget(dir.filePath(u"portal/a.txt"_s)), QStringLiteral("../nowhere.txt"));
    QCOMPARE(readFile(dir.filePath(u"portal/a 2.txt"_s)), QByteArray("real"));
    QVERIFY(isSymlink(dir.filePath(u"portal/loose-link"_s)));

    // On the way back, a dangling symlink at the former place holds that name too.
    makeSymlink(QStringLiteral("elsewhere"), dir.filePath(u"a.txt"_s));
    // Undoing a transaction gives another MoveResult whose transaction holds the reverse moves.
    const MoveResult undone = undoTransaction(result.value().transaction);
    QVERIFY2(undone.ok(), qPrintable(describe(undone)));
    // The undo walks the moves backwards, so loose-link goes first. a 2.txt cannot return to
    // "a.txt", which the new link holds, and takes "a 2.txt" in its old folder.
    QCOMPARE(undone.value().transaction.moves,
             (QList<MovedFilePair>{{dir.filePath(u"portal/loose-link"_s), dir.filePath(u"loose-link"_s)},
                                   {dir.filePath(u"portal/a 2.txt"_s), dir.filePath(u"a 2.txt"_s)}}));
    // The link that held the name was not touched.
    QCOMPARE(linkTarget(dir.filePath(u"a.txt"_s)), QStringLiteral("elsewhere"));
    QCOMPARE(readFile(dir.filePath(u"a 2.txt"_s)), QByteArray("real"));
}

void PortalMovesTest::crossDeviceKeepsTimesPermissionsAndSymlinks()
{
    // Skips when /dev/shm and /tmp are missing or on one device, since the copy path would not
    // run.
    const TwoFileSystems devices;
    if (const char* why = devices.whyNot())
        QSKIP(why);
    const QTemporaryDir& shm = devices.shm;
    const QTemporaryDir& tmp = devices.tmp;

    // A loose file and a folder tree with a relative and a dangling symlink, odd permissions
    // and times set after the contents (as adding entries changes a folder's times).
    const QString file = shm.filePath(u"报告.pdf"_s);
    writeFile(file, "report body");
    // Unusual modes and times make a copy that loses them detectable.
    QCOMPARE(::chmod(enc(file).constData(), 0640), 0);
    // The nanosecond part goes into the identity check further down.
    setTimes(file, 1000000000, 981173106, 123456789);
    const QString tree = shm.filePath(u"Project"_s);
    makeFolder(tree + u"/src"_s);
    writeFile(tree + u"/src/run.sh"_s, "#!/bin/sh\necho hi\n");
    QCOMPARE(::chmod(enc(tree + u"/src/run.sh"_s).constData(), 0755), 0);
    setTimes(tree + u"/src/run.sh"_s, 1100000000, 1000000001, 5);
    makeSymlink(QStringLiteral("src/run.sh"), tree + u"/latest"_s);
    makeSymlink(QStringLiteral("/nonexistent/target"), tree + u"/broken"_s);
    // Sets the times of the symlink itself, so the copy must also carry the link's own times.
    setTimes(tree + u"/latest"_s, 1200000000, 1200000002, 0);
    // The folder's mode and times are set after its last entry is made.
    QCOMPARE(::chmod(enc(tree + u"/src"_s).constData(), 0750), 0);
    setTimes(tree + u"/src"_s, 1300000000, 1300000003, 7);
    QCOMPARE(::chmod(enc(tree).constData(), 0711), 0);
    setTimes(tree, 1400000000, 1400000004, 9);

    // Snapshots taken before the move; the copies are compared field by field against them.
    const struct stat fileBefore = statOf(file);
    const struct stat scriptBefore = statOf(tree + u"/src/run.sh"_s);
    const struct stat srcBefore = statOf(tree + u"/src"_s);
    const struct stat treeBefore = statOf(tree);
    const struct stat linkBefore = statOf(tree + u"/latest"_s);

    // The file and the folder are moved in one batch across the two file systems.
    const MoveResult result = moveFiles(urls({file, tree}), QUrl::fromLocalFile(tmp.path()));
    QVERIFY2(result.ok(), qPrintable(describe(result)));
    QCOMPARE(result.value().transaction.moves.size(), 2);
    // After a successful copy the sources are removed.
    QVERIFY(!exists(file));
    QVERIFY(!exists(tree));

    // QCOMPARE inside the lambda only returns from the lambda. Access nanoseconds are left out of
    // the comparison.
    const auto sameTimesAndMode = [](const struct stat& before, const struct stat& after) {
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        QCOMPARE(after.st_atim.tv_sec, before.st_atim.tv_sec);
    };
    const QString movedFile = tmp.filePath(u"报告.pdf"_s);
    const QString movedTree = tmp.filePath(u"Project"_s);
    // Times first: reading the contents below may update the access times.
    sameTimesAndMode(fileBefore, statOf(movedFile));
    sameTimesAndMode(scriptBefore, statOf(movedTree + u"/src/run.sh"_s));
    sameTimesAndMode(srcBefore, statOf(movedTree + u"/src"_s));
    sameTimesAndMode(treeBefore, statOf(movedTree));
    QCOMPARE(readFile(movedFile), QByteArray("report body"));
    QCOMPARE(readFile(movedTree + u"/src/run.sh"_s), QByteArray("#!/bin/sh\necho hi\n"));
    QVERIFY(isSymlink(movedTree + u"/latest"_s));
    QCOMPARE(linkTarget(movedTree + u"/latest"_s), QStringLiteral("src/run.sh"));
    // Only the link's modification seconds are compared.
    QCOMPARE(statOf(movedTree + u"/latest"_s).st_mtim.tv_sec, linkBefore.st_mtim.tv_sec);
    QVERIFY(isSymlink(movedTree + u"/broken"_s));
    // The dangling absolute link is copied as a link with its text intact, not skipped or
    // followed.
    QCOMPARE(linkTarget(movedTree + u"/broken"_s), QStringLiteral("/nonexistent/target"));

    // The identity is the copy's, on the new file system.
    QCOMPARE(result.value().identities[0], *fileIdentity(movedFile));
    // The reported identity is on the destination device, proving it describes the copy and not
    // the vanished source.
    QCOMPARE(result.value().identities[0].device, quint64(statOf(tmp.path()).st_dev));
    // Modification time as total nanoseconds: 981173106 s × 1000000000 + 123456789 ns.
    QCOMPARE(result.value().identities[0].modifiedNanoseconds, 981173106LL * 1000000000 + 123456789);

    // And back across again.
    const MoveResult undone = undoTransaction(result.value().transaction);
    QVERIFY2(undone.ok(), qPrintable(describe(undone)));
    // (The reads above touched the access times, so only the modification times compare.)
    QCOMPARE(statOf(file).st_mode, fileBefore.st_mode);
    // The nanosecond part of the modification time also survives the second crossing.
    QCOMPARE(statOf(file).st_mtim.tv_nsec, fileBefore.st_mtim.tv_nsec);
    QCOMPARE(statOf(file).st_mtim.tv_sec, fileBefore.st_mtim.tv_sec);
    QCOMPARE(statOf(tree).st_mtim.tv_sec, treeBefore.st_mtim.tv_sec);
    QCOMPARE(readFile(file), QByteArray("report body"));
    // The copies at the destination are removed once they are back.
    QVERIFY(!exists(movedTree));
}

void PortalMovesTest::crossDeviceFailedCopyLeavesSourceUntouched()
{
    const TwoFileSystems devices;
    if (const char* why = devices.whyNot())
        QSKIP(why);
    const QTemporaryDir& shm = devices.shm;
    const QTemporaryDir& tmp = devices.tmp;

    // A socket cannot be carried to another file system, so the folder holding one fails
    // part-way through its copy.
    writeFile(shm.filePath(u"first.txt"_s), "first");
    const QString tree = shm.filePath(u"Runtime"_s);
    makeFolder(tree + u"/a"_s);
    writeFile(tree + u"/a/data.txt"_s, "data");
    const QString socketPath = tree + u"/zz.sock"_s;
    // Binding a Unix socket to a path creates a socket entry on the file system. That entry stays
    // after the descriptor is closed.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = enc(socketPath);
    // sun_path must hold the name plus the terminating zero, which the {} initialisation already
    // supplies.
    QVERIFY(size_t(socketName.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
    QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    writeFile(shm.filePath(u"last.txt"_s), "last");

    // Order matters: first.txt moves, the socket folder fails, and last.txt is never reached.
    const MoveResult result = moveFiles(urls({shm.filePath(u"first.txt"_s), tree, shm.filePath(u"last.txt"_s)}),
                                        QUrl::fromLocalFile(tmp.path()));
    QVERIFY(!result.ok());
    const FileSystemError* error = fileError(result.error());
    QVERIFY2(error, qPrintable(describe(result)));
    // The copy of the socket fails with EOPNOTSUPP. This is reported as a copy error, not as a
    // move or removal.
    QCOMPARE(error->operation, FileOperation::copy);
    QCOMPARE(error->code, EOPNOTSUPP);

    // The partial copy is gone, the source folder whole, the later file not tried.
    QVERIFY(!exists(tmp.filePath(u"Runtime"_s)));
    // Hidden and System entries are included, so no hidden partial copy or socket can linger
    // unseen in the destination.
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList{u"first.txt"_s});
    QCOMPARE(readFile(tree + u"/a/data.txt"_s), QByteArray("data"));
    // The source folder keeps every entry, the socket included.
    QVERIFY(exists(socketPath));
    QCOMPARE(readFile(shm.filePath(u"last.txt"_s)), QByteArray("last"));
    // What did move is returned for the caller to record.
    QCOMPARE(result.error().completed.transaction.moves,
             (QList<MovedFilePair>{{shm.filePath(u"first.txt"_s), tmp.filePath(u"first.txt"_s)}}));
    QCOMPARE(result.error().completed.transaction.label, QStringLiteral("移动 first.txt"));
}

namespace {

// A content that a cut copy cannot pass for: every byte depends on its offset.
QByteArray patterned(qsizetype size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed + i / 4093) % 251);
    return bytes;
}

// Sorted by name and includes hidden and system entries, so the expected lists can be compared
// directly.
QStringList everythingIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// Moves `sources` into `destination` in a child process and kills it after `delay`
// microseconds (never, when negative); the time the child ran.
qint64 moveInChild(const QStringList& sources, const QString& destination, qint64 delay)
{
    // The timer runs across the fork and the wait, so the return value covers the child's whole
    // life seen from the parent.
    QElapsedTimer timer;
    timer.start();
    // The move runs in a separate process so it can be killed with SIGKILL at an arbitrary moment
    // without harming the test process.
    const pid_t child = ::fork();
    // _exit ends the child without running atexit handlers or static destructors inherited from
    // the test process. The exit status is not read by the parent.
    if (child == 0) {
        const MoveResult result = mv::FolderPortalEngine::moveFiles(urls(sources), QUrl::fromLocalFile(destination));
        ::_exit(result.ok() ? 0 : 1);
    }
    // A failed fork returns -1 without waiting.
    if (child < 0)
        return -1;
    // If the child already finished, it is still an unreaped zombie, so the kill cannot reach
    // another process with a reused id.
    if (delay >= 0) {
        ::usleep(useconds_t(delay));
        ::kill(child, SIGKILL);
    }
    // waitpid reaps the child, so it neither lingers nor keeps its id reserved.
    int status = 0;
    ::waitpid(child, &status, 0);
    // nsecsElapsed divided by 1000 gives microseconds, the unit usleep takes.
    return timer.nsecsElapsed() / 1000;
}

} // namespace

// A move between file systems killed at any instant leaves every item whole in exactly one
// place, or whole in both, and never a cut copy under its real name; what the mover left is
// never listed, hidden files shown or not.
void PortalMovesTest::crossDeviceMoveKilledAtAnyInstant()
{
    // Skips when there are not two separate file systems, since a same-device rename has no
    // partial state to interrupt.
    const TwoFileSystems devices;
    if (const char* why = devices.whyNot())
        QSKIP(why);
    const QTemporaryDir& shm = devices.shm;
    const QTemporaryDir& tmp = devices.tmp;

    // One 6 MiB file and a folder of three 1 MiB files, each with its own seed, so a file cut
    // short or mixed up with another is detected.
    const QByteArray big = patterned(6 << 20, 1);
    const QList<QByteArray> treeFiles = {patterned(1 << 20, 2), patterned(1 << 20, 3), patterned(1 << 20, 4)};
    // Builds a fresh source set in the given folder and returns the two top-level items to move.
    const auto makeSources = [&](const QString& folder) {
        makeFolder(folder);
        writeFile(folder + u"/big.bin"_s, big);
        makeFolder(folder + u"/tree"_s);
        for (int i = 0; i < treeFiles.size(); ++i)
            writeFile(folder + u"/tree/part"_s + QString::number(i), treeFiles[i]);
        return QStringList{folder + u"/big.bin"_s, folder + u"/tree"_s};
    };

    // How long a whole move takes here, to spread the kills over it.
    const QString wholeDestination = tmp.filePath(u"whole"_s);
    makeFolder(wholeDestination);
    // A delay of -1 lets the child run to completion. The elapsed time is the yardstick for the
    // kill delays.
    const qint64 whole = moveInChild(makeSources(shm.filePath(u"whole"_s)), wholeDestination, -1);
    // Zero would make every kill delay zero and the rounds all alike.
    QVERIFY(whole > 0);
    QCOMPARE(readFile(wholeDestination + u"/big.bin"_s), big);

    constexpr int rounds = 30;
    for (int round = 0; round < rounds; ++round) {
        const QString source = shm.filePath(u"round"_s + QString::number(round));
        const QString destination = tmp.filePath(u"round"_s + QString::number(round));
        makeFolder(destination);
        const QStringList sources = makeSources(source);
        // The delay is whole × round / 20. Round 0 kills at once, round 20 at about the measured
        // time, and rounds 21 to 29 after it. With whole = 40000 µs, round 5 kills after 10000 µs.
        moveInChild(sources, destination, whole * round / (rounds - 10));
        const QString context = u"killed after "_s + QString::number(whole * round / (rounds - 10)) + u" µs"_s;

        // The big file: whole wherever it lies under its name, and somewhere.
        const bool atSource = exists(source + u"/big.bin"_s);
        const bool atDestination = exists(destination + u"/big.bin"_s);
        QVERIFY2(atSource || atDestination, qPrintable(context));
        if (atSource)
            QVERIFY2(readFile(source + u"/big.bin"_s) == big, qPrintable(context));
        if (atDestination)
            QVERIFY2(readFile(destination + u"/big.bin"_s) == big, qPrintable(context));

        // The folder: whole at its new place once it is there; whole at its old place until then.
        if (exists(destination + u"/tree"_s)) {
            for (int i = 0; i < treeFiles.size(); ++i)
                QVERIFY2(readFile(destination + u"/tree/part"_s + QString::number(i)) == treeFiles[i], qPrintable(context));
        } else {
            for (int i = 0; i < treeFiles.size(); ++i)
                QVERIFY2(readFile(source + u"/tree/part"_s + QString::number(i)) == treeFiles[i], qPrintable(context));
        }

        // Only the real names are listed, hidden files shown or not.
        for (const auto hidden : {mv::FolderPortalEngine::HiddenFiles::Show, mv::FolderPortalEngine::HiddenFiles::Skip}) {
            mv::FolderPortalEngine::PortalListingOptions options;
            options.hiddenFiles = hidden;
            for (const auto& entry : mv::FolderPortalEngine::scanDirectory(destination, options).entries)
                QVERIFY2(entry.name == u"big.bin" || entry.name == u"tree", qPrintable(context + u": "_s + entry.name));
        }
    }
}

// What a killed mover left is removed by the next move into the folder; a running mover's
// copy in progress is not.
void PortalMovesTest::abandonedPartialMovesAreClearedByTheNextMove()
{
    // Skips like the other cross-device tests, since the next move must go through the copy path.
    const TwoFileSystems devices;
    if (const char* why = devices.whyNot())
        QSKIP(why);
    const QTemporaryDir& shm = devices.shm;
    const QTemporaryDir& tmp = devices.tmp;

    // A process that has ended: its id names a mover that runs no more.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    QVERIFY(ended > 0);
    ::waitpid(ended, nullptr, 0);
    // Leftover names embed the id of the process that made them. The next move can tell a dead
    // mover's leftovers from a live one's.
    const QString abandonedFile = tmp.filePath(u".morvanteel-partial-"_s + QString::number(ended) + u"-1f"_s);
    const QString abandonedFolder = tmp.filePath(u".morvanteel-partial-"_s + QString::number(ended) + u"-2e"_s);
    // The id of this running test process: its partial item counts as a copy in progress and must
    // survive.
    const QString ours = tmp.filePath(u".morvanteel-partial-"_s + QString::number(::getpid()) + u"-3d"_s);
    writeFile(abandonedFile, "cut");
    makeFolder(abandonedFolder + u"/inner"_s);
    writeFile(abandonedFolder + u"/inner/cut.txt"_s, "cut");
    writeFile(ours, "in progress");
    // Not ours at all: a user's hidden file is kept whatever its name.
    writeFile(tmp.filePath(u".morvanteel-notes"_s), "user");

    writeFile(shm.filePath(u"next.txt"_s), "next");
    // A move into tmp clears the dead process's leftovers there as part of the move.
    const MoveResult result = moveFiles(urls({shm.filePath(u"next.txt"_s)}), QUrl::fromLocalFile(tmp.path()));
    QVERIFY2(result.ok(), qPrintable(describe(result)));

    // The abandoned file and folder are gone, with the folder's inner contents too. The live
    // partial item and the user's hidden file stay.
    QCOMPARE(everythingIn(tmp.path()),
             (QStringList{u".morvanteel-notes"_s, QFileInfo(ours).fileName(), u"next.txt"_s}));
    QCOMPARE(readFile(tmp.filePath(u"next.txt"_s)), QByteArray("next"));
}

void PortalMovesTest::undoAfterOriginalPlaceTaken()
{
    QTemporaryDir dir;
    makeFolder(dir.filePath(u"desk"_s));
    writeFile(dir.filePath(u"desk/报告.pdf"_s), "old");
    // The portal folder does not exist yet and is created.
    const MoveResult moved = moveFiles(urls({dir.filePath(u"desk/报告.pdf"_s)}), QUrl::fromLocalFile(dir.filePath(u"portal"_s)));
    QVERIFY2(moved.ok(), qPrintable(describe(moved)));

    // The user puts a new file where the old one was.
    writeFile(dir.filePath(u"desk/报告.pdf"_s), "new");
    const MoveResult undone = undoTransaction(moved.value().transaction);
    QVERIFY2(undone.ok(), qPrintable(describe(undone)));
    // The old name is taken, so the file returns under the next free name, "报告 2.pdf", in its
    // former folder.
    QCOMPARE(undone.value().transaction.moves,
             (QList<MovedFilePair>{{dir.filePath(u"portal/报告.pdf"_s), dir.filePath(u"desk/报告 2.pdf"_s)}}));
    // The undo's label is the original label with the "恢复：" prefix.
    QCOMPARE(undone.value().transaction.label, QStringLiteral("恢复：移动 报告.pdf"));
    // The user's new file keeps its name and content.
    QCOMPARE(readFile(dir.filePath(u"desk/报告.pdf"_s)), QByteArray("new"));
    QCOMPARE(readFile(dir.filePath(u"desk/报告 2.pdf"_s)), QByteArray("old"));

    // Redo moves the file from where the undo put it.
    const MoveResult redone = undoTransaction(undone.value().transaction);
    QVERIFY2(redone.ok(), qPrintable(describe(redone)));
    QCOMPARE(redone.value().transaction.moves,
             (QList<MovedFilePair>{{dir.filePath(u"desk/报告 2.pdf"_s), dir.filePath(u"portal/报告.pdf"_s)}}));
    // The prefix stacks on each undo: the redo's label carries it twice.
    QCOMPARE(redone.value().transaction.label, QStringLiteral("恢复：恢复：移动 报告.pdf"));
    QCOMPARE(readFile(dir.filePath(u"portal/报告.pdf"_s)), QByteArray("old"));
    QCOMPARE(readFile(dir.filePath(u"desk/报告.pdf"_s)), QByteArray("new"));
}

void PortalMovesTest::undoRestoresLastMovedFirstAndRecreatesFolders()
{
    QTemporaryDir dir;
    makeFolder(dir.filePath(u"a/deep"_s));
    writeFile(dir.filePath(u"a/deep/one.txt"_s), "1");
    writeFile(dir.filePath(u"a/two.txt"_s), "2");
    const MoveResult moved = moveFiles(urls({dir.filePath(u"a/deep/one.txt"_s), dir.filePath(u"a/two.txt"_s)}),
                                       QUrl::fromLocalFile(dir.filePath(u"portal"_s)));
    QVERIFY2(moved.ok(), qPrintable(describe(moved)));
    // The whole former tree is removed, so undo has to recreate a and a/deep.
    QVERIFY(QDir(dir.filePath(u"a"_s)).removeRecursively());

    const MoveResult undone = undoTransaction(moved.value().transaction);
    QVERIFY2(undone.ok(), qPrintable(describe(undone)));
    // Undo restores the last moved item first: two.txt, then one.txt, creating the missing folders
    // as it goes.
    QCOMPARE(undone.value().transaction.moves,
             (QList<MovedFilePair>{{dir.filePath(u"portal/two.txt"_s), dir.filePath(u"a/two.txt"_s)},
                                   {dir.filePath(u"portal/one.txt"_s), dir.filePath(u"a/deep/one.txt"_s)}}));
    QCOMPARE(readFile(dir.filePath(u"a/deep/one.txt"_s)), QByteArray("1"));
    // Each undone move gets an identity, in the same order as the undo's moves.
    QCOMPARE(undone.value().identities.size(), 2);
    QCOMPARE(undone.value().identities[1], *fileIdentity(dir.filePath(u"a/deep/one.txt"_s)));
}

void PortalMovesTest::undoOfVanishedFiles()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"a.txt"_s), "a");
    writeFile(dir.filePath(u"b.txt"_s), "b");
    const MoveResult moved = moveFiles(urls({dir.filePath(u"a.txt"_s), dir.filePath(u"b.txt"_s)}),
                                       QUrl::fromLocalFile(dir.filePath(u"portal"_s)));
    QVERIFY2(moved.ok(), qPrintable(describe(moved)));
    // Both moved files vanish from the portal before the undo.
    QVERIFY(QFile::remove(dir.filePath(u"portal/a.txt"_s)));
    QVERIFY(QFile::remove(dir.filePath(u"portal/b.txt"_s)));

    const MoveResult undone = undoTransaction(moved.value().transaction);
    // Unlike a move batch, an undo with nothing left to move back succeeds with no moves, not a
    // nothingMoved error.
    QVERIFY2(undone.ok(), qPrintable(describe(undone)));
    QVERIFY(undone.value().transaction.moves.isEmpty());
    // The label comes from the original two-item batch with the undo prefix.
    QCOMPARE(undone.value().transaction.label, QStringLiteral("恢复：移动 2 个项目到 portal"));
}

void PortalMovesTest::partialBatchStillUndoes()
{
    // The second file's name is as long as a name can be and taken in the portal, so its
    // renamed form is too long: the batch stops there.
    QTemporaryDir dir;
    makeFolder(dir.filePath(u"portal"_s));
    // 251 × 'x' plus ".txt" is 255 characters. Adding " 2" would make 257, beyond the name length
    // the file system allows, as the ENAMETOOLONG below shows.
    const QString longName = QString(251, u'x') + QStringLiteral(".txt");
    writeFile(dir.filePath(u"portal/"_s) + longName, "occupant");
    writeFile(dir.filePath(u"a.txt"_s), "a");
    writeFile(dir.filePath(longName), "long");
    writeFile(dir.filePath(u"c.txt"_s), "c");

    // a.txt moves, the long name fails, and c.txt is never tried.
    const MoveResult result = moveFiles(urls({dir.filePath(u"a.txt"_s), dir.filePath(longName), dir.filePath(u"c.txt"_s)}),
                                        QUrl::fromLocalFile(dir.filePath(u"portal"_s)));
    QVERIFY(!result.ok());
    const FileSystemError* error = fileError(result.error());
    QVERIFY2(error, qPrintable(describe(result)));
    QCOMPARE(error->code, ENAMETOOLONG);
    // The message names the source path and the name-too-long reason.
    QCOMPARE(error->errorDescription(), QStringLiteral("无法移动“") + dir.filePath(longName) + QStringLiteral("”：名称过长。"));
    QCOMPARE(readFile(dir.filePath(longName)), QByteArray("long"));
    // c.txt stays put: the batch stops at the first failure and does not skip ahead.
    QCOMPARE(readFile(dir.filePath(u"c.txt"_s)), QByteArray("c"));

    // The completed part is a full transaction with its own id, label and identities, so it can be
    // recorded and undone.
    const MoveBatch& completed = result.error().completed;
    QCOMPARE(completed.transaction.moves,
             (QList<MovedFilePair>{{dir.filePath(u"a.txt"_s), dir.filePath(u"portal/a.txt"_s)}}));
    QCOMPARE(completed.transaction.label, QStringLiteral("移动 a.txt"));
    QVERIFY(!completed.transaction.id.isNull());
    QCOMPARE(completed.identities.size(), 1);

    // Undoing only the completed part puts a.txt back and leaves the portal without it.
    const MoveResult undone = undoTransaction(completed.transaction);
    QVERIFY2(undone.ok(), qPrintable(describe(undone)));
    QCOMPARE(readFile(dir.filePath(u"a.txt"_s)), QByteArray("a"));
    QVERIFY(!exists(dir.filePath(u"portal/a.txt"_s)));
}

void PortalMovesTest::partialUndoStillRedoes()
{
    QTemporaryDir dir;
    makeFolder(dir.filePath(u"one"_s));
    makeFolder(dir.filePath(u"two"_s));
    makeFolder(dir.filePath(u"three"_s));
    writeFile(dir.filePath(u"one/a.txt"_s), "a");
    writeFile(dir.filePath(u"two/b.txt"_s), "b");
    writeFile(dir.filePath(u"three/c.txt"_s), "c");
    const MoveResult moved = moveFiles(urls({dir.filePath(u"one/a.txt"_s), dir.filePath(u"two/b.txt"_s),
                                             dir.filePath(u"three/c.txt"_s)}),
                                       QUrl::fromLocalFile(dir.filePath(u"portal"_s)));
    QVERIFY2(moved.ok(), qPrintable(describe(moved)));

    // b's former folder is now a regular file: b cannot go back, c (moved last) already has.
    QVERIFY(QDir(dir.filePath(u"two"_s)).removeRecursively());
    writeFile(dir.filePath(u"two"_s), "a file where the folder was");

    // The undo walks backwards: c.txt returns first, b.txt fails with ENOTDIR, and a.txt is not
    // tried.
    const MoveResult undone = undoTransaction(moved.value().transaction);
    QVERIFY(!undone.ok());
    QVERIFY2(fileError(undone.error()), qPrintable(describe(undone)));
    QCOMPARE(fileError(undone.error())->code, ENOTDIR);
    const MoveBatch& completed = undone.error().completed;
    // Only c's return is in the completed part of the failed undo.
    QCOMPARE(completed.transaction.moves,
             (QList<MovedFilePair>{{dir.filePath(u"portal/c.txt"_s), dir.filePath(u"three/c.txt"_s)}}));
    // Even the partial undo carries the original batch's label with the undo prefix.
    QCOMPARE(completed.transaction.label, QStringLiteral("恢复：移动 3 个项目到 portal"));
    QCOMPARE(readFile(dir.filePath(u"portal/b.txt"_s)), QByteArray("b"));
    // a.txt stays in the portal because the undo stopped at b.txt.
    QCOMPARE(readFile(dir.filePath(u"portal/a.txt"_s)), QByteArray("a"));

    // The partial inverse is a transaction like any other: redoing it puts c back in the portal.
    const MoveResult redone = undoTransaction(completed.transaction);
    QVERIFY2(redone.ok(), qPrintable(describe(redone)));
    QCOMPARE(readFile(dir.filePath(u"portal/c.txt"_s)), QByteArray("c"));
    QVERIFY(!exists(dir.filePath(u"three/c.txt"_s)));
}

void PortalMovesTest::renameNeverReplaces_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("support");
    QTest::addColumn<int>("expected");

    // A rename never replaces anything at the target, dangling symlinks and empty folders
    // included, with the kernel's RENAME_NOREPLACE and with the fallback for file systems
    // that lack it; into a free name every kind of item moves.
    const int probe = int(detail::NoReplaceSupport::probe);
    const int fallback = int(detail::NoReplaceSupport::assumeMissing);
    // 2 modes × 3 source kinds × 4 target kinds give 24 rows. The expected value is 0 for success
    // or the errno returned.
    for (const int support : {probe, fallback}) {
        const char* mode = support == probe ? "kernel" : "fallback";
        for (const char* kind : {"file", "folder", "link"}) {
            // Target "none" matches no branch in make below, so the target name is left free.
            QTest::addRow("%s: %s to a free name", mode, kind) << kind << "none" << support << 0;
            QTest::addRow("%s: %s onto a file", mode, kind) << kind << "file" << support << EEXIST;
            QTest::addRow("%s: %s onto an empty folder", mode, kind) << kind << "folder" << support << EEXIST;
            // A dangling link at the target still refuses the rename, though nothing exists where
            // it points.
            QTest::addRow("%s: %s onto a dangling link", mode, kind) << kind << "link" << support << EEXIST;
        }
    }
}

void PortalMovesTest::renameNeverReplaces()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(int, support);
    QFETCH(int, expected);

    QTemporaryDir dir;
    // A kind other than file, folder or link creates nothing, which is how the "none" target stays
    // free.
    const auto make = [&](const QString& kind, const QString& path, const QByteArray& tag) {
        if (kind == u"file") {
            writeFile(path, tag);
        } else if (kind == u"folder") {
            makeFolder(path);
            // The source folder gets an entry and the target folder stays empty. A plain rename(2)
            // of a folder would otherwise replace an empty target folder.
            if (tag == "source")
                writeFile(path + u"/inside"_s, tag);
        } else if (kind == u"link") {
            // Source and target links point at different missing names, so they can be told apart.
            makeSymlink(QString::fromLatin1("nowhere-" + tag), path);
        }
    };
    const QString from = dir.filePath(u"from"_s);
    const QString to = dir.filePath(u"to"_s);
    make(source, from, "source");
    make(target, to, "target");
    // For a free target the stat is all zeros, as statOf gives on failure.
    const struct stat targetBefore = statOf(to);
    const struct stat sourceBefore = statOf(from);

    // renameWithoutReplacing returns 0 on success or an errno value such as EEXIST.
    const int result = detail::renameWithoutReplacing(enc(from), enc(to), detail::NoReplaceSupport(support));
    QCOMPARE(result, expected);
    if (expected == 0) {
        QVERIFY(!exists(from));
        // The source's inode now at the target shows a rename and not a copy.
        QCOMPARE(statOf(to).st_ino, sourceBefore.st_ino);
    } else {
        // On refusal both entries keep their inodes, so neither was replaced or recreated.
        QCOMPARE(statOf(from).st_ino, sourceBefore.st_ino);
        QCOMPARE(statOf(to).st_ino, targetBefore.st_ino);
        // For a file target the content confirms it was not overwritten.
        if (target == u"file")
            QCOMPARE(readFile(to), QByteArray("target"));
    }
    // No placeholder or second name is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).size(),
             expected == 0 ? 1 : 2);
}


// Each row gives a recorded identity, the identity read now, and whether the two count as the same
// item.
void PortalMovesTest::sameFileRules_data()
{
    // Device, inode and kind always have to agree. When both identities carry a birth time it
    // alone decides the rest; when either lacks one (a file system that keeps none), a file must
    // also keep its size and modification time, and a folder goes by its inode.
    QTest::addColumn<FileIdentity>("moved");
    QTest::addColumn<FileIdentity>("now");
    QTest::addColumn<bool>("same");

    // The changes below show the field order: device 7, inode 42, size 10, modification 1000,
    // birth 500, not a folder.
    const FileIdentity file{7, 42, 10, 1000, 500, false};
    FileIdentity edited = file;
    edited.size = 18;
    edited.modifiedNanoseconds = 2000;
    // Differs from file only in its birth time.
    FileIdentity reborn = file; // a new file handed the same inode, size and time
    reborn.birthNanoseconds = 1500;
    FileIdentity otherInode = file;
    otherInode.inode = 43;
    FileIdentity otherDevice = file;
    otherDevice.device = 8;
    FileIdentity folderThere = file;
    // Same device and inode but now a folder, which must never match a recorded file.
    folderThere.isDirectory = true;
    folderThere.size = 0;
    // Takes the identity by value and returns the copy with its birth time cleared.
    const auto withoutBirth = [](FileIdentity identity) {
        identity.birthNanoseconds.reset();
        return identity;
    };
    // A folder on the same device with its own inode; its modification time is changed below.
    FileIdentity folder{7, 50, 0, 1000, 500, true};
    FileIdentity touchedFolder = folder;
    touchedFolder.modifiedNanoseconds = 3000;

    QTest::newRow("birth time: unchanged") << file << file << true;
    QTest::newRow("birth time: edited in place") << file << edited << true;
    // With birth times on both sides, a different birth time alone makes it another file, though
    // inode, size and time agree.
    QTest::newRow("birth time: new file on the same inode") << file << reborn << false;
    QTest::newRow("birth time: another inode") << file << otherInode << false;
    QTest::newRow("birth time: another device") << file << otherDevice << false;
    QTest::newRow("birth time: a folder now") << file << folderThere << false;
    // New entries change a folder's modification time; it is still the same folder.
    QTest::newRow("birth time: folder with new entries") << folder << touchedFolder << true;
    QTest::newRow("no birth time: unchanged") << withoutBirth(file) << withoutBirth(file) << true;
    // Without birth times, a changed size or modification time counts as another file.
    QTest::newRow("no birth time: edited in place") << withoutBirth(file) << withoutBirth(edited) << false;
    QTest::newRow("no birth time: new file on the same inode, same size and time")
        << withoutBirth(file) << withoutBirth(reborn) << true;
    QTest::newRow("no birth time: another inode") << withoutBirth(file) << withoutBirth(otherInode) << false;
    QTest::newRow("no birth time: folder with new entries")
        << withoutBirth(folder) << withoutBirth(touchedFolder) << true;
    // A birth time on one side only is not enough, so the size and time rule applies.
    QTest::newRow("taken without, read with: edited") << withoutBirth(file) << edited << false;
    QTest::newRow("taken without, read with: unchanged") << withoutBirth(file) << file << true;
    QTest::newRow("taken with, read without: edited") << file << withoutBirth(edited) << false;
    QTest::newRow("taken with, read without: new file, same size and time") << file << withoutBirth(reborn) << true;
}

void PortalMovesTest::sameFileRules()
{
    QFETCH(FileIdentity, moved);
    QFETCH(FileIdentity, now);
    QFETCH(bool, same);
    // isSameFile takes the identity read now first and the recorded one second.
    QCOMPARE(isSameFile(now, moved), same);
}

void PortalMovesTest::identityCarriesBirthTime()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString source = tmp.filePath(u"a.txt"_s);
    writeFile(source, "a");
    const auto before = fileIdentity(source);
    QVERIFY(before);
    // Skips where the temporary folder's file system keeps no birth time, since nothing could be
    // compared.
    if (!before->birthNanoseconds)
        QSKIP("the temporary folder's file system keeps no birth time");
    // statx is queried directly for STATX_BTIME to check the engine's value independently.
    struct statx sx {};
    QCOMPARE(::statx(AT_FDCWD, enc(source).constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx), 0);
    // Birth time as total nanoseconds: seconds × 1000000000 plus the nanosecond part.
    QCOMPARE(*before->birthNanoseconds, qint64(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec);

    // A rename keeps the file, and the identity the move reports is that file's, birth time and all.
    const MoveResult moved = moveFiles({QUrl::fromLocalFile(source)}, QUrl::fromLocalFile(tmp.filePath(u"in"_s)));
    QVERIFY2(moved.ok(), qPrintable(describe(moved)));
    QCOMPARE(moved.value().identities.size(), 1);
    // The reported identity equals the one taken before the move, birth time included.
    QCOMPARE(moved.value().identities[0], *before);
}

// A drop into a missing folder and an undo into a folder that has gone record every level they
// make, outermost first, with its identity, and report it as they go, as they report each move.
void PortalMovesTest::batchesRecordTheFoldersTheyMake()
{
    QTemporaryDir dir;
    makeFolder(dir.filePath(u"desk/inner"_s));
    writeFile(dir.filePath(u"desk/inner/a.txt"_s), "a");
    writeFile(dir.filePath(u"desk/b.txt"_s), "b");

    // The progress callbacks fill these lists, which are compared with the returned batch
    // afterwards.
    QList<CreatedFolder> reportedFolders;
    QList<MovedFilePair> reportedMoves;
    QList<FileIdentity> reportedIdentities;
    // The first callback receives each move with its identity; the second receives each folder the
    // batch creates.
    const MoveProgress progress{
        [&](const MovedFilePair& move, const FileIdentity& identity) {
            reportedMoves.append(move);
            reportedIdentities.append(identity);
        },
        [&](const CreatedFolder& folder) { reportedFolders.append(folder); },
    };
    // Maps each created folder to its path, flagging any whose identity no longer matches the
    // folder now at that path.
    const auto pathsOf = [](const QList<CreatedFolder>& folders) {
        QStringList paths;
        for (const CreatedFolder& folder : folders) {
            paths.append(folder.path);
            // A folder's times change with every entry made in it; it is still that folder.
            if (const auto now = fileIdentity(folder.path); !now || !isSameFile(*now, folder.identity))
                paths.append(u"<not that folder>"_s);
        }
        return paths;
    };

    const MoveResult moved = moveFiles(urls({dir.filePath(u"desk/inner/a.txt"_s), dir.filePath(u"desk/b.txt"_s)}),
                                       QUrl::fromLocalFile(dir.filePath(u"new/deeper/deepest"_s)), std::nullopt, &progress);
    QVERIFY2(moved.ok(), qPrintable(describe(moved)));
    // Three missing levels are made, listed outermost first, each still the same folder after
    // files moved into the deepest one.
    QCOMPARE(pathsOf(moved.value().createdFolders),
             (QStringList{dir.filePath(u"new"_s), dir.filePath(u"new/deeper"_s), dir.filePath(u"new/deeper/deepest"_s)}));
    // The callbacks reported the same folders, moves and identities, in the same order, as the
    // returned batch holds.
    QCOMPARE(reportedFolders, moved.value().createdFolders);
    QCOMPARE(reportedMoves, moved.value().transaction.moves);
    QCOMPARE(reportedIdentities, moved.value().identities);

    // Into a folder that is there, nothing is made.
    writeFile(dir.filePath(u"desk/c.txt"_s), "c");
    // "new" already exists, so the batch records no created folders.
    const MoveResult into = moveFiles(urls({dir.filePath(u"desk/c.txt"_s)}), QUrl::fromLocalFile(dir.filePath(u"new"_s)));
    QVERIFY2(into.ok(), qPrintable(describe(into)));
    QVERIFY(into.value().createdFolders.isEmpty());

    // The undo makes again the folders that went meanwhile, and only those.
    QVERIFY(QDir(dir.filePath(u"desk"_s)).removeRecursively());
    reportedFolders.clear();
    reportedMoves.clear();
    reportedIdentities.clear();
    const MoveResult undone = undoTransaction(moved.value().transaction, &progress);
    QVERIFY2(undone.ok(), qPrintable(describe(undone)));
    // The undo recreates only desk and desk/inner, outermost first; the folders it moves out of
    // already exist.
    QCOMPARE(pathsOf(undone.value().createdFolders), (QStringList{dir.filePath(u"desk"_s), dir.filePath(u"desk/inner"_s)}));
    QCOMPARE(reportedFolders, undone.value().createdFolders);
    QCOMPARE(reportedMoves, undone.value().transaction.moves);
    QCOMPARE(reportedIdentities, undone.value().identities);
    QCOMPARE(readFile(dir.filePath(u"desk/inner/a.txt"_s)), QByteArray("a"));

    // A folder that cannot be made is the batch's error, and nothing is recorded for it.
    writeFile(dir.filePath(u"plain"_s), "a file");
    QList<CreatedFolder> made;
    // makeFolders returns an errno value, 0 on success, and appends each level it creates. Here it
    // fails with ENOTDIR and appends nothing.
    QCOMPARE(makeFolders(dir.filePath(u"plain/sub"_s), made), ENOTDIR);
    QVERIFY(made.isEmpty());
}

void PortalMovesTest::createdFoldersGoOnlyEmptyAndTheSame_data()
{
    // The batch made "made" and "made/inner"; then something happens to them before the undo.
    QTest::addColumn<QString>("change");
    // Expected in removal order, innermost first, as full paths are built from these.
    QTest::addColumn<QStringList>("removed"); // relative, in the order removed
    QTest::addColumn<QStringList>("left");    // relative paths still there afterwards
    // Both folders are empty and unchanged, so inner goes first and then made.
    QTest::newRow("both empty") << u"none"_s << QStringList{u"made/inner"_s, u"made"_s} << QStringList{};
    // inner holds a file, so it stays; made then still holds inner and stays too.
    QTest::newRow("a file left in the inner one")
        << u"file inside"_s << QStringList{} << QStringList{u"made"_s, u"made/inner"_s, u"made/inner/kept.txt"_s};
    // inner is empty and goes, but the file beside it keeps made.
    QTest::newRow("a file beside the inner one")
        << u"file beside"_s << QStringList{u"made/inner"_s} << QStringList{u"made"_s, u"made/kept.txt"_s};
    // The folder now at made/inner is not the one the batch made, so it stays, and made is not
    // empty.
    QTest::newRow("another folder took the inner name")
        << u"replaced"_s << QStringList{} << QStringList{u"made"_s, u"made/inner"_s, u"elsewhere"_s};
    // A regular file is at inner's name, so nothing there is removed and made keeps it.
    QTest::newRow("a file took the inner name") << u"file at"_s << QStringList{} << QStringList{u"made"_s, u"made/inner"_s};
    // inner is already gone, so it is skipped; made is empty and is removed.
    QTest::newRow("the inner one is gone") << u"gone"_s << QStringList{u"made"_s} << QStringList{};
}

void PortalMovesTest::createdFoldersGoOnlyEmptyAndTheSame()
{
    QFETCH(QString, change);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, left);
    QTemporaryDir dir;
    QList<CreatedFolder> made;
    // makeFolders returns 0 and records both levels, made and made/inner.
    QCOMPARE(makeFolders(dir.filePath(u"made/inner"_s), made), 0);
    QCOMPARE(made.size(), 2);
    const QString inner = dir.filePath(u"made/inner"_s);
    if (change == u"file inside") {
        writeFile(inner + u"/kept.txt"_s, "kept");
    } else if (change == u"file beside") {
        writeFile(dir.filePath(u"made/kept.txt"_s), "kept");
    } else if (change == u"replaced") {
        // Moved away while a new one takes the name: the two are different folders.
        QCOMPARE(::rename(enc(inner).constData(), enc(dir.filePath(u"elsewhere"_s)).constData()), 0);
        makeFolder(inner);
    } else if (change == u"file at") {
        QVERIFY(QDir().rmdir(inner));
        writeFile(inner, "a file");
    } else if (change == u"gone") {
        QVERIFY(QDir().rmdir(inner));
    }

    QStringList expected;
    for (const QString& path : std::as_const(removed))
        expected.append(dir.filePath(path));
    // removeCreatedFolders returns the paths it actually removed, in the order it removed them.
    QCOMPARE(removeCreatedFolders(made), expected);
    for (const QString& path : std::as_const(left))
        QVERIFY2(exists(dir.filePath(path)), qPrintable(path));
    // Any of the two made folders not listed as left must have been removed.
    for (const QString& path : {u"made"_s, u"made/inner"_s}) {
        if (!left.contains(path))
            QVERIFY2(!exists(dir.filePath(path)), qPrintable(path));
    }
}

// Runs the tests with a QCoreApplication and no GUI. The .moc include supplies the meta-object
// code for the Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(PortalMovesTest)
#include "tst_portalmoves.moc"
