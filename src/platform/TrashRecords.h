#pragma once

#include "platform/FileTrash.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The freedesktop trash read and put back through its own records, without GIO. A trash folder
// holds each item as files/<name> beside info/<name>.trashinfo, whose Path= says where the item
// was (percent-encoded bytes; on a mount's trash relative to the top of that mount) and whose
// DeletionDate= says when it went. Paths are bytes here: a name need not be UTF-8.
namespace mv::platform {

// The trash folders of the file system that holds `folder`, other than the home trash:
// "$topdir/.Trash/$uid" and "$topdir/.Trash-$uid", $topdir being the top of its mount. Empty
// when `folder` cannot be read.
QList<QByteArray> mountTrashFolders(const QByteArray& folder);

// The item most recently put into one of `trashFolders` whose record names `originalPath` and
// which is still there; none when there is none.
std::optional<TrashedItem> findTrashedItem(const QByteArray& originalPath, const QList<QByteArray>& trashFolders);

// Why the item trashed from `originalPath` cannot come back when the trash no longer holds it
// (emptied, or put back by another program): "回收站中已找不到“<name>”".
QString missingFromTrashReason(const QByteArray& originalPath);

// Puts `item` back at `originalPath`, then removes its record. Only while its record still names
// `originalPath` (and keeps item.deletionDate, when that is known); never over anything at
// `originalPath`; a folder of the way back that is gone is made again. Why it cannot, in Chinese
// for the status line; none when the item is back.
std::optional<QString> restoreFromTrash(const QByteArray& originalPath, const TrashedItem& item);

} // namespace mv::platform
