#pragma once

#include "core/engine/PortalTypes.h"
#include "design/KeyedListModel.h"

namespace mv {

// The listed entries of a portal folder as a list model, one row per entry, keyed by entry id
// (the standardized path), so the view keeps its scroll position, current row and hover
// across rescans. The rows share their entries with the listing they show.
class PortalEntryModel final : public KeyedListModel<SharedPortalEntry, QString> {
    Q_OBJECT
public:
    enum Role {
        EntryIDRole = Qt::UserRole + 1,
        URLRole,
        SymbolNameRole,
        IsDirectoryRole,
        SizeTextRole,
    };

    explicit PortalEntryModel(QObject* parent = nullptr);

    // A new listing, whole: applied in place, row by row.
    void setEntries(const QList<SharedPortalEntry>& entries) { setRecords(entries); }
    void setEntries(const QList<PortalFileEntry>& entries);
    // The changes a listing went through since the one these rows show, which led to
    // `entries`: applied as they were made (see KeyedListModel::applyChanges).
    using KeyedListModel::applyChanges;
    // The entries as listed, copied.
    QList<PortalFileEntry> entries() const;
    const PortalFileEntry* entry(int row) const
    {
        const SharedPortalEntry* shared = record(row);
        return shared ? &**shared : nullptr;
    }
    const PortalFileEntry* entry(const QModelIndex& index) const
    {
        const SharedPortalEntry* shared = record(index);
        return shared ? &**shared : nullptr;
    }

    // QAbstractItemModel
    QVariant data(const QModelIndex& index, int role) const override;
};

} // namespace mv
