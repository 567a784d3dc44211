#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace mv {

namespace KeyedListDiff {
// Marks one longest strictly increasing subsequence of `sequence`: the rows that may stay
// where they are while the others move around them.
QList<bool> longestIncreasingRun(const QList<int>& sequence);
} // namespace KeyedListDiff

// A flat list model of records that each carry a key (an id). setRecords applies a new list in
// place, keyed: rows whose record went are removed, the rows kept are moved into the new order
// (a few row moves, or one layout change when many rows move), new records are inserted where
// they belong and rows whose record changed are reported. Never
// a reset, so a view keeps its scroll position, current row, selection and hover, and every
// persistent index follows its key. A repeated key would make rows ambiguous, so only its
// first record shows. Subclasses add the roles and data().
//
// Where the list is kept elsewhere and its changes are known (a live folder listing),
// applyChanges takes them as they were made, at the cost of the rows that changed: setRecords
// goes over every row, and works out every key.
template <typename Record, typename Key>
class KeyedListModel : public QAbstractListModel {
public:
    using KeyOf = Key (*)(const Record&);

    const QList<Record>& records() const
    {
        Q_ASSERT(m_tailFrom < 0);
        return m_records;
    }
    const Record* record(int row) const
    {
        if (m_tailFrom >= 0) {
            if (row >= 0 && row < m_head.size())
                return &m_head[row];
            const qsizetype tail = row - m_head.size() + m_tailFrom;
            return row >= 0 && tail < m_records.size() ? &m_records[tail] : nullptr;
        }
        return row >= 0 && row < m_records.size() ? &m_records[row] : nullptr;
    }
    // Null for an index of another model, a child index or a row out of range.
    const Record* record(const QModelIndex& index) const
    {
        if (!index.isValid() || index.model() != this || index.parent().isValid())
            return nullptr;
        return record(index.row());
    }
    // The key of a row, kept beside the records: working one out may be costly.
    const Key& keyAt(int row) const
    {
        if (m_tailFrom >= 0)
            return row < m_headKeys.size() ? m_headKeys.at(row) : m_keys.at(row - m_headKeys.size() + m_tailFrom);
        return m_keys.at(row);
    }
    int rowOf(const Key& key) const
    {
        if (m_tailFrom >= 0) {
            if (const qsizetype row = m_headKeys.indexOf(key); row >= 0)
                return int(row);
            const qsizetype tail = m_keys.indexOf(key, m_tailFrom);
            return tail < 0 ? -1 : int(tail - m_tailFrom + m_headKeys.size());
        }
        return int(m_keys.indexOf(key));
    }

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        if (parent.isValid())
            return 0;
        return int(m_tailFrom >= 0 ? m_head.size() + m_records.size() - m_tailFrom : m_records.size());
    }

    // One change made to the list elsewhere, as rows: the records at `left` (rows before it,
    // ascending) went, then those of `came` went in at their rows after it (ascending).
    struct Change {
        QList<qsizetype> left;
        QList<std::pair<qsizetype, Record>> came;
    };

protected:
    explicit KeyedListModel(KeyOf keyOf, QObject* parent = nullptr)
        : QAbstractListModel(parent)
        , m_keyOf(keyOf)
    {
    }

    void setRecords(const QList<Record>& incoming)
    {
        // Most calls bring the list already shown.
        if (incoming == m_records)
            return;
        QList<Record> records;
        QList<Key> keys;
        QSet<Key> seen;
        records.reserve(incoming.size());
        keys.reserve(incoming.size());
        for (const Record& record : incoming) {
            Key key = m_keyOf(record);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            keys.append(std::move(key));
            records.append(record);
        }
        removeGone(seen);
        // The rows left: moving them into order keeps the same set of keys.
        const QSet<Key> present(m_keys.cbegin(), m_keys.cend());
        moveIntoOrder(keys, present);
        insertNew(records, keys, present);
        updateChanged(records);
    }

    // Applies `changes`, made elsewhere to a list these rows equal, in order and in place: a
    // record that leaves and comes back under its key moves to its new row (a few row moves, or
    // one layout change when many move) and tells its change there; the others are removed or
    // inserted, a run of rows at a time. `after` is the list the changes lead to: when they do
    // not fit these rows, it is taken as setRecords takes it.
    void applyChanges(const QList<Change>& changes, const QList<Record>& after)
    {
        for (const Change& change : changes) {
            if (!applyChange(change)) {
                setRecords(after);
                return;
            }
        }
        if (m_records.size() != after.size())
            setRecords(after);
        Q_ASSERT(m_records == after);
    }

private:
    bool applyChange(const Change& change)
    {
        const qsizetype count = m_records.size();
        const qsizetype finalCount = count - change.left.size() + change.came.size();
        for (qsizetype i = 0; i < change.left.size(); ++i) {
            const qsizetype row = change.left[i];
            if (row < 0 || row >= count || (i > 0 && row <= change.left[i - 1]))
                return false;
        }
        for (qsizetype i = 0; i < change.came.size(); ++i) {
            const qsizetype row = change.came[i].first;
            if (row < 0 || row >= finalCount || (i > 0 && row <= change.came[i - 1].first))
                return false;
        }
        // The records that come back: leaving and coming under one key. Looked up by key only
        // when rows left: records that only come (a stream of new files) need no table.
        QList<Key> cameKeys;
        cameKeys.reserve(change.came.size());
        QHash<Key, int> cameByKey;
        for (qsizetype j = 0; j < change.came.size(); ++j) {
            cameKeys.append(m_keyOf(change.came[j].second));
            if (change.left.isEmpty())
                continue;
            if (cameByKey.contains(cameKeys.last()))
                return false;
            cameByKey.insert(cameKeys.last(), int(j));
        }
        QList<int> leftOfCame(change.came.size(), -1);
        QList<int> gone; // rows that leave for good
        for (const qsizetype row : change.left) {
            const auto back = cameByKey.constFind(m_keys[row]);
            if (back == cameByKey.cend())
                gone.append(int(row));
            else
                leftOfCame[back.value()] = int(row);
        }

        // The rows leaving for good, from the end, a run at a time.
        for (qsizetype i = gone.size() - 1; i >= 0;) {
            qsizetype first = i;
            while (first > 0 && gone[first - 1] == gone[first] - 1)
                --first;
            beginRemoveRows({}, gone[first], gone[i]);
            m_records.remove(gone[first], i - first + 1);
            m_keys.remove(gone[first], i - first + 1);
            endRemoveRows();
            i = first - 1;
        }

        // The records coming back, by their places among the rows that stay (the new records
        // left out), and their rows now.
        struct Back {
            int came;
            int row;
            int place;
        };
        QList<Back> backs;
        int newBefore = 0;
        for (qsizetype j = 0; j < change.came.size(); ++j) {
            const int row = leftOfCame[j];
            if (row < 0) {
                ++newBefore;
                continue;
            }
            const auto goneBefore = std::lower_bound(gone.cbegin(), gone.cend(), row) - gone.cbegin();
            backs.append({int(j), row - int(goneBefore), int(change.came[j].first) - newBefore});
            if (backs.last().place >= m_records.size())
                return false;
        }
        moveBack(backs);
        for (const Back& back : std::as_const(backs)) {
            const Record& record = change.came[back.came].second;
            const bool changed = !(m_records[back.row] == record);
            m_records[back.row] = record;
            if (changed)
                Q_EMIT dataChanged(index(back.row), index(back.row));
        }

        // The new records, a run of rows at a time, in the order of their rows.
        QList<std::pair<qsizetype, qsizetype>> runs; // first and end in `change.came`
        for (qsizetype j = 0; j < change.came.size();) {
            if (leftOfCame[j] >= 0) {
                ++j;
                continue;
            }
            qsizetype end = j + 1;
            while (end < change.came.size() && leftOfCame[end] < 0
                   && change.came[end].first == change.came[end - 1].first + 1)
                ++end;
            runs.append({j, end});
            j = end;
        }
        if (runs.size() <= fewInsertions) {
            // Each run makes room for itself by shifting the rows after it.
            for (const auto& [j, end] : std::as_const(runs)) {
                const qsizetype first = change.came[j].first;
                beginInsertRows({}, int(first), int(first + (end - j) - 1));
                m_records.insert(first, end - j, change.came[j].second);
                m_keys.insert(first, end - j, Key());
                for (qsizetype k = j; k < end; ++k) {
                    m_records[first + (k - j)] = change.came[k].second;
                    m_keys[first + (k - j)] = std::move(cameKeys[k]);
                }
                endInsertRows();
            }
            return true;
        }
        // Many runs: the rows are made anew in one pass as the runs go in: the rows before a
        // run, taken over, then the run; the old rows not taken over yet stay behind them until
        // the end (see record()).
        m_head.reserve(finalCount);
        m_headKeys.reserve(finalCount);
        m_tailFrom = 0;
        const auto takeOver = [this](qsizetype count) {
            for (qsizetype i = 0; i < count; ++i) {
                m_head.append(std::move(m_records[m_tailFrom + i]));
                m_headKeys.append(std::move(m_keys[m_tailFrom + i]));
            }
            m_tailFrom += count;
        };
        for (const auto& [j, end] : std::as_const(runs)) {
            const qsizetype first = change.came[j].first;
            takeOver(first - m_head.size());
            beginInsertRows({}, int(first), int(first + (end - j) - 1));
            for (qsizetype k = j; k < end; ++k) {
                m_head.append(change.came[k].second);
                m_headKeys.append(std::move(cameKeys[k]));
            }
            endInsertRows();
        }
        takeOver(m_records.size() - m_tailFrom);
        m_records = std::exchange(m_head, {});
        m_keys = std::exchange(m_headKeys, {});
        m_tailFrom = -1;
        return true;
    }

    // Moves each record of `backs` (in the order of their places) from its row to its place:
    // the other rows are in order already. Each follows its predecessor there, as in
    // moveIntoOrder; the rows of those not placed yet are kept up to date as rows move.
    template <typename Back>
    void moveBack(QList<Back>& backs)
    {
        if (backs.isEmpty())
            return;
        if (backs.size() > maximumRowMoves) {
            // Where each row goes: the records coming back to their places, the others in
            // their order into the places left.
            const int count = int(m_records.size());
            QList<int> targets(count, -1);
            QList<bool> taken(count, false);
            for (const Back& back : std::as_const(backs)) {
                targets[back.row] = back.place;
                taken[back.place] = true;
            }
            int place = 0;
            for (int row = 0; row < count; ++row) {
                if (targets[row] >= 0)
                    continue;
                while (taken[place])
                    ++place;
                targets[row] = place++;
            }
            relayOut(targets);
            for (Back& back : backs)
                back.row = back.place;
            return;
        }
        for (qsizetype i = 0; i < backs.size(); ++i) {
            // The row of the one before its place: a record placed already, or one that stays.
            int after = -1;
            if (i > 0 && backs[i - 1].place == backs[i].place - 1) {
                after = backs[i - 1].row;
            } else if (backs[i].place > 0) {
                // The staying rows keep their order: the one before the place is the k-th of
                // them, found among the rows of the records coming back.
                int row = backs[i].place - 1 - int(i);
                QList<int> rows;
                rows.reserve(backs.size());
                for (const Back& back : std::as_const(backs))
                    rows.append(back.row);
                std::sort(rows.begin(), rows.end());
                for (const int taken : std::as_const(rows)) {
                    if (taken > row)
                        break;
                    ++row;
                }
                after = row;
            }
            const int from = backs[i].row;
            if (from == after + 1)
                continue;
            const int to = from < after ? after : after + 1;
            beginMoveRows({}, from, from, {}, after + 1);
            m_records.move(from, to);
            m_keys.move(from, to);
            endMoveRows();
            for (Back& back : backs) {
                if (from < to && back.row > from && back.row <= to)
                    --back.row;
                else if (from > to && back.row >= to && back.row < from)
                    ++back.row;
            }
            backs[i].row = to;
        }
    }

    void removeGone(const QSet<Key>& kept)
    {
        // From the end, one call per run of adjacent rows.
        int row = int(m_keys.size()) - 1;
        while (row >= 0) {
            if (kept.contains(m_keys[row])) {
                --row;
                continue;
            }
            int first = row;
            while (first > 0 && !kept.contains(m_keys[first - 1]))
                --first;
            beginRemoveRows({}, first, row);
            m_records.remove(first, row - first + 1);
            m_keys.remove(first, row - first + 1);
            endRemoveRows();
            row = first - 1;
        }
    }

    void moveIntoOrder(const QList<Key>& keys, const QSet<Key>& present)
    {
        // The rows left, in the order `keys` gives them.
        QList<Key> order;
        order.reserve(m_keys.size());
        for (const Key& key : keys) {
            if (present.contains(key))
                order.append(key);
        }
        if (order == m_keys)
            return;
        QHash<Key, int> target;
        target.reserve(order.size());
        for (int position = 0; position < order.size(); ++position)
            target.insert(order[position], position);
        QList<int> targets;
        targets.reserve(m_keys.size());
        for (const Key& key : std::as_const(m_keys))
            targets.append(target.value(key));
        // The longest run already in order stays; each other row moves, in the order of its
        // place, to just after the row that comes before it there. The rows placed so far and
        // those staying are then always in their new order, so each move is final.
        const QList<bool> stays = KeyedListDiff::longestIncreasingRun(targets);
        if (stays.count(false) > maximumRowMoves) {
            relayOut(targets);
            return;
        }
        QSet<Key> staying;
        for (int row = 0; row < m_keys.size(); ++row) {
            if (stays[row])
                staying.insert(m_keys[row]);
        }
        for (int position = 0; position < order.size(); ++position) {
            if (staying.contains(order[position]))
                continue;
            const int from = rowOf(order[position]);
            const int after = position == 0 ? -1 : rowOf(order[position - 1]);
            if (from == after + 1)
                continue;
            beginMoveRows({}, from, from, {}, after + 1);
            const int to = from < after ? after : after + 1;
            m_records.move(from, to);
            m_keys.move(from, to);
            endMoveRows();
        }
        Q_ASSERT(m_keys == order);
    }

    // A new order for many rows (a new sort): one layout change, linear in the rows, that
    // carries every persistent index along to its record's new row. Row i goes to targets[i].
    void relayOut(const QList<int>& targets)
    {
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::vector<std::optional<Record>> records(size_t(m_records.size()));
        QList<Key> keys(m_keys.size());
        for (int row = 0; row < m_records.size(); ++row) {
            records[size_t(targets[row])].emplace(std::move(m_records[row]));
            keys[targets[row]] = std::move(m_keys[row]);
        }
        m_records.clear();
        for (std::optional<Record>& record : records)
            m_records.append(std::move(*record));
        m_keys = std::move(keys);
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& index : before)
            after.append(index.row() < targets.size() ? this->index(targets[index.row()]) : QModelIndex());
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    void insertNew(const QList<Record>& records, const QList<Key>& keys, const QSet<Key>& present)
    {
        // The rows kept are now a subsequence of `records` in its order, so walking both
        // together finds each run of new records at the row where it belongs.
        int row = 0;
        while (row < records.size()) {
            if (present.contains(keys[row])) {
                ++row;
                continue;
            }
            int end = row + 1;
            while (end < records.size() && !present.contains(keys[end]))
                ++end;
            beginInsertRows({}, row, end - 1);
            m_records = m_records.mid(0, row) + records.mid(row, end - row) + m_records.mid(row);
            m_keys = m_keys.mid(0, row) + keys.mid(row, end - row) + m_keys.mid(row);
            endInsertRows();
            row = end;
        }
    }

    void updateChanged(const QList<Record>& records)
    {
        // One signal per run of adjacent changed rows, covering only rows that changed.
        int row = 0;
        while (row < records.size()) {
            if (m_records[row] == records[row]) {
                ++row;
                continue;
            }
            int end = row;
            while (end < records.size() && !(m_records[end] == records[end])) {
                m_records[end] = records[end];
                ++end;
            }
            Q_EMIT dataChanged(index(row), index(end - 1));
            row = end;
        }
    }

    // Up to this many runs of new rows, each shifts the rows after it; past it, the rows are
    // made anew in one pass.
    static constexpr qsizetype fewInsertions = 4;

    // Beyond this many single-row moves a reorder is cheaper, for the model and its views, as
    // one layout change: each move shifts the rows between its ends.
    static constexpr int maximumRowMoves = 32;

    KeyOf m_keyOf;
    QList<Record> m_records;
    QList<Key> m_keys; // m_keyOf(m_records[i]), row for row
    // While new records go in: the rows made anew so far, and where the old rows not taken
    // over yet begin (-1 the rest of the time).
    QList<Record> m_head;
    QList<Key> m_headKeys;
    qsizetype m_tailFrom = -1;
};

} // namespace mv
