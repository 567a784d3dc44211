#include "platform/TrashRecords.h"

#include "platform/RenameWithoutReplacing.h"
#include "platform/SystemErrors.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv::platform {

namespace {

constexpr QByteArrayView recordSuffix = ".trashinfo";
// Far more than a record of the longest path takes; a larger file is no record of ours to read.
constexpr qsizetype largestRecord = 1 << 20;

QByteArray parentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray lastComponentOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

bool existsNoFollow(const QByteArray& path)
{
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0;
}

// The folder a relative Path= of `trashFolder`'s records starts from: the top of the mount for
// "$topdir/.Trash/$uid" and "$topdir/.Trash-$uid", the data folder for the home trash.
QByteArray topFolderOf(const QByteArray& trashFolder)
{
    const QByteArray parent = parentOf(trashFolder);
    return lastComponentOf(parent) == ".Trash" ? parentOf(parent) : parent;
}

struct Record {
    QByteArray originalPath; // absolute
    QByteArray deletionDate;
};

// The bytes of the record at `path`, or the errno.
Result<QByteArray, int> readRecordFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno;
    QByteArray bytes;
    char buffer[4096];
    while (bytes.size() <= largestRecord) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return error;
        }
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    ::close(fd);
    return bytes;
}

// The record at `recordPath` of the trash folder two levels up; none when it is not one, else
// the errno that kept it from being read.
Result<std::optional<Record>, int> readRecord(const QByteArray& recordPath)
{
    Result<QByteArray, int> bytes = readRecordFile(recordPath);
    if (!bytes)
        return bytes.error();
    Record record;
    bool inTrashInfo = false;
    for (QByteArray line : bytes.value().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith('[')) {
            inTrashInfo = line == "[Trash Info]";
        } else if (inTrashInfo && line.startsWith("Path=")) {
            record.originalPath = QByteArray::fromPercentEncoding(line.mid(5));
        } else if (inTrashInfo && line.startsWith("DeletionDate=")) {
            record.deletionDate = line.mid(13);
        }
    }
    if (record.originalPath.isEmpty())
        return std::optional<Record>();
    if (!record.originalPath.startsWith('/'))
        record.originalPath = topFolderOf(parentOf(parentOf(recordPath))) + '/' + record.originalPath;
    return std::optional<Record>(std::move(record));
}

} // namespace

QList<QByteArray> mountTrashFolders(const QByteArray& folder)
{
    char* resolved = ::realpath(folder.constData(), nullptr);
    if (!resolved)
        return {};
    QByteArray top(resolved);
    std::free(resolved);
    struct stat status {};
    if (::stat(top.constData(), &status) != 0)
        return {};
    // As GIO finds it: the highest folder of the real path still on the same device.
    while (top != "/") {
        const QByteArray up = parentOf(top);
        struct stat upStatus {};
        if (::stat(up.constData(), &upStatus) != 0 || upStatus.st_dev != status.st_dev)
            break;
        top = up;
    }
    const QByteArray prefix = top == "/" ? QByteArray() : top;
    const QByteArray uid = QByteArray::number(::getuid());
    return {prefix + "/.Trash/" + uid, prefix + "/.Trash-" + uid};
}

std::optional<TrashedItem> findTrashedItem(const QByteArray& originalPath, const QList<QByteArray>& trashFolders)
{
    struct Candidate {
        struct timespec modified {};
        QByteArray folder;
        QByteArray record;
        QByteArray name; // in files/
    };
    QList<Candidate> candidates;
    for (const QByteArray& folder : trashFolders) {
        const QByteArray info = folder + "/info";
        DIR* dir = ::opendir(info.constData());
        if (!dir)
            continue;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArrayView name(entry->d_name);
            if (name.size() <= recordSuffix.size() || !name.endsWith(recordSuffix))
                continue;
            const QByteArray record = info + '/' + name.toByteArray();
            struct stat status {};
            if (::lstat(record.constData(), &status) != 0 || !S_ISREG(status.st_mode))
                continue;
            candidates.append({status.st_mtim, folder, record, name.chopped(recordSuffix.size()).toByteArray()});
        }
        ::closedir(dir);
    }
    // GIO does not say where it put the item and renames on a clash ("name.2"): the record
    // written last is the one of the item that has just gone.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.modified.tv_sec != b.modified.tv_sec ? a.modified.tv_sec > b.modified.tv_sec
                                                      : a.modified.tv_nsec > b.modified.tv_nsec;
    });
    for (const Candidate& candidate : std::as_const(candidates)) {
        const auto record = readRecord(candidate.record);
        if (!record || !record.value() || record.value()->originalPath != originalPath)
            continue;
        const QByteArray pathInTrash = candidate.folder + "/files/" + candidate.name;
        if (existsNoFollow(pathInTrash))
            return TrashedItem{pathInTrash, candidate.record, record.value()->deletionDate};
    }
    return std::nullopt;
}

QString missingFromTrashReason(const QByteArray& originalPath)
{
    return QStringLiteral("回收站中已找不到“") + QFile::decodeName(lastComponentOf(originalPath)) + QStringLiteral("”");
}

std::optional<QString> restoreFromTrash(const QByteArray& originalPath, const TrashedItem& item)
{
    const QString gone = missingFromTrashReason(originalPath);
    if (item.pathInTrash.isEmpty() || item.recordPath.isEmpty())
        return gone;
    // Emptied, restored by another program, or in its place an item trashed since under the
    // same name: only the record written when this item went names it.
    const auto record = readRecord(item.recordPath);
    if (!record)
        return record.error() == ENOENT ? gone : systemErrorReason(record.error());
    if (!record.value() || record.value()->originalPath != originalPath
        || (!item.deletionDate.isEmpty() && record.value()->deletionDate != item.deletionDate))
        return gone;
    if (!existsNoFollow(item.pathInTrash))
        return errno == ENOENT ? gone : systemErrorReason(errno);

    const QByteArray parent = parentOf(originalPath);
    if (!existsNoFollow(parent)) {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(parent.toStdString()), error);
        if (error)
            return systemErrorReason(error.value());
    }
    if (const int error = renameWithoutReplacing(item.pathInTrash, originalPath)) {
        if (error == EEXIST)
            return QStringLiteral("原位置已被占用：") + QFile::decodeName(originalPath);
        return systemErrorReason(error);
    }
    // The item is back whatever becomes of its record: the trash lists what its files/ holds,
    // so a record left behind shows nothing.
    (void)::unlink(item.recordPath.constData());
    return std::nullopt;
}

} // namespace mv::platform
