/*
 * Checks that the backup document and three related records (widget snapshot, dry-run move plan,
 * undo transaction) are read and written exactly. Most tests start from golden-state.json:
 * editedGolden changes one value through editJson, and goldenWith swaps raw text for values
 * QJsonValue cannot carry. They then check that the reader accepts or refuses the result, that the
 * error names the path in English and the place in Chinese words, and that the writer gives the
 * golden bytes back. refusedEdits and toleratedEdits are shared between their own tests and
 * readerAndWriterAgree. Each slot is fed by its _data twin through QtTest's row mechanism.
 */
#include "core/models/BackupDocument.h"
#include "core/models/MoveRecords.h"
#include "core/models/Uuid.h"
#include "core/models/WidgetSnapshot.h"

#include "support/JsonEdit.h"
#include "support/RoundTrip.h"
#include "support/TestData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

// Parses the golden file anew on each call, so every edit starts from the unchanged document and
// no test sees another's changes.
QJsonObject goldenObject()
{
    return QJsonDocument::fromJson(readTestData(QStringLiteral("golden-state.json"))).object();
}

// Compact form only has to parse again. Tests that compare bytes compare the writer's output,
// never this text.
QByteArray bytesOf(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Reads the golden file through the reader under test, for tests that start from the model rather
// than from JSON.
MorvanteelBackupDocument golden()
{
    return decodeDocument(readTestData(QStringLiteral("golden-state.json"))).value();
}

// One change to the golden state document: `value` set at `path`, or the key removed when the
// value is undefined.
struct Edit {
    // Row name given to QTest::newRow and, prefixed, to addRow.
    const char* name;
    // Dotted keys with bracketed indices, the form both editJson and valueAt take.
    const char* path;
    // Undefined removes the key. A default QJsonValue is JSON null and is written as a value, so
    // the reader must judge it.
    QJsonValue value;
    // Left empty for tolerated edits, whose tests never read it.
    const char* error; // what the reader says of it, for the edits it refuses
};

// Each edit changes one place. The expected text is the path followed by a colon and the reader's
// complaint, so it also pins that the reader reports the exact place it stopped.
QList<Edit> refusedEdits()
{
    // Undefined, not null: null is itself a value some rows test, while undefined tells
    // editedGolden to drop the key.
    const QJsonValue remove(QJsonValue::Undefined);
    return {

        // Every key is required at every depth; nothing has a default.
        {"no schemaVersion", "schemaVersion", remove, "schemaVersion: required key is missing"},
        {"no smartRules", "smartRules", remove, "smartRules: required key is missing"},
        {"fence without updatedAt", "fences[1].updatedAt", remove, "fences[1].updatedAt: required key is missing"},
        {"item without isPinned", "fences[0].tabs[2].items[1].isPinned", remove, "fences[0].tabs[2].items[1].isPinned: required key is missing"},
        {"task without isFlagged", "fences[1].tabs[1].tasks[0].isFlagged", remove, "fences[1].tabs[1].tasks[0].isFlagged: required key is missing"},
        {"preferences Boolean", "preferences.magneticSnappingEnabled", remove, "preferences.magneticSnappingEnabled: required key is missing"},
        {"style Boolean", "fences[0].style.hoverUnrollEnabled", remove, "fences[0].style.hoverUnrollEnabled: required key is missing"},
        {"frame number", "fences[2].canvasFrame.x", remove, "fences[2].canvasFrame.x: required key is missing"},
        {"rule without conditions", "smartRules[1].conditions", remove, "smartRules[1].conditions: required key is missing"},
        {"condition without negated", "smartRules[0].conditions[1].negated", remove, "smartRules[0].conditions[1].negated: required key is missing"},

        // A null or a value of another JSON type.
        {"null title", "fences[0].title", QJsonValue(), "fences[0].title: expected a string, found null"},
        {"Boolean as text", "fences[0].isPinned", QJsonValue(QStringLiteral("true")), "fences[0].isPinned: expected true or false, found a string"},
        {"fractional integer", "fences[0].bentoOrder", QJsonValue(1.5), "fences[0].bentoOrder: expected an integer, found 1.5"},
        {"integer as text", "smartRules[0].priority", QJsonValue(QStringLiteral("3")), "smartRules[0].priority: expected an integer, found a string"},
        {"number as text", "preferences.snapGap", QJsonValue(QStringLiteral("12")), "preferences.snapGap: expected a number, found a string"},
        {"tabs as object", "fences[0].tabs", QJsonValue(QJsonObject()), "fences[0].tabs: expected an array, found an object"},
        {"style as array", "fences[0].style", QJsonValue(QJsonArray()), "fences[0].style: expected an object, found an array"},
        {"array element", "fences[0].tabs[0].manualOrder[1]", QJsonValue(5), "fences[0].tabs[0].manualOrder[1]: expected a string, found a number"},
        {"fence as text", "fences[2]", QJsonValue(QStringLiteral("fence")), "fences[2]: expected an object, found a string"},

        // Enumeration texts are exact.
        {"capitalised kind", "fences[0].tabs[0].kind", QJsonValue(QStringLiteral("Portal")), "fences[0].tabs[0].kind: \"Portal\" is not a tab kind"},
        {"item kind as tab kind", "fences[0].tabs[0].kind", QJsonValue(QStringLiteral("folder")), "fences[0].tabs[0].kind: \"folder\" is not a tab kind"},
        {"misspelled wallpaper", "workspaces[1].wallpaperPreset", QJsonValue(QStringLiteral("tahoeaurora")), "workspaces[1].wallpaperPreset: \"tahoeaurora\" is not a wallpaper preset"},
        {"item kind", "fences[0].tabs[2].items[0].kind", QJsonValue(QStringLiteral("URL")), "fences[0].tabs[2].items[0].kind: \"URL\" is not an item kind"},
        {"sort mode with space", "fences[0].tabs[0].sortMode", QJsonValue(QStringLiteral(" nameAsc")), "fences[0].tabs[0].sortMode: \" nameAsc\" is not a sort mode"},
        {"match mode", "smartRules[0].matchMode", QJsonValue(QStringLiteral("ALL")), "smartRules[0].matchMode: \"ALL\" is not a match mode"},
        {"condition field", "smartRules[0].conditions[0].field", QJsonValue(QStringLiteral("fileextension")), "smartRules[0].conditions[0].field: \"fileextension\" is not a condition field"},
        {"enumeration as number", "fences[1].style.tint", QJsonValue(0), "fences[1].style.tint: expected a string, found a number"},

        // Ids and times have one form.
        {"braced id", "activeWorkspaceID", QJsonValue(QStringLiteral("{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}")), "activeWorkspaceID: \"{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}\" is not a UUID"},
        {"short id", "fences[0].id", QJsonValue(QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4")), "fences[0].id: \"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4\" is not a UUID"},
        {"present optional id", "smartRules[0].targetFenceID", QJsonValue(QStringLiteral("not-a-uuid")), "smartRules[0].targetFenceID: \"not-a-uuid\" is not a UUID"},
        {"numeric date", "exportedAt", QJsonValue(1772353800), "exportedAt: expected an ISO-8601 date-time string, found a number"},
        {"date without zone", "fences[0].createdAt", QJsonValue(QStringLiteral("2026-01-05T09:01:00")), "fences[0].createdAt: \"2026-01-05T09:01:00\" is not an ISO-8601 date-time with a zone in the years 1 to 9999"},
        {"date alone", "workspaces[0].createdAt", QJsonValue(QStringLiteral("2026-01-05")), "workspaces[0].createdAt: \"2026-01-05\" is not an ISO-8601 date-time with a zone in the years 1 to 9999"},
        {"present optional date", "fences[0].tabs[2].items[0].lastOpenedAt", QJsonValue(QStringLiteral("yesterday")), "fences[0].tabs[2].items[0].lastOpenedAt: \"yesterday\" is not an ISO-8601 date-time with a zone in the years 1 to 9999"},
        // A zone offset must not carry a time out of the years the writer can write.
        {"time carried past year 9999 by its offset", "exportedAt", QJsonValue(QStringLiteral("9999-12-31T23:30:00-01:00")), "exportedAt: \"9999-12-31T23:30:00-01:00\" is not an ISO-8601 date-time with a zone in the years 1 to 9999"},
        {"optional time carried before year 1 by its offset", "preferences.lastExportDate", QJsonValue(QStringLiteral("0001-01-01T00:30:00+01:00")), "preferences.lastExportDate: \"0001-01-01T00:30:00+01:00\" is not an ISO-8601 date-time with a zone in the years 1 to 9999"},
    };
}

// Every edit here must decode, and re-encoding the result must give the golden file's bytes. For
// example, "16:30:00+08:00" minus eight hours is 08:30:00 UTC, the same instant as the
// fractional-seconds row once its .999 is cut. The value 2.0 is accepted for an integer field
// because it has no fraction.
QList<Edit> toleratedEdits()
{
    return {
        // Each of these reads as the golden document itself.
        {"lower-case id", "activeWorkspaceID", QJsonValue(QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d")), ""},
        {"lower-case nested id", "fences[0].tabs[2].items[0].id", QJsonValue(QStringLiteral("5f607182-93a4-4fb0-b1c2-4d5e6f708192")), ""},
        {"null optional", "fences[0].tabs[1].portalPath", QJsonValue(), ""},
        {"unknown top-level key", "futureFeature", QJsonValue(QStringLiteral("x")), ""},
        {"unknown key in fence", "fences[0].glow", QJsonValue(true), ""},
        {"unknown key in tab", "fences[0].tabs[0].colour", QJsonValue(QJsonArray{1, 2}), ""},
        {"unknown key in item", "fences[0].tabs[2].items[1].extra", QJsonValue(QJsonObject{{QStringLiteral("a"), 1}}), ""},
        {"unknown key in task", "fences[1].tabs[1].tasks[1].note", QJsonValue(), ""},
        {"unknown key in frame", "fences[0].desktopFrame.z", QJsonValue(3), ""},
        {"unknown key in condition", "smartRules[0].conditions[0].hint", QJsonValue(QStringLiteral("?")), ""},
        {"unknown key in preferences", "preferences.theme", QJsonValue(QStringLiteral("dark")), ""},
        {"fractional seconds", "exportedAt", QJsonValue(QStringLiteral("2026-03-01T08:30:00.999Z")), ""},
        {"zone offset", "exportedAt", QJsonValue(QStringLiteral("2026-03-01T16:30:00+08:00")), ""},
        {"integral number with a fraction part", "fences[0].bentoColumnSpan", QJsonValue(2.0), ""},
    };
}

// Maps undefined to nullopt so editJson removes the key. Any other value, null included, is set at
// the path.
QByteArray editedGolden(const QString& path, const QJsonValue& value)
{
    return bytesOf(editJson(goldenObject(), path, value.isUndefined() ? std::nullopt : std::optional<QJsonValue>(value)));
}

// The golden state's bytes with one piece of text replaced, for values QJsonValue cannot hold.
QByteArray goldenWith(const QByteArray& from, const QByteArray& to)
{
    // Works on the file's raw bytes, not the parsed object. This lets a row spell numbers outside
    // a double's range, integers past 2^53, lone surrogates, negative zero or byte-order marks
    // exactly as the reader will meet them.
    QByteArray bytes = readTestData(QStringLiteral("golden-state.json"));
    // Stops the whole run if the pattern is absent, so a row can never silently test the unchanged
    // golden file.
    if (!bytes.contains(from))
        qFatal("the golden state has no %s", from.constData());
    // QByteArray::replace swaps every occurrence, so a pattern that occurs twice is changed in
    // both places.
    return bytes.replace(from, to);
}

// The value at a path such as "fences[0].tabs[1].kind".
QJsonValue valueAt(const QJsonObject& root, const QString& path)
{
    // Walks from the root one step at a time, so "fences[0].tabs[1].kind" goes fences, 0, tabs, 1,
    // kind.
    QJsonValue value = root;
    // Group 1 is a key, a run of anything but dots and brackets. Group 2 is the digits of an
    // index.
    static const QRegularExpression step(u"([^.\\[\\]]+)|\\[(\\d+)\\]"_s);
    for (auto match = step.globalMatch(path); match.hasNext();) {
        const QRegularExpressionMatch part = match.next();
        // An empty group 1 means the step was an index, so the current value is taken as an array.
        // Otherwise it is taken as an object and looked up by key.
        value = part.captured(1).isEmpty() ? value.toArray().at(part.captured(2).toInt()) : value.toObject().value(part.captured(1));
    }
    return value;
}

// The path of every value inside `value`, arrays' elements included, as editJson takes them.
void collectPaths(const QJsonValue& value, const QString& path, QStringList& paths)
{
    // Pre-order: a parent's path comes before its children's. For {"a":{"b":[1]}} this gives "a",
    // "a.b", "a.b[0]". Both containers and leaves are listed.
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // The empty root path keeps top-level keys free of a leading dot.
            const QString inner = path.isEmpty() ? it.key() : path + u'.' + it.key();
            paths.append(inner);
            collectPaths(it.value(), inner, paths);
        }
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            // Indices attach directly to the array's path, with no dot, matching what valueAt and
            // editJson parse.
            const QString inner = path + u'[' + QString::number(i) + u']';
            paths.append(inner);
            collectPaths(array.at(i), inner, paths);
        }
    }
}

// The keys of the golden document that `text` names as words of their own.
QStringList keysNamedIn(const QString& text)
{
    // Every key used anywhere in the golden document is a candidate, including keys of nested
    // objects and arrays.
    QStringList keys;
    collectPaths(goldenObject(), QString(), keys);
    QStringList named;
    // Only ASCII letter runs count as words, so Chinese text yields none. Matching is exact and
    // case-sensitive, so "UUID" only matches a key spelled exactly so.
    static const QRegularExpression word(u"[A-Za-z]+"_s);
    QStringList words;
    for (auto match = word.globalMatch(text); match.hasNext();)
        words.append(match.next().captured());
    for (const QString& path : std::as_const(keys)) {
        // Keeps the last dotted part and drops any index: "fences[0].tabs[2].items" gives "items",
        // and "fences[0].tabs[0].manualOrder[1]" gives "manualOrder".
        const QString key = path.section(u'.', -1).section(u'[', 0, 0);
        // Each key is reported once, even though paths repeat it for every fence, tab and item.
        if (!key.isEmpty() && words.contains(key) && !named.contains(key))
            named.append(key);
    }
    return named;
}

// Decodes bytes as T and writes the result back.
template<class T>
QString roundTrip(const QByteArray& bytes, QByteArray* written)
{
    // Returns the first error text from decoding or encoding, or an empty string on success.
    // `written` is set only on success and must not be null.
    auto decoded = json::decode<T>(bytes);
    if (!decoded)
        return decoded.error().text();
    auto encoded = json::encode(decoded.value());
    if (!encoded)
        return encoded.error().text();
    *written = encoded.value();
    return {};
}

} // namespace

// Each slot named X_data declares columns and rows. QtTest then runs X once per row, and X reads
// its row with QFETCH.
class DocumentTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Both state files, the snapshot, the plan and both undo files, each in the writer's exact
    // layout.
    void goldenFilesReadAndWriteBackByteForByte_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("state") << "golden-state.json";
        QTest::newRow("state without optionals") << "golden-state-sparse.json";
        QTest::newRow("widget snapshot") << "golden-snapshot.json";
        QTest::newRow("dry-run plan") << "golden-plan.json";
        QTest::newRow("undo transaction") << "golden-undo.json";
        QTest::newRow("undo transaction without moves") << "golden-undo-empty.json";
    }

    // Picks the type from the file name. Any name starting "golden-state" covers the sparse state
    // too, and the final else covers both undo files.
    void goldenFilesReadAndWriteBackByteForByte()
    {
        QFETCH(QString, file);
        const QByteArray bytes = readTestData(file);
        QVERIFY(!bytes.isEmpty());
        QByteArray written;
        QString error;
        if (file.startsWith(u"golden-state"))
            error = roundTrip<MorvanteelBackupDocument>(bytes, &written);
        else if (file == u"golden-snapshot.json")
            error = roundTrip<WidgetSnapshotPayload>(bytes, &written);
        else if (file == u"golden-plan.json")
            error = roundTrip<DryRunMovePlan>(bytes, &written);
        else
            error = roundTrip<UndoTransaction>(bytes, &written);
        // Printing the error makes a decoding failure readable instead of a bare false.
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Comparing as QString shows both texts on failure. Equality means the writer reproduces
        // key order, escaping, indentation and number spelling exactly.
        QCOMPARE(QString::fromUtf8(written), QString::fromUtf8(bytes));
    }

    void goldenStateReadsIntoTheModel()
    {
        const MorvanteelBackupDocument d = golden();
        QCOMPARE(d.workspaces.size(), 2);
        QCOMPARE(d.workspaces[0].name, QStringLiteral("专注工作"));
        QCOMPARE(d.fences.size(), 3);
        // Dereferences the optional directly, since the golden file holds this date.
        QCOMPARE(d.preferences.lastExportDate->toSecsSinceEpoch(), qint64(1772323199));
        QCOMPARE(d.preferences.demoPortalRootPath, QStringLiteral("/home/林晓/.local/share/Morvanteel/DemoDesktop"));

        const FenceModel& work = d.fences[0];
        // Fractional and negative coordinates must come back exactly.
        QCOMPARE(work.desktopFrame, (FenceFrameRect{120.5, -33.25, 360, 420}));
        QCOMPARE(work.primaryKind(), FenceKind::curated);
        QCOMPARE(work.badgeSummary(), QStringLiteral("2 项"));
        QCOMPARE(work.tabs[0].portalPath, std::optional<QString>(QStringLiteral("/home/林晓/桌面/项目 资料")));
        QCOMPARE(work.tabs[1].portalPath, std::nullopt);
        QCOMPARE(work.tabs[1].portalBookmarkBase64, std::nullopt);
        // The first item has every optional filled and the second none, so both presence and
        // absence are read.
        const FenceItem& full = work.tabs[2].items[0];
        const FenceItem& bare = work.tabs[2].items[1];
        QCOMPARE(full.subtitle, std::optional<QString>(QStringLiteral("按规则整理桌面")));
        QVERIFY(full.badgeText && full.lastOpenedAt);
        QVERIFY(!bare.subtitle && !bare.badgeText && !bare.lastOpenedAt);

        // A dangling active tab id is carried unchanged; the first tab stands in.
        const FenceModel& notes = d.fences[1];
        // Neither tab's id equals the active tab id, so the reader keeps it as read and does not
        // repair it.
        QVERIFY(notes.activeTabID != notes.tabs[0].id && notes.activeTabID != notes.tabs[1].id);
        QCOMPARE(notes.primaryKind(), FenceKind::notes);
        QVERIFY(notes.tabs[1].tasks[0].completedAt);
        QVERIFY(!notes.tabs[1].tasks[1].completedAt);

        // Integers keep all 64 bits; dates before 1970 are fine.
        QCOMPARE(d.fences[2].bentoOrder, qint64(9007199254740993));
        // A negative count of seconds means a time before 1970.
        QCOMPARE(d.fences[2].createdAt.toSecsSinceEpoch(), qint64(-14182940));

        // The rule's target is the first fence's id, so ids in different parts of the document
        // must read identically.
        QCOMPARE(d.smartRules[0].targetFenceID, std::optional<QUuid>(work.id));
        QVERIFY(d.smartRules[0].targetDirectoryPath);
        QVERIFY(!d.smartRules[1].targetFenceID && !d.smartRules[1].targetDirectoryPath);
        // An empty condition list is valid and stays empty.
        QVERIFY(d.smartRules[2].conditions.isEmpty());
    }

    void writerEscapesSlashesAndKeepsChinese()
    {
        const QByteArray bytes = encodeDocument(golden()).value();
        // Slashes are written as "\/" while Chinese is written as plain UTF-8, not escaped.
        QVERIFY(bytes.contains(QStringLiteral("\"\\/home\\/林晓\\/桌面\\/项目 资料\"").toUtf8()));
        QVERIFY(bytes.contains(QStringLiteral("\"morvanteel:\\/\\/smart-tidy\"").toUtf8()));
        QVERIFY(!bytes.contains("\\u"));
        // Absent optionals are left out entirely rather than written as null.
        QVERIFY(!bytes.contains("null"));
        // Keys come sorted in every object.
        const qsizetype h = bytes.indexOf("\"height\"");
        // The h >= 0 check guards against a missing key. The first occurrences of height, width
        // and x then appear in sorted order.
        QVERIFY(h >= 0 && h < bytes.indexOf("\"width\"") && bytes.indexOf("\"width\"") < bytes.indexOf("\"x\""));
        QVERIFY(bytes.indexOf("\"activeWorkspaceID\"") < bytes.indexOf("\"exportedAt\""));
    }

    // Qt's reader takes U+FEFF at the start of a string for a byte-order mark and drops it. A
    // text starting with it reads as itself, whether the file holds it as bytes (as earlier
    // writers left it) or as the escape this writer puts, and is written so that any reader
    // gets it back.
    void leadingFeffOfATextIsKept_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("title");
        // U+FEFF encoded as UTF-8.
        const QByteArray feff = "\xEF\xBB\xBF";
        const QString text = u"桌面暂存"_s;
        // The title text to swap. goldenWith replaces every occurrence, and the test reads it from
        // fences[0].tabs[0].
        const QByteArray original = "\"title\": \"" + text.toUtf8() + '"';
        const auto row = [&](const char* name, const QByteArray& written, const QString& title) {
            QTest::newRow(name) << goldenWith(original, "\"title\": \"" + written + '"') << title;
        };
        row("as bytes before the text", feff + text.toUtf8(), u"\uFEFF"_s + text);
        row("as the escape before the text", "\\ufeff" + text.toUtf8(), u"\uFEFF"_s + text);
        row("alone", feff, u"\uFEFF"_s);
        row("twice", feff + feff, u"\uFEFF\uFEFF"_s);
        // Checks that an escape right after the mark is still decoded, giving "a/b".
        row("before an escaped slash", feff + "a\\/b", u"\uFEFFa/b"_s);
        // Not leading, so Qt would not treat it as a mark anyway. It must simply survive.
        row("inside the text", "a" + feff, u"a\uFEFF"_s);
        // A byte-order mark before the whole document may be dropped, but the title's own leading
        // mark must still be kept.
        QTest::newRow("with a byte-order mark before the document")
            << feff + goldenWith(original, "\"title\": \"" + feff + text.toUtf8() + '"') << u"\uFEFF"_s + text;
    }

    void leadingFeffOfATextIsKept()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, title);
        const QString path = u"fences[0].tabs[0].title"_s;
        const auto decoded = decodeDocument(bytes);
        QVERIFY2(decoded, decoded ? "" : qPrintable(decoded.error().text()));
        // The reader must keep the mark in every row, however it was spelled.
        QCOMPARE(decoded.value().fences[0].tabs[0].title, title);

        const QByteArray written = encodeDocument(decoded.value()).value();
        // No raw mark bytes in the output, so the writer must use the escape.
        QVERIFY(!written.contains("\xEF\xBB\xBF"));
        QJsonParseError error{};
        // A plain Qt parse of the output must still see the mark. Raw bytes would be dropped here,
        // which the check on the raw bytes above rules out.
        const QJsonDocument plain = QJsonDocument::fromJson(written, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(valueAt(plain.object(), path).toString(), title);
        // Reading the output again gives a model equal to the first one, so the round trip loses
        // nothing.
        QCOMPARE(decodeDocument(written).value(), decoded.value());
    }

    void rejectsBadDocumentsNamingThePlace_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("value"); // undefined: remove the key
        QTest::addColumn<QString>("error");
        for (const Edit& edit : refusedEdits())
            QTest::newRow(edit.name) << edit.path << edit.value << edit.error;
    }

    void rejectsBadDocumentsNamingThePlace()
    {
        QFETCH(QString, path);
        QFETCH(QJsonValue, value);
        QFETCH(QString, error);
        const auto decoded = decodeDocument(editedGolden(path, value));
        QVERIFY2(!decoded, "the document was accepted");
        // The English text pins the exact path and message.
        QCOMPARE(decoded.error().text(), error);
        // The user reads the same in Chinese, the place in words: no key of it is named.
        const QString description = decoded.error().errorDescription();
        // The description must say something, and keysNamedIn must find no document key among its
        // words.
        QVERIFY2(!description.isEmpty() && keysNamedIn(description).isEmpty(), qPrintable(description));
    }

    // Every field of the document, at every depth, missing or of another JSON type: the user is
    // told in words which one and what is wrong with it, and never reads a key. The only Latin
    // left are the names of formats (UUID, ISO-8601) a value should have had.
    void everyFieldIsToldInWords_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("value"); // undefined: remove the key
        QTest::addColumn<QString>("what");
        QStringList paths;
        collectPaths(goldenObject(), QString(), paths);
        for (const QString& path : std::as_const(paths)) {
            // A missing optional field is no fault; a wrong type always is.
            if (!decodeDocument(editedGolden(path, QJsonValue(QJsonValue::Undefined))))
                QTest::addRow("%s missing", qPrintable(path)) << path << QJsonValue(QJsonValue::Undefined) << u"缺失"_s;
            // Objects get true and everything else gets an empty object, so the replacement always
            // differs in JSON type from the golden value, arrays included.
            const QJsonValue wrong = valueAt(goldenObject(), path).isObject() ? QJsonValue(true) : QJsonValue(QJsonObject());
            // Every field gets a wrong-type row, since no field accepts both its own type and this
            // replacement.
            QTest::addRow("%s of another type", qPrintable(path)) << path << wrong << u"格式不对：应为"_s;
        }
    }

    void everyFieldIsToldInWords()
    {
        QFETCH(QString, path);
        QFETCH(QJsonValue, value);
        QFETCH(QString, what);
        const auto decoded = decodeDocument(editedGolden(path, value));
        QVERIFY2(!decoded, "the document was accepted");
        // The reported path must be the edited one exactly, not a parent or a child.
        QCOMPARE(decoded.error().path, path);
        const QString description = decoded.error().errorDescription();
        QVERIFY2(description.contains(what), qPrintable(description));
        QString latin = description;
        // Only the two format names may stay in Latin letters. After they are removed, any ASCII
        // letter left fails the test.
        latin.remove(u"ISO-8601"_s).remove(u"UUID"_s);
        QVERIFY2(!latin.contains(QRegularExpression(u"[A-Za-z]"_s)), qPrintable(description));
        // Says where, before what is wrong: a field of the document, or one of a list's elements.
        QVERIFY2(description.indexOf(what) > 0, qPrintable(description));
    }

    void rejectsBytesThatAreNoDocument_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        // An array at the top parses as JSON, so it gets its own message rather than the JSON
        // error.
        QTest::newRow("top-level array") << QByteArray("[{}]") << "document: expected an object at the top level, found an array";
        // Rows with an empty expected error only need the "document: not valid JSON" prefix, since
        // the rest depends on where parsing stopped.
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("not JSON") << QByteArray("schemaVersion = 1") << "";
        QTest::newRow("scalar") << QByteArray("1") << "";
        QTest::newRow("truncated") << readTestData(QStringLiteral("golden-state.json")).left(5000) << "";
        // An empty object fails on schemaVersion first, and only that first failure is reported.
        QTest::newRow("empty object") << QByteArray("{}") << "schemaVersion: required key is missing";
    }

    void rejectsBytesThatAreNoDocument()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const auto decoded = decodeDocument(bytes);
        QVERIFY(!decoded);
        if (!error.isEmpty())
            QCOMPARE(decoded.error().text(), error);
        else
            QVERIFY2(decoded.error().text().startsWith(u"document: not valid JSON"), qPrintable(decoded.error().text()));
    }

    void acceptsWhatReadersMustTolerate_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("value");
        for (const Edit& edit : toleratedEdits())
            QTest::newRow(edit.name) << edit.path << edit.value;
    }

    void acceptsWhatReadersMustTolerate()
    {
        QFETCH(QString, path);
        QFETCH(QJsonValue, value);
        // Calls editJson directly. None of these values is undefined, so this is the same as
        // editedGolden.
        const auto decoded = decodeDocument(bytesOf(editJson(goldenObject(), path, value)));
        QVERIFY2(decoded, decoded ? "" : qPrintable(decoded.error().text()));
        // Unknown keys are gone, ids upper-case and times whole seconds once written again.
        QCOMPARE(QString::fromUtf8(encodeDocument(decoded.value()).value()),
                 QString::fromUtf8(readTestData(QStringLiteral("golden-state.json"))));
    }

    void readerAndWriterAgree_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("bytes");
        // The state type is shared by most rows below, including every refused and tolerated edit.
        const QString state = QStringLiteral("state");

        QTest::newRow("golden state") << state << readTestData(QStringLiteral("golden-state.json"));
        QTest::newRow("golden sparse state") << state << readTestData(QStringLiteral("golden-state-sparse.json"));
        QTest::newRow("golden snapshot") << QStringLiteral("snapshot") << readTestData(QStringLiteral("golden-snapshot.json"));
        QTest::newRow("golden plan") << QStringLiteral("plan") << readTestData(QStringLiteral("golden-plan.json"));
        QTest::newRow("golden undo") << QStringLiteral("undo") << readTestData(QStringLiteral("golden-undo.json"));
        QTest::newRow("golden empty undo") << QStringLiteral("undo") << readTestData(QStringLiteral("golden-undo-empty.json"));
        // Refused edits are included too, so roundtrip::check is given inputs the reader turns
        // down as well as ones it accepts.
        for (const Edit& edit : refusedEdits())
            QTest::addRow("refused: %s", edit.name) << state << editedGolden(QString::fromUtf8(edit.path), edit.value);
        for (const Edit& edit : toleratedEdits())
            QTest::addRow("tolerated: %s", edit.name) << state << editedGolden(QString::fromUtf8(edit.path), edit.value);

        // The ends of what each kind of value can hold.
        const auto time = [&](const char* name, const char* path, const char* text) {
            QTest::newRow(name) << state << editedGolden(QLatin1StringView(path), QJsonValue(QLatin1StringView(text)));
        };
        // The two ends of the range the writer can write, in UTC.
        time("first writable second", "fences[1].createdAt", "0001-01-01T00:00:00Z");
        time("last writable second", "fences[1].updatedAt", "9999-12-31T23:59:59Z");
        // 23:59:59 at +00:30 is 23:29:59 UTC, still in year 9999.
        time("offset keeping the last year", "exportedAt", "9999-12-31T23:59:59+00:30");
        // 23:59:59 at -00:01 is 00:00:59 UTC on the first day of year 10000.
        time("offset carrying past year 9999", "exportedAt", "9999-12-31T23:59:59-00:01");
        // Midnight at +00:01 is 23:59 UTC on the last day of year 0.
        time("offset carrying before year 1", "fences[0].tabs[2].items[0].lastOpenedAt", "0001-01-01T00:00:00+00:01");
        // Nine fraction digits, more than milliseconds can hold.
        time("many fraction digits", "workspaces[0].createdAt", "2026-03-01T08:30:00.999999999Z");
        const auto number = [&](const char* name, const char* path, double value) {
            QTest::newRow(name) << state << editedGolden(QLatin1StringView(path), QJsonValue(value));
        };
        number("largest double", "fences[0].canvasFrame.width", std::numeric_limits<double>::max());
        number("smallest double", "fences[0].desktopFrame.x", std::numeric_limits<double>::lowest());
        number("subnormal double", "preferences.snapThreshold", std::numeric_limits<double>::denorm_min());
        // 1e300 is an integral double far above 2^53, where printing it digit by digit would
        // differ from an exponent form.
        number("integral double beyond 2^53", "fences[1].style.cornerRadius", 1e300);
        // Raw text fixes the exact spelling the reader meets, which goldenWith allows and editJson
        // does not.
        QTest::newRow("negative zero") << state << goldenWith("\"snapGap\": 12.5", "\"snapGap\": -0.0");
        // Both overflow and underflow of a double's range, written as literal text.
        QTest::newRow("number beyond a double") << state << goldenWith("\"snapGap\": 12.5", "\"snapGap\": 1e400");
        QTest::newRow("number below a double") << state << goldenWith("\"snapGap\": 12.5", "\"snapGap\": -1e-400");
        // The int64 limits, then one past the top, then an integer spelled with an exponent. Every
        // "bentoOrder": 0 in the file is replaced.
        QTest::newRow("largest integer") << state << goldenWith("\"bentoOrder\": 0", "\"bentoOrder\": 9223372036854775807");
        QTest::newRow("smallest integer") << state << goldenWith("\"bentoOrder\": 0", "\"bentoOrder\": -9223372036854775808");
        QTest::newRow("integer beyond 64 bits") << state << goldenWith("\"bentoOrder\": 0", "\"bentoOrder\": 9223372036854775808");
        QTest::newRow("integer with an exponent") << state << goldenWith("\"bentoOrder\": 0", "\"bentoOrder\": 1e18");
        // An unpaired high surrogate escape, which no valid UTF-16 pair completes.
        QTest::newRow("lone surrogate in a title") << state << goldenWith("\"title\": \"桌面暂存\"", "\"title\": \"\\ud800\"");
        // The JSON text a\\\/b\/ is the value a\/b/: an escaped backslash, then escaped slashes.
        QTest::newRow("escaped slash and backslash") << state << goldenWith("\"title\": \"桌面暂存\"", "\"title\": \"a\\\\\\/b\\/\"");
        // NUL, CR LF, line and paragraph separators, no-break and ideographic spaces, a tab and
        // U+001F.
        QTest::newRow("control and separator characters in a note") << state
            << editedGolden(QStringLiteral("fences[0].tabs[0].noteText"),
                            QJsonValue(QString(QChar(0)) + QStringLiteral("\r\n\u2028\u2029\u00a0\u3000\t\u001f")));
        // 1 << 20 is 1,048,576 characters, each three bytes in UTF-8.
        QTest::newRow("a megabyte of note") << state
            << editedGolden(QStringLiteral("fences[0].tabs[0].noteText"), QJsonValue(QString(1 << 20, QChar(u'记'))));
        QTest::newRow("all-zero id") << state
            << editedGolden(QStringLiteral("activeWorkspaceID"), QJsonValue(QStringLiteral("00000000-0000-0000-0000-000000000000")));
        // Every raw value of every enumeration reads and is written back as itself.
        const auto cases = [&]<class E>(const char* path, E) {
            for (const E value : allCases<E>())
                QTest::addRow("%s = %s", path, qPrintable(rawValue(value)))
                    << state << editedGolden(QLatin1StringView(path), QJsonValue(rawValue(value)));
        };
        // The tab's kind field takes FenceKind values.
        cases("fences[0].tabs[0].kind", FenceKind{});
        cases("fences[0].tabs[0].sortMode", FenceSortMode{});
        cases("fences[0].style.tint", FenceTintPalette{});
        cases("fences[0].style.displayDensity", FenceDisplayDensity{});
        cases("fences[0].tabs[2].items[0].kind", FenceItemKind{});
        cases("workspaces[0].wallpaperPreset", WallpaperPreset{});
        cases("preferences.preferrediOSLayout", iOSLayoutMode{});
        cases("smartRules[0].matchMode", RuleMatchMode{});
        cases("smartRules[0].conditions[0].field", RuleConditionField{});
    }

    void readerAndWriterAgree()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, bytes);
        // The type column chooses which reader and writer check uses. Every other type falls to
        // UndoTransaction.
        if (type == u"state")
            roundtrip::check<MorvanteelBackupDocument>(bytes);
        else if (type == u"snapshot")
            roundtrip::check<WidgetSnapshotPayload>(bytes);
        else if (type == u"plan")
            roundtrip::check<DryRunMovePlan>(bytes);
        else
            roundtrip::check<UndoTransaction>(bytes);
    }

    void errorsSayInChineseWhereAndWhat_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("description");
        // Indices count from 1 in the description: fences[1] becomes the 2nd fence ("第 2 个").
        QTest::newRow("missing key") << editedGolden(QStringLiteral("fences[1].updatedAt"), QJsonValue(QJsonValue::Undefined))
                                     << u"第 2 个围栏的修改时间缺失"_s;
        QTest::newRow("missing list") << editedGolden(QStringLiteral("workspaces"), QJsonValue(QJsonValue::Undefined))
                                      << u"工作区列表缺失"_s;
        QTest::newRow("missing time") << editedGolden(QStringLiteral("exportedAt"), QJsonValue(QJsonValue::Undefined))
                                      << u"导出时间缺失"_s;
        QTest::newRow("wrong type") << editedGolden(QStringLiteral("fences[0].title"), QJsonValue())
                                    << u"第 1 个围栏的标题格式不对：应为字符串，实为空值"_s;
        QTest::newRow("Boolean as text") << editedGolden(QStringLiteral("preferences.isPeekActive"), QJsonValue(u"yes"_s))
                                         << u"全局设置的桌面透视开关格式不对：应为布尔值，实为字符串"_s;
        QTest::newRow("list element") << editedGolden(QStringLiteral("fences[0].tabs[0].manualOrder[1]"), QJsonValue(5))
                                      << u"第 1 个围栏的第 1 个标签页的第 2 个手动排序项格式不对：应为字符串，实为数字"_s;
        QTest::newRow("enumeration") << editedGolden(QStringLiteral("fences[1].tabs[1].kind"), QJsonValue(QStringLiteral("Portal")))
                                     << u"第 2 个围栏的第 2 个标签页的类型的值“Portal”无效"_s;
        QTest::newRow("condition") << editedGolden(QStringLiteral("smartRules[0].conditions[1].negated"), QJsonValue(QJsonValue::Undefined))
                                   << u"第 1 个智能规则的第 2 个条件的取反开关缺失"_s;
        QTest::newRow("fraction for an integer") << editedGolden(QStringLiteral("fences[0].bentoOrder"), QJsonValue(1.5))
                                                 << u"第 1 个围栏的网格布局顺序的值 1.5 不是整数或超出范围"_s;
        QTest::newRow("id") << editedGolden(QStringLiteral("fences[0].id"), QJsonValue(QStringLiteral("not-a-uuid")))
                            << u"第 1 个围栏的标识的值“not-a-uuid”不是有效的 UUID"_s;
        // The offset row from refusedEdits, now checked for its Chinese wording.
        QTest::newRow("time") << editedGolden(QStringLiteral("exportedAt"), QJsonValue(QStringLiteral("9999-12-31T23:30:00-01:00")))
                              << u"导出时间的值“9999-12-31T23:30:00-01:00”不是公元 1 至 9999 年间带时区的 ISO-8601 日期时间"_s;
        // Where the tokenizer stopped, counted in characters, not bytes.
        QTest::newRow("not JSON, second line") << QByteArray("{\n  \"a\": tru }") << u"第 2 行第 12 列处不是有效的 JSON"_s;
        // 名称 counts as two columns. Counting its UTF-8 bytes would add four, giving column 12.
        QTest::newRow("not JSON, after Chinese") << QByteArray("{\"名称\" 1}") << u"第 1 行第 8 列处不是有效的 JSON"_s;
        // Whitespace alone counts as empty, not as invalid JSON.
        QTest::newRow("empty") << QByteArray(" \n") << u"内容为空"_s;
        QTest::newRow("top-level array") << QByteArray("[]") << u"顶层不是 JSON 对象"_s;
    }

    void errorsSayInChineseWhereAndWhat()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, description);
        const auto decoded = decodeDocument(bytes);
        QVERIFY(!decoded);
        QCOMPARE(decoded.error().errorDescription(), description);
    }

    void schemaVersionIsNotInterpreted_data()
    {
        QTest::addColumn<int>("version");
        // Any integer is read and kept as it stands, including zero and negatives. No version is
        // refused or converted.
        QTest::newRow("2") << 2;
        QTest::newRow("0") << 0;
        QTest::newRow("-5") << -5;
    }

    void schemaVersionIsNotInterpreted()
    {
        QFETCH(int, version);
        const auto decoded = decodeDocument(bytesOf(editJson(goldenObject(), QStringLiteral("schemaVersion"), QJsonValue(version))));
        QVERIFY(decoded);
        MorvanteelBackupDocument expected = golden();
        expected.schemaVersion = version;
        // Only the version differs from the golden model, so no other field depends on it.
        QCOMPARE(decoded.value(), expected);
    }

    void nullOptionalIsAbsentAndNotWrittenBack()
    {
        // A null optional reads as absent, the same as a missing key.
        const auto decoded = decodeDocument(bytesOf(editJson(goldenObject(), QStringLiteral("fences[0].tabs[2].items[0].subtitle"), QJsonValue())));
        QVERIFY(decoded);
        QVERIFY(!decoded.value().fences[0].tabs[2].items[0].subtitle);
        const QByteArray written = encodeDocument(decoded.value()).value();
        // The absent subtitle is left out on writing, and no null appears anywhere.
        QVERIFY(!written.contains("\"subtitle\""));
        QVERIFY(!written.contains("null"));
    }

    void documentWithoutWorkspacesIsValid()
    {
        // An empty workspace list is valid. The fences, which reference workspaces, still read as
        // all three.
        const auto decoded = decodeDocument(bytesOf(editJson(goldenObject(), QStringLiteral("workspaces"), QJsonValue(QJsonArray()))));
        QVERIFY(decoded);
        QVERIFY(decoded.value().workspaces.isEmpty());
        QCOMPARE(decoded.value().fences.size(), 3);
    }

    void encodingFailsOnNumbersThatAreNotFinite_data()
    {
        // Selects which field gets the number: 0 a frame coordinate, 1 a style value, 2 a
        // preference.
        QTest::addColumn<int>("where");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("description");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("frame NaN") << 0 << nan << "fences[1].desktopFrame.x: cannot write a number that is not finite"
                                   << u"第 2 个围栏的桌面位置与尺寸的横坐标不是有限数，无法写入"_s;
        QTest::newRow("style infinity") << 1 << inf << "fences[1].style.glassOpacity: cannot write a number that is not finite"
                                        << u"第 2 个围栏的样式的玻璃透明度不是有限数，无法写入"_s;
        QTest::newRow("preference minus infinity") << 2 << -inf << "preferences.snapGap: cannot write a number that is not finite"
                                                   << u"全局设置的吸附间距不是有限数，无法写入"_s;
    }

    void encodingFailsOnNumbersThatAreNotFinite()
    {
        QFETCH(int, where);
        QFETCH(double, number);
        QFETCH(QString, error);
        QFETCH(QString, description);
        MorvanteelBackupDocument d = golden();
        if (where == 0)
            d.fences[1].desktopFrame.x = number;
        else if (where == 1)
            d.fences[1].style.glassOpacity = number;
        else
            d.preferences.snapGap = number;
        // Encoding reports the first non-finite number with its path, in both languages.
        const auto encoded = encodeDocument(d);
        QVERIFY(!encoded);
        QCOMPARE(encoded.error().text(), error);
        QCOMPARE(encoded.error().errorDescription(), description);
    }

    void encodingFailsOnAnUnwritableTime()
    {
        MorvanteelBackupDocument d = golden();
        // A default QDateTime is invalid, yet the optional holds a value, so the writer must
        // refuse it rather than drop it.
        d.fences[0].tabs[2].items[1].lastOpenedAt = QDateTime();
        const auto encoded = encodeDocument(d);
        QVERIFY(!encoded);
        // Only the path prefix is pinned in English. The Chinese description is pinned in full.
        QVERIFY(encoded.error().text().startsWith(u"fences[0].tabs[2].items[1].lastOpenedAt: "));
        QCOMPARE(encoded.error().errorDescription(),
                 u"第 1 个围栏的第 3 个标签页的第 2 个快捷入口的上次打开时间无效或不在公元 1 至 9999 年间，无法写入"_s);
    }

    void subSecondTimesAreCutOnWriting()
    {
        MorvanteelBackupDocument d = golden();
        // 999 ms is just under a second, so it exposes rounding as well as cutting.
        d.exportedAt = d.exportedAt.addMSecs(999);
        const MorvanteelBackupDocument back = decodeDocument(encodeDocument(d).value()).value();
        // The fraction is cut, not rounded: the time read back equals the golden whole second.
        QCOMPARE(back.exportedAt, golden().exportedAt);
        // The model read back differs from the one written, so writing is lossy by design for
        // sub-second times.
        QVERIFY(back != d);
        // The output is byte-identical to the golden file, which holds the same time without the
        // fraction.
        QCOMPARE(encodeDocument(d).value(), readTestData(QStringLiteral("golden-state.json")));
    }

    void snapshotOptionalsAreLeftOutWhenAbsent()
    {
        const QByteArray bytes = readTestData(QStringLiteral("golden-snapshot.json"));
        const WidgetSnapshotPayload payload = json::decode<WidgetSnapshotPayload>(bytes).value();
        QCOMPARE(payload.fences.size(), 3);
        QVERIFY(!payload.fences[0].notePreview);
        // An empty note preview is present and distinct from an absent one, and stays so after
        // reading.
        QCOMPARE(payload.fences[2].notePreview, std::optional<QString>(QString()));
        QVERIFY(!payload.fences[0].items[0].isCompleted && payload.fences[0].items[0].subtitle);
        QCOMPARE(payload.fences[0].items[1].isCompleted, std::optional<bool>(true));
        QVERIFY(!payload.fences[1].items[0].subtitle && !payload.fences[1].items[0].isCompleted);
        QCOMPARE(payload.fences[0].deepLinkURL, QStringLiteral("morvanteel://open-fence/B5C6D7E8-F90A-4516-9728-A3B4C5D6E7F8"));
        // The file holds escaped slashes while the decoded link holds plain ones.
        QVERIFY(bytes.contains("\"morvanteel:\\/\\/open-fence\\/B5C6D7E8-F90A-4516-9728-A3B4C5D6E7F8\""));

        // An empty payload keeps its arrays.
        WidgetSnapshotPayload empty;
        empty.generatedAt = payload.generatedAt;
        const QByteArray emptyBytes = json::encode(empty).value();
        // Empty arrays are still written, as a bracket, a newline, four spaces of indent and a
        // closing bracket.
        QVERIFY(emptyBytes.contains("\"fences\": [\n    ]") && emptyBytes.contains("\"workspaces\": [\n    ]"));
        QCOMPARE(json::decode<WidgetSnapshotPayload>(emptyBytes).value(), empty);

        // The snapshot's fence kind is checked against the tab kinds, so "note" is refused with
        // the same wording as in the state document.
        const auto badKind = json::decode<WidgetSnapshotPayload>(bytesOf(editJson(
            QJsonDocument::fromJson(bytes).object(), QStringLiteral("fences[1].kind"), QJsonValue(QStringLiteral("note")))));
        QVERIFY(!badKind);
        QCOMPARE(badKind.error().text(), QStringLiteral("fences[1].kind: \"note\" is not a tab kind"));
    }

    void planAndUndoRecordsCompareEveryField()
    {
        const DryRunMovePlan plan = json::decode<DryRunMovePlan>(readTestData(QStringLiteral("golden-plan.json"))).value();
        QVERIFY(!plan.isEmpty());
        // In the golden plan every scanned entry is either matched or skipped.
        QCOMPARE(plan.scannedCount, plan.matchedMoves.size() + plan.skippedCount);
        DryRunMovePlan none = plan;
        // Clearing matched moves makes the plan empty even though its counts are unchanged.
        none.matchedMoves.clear();
        QVERIFY(none.isEmpty());

        const UndoTransaction undo = json::decode<UndoTransaction>(readTestData(QStringLiteral("golden-undo.json"))).value();
        UndoTransaction other = undo;
        // Equality must notice a different id, then a timestamp one second later.
        other.id = newUuid();
        QVERIFY(other != undo);
        other = undo;
        other.timestamp = other.timestamp.addSecs(1);
        QVERIFY(other != undo);

        const auto missing = json::decode<UndoTransaction>(bytesOf(editJson(
            QJsonDocument::fromJson(readTestData(QStringLiteral("golden-undo.json"))).object(),
            QStringLiteral("moves[1].destinationPath"), std::nullopt)));
        QCOMPARE(missing.error().text(), QStringLiteral("moves[1].destinationPath: required key is missing"));
    }
};

// Runs the tests with a non-GUI application object. The moc include supplies the meta-object code
// that Q_OBJECT needs in this file.
QTEST_GUILESS_MAIN(DocumentTest)
#include "tst_document.moc"
