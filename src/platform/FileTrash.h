#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace mv::platform {

// An item moved into the trash, and where it lies there: files/<name> of a trash folder, beside
// its record info/<name>.trashinfo, which keeps the deletion date as written. Bytes as the file
// system names them; all empty when the trash could not be found to hold it.
struct TrashedItem {
    QByteArray pathInTrash;
    QByteArray recordPath;
    QByteArray deletionDate;

    bool operator==(const TrashedItem&) const = default;
};

// Moves files and folders to the trash, where the user can bring them back. Never a delete in
// its place: what cannot be trashed stays where it is.
class FileTrash {
public:
    virtual ~FileTrash() = default;
    // The failure is a reason in Chinese for the status line.
    virtual Result<TrashedItem, QString> moveToTrash(const QUrl& url) = 0;
};

} // namespace mv::platform
