// QtTest first: moc reads this file with C++17 predefines and stumbles on <concepts> otherwise.
#include <QtTest>

#include "TidyRules.h"
#include "support/StoreFixture.h"

#include "base/FilePaths.h"
#include "core/engine/PortalMoves.h"
#include "core/models/Timestamp.h"
#include "core/store/MoveJournal.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>

#include <chrono>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mv;
using namespace Qt::StringLiterals;
namespace Portal = mv::FolderPortalEngine;

namespace {

bool exists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QStringList journalsIn(const QString& folder)
{
    return QDir(folder).entryList({u"*.journal"_s}, QDir::Files | QDir::Hidden, QDir::Name);
}

QStringList labels(const QList<UndoTransaction>& stack)
{
    QStringList result;
    for (const UndoTransaction& transaction : stack)
        result.append(transaction.label);
    return result;
}

QString statusOf(const MorvanteelStore& store)
{
    return store.lastStatusMessage().value_or(u"<none>"_s);
}

// A batch of moves from "desk" to "portal" made by hand, as a store's batch would make it, and
// its journal's bytes: the header, and a line for each of the first `recorded` moves.
struct HandBatch {
    QUuid id = newUuid();
    QByteArray journal;
    QList<MovedFilePair> moves;
};

HandBatch moveByHand(const StoreFixture& f, const QStringList& names, qsizetype recorded)
{
    HandBatch batch;
    MoveJournal::Header header{batch.id, MoveJournal::BatchKind::other, QString(), f.clock, {}};
    for (const QString& name : names) {
        const QString source = f.dir.filePath(u"desk/"_s + name);
        header.planned.append({source, f.dir.filePath(u"portal/"_s + name), *Portal::fileIdentity(source)});
    }
    batch.journal = MoveJournal::encodeHeader(header);
    for (qsizetype i = 0; i < header.planned.size(); ++i) {
        const MoveJournal::PlannedMove& planned = header.planned[i];
        // The free name a move takes when its own is taken.
        QSet<QString> reserved;
        QString target;
        (void)Portal::uniqueNameIn(f.dir.filePath(u"portal"_s), filepaths::lastComponent(planned.destination), reserved,
                                   [](const QString& path) { return exists(path); }, target);
        if (::rename(QFile::encodeName(planned.source).constData(), QFile::encodeName(target).constData()) != 0)
            qFatal("cannot move by hand");
        batch.moves.append({planned.source, target});
        if (i < recorded)
            batch.journal += MoveJournal::movedLine(batch.moves.constLast(), *Portal::fileIdentity(target));
    }
    return batch;
}

QString journalPath(const StoreFixture& f, const QUuid& id)
{
    return f.supportPath() + u'/' + MoveJournal::fileName(id);
}

QString brokenPath(const StoreFixture& f)
{
    return f.supportPath() + u"/broken-moves-"_s + formatTimestamp(f.clock)->replace(u':', u'-') + u".journal"_s;
}

} // namespace

class MoveJournalTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Whatever bytes a name holds, short of a NUL, it reads back as it was written.
    void journalsReadBackExactly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << u"plain.txt"_s;
        QTest::newRow("blanks") << u"  two  blanks .txt "_s;
        QTest::newRow("percent signs") << u"100% %41 %%.txt"_s;
        QTest::newRow("tab, line feed, return") << u"a\tb\nc\rd"_s;
        QTest::newRow("control characters") << QString::fromUtf8("a\x01\x1f\x7f" "b");
        QTest::newRow("Chinese") << u"截屏 2026-11-24 上午10.15.png"_s;
        QTest::newRow("emoji and a byte-order mark") << QString::fromUtf8("\xEF\xBB\xBF" "😀.md");
    }

    void journalsReadBackExactly()
    {
        QFETCH(QString, name);
        Portal::FileIdentity file{7, 123456789, 42, -1500000000, std::nullopt, false};
        Portal::FileIdentity folder{7, 99, 0, 1700000000123456789, 1700000000000000001, true};
        MoveJournal::Contents contents;
        contents.header = {newUuid(), MoveJournal::BatchKind::tidy, u"恢复：移动 "_s + name,
                           QDateTime(QDate(2026, 12, 9), QTime(8, 19, 47), Qt::UTC),
                           {{u"/desk/"_s + name, u"/portal/"_s + name + u"/"_s + name, file}}};
        contents.moves = {{{u"/desk/"_s + name, u"/portal/"_s + name + u"/"_s + name}, file}};
        contents.createdFolders = {{u"/portal/"_s + name, folder}};
        const QByteArray bytes = MoveJournal::encodeHeader(contents.header)
                                 + MoveJournal::createdFolderLine(contents.createdFolders[0])
                                 + MoveJournal::movedLine(contents.moves[0].move, contents.moves[0].identity);
        // One record a line, whatever the name holds.
        QCOMPARE(bytes.count('\n'), 10);
        const auto decoded = MoveJournal::decode(bytes);
        QVERIFY(decoded);
        QCOMPARE(*decoded, contents);
    }

    // A line that is not exactly as written is refused, not read some other way: the whole
    // journal then is unusable (a start keeps it aside).
    void journalLinesAreReadStrictly_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("as written") << QByteArray("folder /a%20b 1 2 0 3 d -") << true;
        QTest::newRow("a birth time") << QByteArray("folder /a 1 2 0 3 d 4") << true;
        QTest::newRow("times before 1970") << QByteArray("moved /a /b 1 2 5 -3 f -4") << true;
        QTest::newRow("an escape of a plain byte") << QByteArray("folder /%41 1 2 0 3 d -") << false;
        QTest::newRow("a lower-case escape") << QByteArray("folder /a%0a 1 2 0 3 d -") << false;
        QTest::newRow("an escape cut short") << QByteArray("folder /a%2 1 2 0 3 d -") << false;
        QTest::newRow("two blanks") << QByteArray("folder  /a 1 2 0 3 d -") << false;
        QTest::newRow("a blank at the end") << QByteArray("folder /a 1 2 0 3 d - ") << false;
        QTest::newRow("a field missing") << QByteArray("folder /a 1 2 0 3 d") << false;
        QTest::newRow("a field too many") << QByteArray("folder /a 1 2 0 3 d - 5") << false;
        QTest::newRow("a relative path") << QByteArray("folder a 1 2 0 3 d -") << false;
        QTest::newRow("a path with ..") << QByteArray("folder /a/../b 1 2 0 3 d -") << false;
        QTest::newRow("a path with //") << QByteArray("folder //a 1 2 0 3 d -") << false;
        QTest::newRow("a path ending in /") << QByteArray("folder /a/ 1 2 0 3 d -") << false;
        QTest::newRow("a NUL in a path") << QByteArray("folder /a%00b 1 2 0 3 d -") << false;
        QTest::newRow("bytes that are not UTF-8") << QByteArray("folder /caf\xE9 1 2 0 3 d -") << false;
        QTest::newRow("a leading zero") << QByteArray("folder /a 01 2 0 3 d -") << false;
        QTest::newRow("a plus sign") << QByteArray("folder /a +1 2 0 3 d -") << false;
        QTest::newRow("a negative inode") << QByteArray("folder /a 1 -2 0 3 d -") << false;
        QTest::newRow("a negative size") << QByteArray("moved /a /b 1 2 -5 3 f -") << false;
        QTest::newRow("a folder with a size") << QByteArray("folder /a 1 2 5 3 d -") << false;
        QTest::newRow("another kind") << QByteArray("folder /a 1 2 0 3 l -") << false;
        QTest::newRow("a number too large") << QByteArray("folder /a 18446744073709551616 2 0 3 d -") << false;
        QTest::newRow("another record") << QByteArray("renamed /a /b 1 2 0 3 f -") << false;
        QTest::newRow("a return before the line feed") << QByteArray("folder /a 1 2 0 3 d -\r") << false;
    }

    void journalLinesAreReadStrictly()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, accepted);
        const MoveJournal::Header header{newUuid(), MoveJournal::BatchKind::other, QString(),
                                         QDateTime(QDate(2026, 12, 9), QTime(8, 19, 47), Qt::UTC), {}};
        // Not the last line: a last line may be one cut short.
        const QByteArray whole = MoveJournal::encodeHeader(header) + line + "\nfolder /z 1 2 0 3 d -\n";
        QCOMPARE(MoveJournal::decode(whole).has_value(), accepted);
        // Cut short as the last line, it is left out and the rest stands.
        const auto cut = MoveJournal::decode(MoveJournal::encodeHeader(header) + line);
        QVERIFY(cut);
        QVERIFY(cut->createdFolders.isEmpty() && cut->moves.isEmpty());
    }

    // A tidy makes the folders its rules name; its undo removes them again once they are empty,
    // the redo makes them again, and the next undo removes them again. One that holds a file of
    // someone else's stays, with the folder around it.
    void tidyUndoRemovesTheFoldersItMade()
    {
        StoreFixture f;
        const auto store = f.makeStore(Seeding::disabled);
        const QString inbox = f.dir.filePath(u"inbox"_s);
        QVERIFY(restoreWith(*store, [&](auto& state) { state.smartRules = killedTidyRules(inbox); }));
        for (const QString& name : {u"a.txt"_s, u"b.png"_s, u"c.md"_s, u"d.bin"_s})
            QVERIFY(StoreFixture::writeFile(inbox + u'/' + name, name.toUtf8()));
        const QStringList before = treeOf(inbox);
        const QStringList tidied{u"d.bin"_s,          u"media/"_s,       u"media/图片/"_s, u"media/图片/b.png"_s,
                                 u"media/笔记/"_s,    u"media/笔记/c.md"_s, u"文本/"_s,      u"文本/a.txt"_s};

        QVERIFY(store->executeSmartTidyPlan(store->buildSmartTidyDryRun(inbox)));
        QCOMPARE(treeOf(inbox), tidied);
        QVERIFY(store->undoLastFileOperation());
        QCOMPARE(statusOf(*store), u"已撤销：智能整理 3 个项目"_s);
        QCOMPARE(treeOf(inbox), before);

        QVERIFY(store->redoLastFileOperation());
        QCOMPARE(treeOf(inbox), tidied);
        QVERIFY(store->undoLastFileOperation());
        QCOMPARE(treeOf(inbox), before);

        QVERIFY(store->redoLastFileOperation());
        QVERIFY(StoreFixture::writeFile(inbox + u"/media/笔记/mine.md"_s, "mine"));
        QVERIFY(store->undoLastFileOperation());
        QCOMPARE(treeOf(inbox), (before + QStringList{u"media/"_s, u"media/笔记/"_s, u"media/笔记/mine.md"_s}));
        QCOMPARE(StoreFixture::readFile(inbox + u"/media/笔记/mine.md"_s), QByteArray("mine"));
        // Nothing else of the tidy went wrong: every file is back.
        for (const QString& name : {u"a.txt"_s, u"b.png"_s, u"c.md"_s})
            QCOMPARE(StoreFixture::readFile(inbox + u'/' + name), name.toUtf8());
    }

    // Every batch the store runs (a tidy, its undo and redo, a drop) writes its journal beside
    // the state file before the first move, saying what it is about to do, and removes it when it
    // ends. The state file keeps its bytes: the journal is never part of it.
    void everyBatchKeepsAJournalWhileItRuns()
    {
        StoreFixture f;
        const QString inbox = f.dir.filePath(u"inbox"_s);
        const QString portal = f.dir.filePath(u"portal"_s);
        struct Written {
            QString path;
            QByteArray bytes;
            QStringList inboxThen;
            QStringList portalThen;
        };
        QList<Written> journals;
        StoreEnvironment environment = f.environment();
        const auto write = environment.writeFile;
        environment.writeFile = [&](const QString& path, const QByteArray& bytes) {
            const auto error = write(path, bytes);
            if (path.endsWith(u".journal"_s))
                journals.append({path, exists(path) ? StoreFixture::readFile(path) : QByteArray(), treeOf(inbox),
                                 treeOf(portal)});
            return error;
        };
        MorvanteelStore store(f.locations(), Seeding::disabled, environment);
        f.track(store);
        QVERIFY(restoreWith(store, [&](auto& state) { state.smartRules = killedTidyRules(inbox); }));
        for (const QString& name : {u"a.txt"_s, u"b.png"_s, u"c.md"_s})
            QVERIFY(StoreFixture::writeFile(inbox + u'/' + name, name.toUtf8()));
        QVERIFY(QDir().mkpath(portal));
        store.save();
        const QByteArray stateBefore = f.stateOnDisk();
        QVERIFY(!stateBefore.isEmpty());

        const DryRunMovePlan plan = store.buildSmartTidyDryRun(inbox);
        QList<MoveJournal::PlannedMove> planned;
        for (const DryRunMoveItem& item : plan.matchedMoves)
            planned.append({item.sourcePath, item.proposedDestinationPath, *Portal::fileIdentity(item.sourcePath)});
        const QStringList inboxBefore = treeOf(inbox);

        QVERIFY(store.executeSmartTidyPlan(plan));
        QCOMPARE(journals.size(), 1);
        // On disk before anything moved, beside the state file, named for its batch.
        QCOMPARE(journals[0].inboxThen, inboxBefore);
        QCOMPARE(QFileInfo(journals[0].path).absolutePath(), QFileInfo(f.statePath()).absolutePath());
        QVERIFY(MoveJournal::batchOfFileName(QFileInfo(journals[0].path).fileName()));
        const auto tidy = MoveJournal::decode(journals[0].bytes);
        QVERIFY(tidy);
        QCOMPARE(tidy->header.kind, MoveJournal::BatchKind::tidy);
        QCOMPARE(tidy->header.startedAt, f.clock);
        QCOMPARE(tidy->header.planned, planned);
        QVERIFY(tidy->moves.isEmpty());
        QVERIFY(!exists(journals[0].path));
        QCOMPARE(journalsIn(f.supportPath()), QStringList{});

        QVERIFY(store.undoLastFileOperation());
        QVERIFY(store.redoLastFileOperation());
        QVERIFY(store.undoLastFileOperation());
        QVERIFY(store.moveFilesToExplicitDirectory({QUrl::fromLocalFile(inbox + u"/a.txt"_s)}, QUrl::fromLocalFile(portal)));
        QCOMPARE(journals.size(), 5);
        const QStringList expected{u"恢复：智能整理 3 个项目"_s, u"智能整理 3 个项目"_s, u"恢复：智能整理 3 个项目"_s, QString()};
        for (qsizetype i = 1; i < journals.size(); ++i) {
            const auto contents = MoveJournal::decode(journals[i].bytes);
            QVERIFY2(contents, qPrintable(journals[i].path));
            QCOMPARE(contents->header.kind, MoveJournal::BatchKind::other);
            QCOMPARE(contents->header.label, expected[i - 1]);
            QVERIFY(!exists(journals[i].path));
        }
        // The drop's journal expects the file under its own name in the folder.
        const auto drop = MoveJournal::decode(journals[4].bytes);
        QCOMPARE(drop->header.planned.size(), 1);
        QCOMPARE(drop->header.planned[0].source, inbox + u"/a.txt"_s);
        QCOMPARE(drop->header.planned[0].destination, portal + u"/a.txt"_s);
        QCOMPARE(journals[4].portalThen, QStringList{});
        QCOMPARE(journalsIn(f.supportPath()), QStringList{});

        // Nothing of the batches is in the state file: the same state, the same bytes.
        QCOMPARE(f.stateOnDisk(), stateBefore);
    }

    // Without its journal a batch does not start: nothing moves, and the status says why.
    void aJournalThatCannotBeWrittenMovesNothing()
    {
        StoreFixture f;
        const QString inbox = f.dir.filePath(u"inbox"_s);
        auto refusing = std::make_shared<bool>(false);
        StoreEnvironment environment = f.environment();
        environment.writeFile = [refusing](const QString& path, const QByteArray& bytes) -> std::optional<platform::FileError> {
            if (*refusing && path.endsWith(u".journal"_s))
                return platform::FileError{ENOSPC, path};
            return platform::writeFileAtomically(path, bytes);
        };
        MorvanteelStore store(f.locations(), Seeding::disabled, environment);
        QVERIFY(restoreWith(store, [&](auto& state) { state.smartRules = killedTidyRules(inbox); }));
        QVERIFY(StoreFixture::writeFile(inbox + u"/a.txt"_s, "a"));
        const QStringList before = treeOf(inbox);

        *refusing = true;
        QVERIFY(!store.executeSmartTidyPlan(store.buildSmartTidyDryRun(inbox)));
        QVERIFY(statusOf(store).startsWith(u"无法写入文件移动记录，未移动任何文件：磁盘空间不足："_s));
        QCOMPARE(treeOf(inbox), before);
        QVERIFY(store.undoStack().isEmpty());

        *refusing = false;
        QVERIFY(store.executeSmartTidyPlan(store.buildSmartTidyDryRun(inbox)));
        *refusing = true;
        QVERIFY(!store.undoLastFileOperation());
        QVERIFY(statusOf(store).startsWith(u"撤销失败：无法写入文件移动记录，未移动任何文件：磁盘空间不足："_s));
        // The entry stays for a later try.
        QCOMPARE(labels(store.undoStack()), QStringList{u"智能整理 1 个项目"_s});
        QCOMPARE(StoreFixture::readFile(inbox + u"/文本/a.txt"_s), QByteArray("a"));
        *refusing = false;
        QVERIFY(store.undoLastFileOperation());
        QCOMPARE(treeOf(inbox), before);
    }

    // A tidy of thousands of files, killed at random instants in another process, is offered for
    // undo by the next store on the same folders: one entry for exactly the files that left, and
    // its undo brings every one of them back, with its content, none lost and none twice.
    void killedTidyIsOfferedForUndo()
    {
        QTemporaryDir dir;
        const QString inbox = dir.filePath(u"inbox"_s);
        const QString support = dir.filePath(u"support"_s);
        constexpr int fileCount = 3000;
        QMap<QString, QByteArray> files; // name in the inbox -> content
        const char* extensions[] = {"txt", "png", "md", "bin"};
        qsizetype tidied = 0;
        for (int i = 0; i < fileCount; ++i) {
            const QString name = u"f%1.%2"_s.arg(i, 4, 10, QChar(u'0')).arg(QLatin1StringView(extensions[i % 4]));
            files.insert(name, "file " + QByteArray::number(i) + ' ' + QByteArray::number(QRandomGenerator::global()->generate()));
            tidied += i % 4 != 3;
        }
        const auto fillInbox = [&] {
            QDir(inbox).removeRecursively();
            for (auto file = files.cbegin(); file != files.cend(); ++file) {
                if (!StoreFixture::writeFile(inbox + u'/' + file.key(), file.value()))
                    return false;
            }
            return true;
        };
        QVERIFY(fillInbox());
        const QStringList original = treeOf(inbox);
        const auto recoveringStore = [&] {
            StoreEnvironment environment;
            environment.standardDefaults = std::make_shared<platform::MemoryKeyValueStore>();
            return std::make_unique<MorvanteelStore>(
                StoreLocations{killedTidyStatePath(dir.path()), support + u"/widget_snapshot.json"_s,
                               dir.filePath(u"demo"_s), dir.filePath(u"desktop"_s)},
                Seeding::disabled, environment);
        };

        std::mt19937 random(20261213);
        qint64 tidyMicroseconds = 0;
        int midway = 0;
        // The first round runs to the end, to time the tidy; the second is killed right as the
        // journal is there; the others at random instants of the tidy.
        for (int round = 0; round < 8; ++round) {
            QProcess child;
            child.start(QStringLiteral(TIDY_UNTIL_KILLED), {dir.path()});
            QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
            while (!child.canReadLine())
                QVERIFY2(child.waitForReadyRead(120000), "no journal from the tidy");
            QCOMPARE(child.readLine(), QByteArray("journal\n"));
            QElapsedTimer elapsed;
            elapsed.start();
            if (round == 0) {
                while (!child.canReadLine())
                    QVERIFY2(child.waitForReadyRead(120000), "the tidy did not end");
                QCOMPARE(child.readLine(), QByteArray("done\n"));
                tidyMicroseconds = elapsed.nsecsElapsed() / 1000;
            } else if (round > 1) {
                // Within the first half: a later tidy of the same files may well be faster.
                std::uniform_int_distribution<qint64> delay(tidyMicroseconds / 20, tidyMicroseconds / 2);
                std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            }
            QVERIFY(child.processId() > 0);
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(60000));
            // The first round read its "done" already.
            const bool finished = round == 0 || child.readAllStandardOutput().contains("done");

            qsizetype movedOut = 0;
            for (auto file = files.cbegin(); file != files.cend(); ++file)
                movedOut += !exists(inbox + u'/' + file.key());
            qInfo("round %d: %lld of %lld moved out%s", round, qlonglong(movedOut), qlonglong(tidied),
                  finished ? ", the tidy ended" : "");
            auto store = recoveringStore();
            if (finished) {
                // A tidy that ended left no journal: its undo went with the process.
                QCOMPARE(movedOut, tidied);
                QVERIFY(store->undoStack().isEmpty());
                QCOMPARE(journalsIn(support), QStringList{});
                store.reset();
                QVERIFY(fillInbox());
                continue;
            }
            if (movedOut == 0) {
                QVERIFY(store->undoStack().isEmpty());
                QCOMPARE(journalsIn(support), QStringList{});
            } else {
                midway += movedOut < tidied;
                QVERIFY2(store->undoStack().size() == 1,
                         qPrintable(u"round %1: %2 of %3 moved out in a tidy of %4 µs, journals %5"_s.arg(round)
                                        .arg(movedOut).arg(tidied).arg(tidyMicroseconds)
                                        .arg(journalsIn(support).join(u", "_s))));
                QCOMPARE(store->undoStack().first().moves.size(), movedOut);
                QCOMPARE(statusOf(*store), u"上次整理被中断：已移动 %1 个项目（可撤销）"_s.arg(movedOut));
                // Kept until the undo: a crash before it would still offer the same.
                QCOMPARE(journalsIn(support).size(), 1);
                QVERIFY(store->undoLastFileOperation());
                QCOMPARE(statusOf(*store), u"已撤销：智能整理 %1 个项目"_s.arg(movedOut));
                QCOMPARE(journalsIn(support), QStringList{});
            }

            // Every file at its place with its content; nothing anywhere else but empty folders
            // (a kill right after a folder was made leaves it unrecorded).
            for (auto file = files.cbegin(); file != files.cend(); ++file)
                QCOMPARE(StoreFixture::readFile(inbox + u'/' + file.key()), file.value());
            for (const QString& path : treeOf(inbox)) {
                if (!original.contains(path))
                    QVERIFY2(path.endsWith(u'/') && QDir(inbox + u'/' + path).isEmpty(), qPrintable(path));
            }
        }
        QVERIFY2(midway > 0, "no kill came in the middle of a tidy");
    }

    // What a start finds beside the state file, and what it makes of it. A journal that cannot be
    // read is kept aside under another name and reported; one whose moves cannot be found on disk
    // is removed; none stops the start.
    void journalsFoundAtStart_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("outcome"); // "entry", "aside" or "removed"
        QTest::addColumn<int>("count");       // the moves of the entry
        QTest::newRow("whole") << u"none"_s << u"entry"_s << 2;
        QTest::newRow("last line torn by a kill") << u"torn last line"_s << u"entry"_s << 2;
        QTest::newRow("last lines lost, a move found at a free name") << u"unrecorded renamed"_s << u"entry"_s << 2;
        QTest::newRow("torn header") << u"torn header"_s << u"aside"_s << 0;
        QTest::newRow("truncated to nothing") << u"empty"_s << u"aside"_s << 0;
        QTest::newRow("truncated after its first line") << u"first line"_s << u"aside"_s << 0;
        QTest::newRow("another version") << u"version"_s << u"aside"_s << 0;
        QTest::newRow("garbage") << u"garbage"_s << u"aside"_s << 0;
        QTest::newRow("a line in the middle that does not parse") << u"bad line"_s << u"aside"_s << 0;
        QTest::newRow("a path that is not UTF-8") << u"not utf-8"_s << u"aside"_s << 0;
        QTest::newRow("a relative path") << u"relative"_s << u"aside"_s << 0;
        QTest::newRow("another batch's name") << u"other name"_s << u"aside"_s << 0;
        QTest::newRow("the moved files gone since") << u"gone"_s << u"removed"_s << 0;
        QTest::newRow("another file at a destination") << u"replaced"_s << u"entry"_s << 1;
    }

    void journalsFoundAtStart()
    {
        QFETCH(QString, damage);
        QFETCH(QString, outcome);
        QFETCH(int, count);
        StoreFixture f;
        {
            const auto first = f.makeStore();
            QVERIFY(!first->workspaces().isEmpty());
        }
        for (const QString& name : {u"a.txt"_s, u"b.txt"_s})
            QVERIFY(StoreFixture::writeFile(f.dir.filePath(u"desk/"_s + name), name.toUtf8()));
        QVERIFY(QDir().mkpath(f.dir.filePath(u"portal"_s)));
        if (damage == u"unrecorded renamed")
            QVERIFY(StoreFixture::writeFile(f.dir.filePath(u"portal/b.txt"_s), "someone else's b"));
        const QStringList deskBefore = treeOf(f.dir.filePath(u"desk"_s));
        HandBatch batch = moveByHand(f, {u"a.txt"_s, u"b.txt"_s}, damage == u"unrecorded renamed" ? 1 : 2);
        QByteArray& bytes = batch.journal;
        QUuid named = batch.id;
        const qsizetype headerEnd = bytes.indexOf("end-of-plan\n") + 12;
        if (damage == u"torn last line") {
            bytes.chop(10);
        } else if (damage == u"torn header") {
            bytes.truncate(bytes.indexOf("\nplan ") + 20);
        } else if (damage == u"empty") {
            bytes.clear();
        } else if (damage == u"first line") {
            bytes.truncate(bytes.indexOf('\n') + 1);
        } else if (damage == u"version") {
            bytes.replace("morvanteel-moves 1\n", "morvanteel-moves 2\n");
        } else if (damage == u"garbage") {
            bytes = QByteArray(4096, '\0');
            for (char& c : bytes)
                c = char(QRandomGenerator::global()->bounded(256));
        } else if (damage == u"bad line") {
            bytes.insert(headerEnd, "moved somewhere\n");
        } else if (damage == u"not utf-8") {
            bytes.replace("/a.txt", "/caf\xE9.txt");
        } else if (damage == u"relative") {
            bytes.replace("\nplan /", "\nplan ");
        } else if (damage == u"other name") {
            named = newUuid();
        } else if (damage == u"gone") {
            for (const MovedFilePair& move : batch.moves)
                QVERIFY(QFile::remove(move.destinationPath));
        } else if (damage == u"replaced") {
            QVERIFY(StoreFixture::writeFile(f.dir.filePath(u"other.txt"_s), "someone else's a"));
            QCOMPARE(::rename(QFile::encodeName(f.dir.filePath(u"other.txt"_s)).constData(),
                              QFile::encodeName(f.dir.filePath(u"portal/a.txt"_s)).constData()), 0);
        }
        const QString journal = journalPath(f, named);
        QVERIFY(StoreFixture::writeFile(journal, bytes));

        const auto store = f.makeStore();
        // The state was read as it was saved: the start went on.
        QVERIFY(!store->workspaces().isEmpty());
        if (outcome == u"aside") {
            QCOMPARE(statusOf(*store), u"上次中断的文件移动记录无法读取，已保留为 "_s + brokenPath(f));
            QCOMPARE(StoreFixture::readFile(brokenPath(f)), bytes);
            QVERIFY(!exists(journal));
            QVERIFY(store->undoStack().isEmpty());
            return;
        }
        if (outcome == u"removed") {
            QVERIFY(!store->lastStatusMessage());
            QVERIFY(!exists(journal));
            QCOMPARE(journalsIn(f.supportPath()), QStringList{});
            QVERIFY(store->undoStack().isEmpty());
            return;
        }
        QCOMPARE(statusOf(*store), u"上次移动被中断：已移动 %1 个项目（可撤销）"_s.arg(count));
        QCOMPARE(store->undoStack().size(), 1);
        QCOMPARE(store->undoStack().first().moves.size(), count);
        QCOMPARE(store->undoStack().first().label, count == 1 ? u"移动 b.txt"_s : u"移动 2 个项目到 portal"_s);
        QVERIFY(exists(journal));
        QVERIFY(store->undoLastFileOperation());
        QVERIFY(!exists(journal));
        if (damage == u"replaced") {
            QCOMPARE(treeOf(f.dir.filePath(u"desk"_s)), QStringList{u"b.txt"_s});
            QCOMPARE(StoreFixture::readFile(f.dir.filePath(u"portal/a.txt"_s)), QByteArray("someone else's a"));
        } else {
            QCOMPARE(treeOf(f.dir.filePath(u"desk"_s)), deskBefore);
        }
        for (const QString& name : treeOf(f.dir.filePath(u"desk"_s)))
            QCOMPARE(StoreFixture::readFile(f.dir.filePath(u"desk/"_s + name)), name.toUtf8());
        if (damage == u"unrecorded renamed")
            QCOMPARE(StoreFixture::readFile(f.dir.filePath(u"portal/b.txt"_s)), QByteArray("someone else's b"));
    }

    // A recovered entry undoes like any other, and keeps its journal until then: a start before
    // the undo offers it again. A file whose place has been taken goes back beside it under the
    // next free name; one that is no longer the moved file stays, and the status names it.
    void recoveredEntryUndoesLikeAnyOther()
    {
        StoreFixture f;
        f.makeStore().reset();
        for (const QString& name : {u"a.txt"_s, u"b.txt"_s, u"c.txt"_s})
            QVERIFY(StoreFixture::writeFile(f.dir.filePath(u"desk/"_s + name), name.toUtf8()));
        QVERIFY(QDir().mkpath(f.dir.filePath(u"portal"_s)));
        const HandBatch batch = moveByHand(f, {u"a.txt"_s, u"b.txt"_s, u"c.txt"_s}, 3);
        QVERIFY(StoreFixture::writeFile(journalPath(f, batch.id), batch.journal));

        const auto store = f.makeStore();
        QCOMPARE(statusOf(*store), u"上次移动被中断：已移动 3 个项目（可撤销）"_s);
        {
            // Another start before the undo, as after a second crash: the same entry again.
            MorvanteelStore again(f.locations(), Seeding::enabled, f.environment());
            QCOMPARE(again.undoStack(), store->undoStack());
            QVERIFY(exists(journalPath(f, batch.id)));
        }
        // That store ended normally, taking the journal with it; the first still has its entry.
        QVERIFY(!exists(journalPath(f, batch.id)));
        QVERIFY(StoreFixture::writeFile(journalPath(f, batch.id), batch.journal));

        QVERIFY(StoreFixture::writeFile(f.dir.filePath(u"desk/a.txt"_s), "a new a"));
        QVERIFY(QFile::remove(f.dir.filePath(u"portal/b.txt"_s)));
        QVERIFY(StoreFixture::writeFile(f.dir.filePath(u"portal/b.txt"_s), "another b"));
        QVERIFY(store->undoLastFileOperation());
        QCOMPARE(statusOf(*store), u"已撤销：移动 3 个项目到 portal（跳过 1 个已被移走、替换或改动的项目：b.txt）"_s);
        QCOMPARE(StoreFixture::readFile(f.dir.filePath(u"desk/a.txt"_s)), QByteArray("a new a"));
        QCOMPARE(StoreFixture::readFile(f.dir.filePath(u"desk/a 2.txt"_s)), QByteArray("a.txt"));
        QCOMPARE(StoreFixture::readFile(f.dir.filePath(u"desk/c.txt"_s)), QByteArray("c.txt"));
        QCOMPARE(StoreFixture::readFile(f.dir.filePath(u"portal/b.txt"_s)), QByteArray("another b"));
        QVERIFY(!exists(journalPath(f, batch.id)));
    }
};

QTEST_GUILESS_MAIN(MoveJournalTest)
#include "tst_movejournal.moc"
