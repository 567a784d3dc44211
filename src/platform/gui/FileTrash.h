#pragma once

#include "platform/FileTrash.h"

#include <functional>
#include <memory>

class QObject;

namespace mv::platform {

// The freedesktop trash through GIO (`g_file_trash`): the home trash under $XDG_DATA_HOME/Trash
// for an item on the home folder's file system, else that file system's own ".Trash-<uid>" (or
// a shared ".Trash" folder), each with files/ and info/<name>.trashinfo; it tells where the
// item went in either. It may wait on a slow mount: the interface calls it through
// moveToTrashInBackground.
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
