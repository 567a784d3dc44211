// QtTest first: moc reads this file with C++17 predefines and stumbles on <concepts> otherwise.
#include <QtTest>

#include "support/FolderTrash.h"
#include "support/StoreFixture.h"

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

const QString undoHint = u"（可用 Ctrl+Z 撤销）"_s;
// Not text, so that a restore that rewrote it would show.
const QByteArray content("b\0\xFF\xFE content", 13);

bool exists(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

QStringList labels(const QList<UndoTransaction>& stack)
{
    QStringList result;
    for (const UndoTransaction& entry : stack)
        result.append(entry.label);
    return result;
}

enum class WithTrash { yes, no };

// A trash folder of the test's own, made before the store that trashes into it.
struct OwnTrash {
    QTemporaryDir trashDir;
    std::shared_ptr<FolderTrash> folderTrash = std::make_shared<FolderTrash>(QFile::encodeName(trashDir.filePath(u"Trash"_s)));
};

// Two workspaces and a folder "work/" holding a.txt, b.txt and c.txt; the store redoes a trash
// through the test's own trash, unless made without one.
struct TrashWorld : OwnTrash, TwoWorkspaceStore {
    explicit TrashWorld(WithTrash withTrash = WithTrash::yes)
        : TwoWorkspaceStore(withTrash == WithTrash::yes ? folderTrash : nullptr)
    {
        for (const QString& name : {u"a.txt"_s, u"b.txt"_s, u"c.txt"_s})
            writeFile(work(name), name == u"b.txt" ? content : name.toUtf8());
    }

    QString work(const QString& name) const { return path(u"work/"_s + name); }

    // Trashes work/<name> as a portal entry's menu does, and records it.
    [[nodiscard]] bool trashAndRecord(const QString& name)
    {
        const auto trashed = folderTrash->moveToTrash(QUrl::fromLocalFile(work(name)));
        if (!trashed)
            return false;
        store->recordTrashed(work(name), trashed.value());
        return true;
    }

    // A portal fence of the active workspace bound to work/folder, which is made.
    QUuid addPortal()
    {
        QDir().mkpath(work(u"folder"_s));
        FenceTab tab = plainTab(FenceKind::portal, u"标签"_s);
        tab.portalPath = work(u"folder"_s);
        return appendFence(desk, u"围栏"_s, {tab}).id;
    }

    QStringList trashed() const
    {
        return QDir(QFile::decodeName(folderTrash->filesFolder())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    QString status() const { return store->lastStatusMessage().value_or(u"<none>"_s); }
    int saves() const { return reloader->requestCount(); }
};

} // namespace

class UndoTrashTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A trash is one entry of the history: undo brings the very bytes back from the trash and
    // leaves it without the item or its record; redo trashes it again; undo once more restores.
    void trashUndoneAndRedone()
    {
        TrashWorld w;
        int saves = w.saves();
        QVERIFY(w.trashAndRecord(u"b.txt"_s));
        QCOMPARE(w.status(), u"移到回收站 b.txt"_s + undoHint);
        QCOMPARE(labels(w.store->undoStack()), QStringList{u"移到回收站 b.txt"_s});
        QVERIFY(w.store->undoStack().first().moves.isEmpty());
        QVERIFY(w.store->redoStack().isEmpty());
        QCOMPARE(w.saves(), saves + 1);

        saves = w.saves();
        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(w.status(), u"已撤销：移到回收站 b.txt"_s);
        QCOMPARE(StoreFixture::readFile(w.work(u"b.txt"_s)), content);
        QVERIFY(w.trashed().isEmpty());
        QVERIFY(QDir(QFile::decodeName(w.folderTrash->infoFolder())).isEmpty());
        QVERIFY(w.store->undoStack().isEmpty());
        QCOMPARE(labels(w.store->redoStack()), QStringList{u"移到回收站 b.txt"_s});
        QCOMPARE(w.saves(), saves + 1);

        QVERIFY(w.store->redoLastFileOperation());
        QCOMPARE(w.status(), u"已重做"_s);
        QVERIFY(!exists(w.work(u"b.txt"_s)));
        QCOMPARE(w.trashed(), QStringList{u"b.txt"_s});
        QCOMPARE(labels(w.store->undoStack()), QStringList{u"移到回收站 b.txt"_s});
        QVERIFY(w.store->redoStack().isEmpty());

        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(StoreFixture::readFile(w.work(u"b.txt"_s)), content);
        QVERIFY(w.trashed().isEmpty());
    }

    // A name starting with U+FEFF is trashed, brought back and trashed again as itself, and the
    // file named without it stays where it is.
    void namesStartingWithFeffAreTrashedAsThemselves_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("U+FEFF alone") << u"\uFEFF"_s;
        QTest::newRow("U+FEFF before b.txt") << u"\uFEFFb.txt"_s;
        QTest::newRow("U+FEFF twice") << u"\uFEFF\uFEFF"_s;
    }

    void namesStartingWithFeffAreTrashedAsThemselves()
    {
        QFETCH(QString, name);
        TrashWorld w;
        QVERIFY(StoreFixture::writeFile(w.work(name), "feff"));
        QVERIFY(w.trashAndRecord(name));
        QCOMPARE(w.status(), u"移到回收站 "_s + name + undoHint);
        QVERIFY(!exists(w.work(name)));
        QCOMPARE(StoreFixture::readFile(w.work(u"b.txt"_s)), content);

        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(StoreFixture::readFile(w.work(name)), QByteArray("feff"));
        QVERIFY(w.trashed().isEmpty());
        QVERIFY(w.store->redoLastFileOperation());
        QVERIFY(!exists(w.work(name)));
        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(StoreFixture::readFile(w.work(name)), QByteArray("feff"));
        QCOMPARE(StoreFixture::readFile(w.work(u"b.txt"_s)), content);
        QVERIFY(exists(w.path(u"work"_s)));
    }

    // Moves and trashes share one history: an undo takes the newest of either kind, and names it.
    void movesAndTrashesUndoNewestFirst()
    {
        TrashWorld w;
        const QUuid portal = w.addPortal();
        QVERIFY(w.store->moveFiles({QUrl::fromLocalFile(w.work(u"b.txt"_s))}, portal));
        QVERIFY(w.trashAndRecord(u"c.txt"_s));
        QCOMPARE(labels(w.store->undoStack()), (QStringList{u"移动 b.txt"_s, u"移到回收站 c.txt"_s}));

        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(w.status(), u"已撤销：移到回收站 c.txt"_s);
        QCOMPARE(StoreFixture::readFile(w.work(u"c.txt"_s)), QByteArray("c.txt"));
        QVERIFY(exists(w.work(u"folder/b.txt"_s)));
        QVERIFY(!exists(w.work(u"b.txt"_s)));

        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(w.status(), u"已撤销：移动 b.txt"_s);
        QCOMPARE(StoreFixture::readFile(w.work(u"b.txt"_s)), content);
        QCOMPARE(labels(w.store->redoStack()), (QStringList{u"移到回收站 c.txt"_s, u"移动 b.txt"_s}));

        // Redo goes forward in the same order.
        QVERIFY(w.store->redoLastFileOperation());
        QVERIFY(exists(w.work(u"folder/b.txt"_s)));
        QVERIFY(exists(w.work(u"c.txt"_s)));
        QVERIFY(w.store->redoLastFileOperation());
        QVERIFY(!exists(w.work(u"c.txt"_s)));
        QCOMPARE(w.trashed(), QStringList{u"c.txt"_s});

        // A new trash empties the redo stack, as a new move does.
        QVERIFY(w.store->undoLastFileOperation());
        QVERIFY(w.trashAndRecord(u"a.txt"_s));
        QVERIFY(w.store->redoStack().isEmpty());
        QCOMPARE(labels(w.store->undoStack()), (QStringList{u"移动 b.txt"_s, u"移到回收站 a.txt"_s}));
    }

    // An undo that cannot restore says why, drops its entry and touches nothing: what the trash
    // holds and what lies at the place stay as they are; the next undo takes the older entry.
    // A trash whose place is not known (another disk's trash the records do not show) cannot be
    // undone here: it says so at once and takes no entry, so Ctrl+Z goes on with the older ones.
    void aTrashWithoutAKnownPlaceSaysItCannotBeUndone()
    {
        TrashWorld w;
        const QUuid portal = w.addPortal();
        QVERIFY(w.store->moveFiles({QUrl::fromLocalFile(w.work(u"a.txt"_s))}, portal));
        const QList<UndoTransaction> undo = w.store->undoStack();
        auto trashed = w.folderTrash->moveToTrash(QUrl::fromLocalFile(w.work(u"b.txt"_s)));
        QVERIFY(trashed);
        platform::TrashedItem unknown = trashed.value();
        unknown.pathInTrash.clear();
        w.store->recordTrashed(w.work(u"b.txt"_s), unknown);
        QCOMPARE(w.status(), u"移到回收站 b.txt（无法在此撤销，可从文件管理器的回收站还原）"_s);
        QCOMPARE(w.store->undoStack(), undo);
    }

    void undoThatCannotRestore_data()
    {
        QTest::addColumn<QString>("reason"); // "%1": the original path
        QTest::newRow("trash emptied") << u"撤销失败：回收站中已找不到“b.txt”"_s;
        QTest::newRow("place taken") << u"撤销失败：原位置已被占用：%1"_s;
        // Emptied, then another b.txt trashed from the same place within the same second: its
        // record reads as this one's did.
        QTest::newRow("another item took its name in the trash") << u"撤销失败：回收站中已找不到“b.txt”"_s;
    }

    void undoThatCannotRestore()
    {
        QFETCH(QString, reason);
        TrashWorld w;
        const QUuid portal = w.addPortal();
        QVERIFY(w.store->moveFiles({QUrl::fromLocalFile(w.work(u"a.txt"_s))}, portal));
        QVERIFY(w.trashAndRecord(u"b.txt"_s));
        const QByteArrayView tag(QTest::currentDataTag());
        if (tag == "trash emptied") {
            QVERIFY(QDir(QFile::decodeName(w.folderTrash->folder())).removeRecursively());
        } else if (tag == "place taken") {
            QVERIFY(StoreFixture::writeFile(w.work(u"b.txt"_s), "occupant"));
        } else {
            QVERIFY(QDir(QFile::decodeName(w.folderTrash->folder())).removeRecursively());
            QVERIFY(StoreFixture::writeFile(w.work(u"b.txt"_s), "another b"));
            QVERIFY(w.folderTrash->moveToTrash(QUrl::fromLocalFile(w.work(u"b.txt"_s))).ok());
        }
        const QStringList inTrash = w.trashed();

        QVERIFY(!w.store->undoLastFileOperation());
        QCOMPARE(w.status(), reason.contains(u"%1") ? reason.arg(w.work(u"b.txt"_s)) : reason);
        QCOMPARE(labels(w.store->undoStack()), QStringList{u"移动 a.txt"_s});
        QVERIFY(w.store->redoStack().isEmpty());
        QCOMPARE(w.trashed(), inTrash);
        if (tag == "place taken")
            QCOMPARE(StoreFixture::readFile(w.work(u"b.txt"_s)), QByteArray("occupant"));
        else
            QVERIFY(!exists(w.work(u"b.txt"_s)));
        if (tag == "another item took its name in the trash")
            QCOMPARE(StoreFixture::readFile(QFile::decodeName(w.folderTrash->filesFolder()) + u"/b.txt"_s), QByteArray("another b"));

        QVERIFY(w.store->undoLastFileOperation());
        QCOMPARE(w.status(), u"已撤销：移动 a.txt"_s);
        QVERIFY(exists(w.work(u"a.txt"_s)));
    }

    // A redo that cannot trash says why, drops its entry and leaves the item where the undo put it.
    void redoThatCannotTrash_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::newRow("no trash") << u"重做失败：回收站不可用"_s;
        QTest::newRow("replaced since") << u"重做失败：“b.txt”已被移走或替换"_s;
        QTest::newRow("trash refuses") << u"重做失败：权限不足"_s;
    }

    void redoThatCannotTrash()
    {
        QFETCH(QString, reason);
        const QByteArrayView tag(QTest::currentDataTag());
        TrashWorld w(tag == "no trash" ? WithTrash::no : WithTrash::yes);
        QVERIFY(w.trashAndRecord(u"b.txt"_s));
        QVERIFY(w.store->undoLastFileOperation());
        QByteArray expected = content;
        if (tag == "replaced since") {
            expected = "a file of another size";
            QVERIFY(QFile::remove(w.work(u"b.txt"_s)));
            QVERIFY(StoreFixture::writeFile(w.work(u"b.txt"_s), expected));
        } else if (tag == "trash refuses") {
            w.folderTrash->refusal = u"权限不足"_s;
        }

        QVERIFY(!w.store->redoLastFileOperation());
        QCOMPARE(w.status(), reason);
        QVERIFY(w.store->redoStack().isEmpty());
        QVERIFY(w.store->undoStack().isEmpty());
        QCOMPARE(StoreFixture::readFile(w.work(u"b.txt"_s)), expected);
        QVERIFY(w.trashed().isEmpty());
    }
};

QTEST_GUILESS_MAIN(UndoTrashTest)
#include "tst_undotrash.moc"
