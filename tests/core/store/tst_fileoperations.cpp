// QtTest first: moc reads this file with C++17 predefines and stumbles on <concepts> otherwise.
#include <QtTest>

#include "support/InexactNames.h"
#include "support/StoreFixture.h"

#include "core/engine/PortalMoves.h"
#include "core/engine/SmartRulesEngine.h"
#include "core/models/Uuid.h"

#include <QSignalSpy>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

const QString unbound = u"当前围栏未绑定文件夹传送门。"_s;
const QString undoHint = u"（可用 Ctrl+Z 撤销）"_s;

bool exists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QList<QUrl> urls(const QStringList& paths)
{
    QList<QUrl> result;
    for (const QString& path : paths)
        result.append(QUrl::fromLocalFile(path));
    return result;
}

FenceTab tabOf(FenceKind kind, const std::optional<QString>& portalPath)
{
    FenceTab tab;
    tab.id = newUuid();
    tab.title = u"标签"_s;
    tab.symbolName = u"folder"_s;
    tab.kind = kind;
    tab.portalPath = portalPath;
    tab.sortMode = FenceSortMode::nameAsc;
    return tab;
}

// Two workspaces: "desk" is active, "archive" is not. Each test adds the fences it needs.
struct World : TwoWorkspaceStore {
    QUuid addFence(const QUuid& workspace, const QList<FenceTab>& tabs)
    {
        return appendFence(workspace, u"围栏"_s, tabs).id;
    }

    // A portal fence of the active workspace bound to `folder`, which is made.
    QUuid addPortal(const QString& folder)
    {
        QDir().mkpath(folder);
        return addFence(desk, {tabOf(FenceKind::portal, folder)});
    }

    void write(const QString& relative, const QByteArray& bytes = "x")
    {
        QVERIFY2(writeFile(path(relative), bytes), qPrintable(relative));
    }

    QByteArray read(const QString& relative) const { return readFile(path(relative)); }

    int saves() const { return reloader->requestCount(); }
    QString status() const { return store->lastStatusMessage().value_or(u"<none>"_s); }
};

// Removes the file at `path` and makes another there with `bytes` until the file system hands
// it the inode the removed one had, then gives it the removed one's modification time: a file
// that size, time and inode cannot tell from the first. False when the inode never came back.
bool recreateOnTheSameInode(const QString& path, const QByteArray& bytes)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat before {};
    if (::lstat(encoded.constData(), &before) != 0 || before.st_size != bytes.size())
        return false;
    for (int attempt = 0; attempt < 64; ++attempt) {
        if (::unlink(encoded.constData()) != 0 || !StoreFixture::writeFile(path, bytes))
            return false;
        struct stat now {};
        if (::lstat(encoded.constData(), &now) != 0)
            return false;
        if (now.st_ino == before.st_ino && now.st_dev == before.st_dev) {
            const timespec times[2] = {before.st_atim, before.st_mtim};
            return ::utimensat(AT_FDCWD, encoded.constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
        }
    }
    return false;
}

QStringList labels(const QList<UndoTransaction>& stack)
{
    QStringList result;
    for (const UndoTransaction& transaction : stack)
        result.append(transaction.label);
    return result;
}

} // namespace

Q_DECLARE_METATYPE(mv::FileMoveOutcome::Kind)

class FileOperationsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unboundDropIsRefused_data()
    {
        // Only an existing portal tab with an absolute path is bound; everything else is
        // refused with the one message, and moves and saves nothing.
        QTest::addColumn<int>("variant");
        QTest::newRow("unknown fence") << 0;
        QTest::newRow("curated fence") << 1;
        QTest::newRow("portal without a path") << 2;
        QTest::newRow("empty path") << 3;
        QTest::newRow("relative path") << 4;
        QTest::newRow("portal tab not active") << 5;
    }

    void unboundDropIsRefused()
    {
        QFETCH(int, variant);
        World w;
        w.write(u"a.txt"_s);
        // A folder named like the relative path, where the working directory may lead.
        QDir().mkpath(w.path(u"portal"_s));
        QDir::setCurrent(w.dir.path());
        QUuid fence = newUuid();
        switch (variant) {
        case 1: fence = w.addFence(w.desk, {tabOf(FenceKind::curated, w.path(u"portal"_s))}); break;
        case 2: fence = w.addFence(w.desk, {tabOf(FenceKind::portal, std::nullopt)}); break;
        case 3: fence = w.addFence(w.desk, {tabOf(FenceKind::portal, QString())}); break;
        case 4: fence = w.addFence(w.desk, {tabOf(FenceKind::portal, u"portal"_s)}); break;
        case 5:
            fence = w.addFence(w.desk, {tabOf(FenceKind::notes, std::nullopt), tabOf(FenceKind::portal, w.path(u"portal"_s))});
            break;
        default: break;
        }
        const int saves = w.saves();
        QVERIFY(!w.store->moveFiles(urls({w.path(u"a.txt"_s)}), fence));
        QCOMPARE(w.status(), unbound);
        QVERIFY(exists(w.path(u"a.txt"_s)));
        QVERIFY(!exists(w.path(u"portal/a.txt"_s)));
        QVERIFY(w.store->undoStack().isEmpty());
        QCOMPARE(w.saves(), saves);
    }

    void missingBoundFolderIsRefusedNotMadeAgain()
    {
        World w;
        w.write(u"a.txt"_s);
        const QUuid fence = w.addPortal(w.path(u"portal"_s));
        QVERIFY(QDir(w.path(u"portal"_s)).removeRecursively());
        const int saves = w.saves();

        QVERIFY(!w.store->moveFiles(urls({w.path(u"a.txt"_s)}), fence));
        QCOMPARE(w.status(), u"目标路径不是有效文件夹："_s + w.path(u"portal"_s));
        QVERIFY(!exists(w.path(u"portal"_s)));
        QVERIFY(exists(w.path(u"a.txt"_s)));
        QCOMPARE(w.saves(), saves);

        // A file where the folder was is no folder either.
        w.write(u"portal"_s, "file");
        QVERIFY(!w.store->moveFiles(urls({w.path(u"a.txt"_s)}), fence));
        QCOMPARE(w.status(), u"目标路径不是有效文件夹："_s + w.path(u"portal"_s));
        QCOMPARE(w.read(u"portal"_s), QByteArray("file"));
    }

    void dropUndoRedo()
    {
        World w;
        w.write(u"desk/a.txt"_s, "a");
        w.write(u"desk/b.txt"_s, "b");
        const QUuid fence = w.addPortal(w.path(u"portal"_s));
        QSignalSpy undoSignals(w.store.get(), &MorvanteelStore::undoStackChanged);
        QSignalSpy redoSignals(w.store.get(), &MorvanteelStore::redoStackChanged);
        const int saves = w.saves();

        QVERIFY(w.store->moveFiles(urls({w.path(u"desk/a.txt"_s), w.path(u"desk/b.txt"_s)}), fence));
        QCOMPARE(w.status(), u"移动 2 个项目到 portal"_s + undoHint);
        QCOMPARE(w.read(u"portal/a.txt"_s), QByteArray("a"));
        QCOMPARE(w.read(u"portal/b.txt"_s), QByteArray("b"));
        QCOMPARE(labels(w.store->undoStack()), QStringList{u"移动 2 个项目到 portal"_s});
        QCOMPARE(w.store->undoStack().first().timestamp, w.clock);
        QVERIFY(w.store->redoStack().isEmpty());
        QCOMPARE(w.saves(), saves + 1);
        QCOMPARE(undoSignals.count(), 1);
        QCOMPARE(redoSignals.count(), 0); // it was empty already

        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(w.status(), u"已撤销：移动 2 个项目到 portal"_s);
        QCOMPARE(w.read(u"desk/a.txt"_s), QByteArray("a"));
        QCOMPARE(w.read(u"desk/b.txt"_s), QByteArray("b"));
        QVERIFY(!exists(w.path(u"portal/a.txt"_s)));
        QVERIFY(w.store->undoStack().isEmpty());
        QCOMPARE(labels(w.store->redoStack()), QStringList{u"移动 2 个项目到 portal"_s});
        QCOMPARE(w.saves(), saves + 2);

        QVERIFY(w.store->redoLastFileOperation());
        QCOMPARE(w.status(), u"已重做"_s);
        QCOMPARE(w.read(u"portal/a.txt"_s), QByteArray("a"));
        QCOMPARE(w.read(u"portal/b.txt"_s), QByteArray("b"));
        QVERIFY(!exists(w.path(u"desk/a.txt"_s)));
        QCOMPARE(labels(w.store->undoStack()), QStringList{u"移动 2 个项目到 portal"_s});
        QVERIFY(w.store->redoStack().isEmpty());
        QCOMPARE(w.saves(), saves + 3);

        // And the redone batch undoes once more.
        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(w.read(u"desk/a.txt"_s), QByteArray("a"));
    }

    void stackDiscipline()
    {
        World w;
        w.write(u"desk/one.txt"_s);
        w.write(u"desk/two.txt"_s);
        w.write(u"desk/three.txt"_s);
        const QUuid fence = w.addPortal(w.path(u"portal"_s));
        QVERIFY(w.store->moveFiles(urls({w.path(u"desk/one.txt"_s)}), fence));
        QVERIFY(w.store->moveFiles(urls({w.path(u"desk/two.txt"_s)}), fence));

        // Undo twice, then redo twice: both batches are back, older first.
        QVERIFY(w.store->undoLastFileOperation());
        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(labels(w.store->redoStack()), (QStringList{u"移动 two.txt"_s, u"移动 one.txt"_s}));
        QVERIFY(w.store->redoLastFileOperation());
        QCOMPARE(labels(w.store->redoStack()), QStringList{u"移动 two.txt"_s});
        QVERIFY(w.store->redoLastFileOperation());
        QCOMPARE(labels(w.store->undoStack()),
                 (QStringList{u"移动 one.txt"_s, u"移动 two.txt"_s}));
        QVERIFY(w.store->redoStack().isEmpty());

        // A new batch after an undo clears what could be redone.
        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(w.store->redoStack().size(), 1);
        QVERIFY(w.store->moveFiles(urls({w.path(u"desk/three.txt"_s)}), fence));
        QVERIFY(w.store->redoStack().isEmpty());
        QCOMPARE(labels(w.store->undoStack()), (QStringList{u"移动 one.txt"_s, u"移动 three.txt"_s}));

        // The stacks live in memory only.
        const auto restarted = w.makeStore(Seeding::disabled);
        QVERIFY(restarted->undoStack().isEmpty());
        QVERIFY(restarted->redoStack().isEmpty());
    }

    void emptyStacksSayWhyAndSaveNothing()
    {
        World w;
        const int saves = w.saves();
        QVERIFY(!w.store->undoLastFileOperation());
        QCOMPARE(w.status(), u"没有可撤销的文件移动记录。"_s);
        QVERIFY(!w.store->redoLastFileOperation());
        QCOMPARE(w.status(), u"没有可重做的记录。"_s);
        QCOMPARE(w.saves(), saves);
    }

    void nothingToMoveIsTheEngineError()
    {
        World w;
        const QUuid fence = w.addPortal(w.path(u"portal"_s));
        const int saves = w.saves();
        QVERIFY(!w.store->moveFiles(urls({w.path(u"gone.txt"_s)}), fence));
        QCOMPARE(w.status(), u"没有需要移动的文件。"_s);
        QVERIFY(w.store->undoStack().isEmpty());
        QCOMPARE(w.saves(), saves);
    }

    void undoLeavesAloneWhatIsNoLongerTheMovedFile_data()
    {
        // a.txt is changed after the move; b.txt is not. Undo brings back b only and says so;
        // whatever now has a's name in the portal stays there, as it is.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("leftInPortal"); // empty: nothing has the name
        QTest::newRow("deleted") << u"delete"_s << QByteArray();
        QTest::newRow("replaced by another file of the same name") << u"replace"_s << QByteArray("someone else's a");
        // The freed inode usually goes straight to the new file.
        QTest::newRow("deleted, then made again") << u"recreate"_s << QByteArray("a new a");
        QTest::newRow("renamed away") << u"rename"_s << QByteArray();
        QTest::newRow("replaced by a folder") << u"folder"_s << QByteArray("<folder>");
    }

    void undoLeavesAloneWhatIsNoLongerTheMovedFile()
    {
        QFETCH(QString, change);
        QFETCH(QByteArray, leftInPortal);
        World w;
        w.write(u"desk/a.txt"_s, "original a");
        w.write(u"desk/b.txt"_s, "b");
        const QUuid fence = w.addPortal(w.path(u"portal"_s));
        QVERIFY(w.store->moveFiles(urls({w.path(u"desk/a.txt"_s), w.path(u"desk/b.txt"_s)}), fence));

        const QString movedA = w.path(u"portal/a.txt"_s);
        const QByteArray moved = QFile::encodeName(movedA);
        if (change == u"delete") {
            QVERIFY(QFile::remove(movedA));
        } else if (change == u"replace") {
            // Made while the moved file still exists, then put in its place, as an editor saves.
            w.write(u"replacement.txt"_s, "someone else's a");
            QCOMPARE(::rename(QFile::encodeName(w.path(u"replacement.txt"_s)).constData(), moved.constData()), 0);
        } else if (change == u"recreate") {
            QVERIFY(QFile::remove(movedA));
            w.write(u"portal/a.txt"_s, "a new a");
        } else if (change == u"rename") {
            QCOMPARE(::rename(moved.constData(), QFile::encodeName(w.path(u"portal/renamed.txt"_s)).constData()), 0);
        } else {
            QVERIFY(QDir().mkpath(w.path(u"portal/new folder"_s)));
            QVERIFY(QFile::remove(movedA));
            QCOMPARE(::rename(QFile::encodeName(w.path(u"portal/new folder"_s)).constData(), moved.constData()), 0);
        }

        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(w.status(), u"已撤销：移动 2 个项目到 portal（跳过 1 个已被移走、替换或改动的项目：a.txt）"_s);
        QCOMPARE(w.read(u"desk/b.txt"_s), QByteArray("b"));
        QVERIFY(!exists(w.path(u"desk/a.txt"_s)));
        if (leftInPortal.isEmpty())
            QVERIFY(!exists(movedA));
        else if (leftInPortal == "<folder>")
            QVERIFY(QFileInfo(movedA).isDir());
        else
            QCOMPARE(w.read(u"portal/a.txt"_s), leftInPortal);
        if (change == u"rename")
            QCOMPARE(w.read(u"portal/renamed.txt"_s), QByteArray("original a"));
        QCOMPARE(w.store->redoStack().size(), 1);
        QCOMPARE(w.store->redoStack().first().moves,
                 (QList<MovedFilePair>{{w.path(u"portal/b.txt"_s), w.path(u"desk/b.txt"_s)}}));
    }

    void identityIsTheFileNotItsContents_data()
    {
        // A file is the one that was moved when its device, inode and birth time are: edited in
        // place it still goes back (and forth again); a new file that was handed the freed inode,
        // with the old size and modification time, is left where it is.
        QTest::addColumn<bool>("redo");          // changed before the redo instead of the undo
        QTest::addColumn<bool>("edit");          // edited in place, or replaced on its inode
        QTest::newRow("undo, edited in place") << false << true;
        QTest::newRow("redo, edited in place") << true << true;
        QTest::newRow("undo, another file on the same inode") << false << false;
        QTest::newRow("redo, another file on the same inode") << true << false;
    }

    void identityIsTheFileNotItsContents()
    {
        QFETCH(bool, redo);
        QFETCH(bool, edit);
        World w;
        w.write(u"desk/a.txt"_s, "original a");
        w.write(u"desk/b.txt"_s, "b");
        const auto kept = FolderPortalEngine::fileIdentity(w.path(u"desk/a.txt"_s));
        QVERIFY(kept);
        if (!kept->birthNanoseconds)
            QSKIP("the temporary folder's file system keeps no birth time");
        const QUuid fence = w.addPortal(w.path(u"portal"_s));
        QVERIFY(w.store->moveFiles(urls({w.path(u"desk/a.txt"_s), w.path(u"desk/b.txt"_s)}), fence));
        if (redo)
            QVERIFY(w.store->undoLastFileOperation());

        // Where the file is when the next step runs, and where that step takes it.
        const QString here = w.path(redo ? u"desk/a.txt"_s : u"portal/a.txt"_s);
        const QString there = w.path(redo ? u"portal/a.txt"_s : u"desk/a.txt"_s);
        if (edit) {
            QFile file(here);
            QVERIFY(file.open(QIODevice::Append));
            file.write(", edited");
        } else if (!recreateOnTheSameInode(here, "imposter a")) {
            QSKIP("the file system handed the freed inode to no new file");
        }

        QVERIFY(redo ? w.store->redoLastFileOperation() : w.store->undoLastFileOperation());
        const QString done = redo ? u"已重做"_s : u"已撤销：移动 2 个项目到 portal"_s;
        if (edit) {
            QCOMPARE(w.status(), done);
            QCOMPARE(StoreFixture::readFile(there), QByteArray("original a, edited"));
            QVERIFY(!exists(here));
        } else {
            QCOMPARE(w.status(), done + u"（跳过 1 个已被移走、替换或改动的项目：a.txt）"_s);
            QCOMPARE(StoreFixture::readFile(here), QByteArray("imposter a"));
            QVERIFY(!exists(there));
        }
        // b went along either way.
        QCOMPARE(w.read(redo ? u"portal/b.txt"_s : u"desk/b.txt"_s), QByteArray("b"));
        if (edit) {
            // And the file goes back the other way as well, by the identity taken on arrival.
            QVERIFY(redo ? w.store->undoLastFileOperation() : w.store->redoLastFileOperation());
            QCOMPARE(StoreFixture::readFile(here), QByteArray("original a, edited"));
            QVERIFY(!exists(there));
        }
    }

    void everyFileGoneStillUndoes()
    {
        World w;
        w.write(u"desk/a.txt"_s);
        const QUuid fence = w.addPortal(w.path(u"portal"_s));
        QVERIFY(w.store->moveFiles(urls({w.path(u"desk/a.txt"_s)}), fence));
        QVERIFY(QFile::remove(w.path(u"portal/a.txt"_s)));

        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(w.status(), u"已撤销：移动 a.txt（跳过 1 个已被移走、替换或改动的项目：a.txt）"_s);
        QVERIFY(w.store->undoStack().isEmpty());
        QCOMPARE(w.store->redoStack().size(), 1);
        QVERIFY(w.store->redoStack().first().moves.isEmpty());
    }

    void redoAlsoChecksTheFile()
    {
        World w;
        w.write(u"desk/a.txt"_s, "a");
        const QUuid fence = w.addPortal(w.path(u"portal"_s));
        QVERIFY(w.store->moveFiles(urls({w.path(u"desk/a.txt"_s)}), fence));
        QVERIFY(w.store->undoLastFileOperation());

        w.write(u"other.txt"_s, "other");
        QCOMPARE(::rename(QFile::encodeName(w.path(u"other.txt"_s)).constData(),
                          QFile::encodeName(w.path(u"desk/a.txt"_s)).constData()), 0);
        QVERIFY(w.store->redoLastFileOperation());
        QCOMPARE(w.status(), u"已重做（跳过 1 个已被移走、替换或改动的项目：a.txt）"_s);
        QCOMPARE(w.read(u"desk/a.txt"_s), QByteArray("other"));
        QVERIFY(!exists(w.path(u"portal/a.txt"_s)));
    }

    void undoWhenTheOriginalPlaceIsTaken()
    {
        World w;
        w.write(u"desk/报告.pdf"_s, "old");
        const QUuid fence = w.addPortal(w.path(u"portal"_s));
        QVERIFY(w.store->moveFiles(urls({w.path(u"desk/报告.pdf"_s)}), fence));
        w.write(u"desk/报告.pdf"_s, "new");

        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(w.status(), u"已撤销：移动 报告.pdf"_s);
        QCOMPARE(w.read(u"desk/报告.pdf"_s), QByteArray("new"));
        QCOMPARE(w.read(u"desk/报告 2.pdf"_s), QByteArray("old"));

        // Redo takes the file from where the undo put it, and nothing else.
        QVERIFY(w.store->redoLastFileOperation());
        QCOMPARE(w.status(), u"已重做"_s);
        QCOMPARE(w.read(u"portal/报告.pdf"_s), QByteArray("old"));
        QCOMPARE(w.read(u"desk/报告.pdf"_s), QByteArray("new"));
        QVERIFY(!exists(w.path(u"desk/报告 2.pdf"_s)));
    }

    void crossDeviceDropUndoRedo()
    {
        QTemporaryDir shm(u"/dev/shm/morvanteel-store-XXXXXX"_s);
        World w;
        if (!shm.isValid())
            QSKIP("needs a writable /dev/shm");
        struct stat a {}, b {};
        ::lstat(QFile::encodeName(shm.path()).constData(), &a);
        ::lstat(QFile::encodeName(w.dir.path()).constData(), &b);
        if (a.st_dev == b.st_dev)
            QSKIP("/dev/shm and the temporary folder are one file system here; nothing crosses devices");

        const QString source = shm.filePath(u"照片.jpg"_s);
        QVERIFY(StoreFixture::writeFile(source, "pixels"));
        const QUuid fence = w.addPortal(w.path(u"portal"_s));
        QVERIFY(w.store->moveFiles(urls({source}), fence));
        QCOMPARE(w.status(), u"移动 照片.jpg"_s + undoHint);
        QVERIFY(!exists(source));
        QCOMPARE(w.read(u"portal/照片.jpg"_s), QByteArray("pixels"));

        // The copy is a new file with its own identity; undo recognises it all the same.
        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(w.status(), u"已撤销：移动 照片.jpg"_s);
        QCOMPARE(StoreFixture::readFile(source), QByteArray("pixels"));
        QVERIFY(!exists(w.path(u"portal/照片.jpg"_s)));

        QVERIFY(w.store->redoLastFileOperation());
        QCOMPARE(w.status(), u"已重做"_s);
        QCOMPARE(w.read(u"portal/照片.jpg"_s), QByteArray("pixels"));
        QVERIFY(!exists(source));
    }

    void failureMidBatchRecordsWhatMoved()
    {
        // The second name is as long as a name can be and taken in the portal, so its free
        // form is too long: the batch stops there, after a.txt.
        World w;
        const QString longName = QString(251, u'x') + u".txt"_s;
        w.write(u"portal/"_s + longName, "occupant");
        w.write(u"desk/a.txt"_s, "a");
        w.write(u"desk/"_s + longName, "long");
        w.write(u"desk/c.txt"_s, "c");
        const QUuid fence = w.addFence(w.desk, {tabOf(FenceKind::portal, w.path(u"portal"_s))});
        const int saves = w.saves();

        QVERIFY(!w.store->moveFiles(
            urls({w.path(u"desk/a.txt"_s), w.path(u"desk/"_s + longName), w.path(u"desk/c.txt"_s)}), fence));
        const QString error = FolderPortalEngine::FileSystemError{FolderPortalEngine::FileOperation::move, ENAMETOOLONG,
                                                                  w.path(u"desk/"_s + longName)}
                                  .errorDescription();
        QCOMPARE(w.status(), u"移动 a.txt"_s + undoHint + u'；' + error);
        QCOMPARE(w.store->undoStack().size(), 1);
        QCOMPARE(w.store->undoStack().first().moves,
                 (QList<MovedFilePair>{{w.path(u"desk/a.txt"_s), w.path(u"portal/a.txt"_s)}}));
        QCOMPARE(w.saves(), saves + 1);
        QCOMPARE(w.read(u"desk/c.txt"_s), QByteArray("c"));

        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(w.status(), u"已撤销：移动 a.txt"_s);
        QCOMPARE(w.read(u"desk/a.txt"_s), QByteArray("a"));
        QVERIFY(!exists(w.path(u"portal/a.txt"_s)));
    }

    void moveOutcome_data()
    {
        // A move says what it came to: moved when every file went, refused when it tried
        // nothing (no folder to move into), failed when the batch stopped or found nothing to
        // move. Its transaction is the one recorded for undo, the part moved before a failure
        // too; none when nothing moved. `into` is "fence:" with the folder its portal tab is
        // bound to (none: a curated tab), or "folder:" with a folder named by the caller; the
        // moves are "from>to", relative to the world.
        QTest::addColumn<QString>("into");
        QTest::addColumn<QStringList>("dragged");
        QTest::addColumn<FileMoveOutcome::Kind>("kind");
        QTest::addColumn<QStringList>("moves");
        using Kind = FileMoveOutcome::Kind;
        const QString longName = QString(251, u'x') + u".txt"_s;
        QTest::newRow("moved into the fence's folder")
            << u"fence:portal"_s << QStringList{u"desk/a.txt"_s, u"desk/b.txt"_s} << Kind::moved
            << QStringList{u"desk/a.txt>portal/a.txt"_s, u"desk/b.txt>portal/b.txt"_s};
        QTest::newRow("moved into a named folder") << u"folder:portal/sub"_s << QStringList{u"desk/a.txt"_s}
                                                   << Kind::moved << QStringList{u"desk/a.txt>portal/sub/a.txt"_s};
        QTest::newRow("refused: the fence has no folder")
            << u"fence:"_s << QStringList{u"desk/a.txt"_s} << Kind::refused << QStringList{};
        QTest::newRow("refused: the named folder is gone")
            << u"folder:portal/gone"_s << QStringList{u"desk/a.txt"_s} << Kind::refused << QStringList{};
        QTest::newRow("failed: nothing there to move")
            << u"fence:portal"_s << QStringList{u"desk/gone.txt"_s} << Kind::failed << QStringList{};
        QTest::newRow("failed part-way") << u"fence:portal"_s << QStringList{u"desk/a.txt"_s, u"desk/"_s + longName}
                                         << Kind::failed << QStringList{u"desk/a.txt>portal/a.txt"_s};
    }

    void moveOutcome()
    {
        QFETCH(QString, into);
        QFETCH(QStringList, dragged);
        QFETCH(FileMoveOutcome::Kind, kind);
        QFETCH(QStringList, moves);
        World w;
        const QString longName = QString(251, u'x') + u".txt"_s;
        w.write(u"desk/a.txt"_s, "a");
        w.write(u"desk/b.txt"_s, "b");
        w.write(u"desk/"_s + longName, "long");
        // The long name cannot be taken in the portal, nor a numbered one beside it.
        w.write(u"portal/"_s + longName, "occupant");
        QDir().mkpath(w.path(u"portal/sub"_s));
        const QString folder = into.section(u':', 1);
        QList<QUrl> sources;
        for (const QString& relative : dragged)
            sources.append(QUrl::fromLocalFile(w.path(relative)));
        const QList<UndoTransaction> undoBefore = w.store->undoStack();

        FileMoveOutcome outcome;
        if (into.startsWith(u"fence:"_s)) {
            const QUuid fence = folder.isEmpty() ? w.addFence(w.desk, {tabOf(FenceKind::curated, std::nullopt)})
                                                 : w.addFence(w.desk, {tabOf(FenceKind::portal, w.path(folder))});
            outcome = w.store->moveFiles(sources, fence);
        } else {
            outcome = w.store->moveFilesToExplicitDirectory(sources, QUrl::fromLocalFile(w.path(folder)));
        }

        QCOMPARE(outcome.kind, kind);
        QCOMPARE(outcome.moved(), kind == FileMoveOutcome::Kind::moved);
        QCOMPARE(bool(outcome), outcome.moved());
        QCOMPARE(outcome.movedAny(), !moves.isEmpty());
        if (moves.isEmpty()) {
            QVERIFY(!outcome.transaction);
            QCOMPARE(w.store->undoStack(), undoBefore);
            return;
        }
        QList<MovedFilePair> pairs;
        for (const QString& move : moves)
            pairs.append({w.path(move.section(u'>', 0, 0)), w.path(move.section(u'>', 1))});
        QVERIFY(outcome.transaction);
        QCOMPARE(outcome.transaction->moves, pairs);
        // Exactly what undo will take back.
        QCOMPARE(w.store->undoStack().size(), undoBefore.size() + 1);
        QCOMPARE(*outcome.transaction, w.store->undoStack().last());
        for (const MovedFilePair& pair : pairs)
            QVERIFY2(exists(pair.destinationPath) && !exists(pair.originalPath), qPrintable(pair.destinationPath));
    }

    // A move into a folder the caller names keeps the same record, status, save and checks as
    // a drop onto the fence's own folder; a destination that is not a folder is never made.
    void explicitDirectoryMoves_data()
    {
        QTest::addColumn<QString>("destination"); // relative to the world, or a URL with "url:"
        QTest::addColumn<QStringList>("dragged");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("status");      // "@" stands for the destination's path
        QTest::addColumn<int>("undoEntries");
        const QString longName = QString(251, u'x') + u".txt"_s;
        QTest::newRow("into a folder") << u"portal/sub"_s << QStringList{u"desk/a.txt"_s, u"desk/c.txt"_s} << true
                                       << u"移动 2 个项目到 sub"_s + undoHint << 1;
        QTest::newRow("a missing folder") << u"portal/gone"_s << QStringList{u"desk/a.txt"_s} << false
                                          << u"目标路径不是有效文件夹：@"_s << 0;
        QTest::newRow("a file, not a folder") << u"portal/file.txt"_s << QStringList{u"desk/a.txt"_s} << false
                                              << u"目标路径不是有效文件夹：@"_s << 0;
        QTest::newRow("a relative path") << u"url:file:portal"_s << QStringList{u"desk/a.txt"_s} << false
                                         << u"目标路径不是有效文件夹：portal"_s << 0;
        QTest::newRow("no local file") << u"url:https://example.org/portal"_s << QStringList{u"desk/a.txt"_s}
                                       << false << u"目标路径不是有效文件夹：https://example.org/portal"_s << 0;
        QTest::newRow("a batch that stops part-way")
            << u"portal/sub"_s << QStringList{u"desk/a.txt"_s, u"desk/"_s + longName} << false
            << u"移动 a.txt"_s + undoHint + u'；'
                   + FolderPortalEngine::FileSystemError{FolderPortalEngine::FileOperation::move, ENAMETOOLONG, {}}
                         .errorDescription()
            << 1;
    }

    void explicitDirectoryMoves()
    {
        QFETCH(QString, destination);
        QFETCH(QStringList, dragged);
        QFETCH(bool, result);
        QFETCH(QString, status);
        QFETCH(int, undoEntries);
        World w;
        const QString longName = QString(251, u'x') + u".txt"_s;
        w.write(u"portal/sub/"_s + longName, "occupant");
        w.write(u"portal/file.txt"_s, "file");
        w.write(u"desk/a.txt"_s, "a");
        w.write(u"desk/c.txt"_s, "c");
        w.write(u"desk/"_s + longName, "long");
        const QUrl url = destination.startsWith(u"url:"_s) ? QUrl(destination.mid(4))
                                                          : QUrl::fromLocalFile(w.path(destination));
        status.replace(u'@', w.path(destination));
        // The error of the stopped batch names the file it stopped at.
        status.replace(FolderPortalEngine::FileSystemError{FolderPortalEngine::FileOperation::move, ENAMETOOLONG, {}}
                           .errorDescription(),
                       FolderPortalEngine::FileSystemError{FolderPortalEngine::FileOperation::move, ENAMETOOLONG,
                                                           w.path(u"desk/"_s + longName)}
                           .errorDescription());
        QList<QUrl> sources;
        for (const QString& relative : dragged)
            sources.append(QUrl::fromLocalFile(w.path(relative)));
        const int saves = w.savedStateWrites();

        QCOMPARE(w.store->moveFilesToExplicitDirectory(sources, url).moved(), result);
        QCOMPARE(w.status(), status);
        QCOMPARE(w.store->undoStack().size(), undoEntries);
        QCOMPARE(w.savedStateWrites(), saves + (undoEntries > 0 ? 1 : 0));
        QVERIFY(!exists(w.path(u"portal/gone"_s)));
        QCOMPARE(w.read(u"portal/file.txt"_s), QByteArray("file"));
        if (undoEntries == 0) {
            QVERIFY(exists(w.path(u"desk/a.txt"_s)));
            return;
        }
        QCOMPARE(w.read(u"portal/sub/a.txt"_s), QByteArray("a"));
        // Undone through the store like any move, by the identity taken when it arrived.
        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(w.read(u"desk/a.txt"_s), QByteArray("a"));
        QVERIFY(!exists(w.path(u"portal/sub/a.txt"_s)));
    }

    // The program's own folders (the demo folder, the state file's folder and what lies below
    // them) are not on the desktop: a drop of the user's files there puts them into the desktop
    // folder instead, made when missing, says so, and undoes like any move. Files moved among
    // the demo's own folders go where they were asked, as does a drop beside those folders.
    void dropsOntoOwnFoldersLandOnTheDesktop_data()
    {
        QTest::addColumn<QString>("bound");       // the fence's folder, relative to the world
        QTest::addColumn<QString>("tile");        // a folder tile dropped onto, relative; "" for the fence
        QTest::addColumn<QStringList>("dragged"); // relative
        QTest::addColumn<bool>("desktopThere");   // whether the desktop folder exists before
        QTest::addColumn<QString>("into");        // where the dragged files land, relative
        QTest::addColumn<QString>("label");
        const QStringList mine{u"desk/a.txt"_s, u"desk/b.txt"_s};
        QTest::newRow("onto the demo folder") << u"demo"_s << QString() << mine << true << u"desktop"_s
                                              << u"移动 2 个项目到 desktop"_s;
        QTest::newRow("onto the demo folder, no desktop folder yet")
            << u"demo"_s << QString() << mine << false << u"desktop"_s << u"移动 2 个项目到 desktop"_s;
        QTest::newRow("onto a demo subfolder") << u"demo/工作文档"_s << QString() << QStringList{u"desk/a.txt"_s}
                                               << true << u"desktop"_s << u"移动 a.txt"_s;
        QTest::newRow("onto a folder tile in the demo") << u"demo"_s << u"demo/工作文档"_s << mine << true
                                                        << u"desktop"_s << u"移动 2 个项目到 desktop"_s;
        QTest::newRow("onto a folder below the state file's")
            << u"support/收纳"_s << QString() << mine << true << u"desktop"_s << u"移动 2 个项目到 desktop"_s;
        QTest::newRow("through a symlink to the demo folder")
            << u"demo-link"_s << QString() << mine << true << u"desktop"_s << u"移动 2 个项目到 desktop"_s;
        QTest::newRow("a demo file with one of the user's")
            << u"demo/工作文档"_s << QString() << QStringList{u"demo/d.txt"_s, u"desk/a.txt"_s} << true
            << u"desktop"_s << u"移动 2 个项目到 desktop"_s;
        QTest::newRow("between the demo's own folders")
            << u"demo/工作文档"_s << QString() << QStringList{u"demo/d.txt"_s} << true << u"demo/工作文档"_s
            << u"移动 d.txt"_s;
        QTest::newRow("between the demo's own folders, onto a tile")
            << u"demo"_s << u"demo/工作文档"_s << QStringList{u"demo/d.txt"_s} << false << u"demo/工作文档"_s
            << u"移动 d.txt"_s;
        QTest::newRow("beside the demo folder") << u"demo2"_s << QString() << mine << true << u"demo2"_s
                                                << u"移动 2 个项目到 demo2"_s;
        QTest::newRow("beside the state file's folder") << u"support2"_s << QString() << mine << false
                                                        << u"support2"_s << u"移动 2 个项目到 support2"_s;
    }

    void dropsOntoOwnFoldersLandOnTheDesktop()
    {
        QFETCH(QString, bound);
        QFETCH(QString, tile);
        QFETCH(QStringList, dragged);
        QFETCH(bool, desktopThere);
        QFETCH(QString, into);
        QFETCH(QString, label);
        World w;
        QCOMPARE(w.store->desktopFolderPath(), w.desktopPath());
        // Each file holds the first letter of its name.
        w.write(u"desk/a.txt"_s, "a");
        w.write(u"desk/b.txt"_s, "b");
        w.write(u"demo/d.txt"_s, "d");
        QVERIFY(QDir().mkpath(w.path(u"demo/工作文档"_s)));
        QVERIFY(QFile::link(w.demoPath(), w.path(u"demo-link"_s)));
        if (desktopThere)
            QVERIFY(QDir().mkpath(w.desktopPath()));
        const QUuid fence = w.addPortal(w.path(bound));
        const int saves = w.savedStateWrites();

        QStringList sources;
        for (const QString& relative : dragged)
            sources.append(w.path(relative));
        const FileMoveOutcome outcome =
            tile.isEmpty() ? w.store->moveFiles(urls(sources), fence)
                           : w.store->moveFilesToExplicitDirectory(urls(sources), QUrl::fromLocalFile(w.path(tile)));

        QVERIFY(outcome.moved());
        const bool onDesktop = into == u"desktop"_s;
        QCOMPARE(w.status(), label + (onDesktop ? u"（演示文件夹不在桌面上，已放到桌面文件夹 "_s + w.desktopPath() + u'）' : QString())
                                 + undoHint);
        QCOMPARE(labels(w.store->undoStack()), QStringList{label});
        QCOMPARE(*outcome.transaction, w.store->undoStack().last());
        QCOMPARE(w.savedStateWrites(), saves + 1);
        const QString asked = tile.isEmpty() ? bound : tile;
        for (const QString& relative : dragged) {
            const QString name = QFileInfo(relative).fileName();
            QVERIFY2(!exists(w.path(relative)), qPrintable(relative));
            QCOMPARE(w.read(into + u'/' + name), QByteArray(name.toUtf8().left(1)));
            if (into != asked)
                QVERIFY2(!exists(w.path(asked + u'/' + name)), qPrintable(name));
        }

        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(w.status(), u"已撤销："_s + label);
        for (const QString& relative : dragged)
            QCOMPARE(w.read(relative), QByteArray(QFileInfo(relative).fileName().toUtf8().left(1)));
        // Nothing else was made for the drop: a desktop folder made for it stays, empty.
        QCOMPARE(QFileInfo(w.desktopPath()).isDir(), desktopThere || onDesktop);
        QVERIFY(treeOf(w.desktopPath()).isEmpty());
    }

    // Only the desktop folder itself is made for such a drop: where its parent is missing or is
    // no folder, the drop is refused with the reason, and nothing moves or is recorded.
    void desktopFolderThatCannotBeMadeRefusesTheDrop_data()
    {
        QTest::addColumn<QString>("desktop"); // relative to the fixture's folder
        QTest::addColumn<int>("error");
        QTest::newRow("parent missing") << u"nowhere/Desktop"_s << ENOENT;
        QTest::newRow("parent is a file") << u"blocker/Desktop"_s << ENOTDIR;
    }

    void desktopFolderThatCannotBeMadeRefusesTheDrop()
    {
        QFETCH(QString, desktop);
        QFETCH(int, error);
        StoreFixture f;
        QVERIFY(StoreFixture::writeFile(f.dir.filePath(u"blocker"_s), "a file, not a folder"));
        QVERIFY(StoreFixture::writeFile(f.dir.filePath(u"desk/a.txt"_s), "a"));
        QVERIFY(QDir().mkpath(f.demoPath()));
        const QString desktopPath = f.dir.filePath(desktop);
        MorvanteelStore store({f.statePath(), f.snapshotPath(), f.demoPath(), desktopPath}, Seeding::disabled,
                              f.environment());
        f.track(store);
        const FenceModel demoFence = store.createFence(u"演示"_s, FenceKind::portal, std::nullopt,
                                                       FenceTintPalette::crystal, f.demoPath());

        const FileMoveOutcome outcome = store.moveFiles(urls({f.dir.filePath(u"desk/a.txt"_s)}), demoFence.id);
        QCOMPARE(outcome.kind, FileMoveOutcome::Kind::refused);
        QCOMPARE(store.lastStatusMessage(),
                 std::optional(FolderPortalEngine::FileSystemError{FolderPortalEngine::FileOperation::createFolder,
                                                                   error, desktopPath}
                                   .errorDescription()));
        QVERIFY(exists(f.dir.filePath(u"desk/a.txt"_s)));
        QVERIFY(!exists(f.demoPath() + u"/a.txt"_s));
        QVERIFY(!exists(f.dir.filePath(u"nowhere"_s)));
        QVERIFY(store.undoStack().isEmpty());
    }

    // Many items dropped at once are one change and one save, in their order.
    void addItemsIsOneSave()
    {
        World w;
        const QUuid fence = w.addFence(w.desk, {tabOf(FenceKind::curated, std::nullopt)});
        QList<FenceItem> items;
        for (const QString& title : {u"一"_s, u"二"_s, u"三"_s})
            items.append({newUuid(), title, std::nullopt, FenceItemKind::file, u"/tmp/"_s + title, u"doc.fill"_s,
                          u"文件"_s, false, std::nullopt});
        QSignalSpy fences(w.store.get(), &MorvanteelStore::fencesChanged);
        const int saves = w.savedStateWrites();
        w.store->addItems(items, fence);
        QCOMPARE(w.savedStateWrites(), saves + 1);
        QCOMPARE(fences.count(), 1);
        QCOMPARE(w.store->fence(fence)->tabs.first().items, items);

        w.store->addItems({}, fence);
        QCOMPARE(w.savedStateWrites(), saves + 1);
    }

    void namesThatAreNotUtf8StayWhereTheyAre_data() { inexactNameRows(); }
    void namesThatAreNotUtf8StayWhereTheyAre()
    {
        // Dropped as a file manager hands such a file over: its bytes percent-encoded.
        InexactNameTree tree;
        QVERIFY(tree.buildFromRow());
        const QByteArrayList& names = tree.inexact;
        World w;
        const QUuid fence = w.addFence(w.desk, {tabOf(FenceKind::portal, tree.destination())});
        QList<QUrl> dropped;
        for (const QByteArray& name : names)
            dropped.append(QUrl::fromEncoded("file://" + (tree.rawSource() + '/' + name).toPercentEncoding("/")));
        const InexactNameTree::Snapshot before = tree.sourceNow();
        const QString refusal = tree.refusal();
        const int saves = w.saves();

        QVERIFY(!w.store->moveFiles(dropped, fence));
        QCOMPARE(w.status(), refusal);
        QVERIFY(w.store->undoStack().isEmpty());
        QCOMPARE(w.saves(), saves);
        QCOMPARE(tree.sourceNow(), before);
        QVERIFY(tree.destinationNow().isEmpty());

        // With the files their lossy readings name: those move, and the rest is named.
        for (const QByteArray& name : InexactNameTree::decoysAndOrdinary())
            dropped.append(QUrl::fromLocalFile(QFile::decodeName(tree.rawSource() + '/' + name)));
        QVERIFY(!w.store->moveFiles(dropped, fence));
        QCOMPARE(w.status(), u"移动 3 个项目到 dest"_s + undoHint + u'；' + refusal);
        QCOMPARE(labels(w.store->undoStack()), QStringList{u"移动 3 个项目到 dest"_s});
        QCOMPARE(w.saves(), saves + 1);
        QCOMPARE(tree.destinationNow(), InexactNameTree::only(before, InexactNameTree::decoysAndOrdinary()));
        QCOMPARE(tree.sourceNow(), InexactNameTree::only(before, names));

        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(w.status(), u"已撤销：移动 3 个项目到 dest"_s);
        QCOMPARE(tree.sourceNow(), before);
        QVERIFY(tree.destinationNow().isEmpty());

        // A tidy of that folder proposes the three and leaves the rest, counted as skipped.
        restoreWith(*w.store,
                    [&](auto& state) { state.smartRules = {InexactNameTree::everythingRule(tree.destination())}; });
        const DryRunMovePlan plan = w.store->buildSmartTidyDryRun(tree.source());
        QCOMPARE(plan.matchedMoves.size(), 3);
        QCOMPARE(plan.skippedCount, names.size());
        QVERIFY(w.store->executeSmartTidyPlan(plan));
        QCOMPARE(w.status(), u"智能整理 3 个项目（可撤销）"_s);
        QCOMPARE(tree.destinationNow(), InexactNameTree::only(before, InexactNameTree::decoysAndOrdinary()));
        QCOMPARE(tree.sourceNow(), InexactNameTree::only(before, names));
    }

    // U+FEFF (bytes EF BB BF) at the start of a name is part of the name, not a byte-order
    // mark: such a file is tidied, dropped, undone and redone as itself, never as the folder
    // (a name read as "") nor as the file named without it.
    void namesStartingWithFeffAreTheirOwnFiles_data()
    {
        QTest::addColumn<QByteArrayList>("names");
        QTest::addColumn<bool>("folders");
        const QByteArray feff = "\xEF\xBB\xBF";
        QTest::newRow("U+FEFF alone") << QByteArrayList{feff} << false;
        QTest::newRow("before a name, beside that name") << QByteArrayList{feff + "b.txt", "b.txt"} << false;
        QTest::newRow("before a name, alone") << QByteArrayList{feff + "notes.txt"} << false;
        QTest::newRow("U+FEFF twice, beside once") << QByteArrayList{feff + feff, feff} << false;
        QTest::newRow("a folder named U+FEFF") << QByteArrayList{feff} << true;
        QTest::newRow("inside a name") << QByteArrayList{"a" + feff + ".txt"} << false;
        QTest::newRow("ordinary names") << QByteArrayList{"b.txt", "notes.txt"} << false;
    }

    void namesStartingWithFeffAreTheirOwnFiles()
    {
        QFETCH(QByteArrayList, names);
        QFETCH(bool, folders);
        InexactNameTree tree;
        QVERIFY(tree.dir.isValid());
        QCOMPARE(::mkdir(tree.rawSource().constData(), 0755), 0);
        QCOMPARE(::mkdir(tree.rawDestination().constData(), 0755), 0);
        QByteArrayList sources;
        QByteArrayList destinations;
        for (const QByteArray& name : names) {
            const QByteArray path = tree.rawSource() + '/' + name;
            if (folders) {
                QCOMPARE(::mkdir(path.constData(), 0755), 0);
                QVERIFY(InexactNameTree::write(path + "/inside.txt", name));
            } else {
                QVERIFY(InexactNameTree::write(path, name));
            }
            sources.append(path);
            destinations.append(tree.rawDestination() + '/' + name);
        }
        std::sort(sources.begin(), sources.end());
        std::sort(destinations.begin(), destinations.end());
        const InexactNameTree::Snapshot before = tree.sourceNow();
        struct stat folderBefore {};
        QCOMPARE(::lstat(tree.rawSource().constData(), &folderBefore), 0);
        const auto sourceFolderStays = [&] {
            struct stat now {};
            return ::lstat(tree.rawSource().constData(), &now) == 0 && S_ISDIR(now.st_mode)
                   && now.st_ino == folderBefore.st_ino;
        };
        World w;
        restoreWith(*w.store,
                    [&](auto& state) { state.smartRules = {InexactNameTree::everythingRule(tree.destination())}; });

        // The plan names each item once, by its very bytes, and never the folder.
        const DryRunMovePlan plan = w.store->buildSmartTidyDryRun(tree.source());
        QCOMPARE(plan.scannedCount, names.size());
        QCOMPARE(plan.skippedCount, 0);
        QByteArrayList planned;
        QByteArrayList proposed;
        for (const DryRunMoveItem& item : plan.matchedMoves) {
            planned.append(QFile::encodeName(item.sourcePath));
            proposed.append(QFile::encodeName(item.proposedDestinationPath));
            QCOMPARE(QFile::encodeName(item.fileName), QFile::encodeName(item.sourcePath).mid(tree.rawSource().size() + 1));
        }
        std::sort(planned.begin(), planned.end());
        std::sort(proposed.begin(), proposed.end());
        QCOMPARE(planned, sources);
        QCOMPARE(proposed, destinations);

        const QString label = u"智能整理 "_s + QString::number(names.size()) + u" 个项目"_s;
        QVERIFY(w.store->executeSmartTidyPlan(plan));
        QCOMPARE(w.status(), label + u"（可撤销）"_s);
        QCOMPARE(tree.destinationNow(), before);
        QVERIFY(tree.sourceNow().isEmpty());
        QVERIFY(sourceFolderStays());

        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(w.status(), u"已撤销："_s + label);
        QCOMPARE(tree.sourceNow(), before);
        QVERIFY(tree.destinationNow().isEmpty());

        QVERIFY(w.store->redoLastFileOperation());
        QCOMPARE(w.status(), u"已重做"_s);
        QCOMPARE(tree.destinationNow(), before);
        QVERIFY(tree.sourceNow().isEmpty());
        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(tree.sourceNow(), before);
        QVERIFY(sourceFolderStays());

        // Dropped as a file manager hands them over, their bytes percent-encoded.
        const QUuid fence = w.addFence(w.desk, {tabOf(FenceKind::portal, tree.destination())});
        QList<QUrl> dropped;
        for (const QByteArray& path : std::as_const(sources))
            dropped.append(QUrl::fromEncoded("file://" + path.toPercentEncoding("/")));
        // One item is named in the label, with its U+FEFF (which QString::fromUtf8 would drop).
        const QString dropLabel = names.size() == 1
            ? u"移动 "_s + QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom).decode(names.first())
            : u"移动 "_s + QString::number(names.size()) + u" 个项目到 dest"_s;
        QVERIFY(w.store->moveFiles(dropped, fence));
        QCOMPARE(w.status(), dropLabel + undoHint);
        QCOMPARE(tree.destinationNow(), before);
        QVERIFY(tree.sourceNow().isEmpty());
        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(w.status(), u"已撤销："_s + dropLabel);
        QCOMPARE(tree.sourceNow(), before);
        QVERIFY(tree.destinationNow().isEmpty());
        QVERIFY(sourceFolderStays());
    }

    void failedUndoKeepsWhatDidNotGoBack()
    {
        World w;
        w.write(u"one/a.txt"_s, "a");
        w.write(u"two/b.txt"_s, "b");
        w.write(u"three/c.txt"_s, "c");
        const QUuid fence = w.addPortal(w.path(u"portal"_s));
        QVERIFY(w.store->moveFiles(urls({w.path(u"one/a.txt"_s), w.path(u"two/b.txt"_s), w.path(u"three/c.txt"_s)}), fence));

        // b's former folder is now a file: c (moved last, undone first) goes back, b cannot, a is not tried.
        QVERIFY(QDir(w.path(u"two"_s)).removeRecursively());
        w.write(u"two"_s, "a file where the folder was");
        const int saves = w.saves();

        QVERIFY(!w.store->undoLastFileOperation());
        const QString error = FolderPortalEngine::FileSystemError{FolderPortalEngine::FileOperation::move, ENOTDIR,
                                                                  w.path(u"portal/b.txt"_s)}
                                  .errorDescription();
        QCOMPARE(w.status(), u"撤销失败："_s + error);
        QCOMPARE(w.read(u"three/c.txt"_s), QByteArray("c"));
        QCOMPARE(w.read(u"portal/b.txt"_s), QByteArray("b"));
        QCOMPARE(w.read(u"portal/a.txt"_s), QByteArray("a"));
        // What stayed is still undoable, under its label; what went back can be redone.
        QCOMPARE(labels(w.store->undoStack()), QStringList{u"移动 3 个项目到 portal"_s});
        QCOMPARE(w.store->undoStack().first().moves,
                 (QList<MovedFilePair>{{w.path(u"one/a.txt"_s), w.path(u"portal/a.txt"_s)},
                                       {w.path(u"two/b.txt"_s), w.path(u"portal/b.txt"_s)}}));
        QCOMPARE(w.store->redoStack().size(), 1);
        QCOMPARE(w.store->redoStack().first().moves,
                 (QList<MovedFilePair>{{w.path(u"portal/c.txt"_s), w.path(u"three/c.txt"_s)}}));
        QCOMPARE(w.saves(), saves + 1);

        // Once the way is clear, the rest goes back too.
        QVERIFY(QFile::remove(w.path(u"two"_s)));
        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(w.status(), u"已撤销：移动 3 个项目到 portal"_s);
        QCOMPARE(w.read(u"two/b.txt"_s), QByteArray("b"));
        QCOMPARE(w.read(u"one/a.txt"_s), QByteArray("a"));
        QVERIFY(w.store->undoStack().isEmpty());
        QCOMPARE(w.store->redoStack().size(), 2);

        // Both parts redo, one by one.
        QVERIFY(w.store->redoLastFileOperation());
        QVERIFY(w.store->redoLastFileOperation());
        QCOMPARE(w.read(u"portal/a.txt"_s), QByteArray("a"));
        QCOMPARE(w.read(u"portal/b.txt"_s), QByteArray("b"));
        QCOMPARE(w.read(u"portal/c.txt"_s), QByteArray("c"));
        QVERIFY(w.store->redoStack().isEmpty());
    }

    void failedRedoKeepsItsEntry()
    {
        World w;
        w.write(u"desk/a.txt"_s, "a");
        const QUuid fence = w.addPortal(w.path(u"portal"_s));
        QVERIFY(w.store->moveFiles(urls({w.path(u"desk/a.txt"_s)}), fence));
        QVERIFY(w.store->undoLastFileOperation());

        // The portal folder, empty now, becomes a file: nothing can go back into it.
        QVERIFY(QDir().rmdir(w.path(u"portal"_s)));
        w.write(u"portal"_s, "in the way");
        const int saves = w.saves();
        QVERIFY(!w.store->redoLastFileOperation());
        QVERIFY2(w.status().startsWith(u"重做失败："_s), qPrintable(w.status()));
        QCOMPARE(w.store->redoStack().size(), 1);
        QVERIFY(w.store->undoStack().isEmpty());
        QCOMPARE(w.saves(), saves); // nothing moved
        QCOMPARE(w.read(u"desk/a.txt"_s), QByteArray("a"));

        QVERIFY(QFile::remove(w.path(u"portal"_s)));
        QVERIFY(w.store->redoLastFileOperation());
        QCOMPARE(w.read(u"portal/a.txt"_s), QByteArray("a"));
    }

    void recordFileOperationIsTheOneRecorder()
    {
        World w;
        w.write(u"desk/a.txt"_s, "a");
        w.write(u"desk/b.txt"_s, "b");
        const QUuid fence = w.addPortal(w.path(u"portal"_s));
        QVERIFY(w.store->moveFiles(urls({w.path(u"desk/a.txt"_s)}), fence));
        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(w.store->redoStack().size(), 1);

        // A move into an opened subfolder, made by the fence content itself.
        const auto batch = FolderPortalEngine::moveFiles(urls({w.path(u"desk/b.txt"_s)}),
                                                         QUrl::fromLocalFile(w.path(u"portal/sub"_s)));
        QVERIFY(batch.ok());
        const int saves = w.saves();
        w.store->recordFileOperation(batch.value(), undoHint);
        QCOMPARE(w.status(), u"移动 b.txt"_s + undoHint);
        QCOMPARE(labels(w.store->undoStack()), QStringList{u"移动 b.txt"_s});
        QVERIFY(w.store->redoStack().isEmpty());
        QCOMPARE(w.saves(), saves + 1);

        // Its identities came along: a file that took the name since is left alone.
        QVERIFY(QFile::remove(w.path(u"portal/sub/b.txt"_s)));
        w.write(u"portal/sub/b.txt"_s, "another b");
        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(w.read(u"portal/sub/b.txt"_s), QByteArray("another b"));
        QVERIFY(!exists(w.path(u"desk/b.txt"_s)));

        // A batch that moved nothing records nothing.
        const int before = w.saves();
        w.store->recordFileOperation(FolderPortalEngine::MoveBatch{}, undoHint);
        QVERIFY(w.store->undoStack().isEmpty());
        QCOMPARE(w.saves(), before);
    }

    void smartTidyAcrossWorkspaces()
    {
        World w;
        // The screenshots go to a fence of the inactive workspace; text files to a subfolder
        // of the source that does not exist yet.
        QDir().mkpath(w.path(u"shots"_s));
        const QUuid shots = w.addFence(w.archive, {tabOf(FenceKind::portal, w.path(u"shots"_s))});
        const auto rule = [](const QString& name, qint64 priority, const QString& extension) {
            SmartRule r;
            r.id = newUuid();
            r.name = name;
            r.symbolName = u"sparkles"_s;
            r.isEnabled = true;
            r.priority = priority;
            r.matchMode = RuleMatchMode::all;
            r.conditions = {RuleCondition{newUuid(), RuleConditionField::fileExtension, extension, false}};
            r.targetSubfolderName = name;
            return r;
        };
        SmartRule toShots = rule(u"截图"_s, 10, u"png"_s);
        toShots.targetFenceID = shots;
        restoreWith(*w.store, [&](auto& state) { state.smartRules = {toShots, rule(u"Texts"_s, 20, u"txt"_s)}; });
        w.write(u"inbox/shot.png"_s, "png");
        w.write(u"inbox/note.txt"_s, "txt");
        w.write(u"inbox/other.bin"_s, "bin");
        const int saves = w.saves();

        const DryRunMovePlan plan = w.store->buildSmartTidyDryRun(w.path(u"inbox"_s));
        QCOMPARE(plan.scannedCount, 3);
        QCOMPARE(plan.skippedCount, 1);
        QCOMPARE(plan.generatedAt, w.clock);
        QStringList destinations;
        for (const DryRunMoveItem& item : plan.matchedMoves)
            destinations.append(item.proposedDestinationPath);
        destinations.sort();
        QCOMPARE(destinations, (QStringList{w.path(u"inbox/Texts/note.txt"_s), w.path(u"shots/shot.png"_s)}));
        // The dry run changes nothing.
        QCOMPARE(w.saves(), saves);
        QVERIFY(!w.store->lastStatusMessage());
        QVERIFY(exists(w.path(u"inbox/shot.png"_s)));

        QVERIFY(w.store->executeSmartTidyPlan(plan));
        QCOMPARE(w.status(), u"智能整理 2 个项目（可撤销）"_s);
        QCOMPARE(w.read(u"shots/shot.png"_s), QByteArray("png"));
        QCOMPARE(w.read(u"inbox/Texts/note.txt"_s), QByteArray("txt"));
        QCOMPARE(w.read(u"inbox/other.bin"_s), QByteArray("bin"));
        QCOMPARE(w.saves(), saves + 1);

        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(w.status(), u"已撤销：智能整理 2 个项目"_s);
        QCOMPARE(w.read(u"inbox/shot.png"_s), QByteArray("png"));
        QCOMPARE(w.read(u"inbox/note.txt"_s), QByteArray("txt"));

        QVERIFY(w.store->redoLastFileOperation());
        QCOMPARE(w.status(), u"已重做"_s);
        QCOMPARE(w.read(u"shots/shot.png"_s), QByteArray("png"));
        QCOMPARE(w.read(u"inbox/Texts/note.txt"_s), QByteArray("txt"));
        QCOMPARE(labels(w.store->undoStack()), QStringList{u"智能整理 2 个项目"_s});

        // An empty plan is the engine's refusal.
        QVERIFY(!w.store->executeSmartTidyPlan(DryRunMovePlan{}));
        QCOMPARE(w.status(), u"没有需要移动的文件。"_s);
        QCOMPARE(w.store->undoStack().size(), 1);
    }

    // The seeded rules file into subfolders of whichever folder is tidied: a tidy of another
    // folder fills that folder's subfolders and leaves the demo folder alone.
    void seededRulesTidyIntoTheTidiedFolder()
    {
        StoreFixture f;
        const auto store = f.makeStore();
        const QString downloads = f.dir.filePath(u"Downloads"_s);
        const QStringList names{u"截屏 0101.png"_s, u"photo.jpg"_s, u"notes.md"_s, u"app.py"_s, u"pack.zip"_s, u"readme"_s};
        for (const QString& name : names)
            QVERIFY(StoreFixture::writeFile(downloads + u'/' + name, name.toUtf8()));
        const QStringList demoBefore = treeOf(f.demoPath());

        const DryRunMovePlan plan = store->buildSmartTidyDryRun(downloads);
        QMap<QString, QString> proposed;
        for (const DryRunMoveItem& item : plan.matchedMoves)
            proposed.insert(item.fileName, item.proposedDestinationPath);
        const QMap<QString, QString> expected{
            {u"截屏 0101.png"_s, downloads + u"/截屏归档/截屏 0101.png"_s},
            {u"photo.jpg"_s, downloads + u"/视觉素材/photo.jpg"_s},
            {u"notes.md"_s, downloads + u"/工作文档/notes.md"_s},
            {u"app.py"_s, downloads + u"/代码工程/app.py"_s},
            {u"pack.zip"_s, downloads + u"/压缩归档/pack.zip"_s},
        };
        QCOMPARE(proposed, expected);
        QCOMPARE(plan.skippedCount, 1);

        QVERIFY(store->executeSmartTidyPlan(plan));
        QCOMPARE(store->lastStatusMessage(), std::optional(u"智能整理 5 个项目（可撤销）"_s));
        for (auto move = expected.cbegin(); move != expected.cend(); ++move)
            QCOMPARE(StoreFixture::readFile(move.value()), move.key().toUtf8());
        QVERIFY(exists(downloads + u"/readme"_s));
        QCOMPARE(treeOf(f.demoPath()), demoBefore);
    }

    // Tidying the demo folder with the seeded rules fills its own five subfolders, as it always has.
    void seededRulesTidyTheDemoFolderIntoItsSubfolders()
    {
        StoreFixture f;
        const auto store = f.makeStore();
        const QString demo = f.demoPath();
        // Each seeded rule's subfolder is one the demo folder was made with.
        QCOMPARE(store->smartRules().size(), 5);
        for (const SmartRule& rule : store->smartRules())
            QVERIFY2(QFileInfo(demo + u'/' + rule.targetSubfolderName).isDir(), qPrintable(rule.targetSubfolderName));
        const DryRunMovePlan plan = store->buildSmartTidyDryRun();
        QCOMPARE(plan.sourceDirectoryPath, demo);
        QMap<QString, QString> proposed;
        for (const DryRunMoveItem& item : plan.matchedMoves)
            proposed.insert(item.fileName, item.proposedDestinationPath);
        const QMap<QString, QString> expected{
            {u"Q4产品路线图.md"_s, demo + u"/工作文档/Q4产品路线图.md"_s},
            {u"LiquidGlass设计规范.txt"_s, demo + u"/工作文档/LiquidGlass设计规范.txt"_s},
            {u"截屏 2026-11-24 上午10.15.png"_s, demo + u"/截屏归档/截屏 2026-11-24 上午10.15.png"_s},
            {u"澄栩桌面概念图.jpg"_s, demo + u"/视觉素材/澄栩桌面概念图.jpg"_s},
            {u"SwiftUI交互原型.swift"_s, demo + u"/代码工程/SwiftUI交互原型.swift"_s},
            {u"材质参数配置.json"_s, demo + u"/代码工程/材质参数配置.json"_s},
            {u"图标导出资产包.zip"_s, demo + u"/压缩归档/图标导出资产包.zip"_s},
        };
        QCOMPARE(proposed, expected);
        // The five subfolders are listed and stay where they are.
        QCOMPARE(plan.scannedCount, 12);
        QCOMPARE(plan.skippedCount, 5);

        QVERIFY(store->executeSmartTidyPlan(plan));
        QCOMPARE(store->lastStatusMessage(), std::optional(u"智能整理 7 个项目（可撤销）"_s));
        for (auto move = expected.cbegin(); move != expected.cend(); ++move)
            QVERIFY2(exists(move.value()), qPrintable(move.value()));
        QVERIFY(store->buildSmartTidyDryRun().isEmpty());
    }

    // A state file whose rules name folders of their own keeps them: loading, saving and tidying
    // leave the stored targets as they were, and the tidy sends the files there.
    void storedRuleTargetsAreKept()
    {
        StoreFixture f;
        const QString sorted = f.dir.filePath(u"Sorted"_s);
        const QList<SmartRule> explicitRules =
            SmartRulesEngine::defaultRules(std::nullopt, std::nullopt, std::nullopt, QUrl::fromLocalFile(sorted));
        {
            const auto first = f.makeStore();
            restoreWith(*first, [&](auto& state) { state.smartRules = explicitRules; });
            first->save();
            first->flushPendingSaves();
        }
        const auto store = f.makeStore();
        QCOMPARE(store->smartRules(), explicitRules);
        QCOMPARE(store->smartRules().first().targetDirectoryPath, std::optional(sorted + u"/截屏归档"_s));

        const QString downloads = f.dir.filePath(u"Downloads"_s);
        QVERIFY(StoreFixture::writeFile(downloads + u"/notes.md"_s, "md"));
        const DryRunMovePlan plan = store->buildSmartTidyDryRun(downloads);
        QCOMPARE(plan.matchedMoves.size(), 1);
        QCOMPARE(plan.matchedMoves.first().proposedDestinationPath, sorted + u"/工作文档/notes.md"_s);
        QVERIFY(store->executeSmartTidyPlan(plan));
        QCOMPARE(StoreFixture::readFile(sorted + u"/工作文档/notes.md"_s), QByteArray("md"));

        const auto saved = decodeDocument(f.stateOnDisk());
        QVERIFY(saved);
        QCOMPARE(saved.value().smartRules, explicitRules);
    }

    // Rules of earlier versions filed into the program's own folders by path, where the desktop
    // does not show the files: loading the state file or importing a backup sends such a rule
    // back to its default destination, the subfolder of the folder tidied, and the next save
    // writes it so. A folder of the user's stays as stored, one beside those folders too.
    void ruleTargetsInOwnFoldersGoBackToTheDefault_data()
    {
        QTest::addColumn<QString>("target"); // relative to the fixture's folder
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<bool>("imported"); // through a backup import, else the state file
        const struct {
            const char* name;
            QString target;
            bool cleared;
        } cases[] = {
            {"the demo folder", u"demo"_s, true},
            {"a demo subfolder", u"demo/工作文档"_s, true},
            {"a missing folder in the demo", u"demo/gone/deeper"_s, true},
            {"below the state file's folder", u"support/归档"_s, true},
            {"through a symlink to the demo folder", u"demo-link/工作文档"_s, true},
            {"a folder beside the demo folder", u"demo2/工作文档"_s, false},
            {"a folder beside the state file's", u"support2"_s, false},
            {"a folder elsewhere", u"Sorted/工作文档"_s, false},
        };
        for (const auto& row : cases) {
            for (const bool imported : {false, true}) {
                const QString name = QString::fromUtf8(row.name) + (imported ? u", imported"_s : u", loaded"_s);
                QTest::newRow(name.toUtf8().constData()) << row.target << row.cleared << imported;
            }
        }
    }

    void ruleTargetsInOwnFoldersGoBackToTheDefault()
    {
        QFETCH(QString, target);
        QFETCH(bool, cleared);
        QFETCH(bool, imported);
        StoreFixture f;
        QVERIFY(QDir().mkpath(f.demoPath()));
        QVERIFY(QFile::link(f.demoPath(), f.dir.filePath(u"demo-link"_s)));
        SmartRule rule;
        rule.id = newUuid();
        rule.name = u"文档"_s;
        rule.symbolName = u"doc.text"_s;
        rule.isEnabled = true;
        rule.conditions = {RuleCondition{newUuid(), RuleConditionField::fileExtension, u"md"_s, false}};
        rule.targetSubfolderName = u"工作文档"_s;
        rule.targetDirectoryPath = f.dir.filePath(target);
        SmartRule expected = rule;
        if (cleared)
            expected.targetDirectoryPath.reset();

        std::unique_ptr<MorvanteelStore> store;
        if (imported) {
            store = f.makeStore();
            MorvanteelBackupDocument document = store->currentDocument();
            document.smartRules = {rule};
            const auto result = store->importBackupJSON(encodeDocument(document).value());
            QVERIFY(result);
        } else {
            {
                const auto first = f.makeStore();
                QVERIFY(restoreWith(*first, [&](auto& state) { state.smartRules = {rule}; }));
                first->save();
                first->flushPendingSaves();
            }
            store = f.makeStore();
        }
        QCOMPARE(store->smartRules(), QList<SmartRule>{expected});

        store->save();
        const auto saved = decodeDocument(f.stateOnDisk());
        QVERIFY(saved);
        QCOMPARE(saved.value().smartRules, QList<SmartRule>{expected});

        // A tidy of a folder of the user's files into that folder's subfolder, or the target kept.
        const QString downloads = f.dir.filePath(u"Downloads"_s);
        QVERIFY(StoreFixture::writeFile(downloads + u"/notes.md"_s, "md"));
        const DryRunMovePlan plan = store->buildSmartTidyDryRun(downloads);
        QCOMPARE(plan.matchedMoves.size(), 1);
        QCOMPARE(plan.matchedMoves.first().proposedDestinationPath,
                 (cleared ? downloads + u"/工作文档"_s : *rule.targetDirectoryPath) + u"/notes.md"_s);
    }

    void dryRunWithoutFolderUsesTheDemoDesktop()
    {
        World w;
        SmartRule r;
        r.id = newUuid();
        r.name = u"文档"_s;
        r.isEnabled = true;
        r.conditions = {RuleCondition{newUuid(), RuleConditionField::fileExtension, u"pdf"_s, false}};
        r.targetSubfolderName = u"Docs"_s;
        restoreWith(*w.store, [&](auto& state) { state.smartRules = {r}; });
        QVERIFY(StoreFixture::writeFile(w.demoPath() + u"/plan.pdf"_s, "pdf"));

        const DryRunMovePlan plan = w.store->buildSmartTidyDryRun();
        QCOMPARE(plan.sourceDirectoryPath, w.demoPath());
        QCOMPARE(plan.matchedMoves.size(), 1);
        QCOMPARE(plan.matchedMoves.first().proposedDestinationPath, w.demoPath() + u"/Docs/plan.pdf"_s);
    }
};

QTEST_GUILESS_MAIN(FileOperationsTest)
#include "tst_fileoperations.moc"
