/*
 * Tests for mv::KeyedListModel through RowModel, whose Row records are keyed by their id. The
 * model is updated two ways. setRecords works out the difference from a whole new list, while
 * applyChanges replays change records (rows that left, rows that came) together with the list they
 * lead to. noteChanges turns every model signal into a text line re-emitted as changed, so each
 * test compares the exact sequence of removes, moves, inserts, changes and layouts with the
 * expected one. Persistent indexes taken before an update must still point at their ids
 * afterwards. QAbstractItemModelTester checks the model's consistency on every signal, and a
 * randomized test uses setRecords as the reference for applyChanges.
 */
#include "design/KeyedListModel.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A record written "id" or "id=value".
struct Row {
    QString id;
    QString value;
    // Equality compares both id and value; records() comparisons in the tests rely on it.
    bool operator==(const Row&) const = default;
};

// The text splits at the first '='. "b=1" becomes {b, 1}, "a" becomes {a, empty}, and "x=y=z"
// becomes {x, y=z}.
Row parseRow(const QString& text)
{
    const qsizetype equals = text.indexOf(u'=');
    return equals < 0 ? Row{text, {}} : Row{text.left(equals), text.mid(equals + 1)};
}

QList<Row> parseRows(const QStringList& texts)
{
    QList<Row> rows;
    for (const QString& text : texts)
        rows.append(parseRow(text));
    return rows;
}

// The key function passed to the base takes the id. The using-declarations make setRecords and
// applyChanges callable from the tests.
class RowModel final : public mv::KeyedListModel<Row, QString> {
public:
    RowModel()
        : KeyedListModel([](const Row& row) { return row.id; })
    {
    }
    using KeyedListModel::applyChanges;
    using KeyedListModel::setRecords;

    // record returns null for an index this model does not hold, and such indexes get an invalid
    // QVariant. Display gives the value and UserRole the id. keptFollowTheirIds reads the id
    // through UserRole.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const Row* row = record(index);
        if (!row)
            return {};
        if (role == Qt::DisplayRole)
            return row->value;
        return role == Qt::UserRole ? QVariant(row->id) : QVariant();
    }
};

// "r0" ... "r<count - 1>".
QStringList manyRows(int count)
{
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows.append(u"r%1"_s.arg(i));
    return rows;
}

// The list is taken by value, so the caller's copy is left unreversed.
QStringList reversed(QStringList rows)
{
    std::reverse(rows.begin(), rows.end());
    return rows;
}

// One change of `before` made at random: some rows go, some come back elsewhere with a new
// value, some come new; `after` is the list it leads to.
RowModel::Change randomChange(const QList<Row>& before, QList<Row>& after, QRandomGenerator& random, int moving,
                              int arriving, int& made)
{
    // bounded(100) yields 0 to 99, so each row leaves with a chance of moving percent. For
    // example, moving = 30 makes about 30% leave.
    QList<int> leaving;
    for (int row = 0; row < before.size(); ++row) {
        if (int(random.bounded(100)) < moving)
            leaving.append(row);
    }
    QList<Row> coming;
    // Roughly half of the leaving rows come back under the same id with a fresh "v<n>" value. The
    // rest are gone for good.
    for (const int row : std::as_const(leaving)) {
        if (random.bounded(2))
            coming.append({before[row].id, u"v%1"_s.arg(random.bounded(1000))});
    }
    // bounded(arriving + 1) gives 0 to arriving new rows. Their ids come from `made`, which counts
    // across the whole run, so a new id is never reused.
    for (int i = int(random.bounded(quint32(arriving + 1))); i > 0; --i)
        coming.append({u"n%1"_s.arg(made++), {}});
    after.clear();
    // `after` starts as `before` with the leaving rows removed. Each coming row is then inserted
    // at a random position from 0 to size inclusive, so it can also go at the end.
    for (int row = 0; row < before.size(); ++row) {
        if (!leaving.contains(row))
            after.append(before[row]);
    }
    QSet<int> cameRows;
    for (const Row& row : std::as_const(coming)) {
        const int at = int(random.bounded(quint32(after.size() + 1)));
        after.insert(at, row);
    }
    RowModel::Change change;
    // `left` holds row numbers in `before`, in ascending order.
    for (const int row : std::as_const(leaving))
        change.left.append(row);
    // `came` holds row numbers in the final `after`, found by scanning for the coming ids, so it
    // is ascending too.
    for (int row = 0; row < after.size(); ++row) {
        if (std::any_of(coming.cbegin(), coming.cend(), [&](const Row& c) { return c.id == after[row].id; }))
            change.came.append({row, after[row]});
    }
    return change;
}

// Each persistent index is taken on column 0, one per current row.
QList<QPersistentModelIndex> everyRow(const RowModel& model)
{
    QList<QPersistentModelIndex> rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows.append(model.index(row, 0));
    return rows;
}

// Whether each index of `kept`, taken on the rows `from`, still names its id at its row, or
// died with it.
bool keptFollowTheirIds(const RowModel& model, const QStringList& from, const QList<QPersistentModelIndex>& kept)
{
    // kept[i] pairs with from[i] by position, so it must be taken right after setRecords(from). An
    // index must be valid exactly when its id still has a row, and then it must sit at rowOf(id)
    // and read back that id.
    for (int i = 0; i < kept.size(); ++i) {
        const QString id = parseRow(from.at(i)).id;
        if (kept.at(i).isValid() != (model.rowOf(id) >= 0))
            return false;
        if (kept.at(i).isValid()
            && (kept.at(i).row() != model.rowOf(id) || kept.at(i).data(Qt::UserRole).toString() != id))
            return false;
    }
    return true;
}

// What the model told its views, in order.
QStringList changeLog(const QSignalSpy& log)
{
    // The spied signal's single argument is the text line.
    QStringList lines;
    for (const QList<QVariant>& entry : log)
        lines.append(entry.at(0).toString());
    return lines;
}

} // namespace

class KeyedListModelTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // `expected` differs from `to` only where `to` repeats an id.
    void appliesListsInPlace_data()
    {
        QTest::addColumn<QStringList>("from");
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("changes");
        // Removals come first, from the end and one per run of adjacent rows; then the kept
        // rows move into the new order one by one, the longest run already in order staying
        // put; then runs of new rows are inserted; last, runs of rows whose value changed are
        // reported.
        QTest::newRow("empty to empty") << QStringList{} << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("unchanged") << QStringList{u"a"_s, u"b=1"_s} << QStringList{u"a"_s, u"b=1"_s}
                                   << QStringList{u"a"_s, u"b=1"_s} << QStringList{};
        QTest::newRow("from nothing") << QStringList{} << QStringList{u"a"_s, u"b"_s} << QStringList{u"a"_s, u"b"_s}
                                      << QStringList{u"insert 0-1"_s};
        QTest::newRow("to nothing") << QStringList{u"a"_s, u"b"_s} << QStringList{} << QStringList{}
                                    << QStringList{u"remove 0-1"_s};
        QTest::newRow("insert in the middle") << QStringList{u"a"_s, u"c"_s} << QStringList{u"a"_s, u"b"_s, u"c"_s}
                                              << QStringList{u"a"_s, u"b"_s, u"c"_s} << QStringList{u"insert 1-1"_s};
        QTest::newRow("insert runs") << QStringList{u"a"_s, u"d"_s}
                                     << QStringList{u"x"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"y"_s}
                                     << QStringList{u"x"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"y"_s}
                                     << QStringList{u"insert 0-0"_s, u"insert 2-3"_s, u"insert 5-5"_s};
        QTest::newRow("remove runs") << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}
                                     << QStringList{u"a"_s, u"d"_s} << QStringList{u"a"_s, u"d"_s}
                                     << QStringList{u"remove 4-4"_s, u"remove 1-2"_s};
        QTest::newRow("first to the end") << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}
                                          << QStringList{u"b"_s, u"c"_s, u"d"_s, u"a"_s}
                                          << QStringList{u"b"_s, u"c"_s, u"d"_s, u"a"_s}
                                          << QStringList{u"move 0-0 before 4"_s};
        QTest::newRow("last to the front") << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}
                                           << QStringList{u"d"_s, u"a"_s, u"b"_s, u"c"_s}
                                           << QStringList{u"d"_s, u"a"_s, u"b"_s, u"c"_s}
                                           << QStringList{u"move 3-3 before 0"_s};
        QTest::newRow("swap the ends") << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}
                                       << QStringList{u"e"_s, u"b"_s, u"c"_s, u"d"_s, u"a"_s}
                                       << QStringList{u"e"_s, u"b"_s, u"c"_s, u"d"_s, u"a"_s}
                                       << QStringList{u"move 4-4 before 0"_s, u"move 1-1 before 5"_s};
        QTest::newRow("reverse") << QStringList{u"a"_s, u"b"_s, u"c"_s} << QStringList{u"c"_s, u"b"_s, u"a"_s}
                                 << QStringList{u"c"_s, u"b"_s, u"a"_s}
                                 << QStringList{u"move 1-1 before 3"_s, u"move 0-0 before 3"_s};
        QTest::newRow("adjacent changes") << QStringList{u"a=1"_s, u"b=1"_s, u"c=1"_s}
                                          << QStringList{u"a=1"_s, u"b=2"_s, u"c=2"_s}
                                          << QStringList{u"a=1"_s, u"b=2"_s, u"c=2"_s}
                                          << QStringList{u"changed 1-2"_s};
        QTest::newRow("separate changes") << QStringList{u"a=1"_s, u"b"_s, u"c=1"_s}
                                          << QStringList{u"a=2"_s, u"b"_s, u"c=2"_s}
                                          << QStringList{u"a=2"_s, u"b"_s, u"c=2"_s}
                                          << QStringList{u"changed 0-0"_s, u"changed 2-2"_s};
        // Tracing from a,b=1,c,d: c is removed (remove 2-2), leaving a,b,d. The kept rows must end
        // as d,b,a, so b moves before 3, giving a,d,b, and then a moves before 3, giving d,b,a.
        // Next x goes in at 0 and y at 3, and b's new value is reported at row 2.
        QTest::newRow("all at once") << QStringList{u"a"_s, u"b=1"_s, u"c"_s, u"d"_s}
                                     << QStringList{u"x"_s, u"d"_s, u"b=2"_s, u"y"_s, u"a"_s}
                                     << QStringList{u"x"_s, u"d"_s, u"b=2"_s, u"y"_s, u"a"_s}
                                     << QStringList{u"remove 2-2"_s, u"move 1-1 before 3"_s, u"move 0-0 before 3"_s,
                                                    u"insert 0-0"_s, u"insert 3-3"_s, u"changed 2-2"_s};
        // When most rows move, one layout change stands for the moves; a few moves stay moves
        // however long the list.
        QStringList oneToTheEnd = manyRows(40);
        // r0 moves to the end and the other 39 rows stay in order, so a single move is reported.
        oneToTheEnd.move(0, 39);
        QTest::newRow("many rows, one move") << manyRows(40) << oneToTheEnd << oneToTheEnd
                                             << QStringList{u"move 0-0 before 40"_s};
        QTest::newRow("re-sort of many rows") << manyRows(40) << reversed(manyRows(40)) << reversed(manyRows(40))
                                              << QStringList{u"layout"_s};
        QStringList resortedAndChanged = reversed(manyRows(40));
        // Reversed index 34 holds r5 (39 − 34), so r5's new value is reported as changed 34-34
        // after the layout.
        resortedAndChanged[34] = u"r5=new"_s;
        QTest::newRow("re-sort and a change") << manyRows(40) << resortedAndChanged << resortedAndChanged
                                              << QStringList{u"layout"_s, u"changed 34-34"_s};
        // A repeated id shows once, as its first record.
        QTest::newRow("repeated new id") << QStringList{u"a"_s} << QStringList{u"b=1"_s, u"a"_s, u"b=2"_s}
                                         << QStringList{u"b=1"_s, u"a"_s} << QStringList{u"insert 0-0"_s};
        // Only the first "a" is kept, so its value goes from 1 to 2 in place and "a=3" is dropped.
        QTest::newRow("repeated kept id") << QStringList{u"a=1"_s} << QStringList{u"a=2"_s, u"a=3"_s}
                                          << QStringList{u"a=2"_s} << QStringList{u"changed 0-0"_s};
    }

    void appliesListsInPlace()
    {
        QFETCH(QStringList, from);
        QFETCH(QStringList, to);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, changes);
        RowModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecords(parseRows(from));
        // These indexes are taken before any logging starts, one per row of `from`.
        const QList<QPersistentModelIndex> kept = everyRow(model);

        QSignalSpy log(this, &KeyedListModelTest::changed);
        // The connections are made after the first fill, so only the update under test is logged.
        noteChanges(model);
        // No update may fall back to a reset: views must get fine-grained signals.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        model.setRecords(parseRows(to));

        QCOMPARE(changeLog(log), changes);
        QCOMPARE(model.records(), parseRows(expected));
        QCOMPARE(resets.count(), 0);
        for (int row = 0; row < model.rowCount(); ++row) {
            // rowOf and keyAt must agree with each other and with records() on every row.
            QCOMPARE(model.rowOf(model.keyAt(row)), row);
            QCOMPARE(model.keyAt(row), model.records().at(row).id);
        }
        // Every persistent index follows its id wherever it moved, and only the gone ones die.
        QVERIFY(keptFollowTheirIds(model, from, kept));
    }

    // Changes made elsewhere and taken as they were made: rows that leave for good are removed,
    // those that come back elsewhere move there (their values told there), new ones are
    // inserted; a few moves stay moves, many become one layout change.
    void appliesKnownChangesInPlace_data()
    {
        QTest::addColumn<QStringList>("from");
        QTest::addColumn<QList<qsizetype>>("left");
        QTest::addColumn<QStringList>("came"); // "row:id" or "row:id=value"
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("changes");
        // Each "row:id" in `came` is a position in the resulting list. "up" takes d from row 3 to
        // row 0 with a new value, so a move comes first and then a change at its new row.
        const QStringList abcd{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
        QTest::newRow("gone") << abcd << QList<qsizetype>{1, 2} << QStringList{} << QStringList{u"a"_s, u"d"_s}
                              << QStringList{u"remove 1-2"_s};
        QTest::newRow("new") << abcd << QList<qsizetype>{} << QStringList{u"0:x"_s, u"3:y"_s, u"4:z"_s}
                             << QStringList{u"x"_s, u"a"_s, u"b"_s, u"y"_s, u"z"_s, u"c"_s, u"d"_s}
                             << QStringList{u"insert 0-0"_s, u"insert 3-4"_s};
        QTest::newRow("changed in place") << abcd << QList<qsizetype>{2} << QStringList{u"2:c=1"_s}
                                          << QStringList{u"a"_s, u"b"_s, u"c=1"_s, u"d"_s} << QStringList{u"changed 2-2"_s};
        QTest::newRow("read again, alike") << abcd << QList<qsizetype>{2} << QStringList{u"2:c"_s} << abcd
                                           << QStringList{};
        QTest::newRow("up") << abcd << QList<qsizetype>{3} << QStringList{u"0:d=1"_s}
                            << QStringList{u"d=1"_s, u"a"_s, u"b"_s, u"c"_s}
                            << QStringList{u"move 3-3 before 0"_s, u"changed 0-0"_s};
        QTest::newRow("down") << abcd << QList<qsizetype>{0} << QStringList{u"2:a"_s}
                              << QStringList{u"b"_s, u"c"_s, u"a"_s, u"d"_s} << QStringList{u"move 0-0 before 3"_s};
        QTest::newRow("crossing") << abcd << QList<qsizetype>{0, 3} << QStringList{u"0:d"_s, u"3:a"_s}
                                  << QStringList{u"d"_s, u"b"_s, u"c"_s, u"a"_s}
                                  << QStringList{u"move 3-3 before 0"_s, u"move 1-1 before 4"_s};
        // Tracing: a left for good, so it is removed (remove 0-0), leaving b,c,d. d, now at row 2,
        // moves before 0, giving d,b,c. b's new value is told at row 1, and then x is inserted at
        // 0.
        QTest::newRow("all at once") << abcd << QList<qsizetype>{0, 1, 3} << QStringList{u"0:x"_s, u"1:d"_s, u"2:b=2"_s}
                                     << QStringList{u"x"_s, u"d"_s, u"b=2"_s, u"c"_s}
                                     << QStringList{u"remove 0-0"_s, u"move 2-2 before 0"_s, u"changed 1-1"_s,
                                                    u"insert 0-0"_s};
        QStringList many = manyRows(80);
        QList<qsizetype> everyOther;
        QStringList comingBack;
        // Every even row leaves and comes back at rows 40 to 79 in order. Row 0 becomes "40:r0"
        // and row 78 becomes "79:r78", so odds come first and evens follow. Forty moves are
        // reported as one layout.
        for (int row = 0; row < 80; row += 2) {
            everyOther.append(row);
            comingBack.append(u"%1:r%2"_s.arg(40 + row / 2).arg(row));
        }
        QStringList evensLast;
        for (int row = 1; row < 80; row += 2)
            evensLast.append(u"r%1"_s.arg(row));
        for (int row = 0; row < 80; row += 2)
            evensLast.append(u"r%1"_s.arg(row));
        QTest::newRow("many move") << many << everyOther << comingBack << evensLast << QStringList{u"layout"_s};
    }

    void appliesKnownChangesInPlace()
    {
        QFETCH(QStringList, from);
        QFETCH(QList<qsizetype>, left);
        QFETCH(QStringList, came);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, changes);
        RowModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecords(parseRows(from));
        const QList<QPersistentModelIndex> kept = everyRow(model);
        QSignalSpy log(this, &KeyedListModelTest::changed);
        noteChanges(model);

        // The aggregate fills `left` first and leaves `came` empty.
        RowModel::Change change{left, {}};
        for (const QString& text : came)
            change.came.append({text.section(u':', 0, 0).toLongLong(), parseRow(text.section(u':', 1))});
        model.applyChanges({change}, parseRows(expected));

        QCOMPARE(changeLog(log), changes);
        QCOMPARE(model.records(), parseRows(expected));
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(model.keyAt(row), model.records().at(row).id);
        QVERIFY(keptFollowTheirIds(model, from, kept));
    }

    // Long random sequences of changes, a few rows or many at a time, taken as they were made:
    // after each, the rows equal the list the change led to, as setRecords would have made
    // them, and every persistent index still names its id.
    void knownChangesEqualWholeLists_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("moving"); // percent of the rows that leave at each change
        QTest::addColumn<int>("arriving"); // most new rows at each change
        QTest::newRow("short list") << 8 << 30 << 3;
        QTest::newRow("long list, few changes") << 200 << 3 << 3;
        QTest::newRow("long list, many changes") << 200 << 40 << 3;
        QTest::newRow("long list, many new rows") << 200 << 10 << 40;
    }

    void knownChangesEqualWholeLists()
    {
        QFETCH(int, rows);
        QFETCH(int, moving);
        QFETCH(int, arriving);
        // The seed is printed by QVERIFY2 on failure, so a failing run can be replayed with the
        // same numbers.
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        RowModel followed;
        RowModel whole;
        QAbstractItemModelTester tester(&followed, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<Row> list = parseRows(manyRows(rows));
        followed.setRecords(list);
        whole.setRecords(list);
        int made = 0;
        for (int step = 0; step < 60; ++step) {
            QList<QPersistentModelIndex> kept;
            for (int row = 0; row < followed.rowCount(); ++row)
                kept.append(followed.index(row, 0));
            // Sometimes two changes at once, as a holder that was away takes them.
            QList<RowModel::Change> changes;
            // bounded(2) gives 0 or 1, so the loop makes one or two changes. Each is built on the
            // list the previous one led to, and all are applied in one call.
            for (int i = int(random.bounded(2)); i >= 0; --i) {
                QList<Row> after;
                changes.append(randomChange(list, after, random, moving, arriving, made));
                list = after;
            }
            followed.applyChanges(changes, list);
            // `whole` gets the same final list through setRecords and serves as the reference
            // result.
            whole.setRecords(list);
            QVERIFY2(followed.records() == list, qPrintable(u"seed %1, step %2"_s.arg(seed).arg(step)));
            QCOMPARE(followed.records(), whole.records());
            for (int row = 0; row < followed.rowCount(); ++row)
                QCOMPARE(followed.keyAt(row), list.at(row).id);
            for (const QPersistentModelIndex& index : std::as_const(kept)) {
                // An index that survived must sit on the row whose key matches the id it reads
                // back.
                if (index.isValid())
                    QCOMPARE(followed.keyAt(index.row()), index.data(Qt::UserRole).toString());
            }
        }
    }

    // record returns nullptr for another model's index, an invalid index, row 1 past the single
    // row, and row -1. rowOf returns -1 for an id that is not present.
    void recordLookupRefusesForeignIndexes()
    {
        RowModel model;
        RowModel other;
        model.setRecords(parseRows({u"a"_s}));
        other.setRecords(parseRows({u"a"_s, u"b"_s}));
        QCOMPARE(model.record(model.index(0, 0))->id, u"a"_s);
        QCOMPARE(model.record(other.index(1, 0)), nullptr);
        QCOMPARE(model.record(QModelIndex()), nullptr);
        QCOMPARE(model.record(1), nullptr);
        QCOMPARE(model.record(-1), nullptr);
        QCOMPARE(model.rowOf(u"b"_s), -1);
    }

private:
    // Each model signal becomes one line in the order it was emitted. rowsMoved's destination is
    // the row before which the block goes, in pre-move numbering, so moving row 0 to the end of 4
    // rows reads "before 4". dataChanged logs rows only.
    void noteChanges(RowModel& model)
    {
        const auto note = [this](const QString& line) { Q_EMIT changed(line); };
        connect(&model, &QAbstractItemModel::rowsRemoved, this, [note](const QModelIndex&, int first, int last) {
            note(u"remove %1-%2"_s.arg(first).arg(last));
        });
        connect(&model, &QAbstractItemModel::rowsInserted, this, [note](const QModelIndex&, int first, int last) {
            note(u"insert %1-%2"_s.arg(first).arg(last));
        });
        connect(&model, &QAbstractItemModel::rowsMoved, this,
                [note](const QModelIndex&, int first, int last, const QModelIndex&, int before) {
                    note(u"move %1-%2 before %3"_s.arg(first).arg(last).arg(before));
                });
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [note](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                    note(u"changed %1-%2"_s.arg(topLeft.row()).arg(bottomRight.row()));
                });
        connect(&model, &QAbstractItemModel::layoutChanged, this, [note] { note(u"layout"_s); });
    }

Q_SIGNALS:
    // QSignalSpy records this signal so changeLog can read back the lines.
    void changed(const QString& line);
};

// Only a QCoreApplication is created, since this model test needs no widgets.
QTEST_GUILESS_MAIN(KeyedListModelTest)
#include "tst_keyedlistmodel.moc"
