#include "platform/TrashRecords.h"
#include "support/FolderTrash.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mv::platform;
using namespace Qt::StringLiterals;

namespace {

bool existsNoFollow(const QByteArray& path)
{
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0;
}

bool writeBytes(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

// Read by its bytes: a path that is not UTF-8 does not survive QFile's text.
QByteArray readBytes(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<unreadable>";
    QByteArray bytes;
    char buffer[256];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

// What findTrashedItem found; an empty item for none.
TrashedItem found(const QByteArray& originalPath, const QList<QByteArray>& folders)
{
    return findTrashedItem(originalPath, folders).value_or(TrashedItem{});
}

// Sets the modification time of `path` to `seconds` after the epoch.
bool setModified(const QByteArray& path, time_t seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return ::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// A private data folder with its home trash, and "work/" to trash from, in one temporary folder;
// "mnt/" plays the top of a mount with a trash of its own.
struct TrashPlaces {
    QTemporaryDir dir;
    QByteArray root = QFile::encodeName(dir.path());
    QByteArray work = root + "/work";
    FolderTrash home{root + "/data/Trash"};
    FolderTrash mount{root + "/mnt/.Trash-" + QByteArray::number(::getuid())};

    TrashPlaces() { QDir().mkpath(QFile::decodeName(work)); }
};

} // namespace

namespace mv::platform {
char* toString(const TrashedItem& item)
{
    return QTest::toString(item.pathInTrash + " | " + item.recordPath + " | " + item.deletionDate);
}
} // namespace mv::platform

class TrashRecordsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An item comes back to where it was only while the trash still holds it under a record of
    // that place, and never over anything there; otherwise the reason is told and nothing moves.
    void restore_data()
    {
        QTest::addColumn<QByteArray>("relativePath"); // below work/ (below mnt/ for the mount trash)
        QTest::addColumn<QString>("change");          // what happens between trashing and restoring
        QTest::addColumn<QString>("reason");          // empty: restored; "%1" is the original path
        const QString gone = u"回收站中已找不到“b.txt”"_s;
        QTest::newRow("restored") << QByteArray("b.txt") << QString() << QString();
        QTest::newRow("folder restored") << QByteArray("Folder") << QString() << QString();
        QTest::newRow("emptied") << QByteArray("b.txt") << u"empty the trash"_s << gone;
        QTest::newRow("restored by another program") << QByteArray("b.txt") << u"remove the item"_s << gone;
        QTest::newRow("record lost") << QByteArray("b.txt") << u"remove the record"_s << gone;
        QTest::newRow("place taken") << QByteArray("b.txt") << u"take the place"_s << u"原位置已被占用：%1"_s;
        // A dangling symlink holds its name too.
        QTest::newRow("place taken by a dangling link") << QByteArray("b.txt") << u"link at the place"_s
                                                        << u"原位置已被占用：%1"_s;
        // Another item trashed since took the name in the trash: its record names another path,
        // or the same path at another time.
        QTest::newRow("record names another path") << QByteArray("b.txt") << u"record another path"_s << gone;
        QTest::newRow("record of another deletion") << QByteArray("b.txt") << u"record another date"_s << gone;
        QTest::newRow("missing parent made again") << QByteArray("deep/er/b.txt") << u"remove the parents"_s
                                                   << QString();
        QTest::newRow("parent is a file") << QByteArray("deep/b.txt") << u"file as the parent"_s << u"文件夹不存在"_s;
        // Not UTF-8: "café" in Latin-1, recorded as "caf%E9.txt", back under its very bytes.
        QTest::newRow("name not UTF-8") << QByteArray("caf\xE9.txt") << QString() << QString();
        // A mount's trash records the path from the top of the mount.
        QTest::newRow("mount trash") << QByteArray("b.txt") << u"mount"_s << QString();
    }

    void restore()
    {
        QFETCH(QByteArray, relativePath);
        QFETCH(QString, change);
        QFETCH(QString, reason);
        TrashPlaces places;
        QVERIFY(places.dir.isValid());
        const bool onMount = change == u"mount";
        FolderTrash& trash = onMount ? places.mount : places.home;
        const QByteArray top = onMount ? places.root + "/mnt" : places.work;
        const QByteArray original = top + '/' + relativePath;
        QVERIFY(QDir().mkpath(QFile::decodeName(original.left(original.lastIndexOf('/')))));
        const bool folder = relativePath == "Folder";
        if (folder) {
            QVERIFY(QDir().mkpath(QFile::decodeName(original)));
            QVERIFY(writeBytes(original + "/inside.txt", "inside"));
        } else {
            QVERIFY(writeBytes(original, QByteArray("content\0\xFF", 9)));
        }

        auto trashed = trash.trashPath(original);
        QVERIFY2(trashed.ok(), qPrintable(trashed.ok() ? QString() : trashed.error()));
        const TrashedItem item = trashed.value();
        // QTemporaryDir cannot remove a name that is not UTF-8: it goes here, wherever it is.
        const auto removeInexact = qScopeGuard([&] {
            if (!relativePath.isValidUtf8()) {
                for (const QByteArray& path : {original, item.pathInTrash, item.recordPath})
                    ::unlink(path.constData());
            }
        });
        QVERIFY(!existsNoFollow(original));
        if (onMount) // GIO writes the path from the top of the mount there
            QVERIFY(trash.writeRecord(relativePath, relativePath, trash.deletionDate));
        if (change == u"empty the trash") {
            QVERIFY(QDir(QFile::decodeName(trash.folder())).removeRecursively());
        } else if (change == u"remove the item") {
            QVERIFY(::unlink(item.pathInTrash.constData()) == 0);
        } else if (change == u"remove the record") {
            QVERIFY(::unlink(item.recordPath.constData()) == 0);
        } else if (change == u"take the place") {
            QVERIFY(writeBytes(original, "occupant"));
        } else if (change == u"link at the place") {
            QVERIFY(::symlink("nowhere", original.constData()) == 0);
        } else if (change == u"record another path") {
            QVERIFY(::unlink(item.recordPath.constData()) == 0);
            QVERIFY(trash.writeRecord("b.txt", places.work + "/other/b.txt", trash.deletionDate));
        } else if (change == u"record another date") {
            QVERIFY(::unlink(item.recordPath.constData()) == 0);
            QVERIFY(trash.writeRecord("b.txt", original, "2026-12-09T08:19:48"));
        } else if (change == u"remove the parents") {
            QVERIFY(QDir(QFile::decodeName(places.work + "/deep")).removeRecursively());
        } else if (change == u"file as the parent") {
            QVERIFY(QDir(QFile::decodeName(places.work + "/deep")).removeRecursively());
            QVERIFY(writeBytes(places.work + "/deep", "a file"));
        }
        const bool inTrashBefore = existsNoFollow(item.pathInTrash);
        const bool recordBefore = existsNoFollow(item.recordPath);

        const std::optional<QString> failure = restoreFromTrash(original, item);

        if (reason.isEmpty()) {
            QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
            QVERIFY(!existsNoFollow(item.pathInTrash));
            QVERIFY(!existsNoFollow(item.recordPath));
            if (folder)
                QCOMPARE(readBytes(original + "/inside.txt"), QByteArray("inside"));
            else
                QCOMPARE(readBytes(original), QByteArray("content\0\xFF", 9));
            return;
        }
        const QString expected = reason.contains(u"%1") ? reason.arg(QFile::decodeName(original)) : reason;
        QCOMPARE(failure.value_or(u"<restored>"_s), expected);
        // Nothing else is touched: what the trash holds stays there, and so does the occupant.
        QCOMPARE(existsNoFollow(item.pathInTrash), inTrashBefore);
        QCOMPARE(existsNoFollow(item.recordPath), recordBefore);
        if (change == u"take the place")
            QCOMPARE(readBytes(original), QByteArray("occupant"));
        if (change == u"link at the place") {
            char target[16] = {};
            QCOMPARE(::readlink(original.constData(), target, sizeof target), ssize_t(7));
        }
        if (change == u"file as the parent")
            QCOMPARE(readBytes(places.work + "/deep"), QByteArray("a file"));
    }

    // Where the trash put an item: the record written last among those naming its path whose
    // item is still there, in the home trash or a mount's, the path read from the top of the
    // mount there.
    void findTheItemJustTrashed()
    {
        TrashPlaces places;
        QVERIFY(places.dir.isValid());
        const QByteArray original = places.work + "/b.txt";
        const QList<QByteArray> folders{places.home.folder(), places.mount.folder()};
        QVERIFY(!findTrashedItem(original, folders));

        // Another path with the same name.
        QVERIFY(writeBytes(places.root + "/b.txt", "elsewhere"));
        const auto elsewhere = places.home.trashPath(places.root + "/b.txt");
        QVERIFY(elsewhere.ok() && setModified(elsewhere.value().recordPath, 3000));
        QVERIFY(!findTrashedItem(original, folders));

        QVERIFY(writeBytes(original, "first"));
        places.home.deletionDate = "2026-12-09T08:00:00";
        const auto first = places.home.trashPath(original);
        QVERIFY(first.ok() && setModified(first.value().recordPath, 1000));
        QCOMPARE(found(original, folders), first.value());
        QCOMPARE(first.value().pathInTrash, places.home.filesFolder() + "/b.txt.2");

        QVERIFY(writeBytes(original, "second"));
        places.home.deletionDate = "2026-12-09T09:00:00";
        const auto second = places.home.trashPath(original);
        QVERIFY(second.ok() && setModified(second.value().recordPath, 2000));
        QCOMPARE(found(original, folders), second.value());

        // The newer one restored by another program: its record alone is left.
        QVERIFY(::unlink(second.value().pathInTrash.constData()) == 0);
        QCOMPARE(found(original, folders), first.value());

        // The newest of all in the mount's trash, recorded from the top of the mount.
        const QByteArray onMount = places.root + "/mnt/work/b.txt";
        QVERIFY(QDir().mkpath(QFile::decodeName(places.root + "/mnt/work")));
        QVERIFY(writeBytes(onMount, "mounted"));
        const auto mounted = places.mount.trashPath(onMount);
        QVERIFY(mounted.ok() && places.mount.writeRecord("b.txt", "work/b.txt", places.mount.deletionDate));
        QVERIFY(setModified(mounted.value().recordPath, 4000));
        QCOMPARE(found(onMount, folders), mounted.value());
        QCOMPARE(found(original, folders), first.value());
    }

    // A mount's trash folders lie at the top of the mount holding the folder: the highest folder
    // of its real path on the same device.
    void mountTrashFoldersAtTheTopOfTheMount()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QList<QByteArray> folders = mountTrashFolders(QFile::encodeName(dir.path()));
        QCOMPARE(folders.size(), 2);
        const QByteArray uid = QByteArray::number(::getuid());
        QVERIFY(folders[0].endsWith("/.Trash/" + uid));
        const QByteArray prefix = folders[0].chopped(qsizetype(qstrlen("/.Trash/")) + uid.size());
        QCOMPARE(folders[1], prefix + "/.Trash-" + uid);
        const QByteArray top = prefix.isEmpty() ? QByteArray("/") : prefix;
        const QByteArray real = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());
        QVERIFY2(top == "/" || real == top || real.startsWith(top + '/'), real.constData());
        struct stat inside {}, atTop {}, above {};
        QVERIFY(::stat(real.constData(), &inside) == 0 && ::stat(top.constData(), &atTop) == 0);
        QCOMPARE(atTop.st_dev, inside.st_dev);
        if (top != "/") {
            QVERIFY(::stat((top + "/..").constData(), &above) == 0);
            QVERIFY(above.st_dev != inside.st_dev);
        }
        QVERIFY(mountTrashFolders(QFile::encodeName(dir.path()) + "/missing").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TrashRecordsTest)
#include "tst_trashrecords.moc"
