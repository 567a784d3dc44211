#pragma once

#include "base/Result.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QObject;

namespace mv::platform {

// An item moved into the trash, and where it lies there (empty for a trash other than the
// home folder's).
struct TrashedItem {
    QString pathInTrash;
};

// Moves files and folders to the trash, where the user can bring them back. Never a delete in
// its place: what cannot be trashed stays where it is. Nothing is recorded for undo.
class FileTrash {
public:
    virtual ~FileTrash() = default;
    // The failure is a reason in Chinese for the status line.
    virtual Result<TrashedItem, QString> moveToTrash(const QUrl& url) = 0;
};

// The freedesktop trash through GIO (`g_file_trash`): the home trash under $XDG_DATA_HOME/Trash
// for an item on the home folder's file system, else that file system's own ".Trash-<uid>" (or
// a shared ".Trash" folder), each with files/ and info/<name>.trashinfo. It may wait on a slow
// mount: the interface calls it through moveToTrashInBackground.
class FreedesktopTrash final : public FileTrash {
public:
    // FileTrash
    Result<TrashedItem, QString> moveToTrash(const QUrl& url) override;
};

// Runs `trash` on a thread of its own and hands the result to `done` on `receiver`'s thread;
// nothing is called once `receiver` is gone.
void moveToTrashInBackground(std::shared_ptr<FileTrash> trash, const QUrl& url, QObject* receiver,
                             std::function<void(const Result<TrashedItem, QString>&)> done);

} // namespace mv::platform
