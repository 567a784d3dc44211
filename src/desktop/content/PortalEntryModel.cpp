/*
 * Shows a portal listing as rows of SharedPortalEntry records keyed by entry id through
 * KeyedListModel. Plain entries are wrapped in shared entries before being handed to setRecords,
 * entries() copies them back out, and data maps each role to a field of the row's entry.
 */
#include "desktop/content/PortalEntryModel.h"

namespace mv {

PortalEntryModel::PortalEntryModel(QObject* parent)
    : KeyedListModel([](const SharedPortalEntry& entry) { return entry.id(); }, parent)
{
}

void PortalEntryModel::setEntries(const QList<PortalFileEntry>& entries)
{
    QList<SharedPortalEntry> shared;
    shared.reserve(entries.size());
    for (const PortalFileEntry& entry : entries)
        shared.append(SharedPortalEntry(entry));
    setRecords(shared);
}

QList<PortalFileEntry> PortalEntryModel::entries() const
{
    QList<PortalFileEntry> entries;
    entries.reserve(records().size());
    for (const SharedPortalEntry& entry : records())
        entries.append(*entry);
    return entries;
}

QVariant PortalEntryModel::data(const QModelIndex& index, int role) const
{
    const PortalFileEntry* e = entry(index);
    // When entry() finds no record for the index, every role answers with an empty QVariant.
    if (!e)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        // The display text, accessible text and tooltip are all the display name.
        return e->displayName;
    case Qt::AccessibleDescriptionRole:
    case SizeTextRole:
        return e->formattedSize();
    case EntryIDRole:
        // The id is the row's key, which the constructor's lambda takes from entry.id().
        return keyAt(index.row());
    case URLRole:
        return e->url.toUrl();
    case SymbolNameRole:
        return e->symbolName;
    case IsDirectoryRole:
        return e->isDirectory;
    default:
        return {};
    }
}

} // namespace mv
