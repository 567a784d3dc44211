#include "platform/gui/FileTrash.h"

#include "base/FilePaths.h"
#include "platform/SystemErrors.h"
#include "platform/TrashRecords.h"

#include <QDir>
#include <QMetaObject>
#include <QPointer>

#include <gio/gio.h>

#include <cerrno>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace mv::platform {

namespace {

constexpr qsizetype maximumTrashableNameBytes = 255 - qsizetype(sizeof ".trashinfo" - 1) - qsizetype(sizeof ".XXXXXX" - 1) - 4;

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// The reason for the status line. GIO's own message is English (or the session's language)
// and names its internal steps; ours says what the user can act on. What can be told, in
// order: the folder holding the item refuses changes, the item lies on a file system without
// a trash we may use, a reason the system gave, else the trash itself is unusable.
QString trashFailureReason(const QString& path, dev_t itemDevice, const GError* error)
{
    const QByteArray parent = filepaths::encoded(filepaths::parentPath(path));
    if (::access(parent.constData(), W_OK | X_OK) != 0)
        return systemErrorReason(errno);
    if (error && error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_NOT_SUPPORTED: {
            struct stat home {};
            if (::stat(filepaths::encoded(QDir::homePath()).constData(), &home) == 0 && home.st_dev != itemDevice)
                return QStringLiteral("这个位置所在的磁盘没有可用的回收站");
            break;
        }
        case G_IO_ERROR_NO_SPACE:
            return systemErrorReason(ENOSPC);
        case G_IO_ERROR_FILENAME_TOO_LONG:
            return systemErrorReason(ENAMETOOLONG);
        case G_IO_ERROR_READ_ONLY:
            return systemErrorReason(EROFS);
        default:
            break;
        }
    }
    return QStringLiteral("回收站不可用");
}

} // namespace

Result<TrashedItem, QString> FreedesktopTrash::moveToTrash(const QUrl& url)
{
    // A lossy path would name another file, or none: trash nothing rather than the wrong one.
    if (filepaths::hasInexactPath(url))
        return QStringLiteral("名称含有无法识别的字符，不能安全地移到回收站：") + filepaths::shownName(url);
    const std::optional<QString> path = filepaths::standardizedPath(url);
    if (!path)
        return QStringLiteral("不是本机上的文件：") + url.toDisplayString();
    const QByteArray bytes = filepaths::encoded(*path);
    struct stat item {};
    if (::lstat(bytes.constData(), &item) != 0)
        return systemErrorReason(errno);

    // GIO writes the record through a temporary ".XXXXXX" beside "<name>.trashinfo" (and adds
    // ".N" on a clash); past the file system's 255 bytes it leaves an empty record that nothing
    // can restore from, and says it succeeded. Such a name is refused before anything moves.
    if (filepaths::encoded(filepaths::lastComponent(*path)).size() > maximumTrashableNameBytes)
        return systemErrorReason(ENAMETOOLONG);

    // GIO's trash is the one the desktop's file managers and `gio trash` share: it writes the
    // record URL-encoded, picks the home trash or the mount's own, and fails with an error
    // where Qt's would retry record names without end. It never deletes in the trash's place.
    const std::unique_ptr<GFile, ObjectUnref> file(g_file_new_for_path(bytes.constData()));
    GError* raw = nullptr;
    if (!g_file_trash(file.get(), nullptr, &raw)) {
        const std::unique_ptr<GError, ErrorFree> error(raw);
        return trashFailureReason(*path, item.st_dev, error.get());
    }
    // Where it went, for the undo: the home trash, or the trash of the mount holding it.
    QByteArray homeTrash(g_get_user_data_dir());
    while (homeTrash.size() > 1 && homeTrash.endsWith('/'))
        homeTrash.chop(1);
    homeTrash += "/Trash";
    const QByteArray parent = filepaths::encoded(filepaths::parentPath(*path));
    return findTrashedItem(bytes, QList<QByteArray>{homeTrash} + mountTrashFolders(parent)).value_or(TrashedItem{});
}

void moveToTrashInBackground(std::shared_ptr<FileTrash> trash, const QUrl& url, QObject* receiver,
                             std::function<void(const Result<TrashedItem, QString>&)> done)
{
    // A slow or hung mount keeps the worker, never the interface; the answer returns to the
    // receiver's thread and is dropped when the receiver is gone.
    QPointer<QObject> target(receiver);
    std::thread([trash = std::move(trash), url, target, done = std::move(done)]() mutable {
        Result<TrashedItem, QString> result = trash->moveToTrash(url);
        if (!target)
            return;
        QMetaObject::invokeMethod(
            target.data(),
            [target, result = std::move(result), done = std::move(done)] {
                if (target && done)
                    done(result);
            },
            Qt::QueuedConnection);
    }).detach();
}

} // namespace mv::platform
