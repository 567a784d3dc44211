#pragma once

#include "core/models/Record.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace mv {

// Where a listed item is: a URL, or, for an exact name read in a folder, the folder's path and
// the name, from which the URL is made only when asked. A stream of files read into a long
// listing would otherwise build a URL for each, which nearly nothing ever asks for (opening,
// dragging, trashing one item). Either way it stands for the same URL: equal, hashed and
// converted as that URL.
class EntryUrl {
public:
    EntryUrl() = default;
    EntryUrl(QUrl url) // NOLINT: stands where a QUrl stood
        : m_url(std::move(url))
    {
    }
    // `folderPrefix`: the folder's path ending in "/"; `name`: an exact name, without "/".
    EntryUrl(QString folderPrefix, QString name)
        : m_prefix(std::move(folderPrefix)), m_name(std::move(name))
    {
    }

    [[nodiscard]] QUrl toUrl() const;
    operator QUrl() const { return toUrl(); } // NOLINT: read where a QUrl was read
    // Made of a folder's path and an exact name.
    [[nodiscard]] bool isInFolder() const { return !m_prefix.isNull(); }
    // The folder's path and the name joined, when isInFolder().
    [[nodiscard]] QString joinedPath() const { return m_prefix + m_name; }

    friend bool operator==(const EntryUrl& a, const EntryUrl& b);
    friend bool operator==(const EntryUrl& a, const QUrl& b) { return a.toUrl() == b; }

private:
    QUrl m_url;
    QString m_prefix; // null: m_url
    QString m_name;
};

// One listed item of a portal folder.
struct PortalFileEntry {
    EntryUrl url;
    QString name;
    QString displayName;
    QString fileExtension; // lower case, without the dot; empty when there is none
    bool isDirectory = false;
    qint64 fileSize = 0;
    QDateTime modifiedAt;
    QDateTime lastAccessedAt;
    std::optional<QString> utTypeIdentifier;
    QString symbolName;

    // The path of the standardized url: how views and search results identify the entry. An
    // entry without an exact name (see hasExactName) is identified by its encoded URL instead,
    // "file:///…/caf%E9", which no path of a listed item equals and which keeps two such names,
    // that read alike as text, apart.
    QString id() const;
    // Whether `name` is the item's very name. A name that is not UTF-8 is shown with U+FFFD in
    // `name` and `displayName`; such an entry is listed but never moved, trashed or tidied,
    // since no text path of ours names that file.
    bool hasExactName() const;
    // "文件夹" for a folder, else the size in the file-size style.
    QString formattedSize() const;

    bool operator==(const PortalFileEntry&) const = default;
};

// The ids of the entries of one folder, worked out from the folder's path and each name
// instead of from each entry's URL: for a name that is the item's very name, in a folder
// whose path is standardized. A null string otherwise, when only the entry's id() can tell.
class ListedEntryIds final {
public:
    // `folderPrefix`: the folder's path ending in "/", as the entries' paths begin.
    explicit ListedEntryIds(QString folderPrefix);
    [[nodiscard]] QString of(const QString& name, bool exactName) const;

private:
    QString m_prefix; // null when the folder's path is not standardized
};

// One listed entry, shared by every list that holds it (a live listing, what is published from
// it, a view's rows): copying one copies a pointer, so a long listing passes from one holder
// to the next without its entries being copied. Never changed once made.
class SharedPortalEntry {
public:
    explicit SharedPortalEntry(PortalFileEntry entry)
        : m_held(std::make_shared<const Held>(Held{std::move(entry), QString()}))
    {
    }
    // With its id as the lister knows it (ListedEntryIds), kept for every holder: a view keys
    // its rows by id.
    SharedPortalEntry(PortalFileEntry entry, QString id)
        : m_held(std::make_shared<const Held>(Held{std::move(entry), std::move(id)}))
    {
    }
    const PortalFileEntry& operator*() const { return m_held->entry; }
    const PortalFileEntry* operator->() const { return &m_held->entry; }
    // As PortalFileEntry::id().
    QString id() const { return m_held->id.isNull() ? m_held->entry.id() : m_held->id; }
    // The entries alike, not only the same one.
    bool operator==(const SharedPortalEntry& other) const
    {
        return m_held == other.m_held || m_held->entry == other.m_held->entry;
    }
    bool isSameAs(const SharedPortalEntry& other) const { return m_held == other.m_held; }

private:
    struct Held {
        PortalFileEntry entry;
        QString id; // null: worked out when asked
    };
    std::shared_ptr<const Held> m_held;
};

// What a portal view renders: isMissing means the bound folder is gone (or unbound); no
// entries without isMissing means an empty or unreadable folder.
struct PortalScanResult {
    QList<PortalFileEntry> entries;
    bool isMissing = false;

    bool operator==(const PortalScanResult&) const = default;
};

// A byte count the way portal tiles, previews and tidy plans show it ("2 KB", "零字节").
[[nodiscard]] QString formattedFileSize(qint64 bytes);

} // namespace mv

// A pair of pointers: moved in memory as it is.
Q_DECLARE_TYPEINFO(mv::SharedPortalEntry, Q_RELOCATABLE_TYPE);

namespace mv {

template<> inline constexpr bool isHashableRecord<PortalFileEntry> = true;

template<class V, RecordOf<PortalFileEntry> R>
void describeFields(V& v, R& r)
{
    const QUrl url = r.url.toUrl(); // as the URL it stands for
    v("url", url);
    v("name", r.name);
    v("displayName", r.displayName);
    v("fileExtension", r.fileExtension);
    v("isDirectory", r.isDirectory);
    v("fileSize", r.fileSize);
    v("modifiedAt", r.modifiedAt);
    v("lastAccessedAt", r.lastAccessedAt);
    v("utTypeIdentifier", r.utTypeIdentifier);
    v("symbolName", r.symbolName);
}

} // namespace mv
