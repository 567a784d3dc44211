/*
 * Data-driven Qt tests that make a store fail to save, import or export, and check the Chinese
 * message it reports for each failure. Each test builds its own StoreFixture, so every case gets a
 * fresh folder and state file. Real failures come from the file system: a file where a folder
 * belongs, a folder where the file belongs, a size limit, a FIFO. Errno codes that cannot be
 * caused on disk are injected instead through refusingStateFile, which swaps the environment's
 * writeFile. Message templates carry %1/%2 placeholders, which each test replaces with the paths
 * it actually used.
 */
#include "support/StoreFixture.h"
#include "support/FileSizeLimit.h"

#include "platform/AtomicFile.h"

#include <QtTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

// A disk that refuses the state file with `code`, for failures root cannot bring about.
StoreEnvironment refusingStateFile(StoreFixture& f, int code)
{
    // Starts from the fixture's environment, so only writeFile differs from a normal store.
    StoreEnvironment environment = f.environment();
    const QString state = f.statePath();
    // Captures the path and code by value, so the returned environment outlives this call. Only an
    // exact match on the state path is refused; every other path is written atomically as usual.
    environment.writeFile = [state, code](const QString& path, const QByteArray& bytes) -> std::optional<platform::FileError> {
        if (path == state)
            return platform::FileError{code, path};
        return platform::writeFileAtomically(path, bytes);
    };
    return environment;
}

int occurrences(const QString& text, const QString& part)
{
    // QString::count counts non-overlapping matches; the result is narrowed to int for the
    // comparisons below.
    return int(text.count(part));
}

} // namespace

class PersistenceFailuresTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saveFailuresAreToldInChinese_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("code"); // for the failures of a refusing disk
        QTest::addColumn<QString>("status"); // %1: the state file, %2: the folder in the way
        // A code of 0 means the row needs no injected errno, because its failure is real.
        QTest::newRow("folder missing") << u"blocked folder"_s << 0 << u"配置保存失败：文件夹不存在：%2。"_s;
        QTest::newRow("a folder in the file's place") << u"folder at the file"_s << 0 << u"配置保存失败：目标是一个文件夹：%1。"_s;
        QTest::newRow("file too large") << u"size limit"_s << 0 << u"配置保存失败：文件过大：%1。"_s;
        // The store numbers workspaces from 1, so the first workspace shows as 第 1 个.
        QTest::newRow("a time that cannot be written") << u"unwritable time"_s << 0
            << u"配置保存失败：第 1 个工作区的创建时间无效或不在公元 1 至 9999 年间，无法写入。"_s;
        QTest::newRow("no space left") << u"disk"_s << ENOSPC << u"配置保存失败：磁盘空间不足：%1。"_s;
        QTest::newRow("quota exceeded") << u"disk"_s << EDQUOT << u"配置保存失败：超出磁盘配额：%1。"_s;
        QTest::newRow("permission denied") << u"disk"_s << EACCES << u"配置保存失败：权限不足：%1。"_s;
        QTest::newRow("operation not permitted") << u"disk"_s << EPERM << u"配置保存失败：权限不足：%1。"_s;
        QTest::newRow("read-only file system") << u"disk"_s << EROFS << u"配置保存失败：文件系统是只读的：%1。"_s;
        QTest::newRow("input/output error") << u"disk"_s << EIO << u"配置保存失败：读写出错：%1。"_s;
        // ESTALE has no sentence of its own, so the message falls back to naming the code.
        QTest::newRow("a code without a sentence") << u"disk"_s << ESTALE << u"配置保存失败：系统错误 ESTALE：%1。"_s;
    }

    void saveFailuresAreToldInChinese()
    {
        QFETCH(QString, failure);
        QFETCH(int, code);
        QFETCH(QString, status);

        StoreFixture f;
        const QString blocker = f.dir.filePath(u"blocker"_s);
        // The state path is a copy so the blocked-folder case can move it under a plain file.
        QString statePath = f.statePath();
        StoreEnvironment environment = f.environment();
        if (failure == u"blocked folder") {
            QVERIFY(StoreFixture::writeFile(blocker, "a file where a folder should be"));
            statePath = blocker + u"/state.json"_s;
        } else if (failure == u"disk") {
            environment = refusingStateFile(f, code);
        }
        // The store is built with the possibly swapped path and environment, because the seeded
        // store writes its state file during construction. The folder-at-file case relies on that,
        // since QFile::remove must find the file.
        MorvanteelStore store({statePath, f.snapshotPath(), f.demoPath()}, Seeding::enabled, environment);
        if (failure == u"folder at the file") {
            // The file is removed first so that mkpath can put a folder at the state path.
            QVERIFY(QFile::remove(statePath));
            // mkpath creates statePath itself as a directory, with a child inside it.
            QVERIFY(QDir().mkpath(statePath + u"/inside"_s));
            store.save();
        } else if (failure == u"size limit") {
            // The seed's save is written before the limit comes, the new one while it holds.
            store.flushPendingSaves();
            // This proves the seed's save succeeded, so the later error can only come from the
            // limit.
            QVERIFY(!store.lastSaveError());
            // The limit lives only until the end of this block.
            FileSizeLimit limit(1000);
            QVERIFY(limit.ok());
            store.save();
            // The flush must happen inside the block, while the limit still holds; the flush below
            // runs after it is gone.
            store.flushPendingSaves();
        } else if (failure == u"unwritable time") {
            QList<WorkspaceProfile> workspaces = store.workspaces();
            // A null QDateTime cannot be written as a creation time.
            workspaces[0].createdAt = QDateTime();
            restoreWith(store, [&](auto& state) { state.workspaces = workspaces; });
            store.save();
        }

        store.flushPendingSaves();
        // The template is copied before replace runs, because replace changes the string in place.
        const QString expected = QString(status).replace(u"%1"_s, statePath).replace(u"%2"_s, blocker);
        QCOMPARE(store.lastStatusMessage(), std::optional<QString>(expected));
        // The reason alone is kept too, for those who show it in their own words.
        QCOMPARE(store.lastSaveError(), std::optional<QString>(expected.mid(7).chopped(1)));
    }

    void importFailuresAreToldInChinese_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message"); // %1: the backup file, %2: the state file
        QTest::newRow("missing file") << u"missing"_s << 422 << u"导入失败：备份文件无法读取（文件或文件夹不存在：%1）。"_s;
        QTest::newRow("folder missing") << u"under a file"_s << 422 << u"导入失败：备份文件无法读取（文件夹不存在：%1）。"_s;
        QTest::newRow("a folder") << u"folder"_s << 422 << u"导入失败：备份文件无法读取（目标是一个文件夹：%1）。"_s;
        QTest::newRow("file too large") << u"oversized"_s << 413 << u"导入失败：备份文件超过 64 MB。"_s;
        QTest::newRow("not JSON") << u"not JSON"_s << 422 << u"导入失败：备份文件无法读取（第 1 行第 2 列处不是有效的 JSON）。"_s;
        QTest::newRow("empty file") << u"empty"_s << 422 << u"导入失败：备份文件无法读取（内容为空）。"_s;
        QTest::newRow("a wrong field") << u"wrong field"_s << 422
            << u"导入失败：备份文件无法读取（第 1 个围栏的第 1 个标签页的类型的值“Portal”无效）。"_s;
        QTest::newRow("a missing field") << u"missing field"_s << 422
            << u"导入失败：备份文件无法读取（智能规则列表缺失）。"_s;
        QTest::newRow("cannot be saved") << u"full disk"_s << 500 << u"导入失败：配置未能保存（磁盘空间不足：%2）。"_s;
        QTest::newRow("no workspaces") << u"no workspaces"_s << 400 << u"备份文件中没有工作区配置。"_s;
    }

    void importFailuresAreToldInChinese()
    {
        QFETCH(QString, failure);
        QFETCH(int, code);
        QFETCH(QString, message);

        StoreFixture donorFixture;
        // The backup comes from a separate fixture, so it shares no folder with the store under
        // test.
        const QByteArray good = donorFixture.makeStore()->exportBackupJSON().value().bytes;
        StoreFixture f;
        // In the full-disk case only the save that follows a successful read is refused. That
        // gives code 500 and a message naming the state file (%2).
        const auto store = std::make_unique<MorvanteelStore>(
            f.locations(), Seeding::enabled, failure == u"full disk" ? refusingStateFile(f, ENOSPC) : f.environment());

        QString path = f.dir.filePath(u"backup.json"_s);
        if (failure == u"under a file") {
            QVERIFY(StoreFixture::writeFile(path, "a file where a folder should be"));
            // The parent of this path is a plain file, so its folder cannot exist.
            path += u"/backup.json"_s;
        } else if (failure == u"folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (failure == u"oversized") {
            // Sparse: refused by its size, never read.
            QFile file(path);
            // The file is one byte over 64 MB, the limit named in the 413 message.
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(64) * 1024 * 1024 + 1));
        } else if (failure != u"missing") {
            // These mutations start from a valid export, so each row breaks exactly one thing.
            QByteArray bytes = good;
            if (failure == u"not JSON")
                bytes = "PK\x03\x04";
            else if (failure == u"empty")
                bytes.clear();
            else if (failure == u"wrong field")
                bytes.replace("\"kind\": \"portal\"", "\"kind\": \"Portal\"");
            else if (failure == u"missing field")
                bytes.replace("\"smartRules\"", "\"smartRulez\"");
            else if (failure == u"no workspaces")
                bytes = encodeDocument([&] {
                    MorvanteelBackupDocument document = decodeDocument(good).value();
                    document.workspaces.clear();
                    return document;
                }()).value();
            QVERIFY(StoreFixture::writeFile(path, bytes));
        }

        const auto result = store->importBackupFile(path);
        QVERIFY(!result);
        QCOMPARE(result.error().code, code);
        QCOMPARE(result.error().message, QString(message).replace(u"%1"_s, path).replace(u"%2"_s, f.statePath()));
        // One prefix on every failure that carries one, never two.
        QVERIFY(occurrences(result.error().message, u"导入失败："_s) <= 1);
        QVERIFY(occurrences(result.error().message, u"配置保存失败："_s) == 0);
    }

    // A FIFO or a device is refused at once: reading one could wait for ever (a FIFO without a
    // writer) or never end (/dev/zero). The watchdog writer lets a blocked open go on, so a
    // fault shows as a wrong answer rather than a hung test.
    void importRefusesWhatIsNoRegularFile_data()
    {
        // The FIFO is made in the fixture folder, so its path is only known at run time.
        QTest::addColumn<QString>("path"); // empty: a FIFO made by the test
        QTest::newRow("a FIFO without a writer") << QString();
        QTest::newRow("an empty device") << u"/dev/null"_s;
        QTest::newRow("an endless device") << u"/dev/zero"_s;
    }

    void importRefusesWhatIsNoRegularFile()
    {
        QFETCH(QString, path);
        StoreFixture f;
        const auto store = f.makeStore();
        const QList<FenceModel> before = store->fences();
        std::thread watchdog;
        // The flag is atomic because the watchdog reads it while the main thread sets it.
        std::atomic<bool> done = false;
        if (path.isEmpty()) {
            path = f.dir.filePath(u"backup.json"_s);
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            watchdog = std::thread([path, &done] {
                // The watchdog waits up to 50 × 100 ms = 5 s, checking the flag each step, so join
                // waits at most about 100 ms after a quick refusal.
                for (int i = 0; i < 50 && !done; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (done)
                    return;
                // A non-blocking write open succeeds only if a reader is waiting, which releases
                // it. With no reader it fails, and there is nothing to close.
                const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            });
        }
        const auto result = store->importBackupFile(path);
        // The flag is set before join so that the watchdog's loop ends.
        done = true;
        if (watchdog.joinable())
            watchdog.join();
        QVERIFY(!result);
        QCOMPARE(result.error().code, 422);
        QCOMPARE(result.error().message, u"导入失败：备份文件无法读取（不是普通文件："_s + path + u"）。"_s);
        // A refused import must leave the fences untouched.
        QCOMPARE(store->fences(), before);
    }

    void aBackupFileImportsLikeItsBytes()
    {
        StoreFixture other;
        const auto donor = other.makeStore();
        StoreFixture f;
        // With seeding disabled, the imported fences are the only ones in the store.
        const auto store = f.makeStore(Seeding::disabled);
        const QString path = f.dir.filePath(u"backup.json"_s);
        QVERIFY(StoreFixture::writeFile(path, donor->exportBackupJSON().value().bytes));
        const auto result = store->importBackupFile(path);
        QVERIFY2(result, qPrintable(result ? QString() : result.error().message));
        QCOMPARE(store->fences(), donor->fences());
        // The 8 is the donor's seeded fence count.
        QCOMPARE(store->lastStatusMessage(), std::optional<QString>(u"已成功导入配置备份（8 个围栏）。（可用 Ctrl+Z 撤销）"_s));
    }

    void exportFailuresAreToldInChinese()
    {
        StoreFixture f;
        const auto store = f.makeStore();
        QList<FenceModel> fences = store->fences();
        // Index 1 is the second fence, which is why the message says 第 2 个.
        fences[1].createdAt = QDateTime();
        QVERIFY(restoreWith(*store, [&](auto& state) { state.fences = fences; }));
        const auto exported = store->exportBackupJSON();
        QVERIFY(!exported);
        QCOMPARE(exported.error().message, u"导出失败：第 2 个围栏的创建时间无效或不在公元 1 至 9999 年间，无法写入。"_s);
    }
};

// Runs under a console application without a GUI. The moc include below is needed for the Q_OBJECT
// class declared in this file.
QTEST_GUILESS_MAIN(PersistenceFailuresTest)
#include "tst_persistencefailures.moc"
