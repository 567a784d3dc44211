// QtTest first: moc reads this file with C++17 predefines and stumbles on <concepts> otherwise.
#include <QtTest>

#include "core/store/support/StoreFixture.h"
#include "platform/gui/FileTrash.h"
#include "platform/gui/support/GioTrash.h"
#include "platform/gui/support/PrivateSessionBus.h"
#include "platform/gui/support/TrashHome.h"

#include <cstdio>
#include <memory>

#include <sys/stat.h>

using namespace mv;
using namespace mv::platform;
using namespace giotrash;
using namespace Qt::StringLiterals;

namespace {

bool exists(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// Every byte value once: a restore that rewrote the file would show.
QByteArray everyByte()
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes += char(value);
    return bytes;
}

// The program's store as the runtime makes it, redoing through the desktop's trash, and the
// trash the portal entries' menu goes through.
struct TrashingStore : TwoWorkspaceStore {
    TrashingStore()
        : TwoWorkspaceStore(std::make_shared<FreedesktopTrash>())
    {
    }

    // Trashes the file at `path` as a portal entry's menu does, and records it.
    [[nodiscard]] bool trashAndRecord(const QString& path)
    {
        const auto trashed = FreedesktopTrash().moveToTrash(QUrl::fromLocalFile(path));
        if (!trashed) {
            qWarning("not trashed: %s", qPrintable(trashed.error()));
            return false;
        }
        store->recordTrashed(path, trashed.value());
        return true;
    }

    QString status() const { return store->lastStatusMessage().value_or(u"<none>"_s); }
};

} // namespace

// A trash undone and redone in the trash the desktop's file managers share: gio, reaching
// gvfs's trash backend over a session bus of its own, lists what the trash holds meanwhile.
class TrashUndoTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void trashUndoneRedoneAndUndoneAgain()
    {
        TrashHome home;
        QVERIFY(home.isValid());
        TrashingStore s;
        const QString path = home.work() + u"/b.txt"_s;
        QVERIFY(TrashHome::writeFile(path, everyByte()));

        QVERIFY(s.trashAndRecord(path));
        QCOMPARE(s.status(), u"移到回收站 b.txt（可用 Ctrl+Z 撤销）"_s);
        QList<ListedItem> listed = listTrash();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().originalPath, QFile::encodeName(path));

        QVERIFY(s.store->undoLastFileOperation());
        QCOMPARE(s.status(), u"已撤销：移到回收站 b.txt"_s);
        QCOMPARE(TrashHome::contentOf(path), everyByte());
        QVERIFY(listTrash().isEmpty());
        QVERIFY(QDir(home.trash() + u"/info"_s).isEmpty());

        QVERIFY(s.store->redoLastFileOperation());
        QCOMPARE(s.status(), u"已重做"_s);
        QVERIFY(!exists(path));
        listed = listTrash();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().originalPath, QFile::encodeName(path));

        QVERIFY(s.store->undoLastFileOperation());
        QCOMPARE(TrashHome::contentOf(path), everyByte());
        QVERIFY(listTrash().isEmpty());
    }

    // b.txt moved into a portal folder, then c.txt trashed: the first undo restores c.txt and
    // leaves b.txt moved; the next moves b.txt back.
    void undoTakesTheNewestAction()
    {
        TrashHome home;
        QVERIFY(home.isValid());
        TrashingStore s;
        const QString folder = home.work() + u"/folder"_s;
        QVERIFY(QDir().mkpath(folder));
        FenceTab tab = plainTab(FenceKind::portal, u"下载"_s);
        tab.portalPath = folder;
        const QUuid portal = s.appendFence(s.desk, u"下载"_s, {tab}).id;
        const QString b = home.work() + u"/b.txt"_s;
        const QString c = home.work() + u"/c.txt"_s;
        QVERIFY(TrashHome::writeFile(b, "b"));
        QVERIFY(TrashHome::writeFile(c, everyByte()));

        QVERIFY(s.store->moveFiles({QUrl::fromLocalFile(b)}, portal));
        QVERIFY(s.trashAndRecord(c));

        QVERIFY(s.store->undoLastFileOperation());
        QCOMPARE(s.status(), u"已撤销：移到回收站 c.txt"_s);
        QCOMPARE(TrashHome::contentOf(c), everyByte());
        QVERIFY(listTrash().isEmpty());
        QCOMPARE(TrashHome::contentOf(folder + u"/b.txt"_s), QByteArray("b"));
        QVERIFY(!exists(b));

        QVERIFY(s.store->undoLastFileOperation());
        QCOMPARE(s.status(), u"已撤销：移动 b.txt"_s);
        QCOMPARE(TrashHome::contentOf(b), QByteArray("b"));
        QVERIFY(!exists(folder + u"/b.txt"_s));
        QCOMPARE(TrashHome::contentOf(c), everyByte());
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const QString missing = missingPeers(); !missing.isEmpty()) {
        std::printf("skipped: %s\n", qPrintable(missing));
        return PrivateSessionBus::skipExitCode;
    }
    TrashUndoTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_trashundo.moc"
