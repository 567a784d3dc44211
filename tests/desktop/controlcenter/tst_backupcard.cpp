/*
 * Drives the backup card of the appearance page through real button clicks: an export writes a
 * JSON document to a path the fake desktop services hand back, an import reads one back, and a
 * reset restores the demo data. Each action is checked against the store's state, its status
 * message, its undo history and the bytes of its state file. PageFixture builds one seeded, shown
 * page per test and swaps the card's confirmation prompts for counters, so tests pick answers
 * without modal dialogs. The alert tests and the save-dialog test instead open the real message
 * boxes and file dialog and answer them from timers.
 */
#include "core/models/JsonCodec.h"
#include "core/store/support/StoreFixture.h"
#include "design/DesignEnvironment.h"
#include "design/LiquidGlassPillButton.h"
#include "desktop/controlcenter/AppearanceLabTabView.h"
#include "desktop/controlcenter/BackupCardView.h"
#include "desktop/controlcenter/GlobalPhysicsCardView.h"
#include "platform/gui/SystemDesktopServices.h"
#include "support/FakeDesktopServices.h"
#include "support/JsonEdit.h"

#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

// A seeded store on a temporary folder and the appearance page over it, shown; the file
// dialogs are answered by the paths queued here and record what they were asked.
struct PageFixture : StoreFixture {
    // Members are built in declaration order and destroyed in reverse. The store exists before the
    // constructor body makes the page over it, and the page, declared last, is destroyed first.
    std::unique_ptr<MorvanteelStore> store = makeStore();
    DesignEnvironment environment;
    FakeDesktopServices services;
    // The default nullopt makes the save dialog act as cancelled; a path makes it act as if that
    // path was chosen.
    std::optional<QString> saveAnswer;
    std::optional<QString> openAnswer;
    // suggestedNames gains one entry per save question. filters gains one per save or open
    // question, so its size tells how many dialogs were asked.
    QStringList suggestedNames;
    QStringList filters;
    // confirmAnswer defaults to false, so a reset is declined unless a test says otherwise.
    int confirmations = 0;
    bool confirmAnswer = false;
    // importAnswer defaults to true, so tests that don't care about the import prompt still
    // import.
    int importConfirmations = 0;
    bool importAnswer = true;
    std::unique_ptr<AppearanceLabTabView> page;

    PageFixture()
    {
        // Answers each file question from the queued paths and records what was asked; any other
        // kind of dialog gets nullopt, as if cancelled.
        services.chosenPathFor = [this](const FakeDesktopServices::Question& question) -> std::optional<QString> {
            switch (question.dialog) {
            case FakeDesktopServices::Dialog::saveFile:
                suggestedNames.append(question.suggestedName);
                filters.append(question.nameFilter);
                return saveAnswer;
            case FakeDesktopServices::Dialog::openFile:
                filters.append(question.nameFilter);
                return openAnswer;
            default:
                return std::nullopt;
            }
        };
        // card() goes through the page, so the confirmation hooks can only be replaced after this
        // line.
        page = std::make_unique<AppearanceLabTabView>(*store, services, environment);
        // Replacing confirmReset and confirmImport keeps clicks from opening real message boxes;
        // theResetAlert and theImportAlert exercise the real ones.
        card()->confirmReset = [this](QWidget*) {
            ++confirmations;
            return confirmAnswer;
        };
        card()->confirmImport = [this](QWidget*) {
            ++importConfirmations;
            return importAnswer;
        };
        // The page must be shown and exposed for the mouse clicks to reach its buttons. qFatal
        // ends the whole run, not one test, if it never appears.
        page->resize(1000, 800);
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get()))
            qFatal("the appearance page was not exposed");
    }

    BackupCardView* card() const { return page->backupCard(); }
    void clickExport() const { QTest::mouseClick(card()->exportButton(), Qt::LeftButton); }
    void clickImport() const { QTest::mouseClick(card()->importButton(), Qt::LeftButton); }
    void clickReset() const { QTest::mouseClick(card()->resetButton(), Qt::LeftButton); }

    // dir is the fixture's temporary folder, so every file a test writes lives and goes away with
    // it.
    QString path(const QString& relative) const { return dir.filePath(relative); }
    // A missing status reads as an empty string, so prefix and equality checks still run against
    // it.
    QString status() const { return store->lastStatusMessage().value_or(QString()); }
};

// Decodes an export or a state file written by the store. qFatal stops the run on anything else,
// since every later comparison would be meaningless.
MorvanteelBackupDocument readDocument(const QString& path)
{
    const auto document = decodeDocument(StoreFixture::readFile(path));
    if (!document)
        qFatal("not a backup document: %s", qPrintable(path));
    return document.value();
}

// What a state holds, apart from when it was written.
MorvanteelBackupDocument stateOf(const MorvanteelStore& store)
{
    // Schema version 1 and a null export time, so two documents built this way compare by content
    // alone.
    return MorvanteelBackupDocument{1, QDateTime(), store.preferences(), store.activeWorkspaceID(),
                                    store.workspaces(), store.fences(), store.smartRules()};
}

// Every key of every object inside `value`.
void collectKeys(const QJsonValue& value, QStringList& keys)
{
    // Arrays are walked element by element. A scalar gives an empty object from toObject and so
    // adds no keys.
    if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            collectKeys(element, keys);
        return;
    }
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Keys are kept once each. For example, {"a":[{"a":1,"b":2}]} yields a, then b.
        if (!keys.contains(it.key()))
            keys.append(it.key());
        collectKeys(it.value(), keys);
    }
}

MorvanteelBackupDocument withoutExportDate(MorvanteelBackupDocument document)
{
    // Lets an exported file and a saved state file compare equal when only their export times
    // differ.
    document.exportedAt = QDateTime();
    return document;
}

} // namespace

class BackupCardTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Test mode points QStandardPaths at test locations rather than the user's own folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // -- export and import ------------------------------------------------------------------

    // What one page exports another imports whole: the state is the same apart from when the
    // file was written, and the status names the file as it was saved, not as suggested.
    void exportThenImportGivesTheSameState()
    {
        // Two separate pages and stores: one exports, the other imports.
        PageFixture from;
        // The lock toggle makes the exported state differ from a fresh seed, and moving the clock
        // 90 seconds gives the export a time of its own.
        from.store->toggleGlobalLayoutLock();
        from.clock = from.clock.addSecs(90);
        from.saveAnswer = from.path(u"我的备份.json"_s);
        from.clickExport();

        // The suggested name differs from the name chosen, so the status shows it reports the path
        // the dialog returned.
        QCOMPARE(from.suggestedNames, QStringList{u"Morvanteel-Backup.json"_s});
        QVERIFY(from.filters.first().contains(u"*.json"_s));
        QCOMPARE(from.status(), u"已导出配置备份至 我的备份.json"_s);
        QCOMPARE(from.store->preferences().lastExportDate, std::optional<QDateTime>(from.clock));
        // The file must be readable and writable by its owner only: its permission bits, masked
        // with 0777, must be exactly 0600.
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(*from.saveAnswer).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        const MorvanteelBackupDocument exported = readDocument(*from.saveAnswer);
        QCOMPARE(exported.exportedAt, from.clock);
        // The store's state already carries the new lastExportDate, so the stamp was set before
        // the document was encoded.
        QCOMPARE(withoutExportDate(exported), stateOf(*from.store));

        PageFixture to;
        // The importing clock is an hour later, so the state it saves is stamped with its own
        // time, not the file's.
        to.clock = from.clock.addSecs(3600);
        // Without a difference here, the equal states after the import would prove nothing.
        QVERIFY(to.store->fences() != from.store->fences());
        to.openAnswer = from.saveAnswer;
        to.clickImport();

        // The count in the status is the number of fences in the imported state.
        QCOMPARE(to.status(), u"已成功导入配置备份（%1 个围栏）。（可用 Ctrl+Z 撤销）"_s.arg(from.store->fences().size()));
        QCOMPARE(stateOf(*to.store), stateOf(*from.store));
        // flushSaves writes the pending save so the state file can be read back. Its export time
        // is the save time, and everything else must match the imported file.
        to.flushSaves();
        const MorvanteelBackupDocument saved = readDocument(to.statePath());
        QCOMPARE(saved.exportedAt, to.clock);
        QCOMPARE(withoutExportDate(saved), withoutExportDate(exported));
    }

    // Each export encodes the state afresh: two exports carry two dates, and the second file
    // holds the change made between them.
    void twoExportsCarryTwoDates()
    {
        PageFixture f;
        // The first export's time, kept before the clock moves on.
        const QDateTime first = f.clock;
        f.saveAnswer = f.path(u"一.json"_s);
        f.clickExport();
        // The lock change between the exports must show only in the second file, so each export
        // encodes the state as it is at that moment.
        f.store->toggleGlobalLayoutLock();
        f.clock = f.clock.addSecs(125);
        f.saveAnswer = f.path(u"二.json"_s);
        f.clickExport();

        const MorvanteelBackupDocument one = readDocument(f.path(u"一.json"_s));
        const MorvanteelBackupDocument two = readDocument(f.path(u"二.json"_s));
        // With the first export at T, the second is at T plus 125 seconds, and each file's own
        // lastExportDate matches its export time.
        QCOMPARE(one.exportedAt, first);
        QCOMPARE(two.exportedAt, f.clock);
        QCOMPARE(one.preferences.lastExportDate, std::optional<QDateTime>(first));
        QCOMPARE(two.preferences.lastExportDate, std::optional<QDateTime>(f.clock));
        QVERIFY(!one.preferences.isLayoutLocked);
        QVERIFY(two.preferences.isLayoutLocked);
        QCOMPARE(f.store->preferences().lastExportDate, std::optional<QDateTime>(f.clock));
        QCOMPARE(f.status(), u"已导出配置备份至 二.json"_s);
    }

    void anExportNotWrittenStampsNothing_data()
    {
        // A cancelled panel says and stamps nothing; a write that fails says so, never that it
        // exported, and stamps nothing either.
        QTest::addColumn<QString>("answer"); // empty: cancelled
        QTest::addColumn<QString>("status");
        // A cancelled save leaves the earlier message untouched. A failed write must replace it
        // with text starting with the failure prefix.
        QTest::newRow("cancelled") << QString() << u"之前的消息"_s;
        // "blocker" is made a plain file by the test, so no file can be created under it and the
        // write fails.
        QTest::newRow("folder is a file") << u"blocker/备份.json"_s << u"导出失败："_s;
    }

    void anExportNotWrittenStampsNothing()
    {
        QFETCH(QString, answer);
        QFETCH(QString, status);

        PageFixture f;
        // Written in both rows. In the cancelled row it is just one more file, already counted in
        // filesBefore.
        QVERIFY(StoreFixture::writeFile(f.path(u"blocker"_s), "a file, not a folder"));
        f.store->setLastStatusMessage(u"之前的消息"_s);
        const QByteArray stateBefore = f.stateOnDisk();
        const QStringList filesBefore = QDir(f.dir.path()).entryList(QDir::Files);
        // A cancel must emit no status change, a failure exactly one, and neither may change the
        // preferences.
        QSignalSpy statusChanges(f.store.get(), &MorvanteelStore::lastStatusMessageChanged);
        QSignalSpy preferenceChanges(f.store.get(), &MorvanteelStore::preferencesChanged);
        if (!answer.isEmpty())
            f.saveAnswer = f.path(answer);
        f.clickExport();

        // The save dialog is asked once in both rows, so the click did reach the export.
        QCOMPARE(f.suggestedNames.size(), 1);
        QVERIFY(!f.store->preferences().lastExportDate);
        QCOMPARE(preferenceChanges.count(), 0);
        // QVERIFY2 prints the actual status when the prefix does not match.
        QVERIFY2(f.status().startsWith(status), qPrintable(f.status()));
        QVERIFY(!f.status().contains(u"已导出"_s));
        QCOMPARE(statusChanges.count(), answer.isEmpty() ? 0 : 1);
        QCOMPARE(f.stateOnDisk(), stateBefore);
        // The top folder's file list is unchanged, so no new or partial file is left beside the
        // others.
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), filesBefore);
    }

    void aFailedImportChangesNothing_data()
    {
        // Whatever is wrong with the file, the state and the state file's bytes stay, and the
        // status carries exactly one "导入失败：", whether or not the store's reason had it.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("status"); // the whole text, or its start when it ends in "…"
        // The garbage and missing rows fix only the start, since the reason inside the parenthesis
        // comes from the reader or the file system.
        QTest::newRow("garbage") << u"garbage"_s << u"导入失败：备份文件无法读取（…"_s;
        QTest::newRow("no workspaces") << u"empty"_s << u"导入失败：备份文件中没有工作区配置。"_s;
        // The limit is 64 MiB, 64 × 1024 × 1024 bytes; the oversized row makes the file one byte
        // larger.
        QTest::newRow("over the limit") << u"oversized"_s << u"导入失败：备份文件超过 64 MB。"_s;
        QTest::newRow("missing file") << u"missing"_s << u"导入失败：备份文件无法读取（…"_s;
    }

    void aFailedImportChangesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, status);

        PageFixture f;
        const QString file = f.path(u"备份.json"_s);
        if (kind == u"garbage") {
            // Bytes that are not JSON at all.
            QVERIFY(StoreFixture::writeFile(file, "PK\x03\x04 a zip, not a backup"));
        } else if (kind == u"empty") {
            // A valid document with its workspace list emptied, so it decodes but is refused for
            // having no workspaces.
            MorvanteelBackupDocument document = stateOf(*f.store);
            document.exportedAt = f.clock;
            document.workspaces.clear();
            QVERIFY(StoreFixture::writeFile(file, encodeDocument(document).value()));
        } else if (kind == u"oversized") {
            // Sparse: the store refuses it by its size, unread.
            QFile big(file);
            QVERIFY(big.open(QIODevice::WriteOnly));
            // resize grows the file without writing its contents, which keeps the test fast. The
            // missing row writes no file, so the open answer names a path that does not exist.
            QVERIFY(big.resize(qint64(64) * 1024 * 1024 + 1));
        }
        // Changing the state first means that a fall back to the seeded state would also show up
        // as a change.
        f.store->toggleGlobalLayoutLock();
        const QByteArray stateBefore = f.stateOnDisk();
        const MorvanteelBackupDocument before = stateOf(*f.store);
        f.openAnswer = file;
        f.clickImport();

        // A row ending in the ellipsis is compared by prefix with the ellipsis dropped; other rows
        // must match exactly.
        if (status.endsWith(u'…'))
            QVERIFY2(f.status().startsWith(status.chopped(1)), qPrintable(f.status()));
        else
            QCOMPARE(f.status(), status);
        // Exactly one prefix: a reason text that already carried it must not be prefixed again.
        QCOMPARE(f.status().count(u"导入失败："_s), 1);
        QCOMPARE(stateOf(*f.store), before);
        QCOMPARE(f.stateOnDisk(), stateBefore);
    }

    // A backup with one field missing or of the wrong kind is refused with a status that says in
    // words which part of the file is wrong and how, naming no key of the file.
    void aBrokenBackupIsToldInWords_data()
    {
        QTest::addColumn<QString>("path");     // in the exported document
        QTest::addColumn<QJsonValue>("value"); // undefined: remove the key
        QTest::addColumn<QString>("status");
        // An undefined value marks the key for removal; the test passes nullopt to editJson for
        // it.
        const QJsonValue remove(QJsonValue::Undefined);
        // Paths use dots for nested objects and [n] for zero-based list indexes, while the texts
        // count from one: workspaces[1] is the second workspace, fences[0] the first fence.
        QTest::newRow("no export time") << u"exportedAt"_s << remove << u"导入失败：备份文件无法读取（导出时间缺失）。"_s;
        QTest::newRow("no workspace list") << u"workspaces"_s << remove << u"导入失败：备份文件无法读取（工作区列表缺失）。"_s;
        QTest::newRow("no format version") << u"schemaVersion"_s << remove << u"导入失败：备份文件无法读取（格式版本缺失）。"_s;
        QTest::newRow("workspaces not a list") << u"workspaces"_s << QJsonValue(QJsonObject())
            << u"导入失败：备份文件无法读取（工作区列表格式不对：应为数组，实为对象）。"_s;
        QTest::newRow("export time as a number") << u"exportedAt"_s << QJsonValue(1772353800)
            << u"导入失败：备份文件无法读取（导出时间格式不对：应为ISO-8601 日期时间字符串，实为数字）。"_s;
        QTest::newRow("active workspace not an id") << u"activeWorkspaceID"_s << QJsonValue(u"工作区"_s)
            << u"导入失败：备份文件无法读取（当前工作区的值“工作区”不是有效的 UUID）。"_s;
        QTest::newRow("a workspace without its name") << u"workspaces[1].name"_s << remove
            << u"导入失败：备份文件无法读取（第 2 个工作区的名称缺失）。"_s;
        QTest::newRow("a fence's frame") << u"fences[0].desktopFrame.width"_s << QJsonValue(u"wide"_s)
            << u"导入失败：备份文件无法读取（第 1 个围栏的桌面位置与尺寸的宽度格式不对：应为数字，实为字符串）。"_s;
        QTest::newRow("a tab's kind") << u"fences[0].tabs[0].kind"_s << QJsonValue(u"Folder"_s)
            << u"导入失败：备份文件无法读取（第 1 个围栏的第 1 个标签页的类型的值“Folder”无效）。"_s;
        QTest::newRow("a preference") << u"preferences.magneticSnappingEnabled"_s << QJsonValue(1)
            << u"导入失败：备份文件无法读取（全局设置的磁性吸附开关格式不对：应为布尔值，实为数字）。"_s;
        // 0.5 is a number but not an integer, so the text quotes the value itself.
        QTest::newRow("a rule's priority") << u"smartRules[0].priority"_s << QJsonValue(0.5)
            << u"导入失败：备份文件无法读取（第 1 个智能规则的优先级的值 0.5 不是整数或超出范围）。"_s;
        QTest::newRow("no rule list") << u"smartRules"_s << remove << u"导入失败：备份文件无法读取（智能规则列表缺失）。"_s;
        // The text for a backup without workspaces stays as it always was.
        QTest::newRow("an empty workspace list") << u"workspaces"_s << QJsonValue(QJsonArray())
            << u"导入失败：备份文件中没有工作区配置。"_s;
    }

    void aBrokenBackupIsToldInWords()
    {
        QFETCH(QString, path);
        QFETCH(QJsonValue, value);
        QFETCH(QString, status);

        PageFixture f;
        // Starts from the store's own export, so each row breaks exactly one field of an otherwise
        // valid document.
        const QJsonObject exported = QJsonDocument::fromJson(f.store->exportBackupJSON().value().bytes).object();
        const QJsonObject broken = editJson(exported, path, value.isUndefined() ? std::nullopt : std::optional(value));
        const QString file = f.path(u"备份.json"_s);
        QVERIFY(StoreFixture::writeFile(file, QJsonDocument(broken).toJson()));
        const MorvanteelBackupDocument before = stateOf(*f.store);
        f.openAnswer = file;
        f.clickImport();

        QCOMPARE(f.status(), status);
        QCOMPARE(stateOf(*f.store), before);
        // No key of the file appears, at any depth.
        QStringList keys;
        // Keys come from the unbroken export, so removed keys are checked too.
        collectKeys(exported, keys);
        for (const QString& key : std::as_const(keys))
            QVERIFY2(!f.status().contains(QRegularExpression(u"(?<![A-Za-z])"_s + key + u"(?![A-Za-z])"_s)),
                     qPrintable(key + u" in "_s + f.status()));
    }

    void aCancelledImportDoesNothing()
    {
        // openAnswer stays nullopt, so the open dialog acts as cancelled.
        PageFixture f;
        f.store->setLastStatusMessage(u"之前的消息"_s);
        const QByteArray stateBefore = f.stateOnDisk();
        QSignalSpy statusChanges(f.store.get(), &MorvanteelStore::lastStatusMessageChanged);
        f.clickImport();
        // One recorded filter shows the open dialog was asked exactly once.
        QCOMPARE(f.filters.size(), 1);
        QCOMPARE(statusChanges.count(), 0);
        QCOMPARE(f.stateOnDisk(), stateBefore);
    }

    // -- reset ---------------------------------------------------------------------------------

    void resetAsksFirst_data()
    {
        // "取消" changes nothing at all; "重置" brings back the demo workspaces, fences and
        // rules and keeps every other preference and the undo and redo stacks.
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }

    void resetAsksFirst()
    {
        QFETCH(bool, confirmed);

        PageFixture f;
        // The seeded state, taken before the test changes it, gives the counts a reset must bring
        // back.
        const MorvanteelBackupDocument seeded = stateOf(*f.store);
        WorkspaceProfile renamed = f.store->activeWorkspace().value();
        renamed.name = u"改过的工作区"_s;
        f.store->updateWorkspace(renamed);
        f.store->deleteFence(f.store->activeFences().first().id);
        restoreWith(*f.store, [&](auto& state) { state.smartRules = {}; });
        GlobalPreferences preferences = f.store->preferences();
        preferences.isLayoutLocked = true;
        // These preferences must come through the reset unchanged.
        preferences.snapGap = 20;
        preferences.chameleonGlobalEnabled = true;
        QVERIFY(restoreWith(*f.store, [&](auto& state) { state.preferences = preferences; }));
        // Saving here makes stateBefore the file's bytes after all the changes above.
        f.store->save();
        // A recorded file move puts one entry on the undo stack, which a reset must keep beneath
        // its own.
        FolderPortalEngine::MoveBatch batch;
        batch.transaction = UndoTransaction{mv::newUuid(), u"整理"_s, f.clock,
                                            {MovedFilePair{f.path(u"a.txt"_s), f.path(u"b/a.txt"_s)}}};
        f.store->recordFileOperation(batch, QString());
        const QList<UndoTransaction> undo = f.store->undoStack();
        const MorvanteelBackupDocument changed = stateOf(*f.store);
        const QByteArray stateBefore = f.stateOnDisk();

        f.confirmAnswer = confirmed;
        f.clickReset();

        QCOMPARE(f.confirmations, 1);
        // The redo stack is empty whether or not the reset was confirmed.
        QVERIFY(f.store->redoStack().isEmpty());
        if (!confirmed) {
            QCOMPARE(f.store->undoStack(), undo);
            QCOMPARE(stateOf(*f.store), changed);
            QCOMPARE(f.stateOnDisk(), stateBefore);
            return;
        }
        // Three demo workspaces, the count the reset alert's text names.
        QCOMPARE(f.store->workspaces().size(), 3);
        QCOMPARE(f.store->workspaces().size(), seeded.workspaces.size());
        QCOMPARE(f.store->fences().size(), seeded.fences.size());
        QCOMPARE(f.store->smartRules().size(), seeded.smartRules.size());
        QVERIFY(!f.store->smartRules().isEmpty());
        QCOMPARE(f.store->preferences(), preferences);
        // The saved file must hold the reset fences and the kept preferences.
        f.flushSaves();
        const MorvanteelBackupDocument saved = readDocument(f.statePath());
        QCOMPARE(saved.fences, f.store->fences());
        QCOMPARE(saved.preferences, preferences);

        // The reset is the newest entry of the one history, above the older ones, and its undo
        // brings back the whole state it replaced.
        QCOMPARE(f.store->undoStack().size(), undo.size() + 1);
        // mid(0, n) is the older entries, which stay in order beneath the reset's.
        QCOMPARE(f.store->undoStack().mid(0, undo.size()), undo);
        QCOMPARE(f.store->undoStack().last().label, u"恢复默认演示数据"_s);
        QCOMPARE(f.status(), u"已恢复默认演示数据（可用 Ctrl+Z 撤销）"_s);
        // Undoing the reset restores the changed state and removes only the reset's own entry.
        QVERIFY(f.store->undoLastFileOperation());
        QCOMPARE(f.status(), u"已撤销：恢复默认演示数据"_s);
        QCOMPARE(stateOf(*f.store), changed);
        QCOMPARE(f.store->undoStack(), undo);
    }

    // Importing replaces everything the user has, like the reset: it asks first, and once done
    // it is the newest entry of the history, whose undo gives back the state it replaced, byte
    // for byte as the state file held it; redo imports it again.
    void importAsksFirstAndIsUndoable_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }

    void importAsksFirstAndIsUndoable()
    {
        QFETCH(bool, confirmed);
        PageFixture from;
        // The export carries the lock turned on, unlike a fresh store, so a successful import is
        // visible.
        from.store->toggleGlobalLayoutLock();
        from.saveAnswer = from.path(u"备份.json"_s);
        from.clickExport();
        QVERIFY(QFile::exists(from.saveAnswer.value()));

        PageFixture to;
        // Typed after the export: what an import must not take away for good.
        const QUuid noteFence = to.store->createFence(u"便签"_s, FenceKind::notes, std::nullopt, FenceTintPalette::amber).id;
        to.store->updateNoteText(u"导出之后写的字"_s, noteFence);
        // Flushed so stateBefore holds the note as saved.
        to.flushSaves();
        const MorvanteelBackupDocument before = stateOf(*to.store);
        const QByteArray stateBefore = to.stateOnDisk();
        const QList<UndoTransaction> undo = to.store->undoStack();

        to.openAnswer = from.saveAnswer;
        to.importAnswer = confirmed;
        to.clickImport();
        // The prompt is asked once, whatever the answer.
        QCOMPARE(to.importConfirmations, 1);
        if (!confirmed) {
            QCOMPARE(stateOf(*to.store), before);
            QCOMPARE(to.store->undoStack(), undo);
            // Even a declined import must leave the saved bytes as they were.
            to.flushSaves();
            QCOMPARE(to.stateOnDisk(), stateBefore);
            return;
        }
        QCOMPARE(stateOf(*to.store), stateOf(*from.store));
        QCOMPARE(to.store->undoStack().size(), undo.size() + 1);
        QCOMPARE(to.store->undoStack().last().label, u"导入配置备份"_s);

        // Undo brings back the earlier state and note text, and after a flush the file's bytes
        // equal those saved before the import.
        QVERIFY(to.store->undoLastFileOperation());
        QCOMPARE(to.status(), u"已撤销：导入配置备份"_s);
        QCOMPARE(stateOf(*to.store), before);
        QCOMPARE(to.store->fence(noteFence)->activeTab()->noteText, u"导出之后写的字"_s);
        to.flushSaves();
        QCOMPARE(to.stateOnDisk(), stateBefore);

        // Redo applies the import again.
        QVERIFY(to.store->redoLastFileOperation());
        QCOMPARE(stateOf(*to.store), stateOf(*from.store));
    }

    void theImportAlert()
    {
        // Built with no parent; the unique_ptr owns it.
        const std::unique_ptr<QMessageBox> alert = BackupCardView::makeImportAlert(nullptr);
        QCOMPARE(alert->text(), u"确认导入配置备份？"_s);
        QVERIFY(alert->informativeText().contains(u"Ctrl+Z"_s));
        const QList<QAbstractButton*> buttons = alert->buttons();
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons.at(0)->text(), u"取消"_s);
        QCOMPARE(buttons.at(1)->text(), u"导入"_s);
        // The cancel button is first, the default and the Esc button, so Return or Esc declines.
        QCOMPARE(alert->defaultButton(), buttons.at(0));
        QCOMPARE(alert->escapeButton(), buttons.at(0));
        // The zero timer fires once the alert's modal loop runs and clicks the second button, so
        // askWithImportAlert must return true.
        QTimer::singleShot(0, [] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(shown);
            shown->buttons().at(1)->click();
        });
        QVERIFY(BackupCardView::askWithImportAlert(nullptr));
    }

    // The real alert: the title and message as given, "取消" first, the default and the Esc
    // button, "重置" destructive; Esc answers no and "重置" yes.
    void theResetAlert()
    {
        const std::unique_ptr<QMessageBox> alert = BackupCardView::makeResetAlert(nullptr);
        QCOMPARE(alert->text(), u"确认重置为默认演示配置？"_s);
        QCOMPARE(alert->informativeText(), u"将恢复 3 个工作区、默认桌面围栏与智能规则，并确保演示文件夹示例文件就绪。"_s);
        const QList<QAbstractButton*> buttons = alert->buttons();
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons.at(0)->text(), u"取消"_s);
        QCOMPARE(buttons.at(1)->text(), u"重置"_s);
        QCOMPARE(alert->defaultButton(), buttons.at(0));
        QCOMPARE(alert->escapeButton(), buttons.at(0));
        QCOMPARE(alert->buttonRole(buttons.at(1)), QMessageBox::DestructiveRole);

        // Each answer is queued before the blocking call, runs inside its modal loop, and acts on
        // whatever modal widget is active.
        const auto answerNextAlert = [](const std::function<void(QMessageBox*)>& answer) {
            QTimer::singleShot(0, [answer] {
                auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(shown);
                answer(shown);
            });
        };
        answerNextAlert([](QMessageBox* shown) { QTest::keyClick(shown, Qt::Key_Escape); });
        QVERIFY(!BackupCardView::askWithResetAlert(nullptr));
        // Return presses the default, the cancel button, so it also answers no.
        answerNextAlert([](QMessageBox* shown) { QTest::keyClick(shown, Qt::Key_Return); });
        QVERIFY(!BackupCardView::askWithResetAlert(nullptr));
        // Only a click on the destructive button answers yes.
        answerNextAlert([](QMessageBox* shown) { shown->buttons().at(1)->click(); });
        QVERIFY(BackupCardView::askWithResetAlert(nullptr));
    }

    // The card and its controls as given: fixed 310 wide, export prominent in cerulean, import
    // plain in crystal, right of the global card in the page's top row.
    // A name typed without an extension is saved with the backup's, which the import dialog's
    // filter shows; a name with one keeps it.
    void theSaveDialogAddsTheSuffix_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no extension") << u"mybackup"_s << u"mybackup.json"_s;
        QTest::newRow("the extension") << u"mybackup.json"_s << u"mybackup.json"_s;
        // A name with another extension keeps it and gets no second one.
        QTest::newRow("another extension") << u"mybackup.txt"_s << u"mybackup.txt"_s;
    }

    void theSaveDialogAddsTheSuffix()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        bool answered = false;
        // Polls every 10 ms until a file dialog is the active modal widget; answered keeps it from
        // acting twice.
        QTimer answer;
        answer.setInterval(10);
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || answered)
                return;
            answered = true;
            // Points the dialog at the temporary folder so the expected path is known.
            dialog->setDirectory(dir.path());
            // The name field is found by its object name; the typed name goes in only if it
            // exists.
            auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
            if (name)
                name->setText(typed);
            static_cast<QDialog*>(dialog)->accept();
        });
        answer.start();
        QWidget parent;
        // The real platform service, given the card's own suggested name and filter, so any added
        // suffix comes from that filter.
        const std::optional<QString> chosen = platform::SystemDesktopServices().chooseSaveFile(
            &parent, u"导出"_s, BackupCardView::suggestedFileName, BackupCardView::fileFilter);
        answer.stop();
        // answered shows the dialog appeared; the chosen path must be the expected name in the
        // temporary folder.
        QVERIFY(answered);
        QCOMPARE(chosen.value_or(QString()), dir.filePath(saved));
    }

    void theCard()
    {
        PageFixture f;
        BackupCardView* card = f.card();
        // The card's width is fixed at 310.
        QCOMPARE(card->width(), 310);
        QCOMPARE(card->exportButton()->title(), u"导出 JSON 备份…"_s);
        QCOMPARE(card->exportButton()->systemImage(), std::optional<QString>(u"square.and.arrow.up"_s));
        QVERIFY(card->exportButton()->isProminent());
        QCOMPARE(card->exportButton()->tint(), FenceTintPalette::cerulean);
        QCOMPARE(card->importButton()->title(), u"导入 JSON 备份…"_s);
        QCOMPARE(card->importButton()->systemImage(), std::optional<QString>(u"square.and.arrow.down"_s));
        QVERIFY(!card->importButton()->isProminent());
        QCOMPARE(card->importButton()->tint(), FenceTintPalette::crystal);
        QCOMPARE(card->resetButton()->text(), u"恢复默认演示数据…"_s);
        QCOMPARE(card->modifier().tint, FenceTintPalette::cerulean);
        QCOMPARE(card->modifier().glassOpacity, 0.74);
        QWidget* global = f.page->globalCard();
        // The card shares the global card's top edge, and its left edge is 16 pixels right of the
        // global card's right edge, both measured in the page widget's coordinates.
        QCOMPARE(card->mapTo(f.page->widget(), QPoint()).y(), global->mapTo(f.page->widget(), QPoint()).y());
        QCOMPARE(card->mapTo(f.page->widget(), QPoint()).x(), global->mapTo(f.page->widget(), QPoint(global->width(), 0)).x() + 16);
    }

};

// QTEST_MAIN creates the application object and runs every private slot in order.
QTEST_MAIN(BackupCardTest)
#include "tst_backupcard.moc"
