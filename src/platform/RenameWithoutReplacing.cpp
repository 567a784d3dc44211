#include "platform/RenameWithoutReplacing.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv::platform {

int renameWithoutReplacing(const QByteArray& from, const QByteArray& to, NoReplaceSupport support)
{
    if (support == NoReplaceSupport::probe) {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return 0;
        // EINVAL also means a folder into its own subtree; the fallback then fails the same way.
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
    }

    struct stat st;
    if (::lstat(from.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode)) {
        // A new link fails when the name is taken, so nothing is ever replaced.
        if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), 0) == 0) {
            if (::unlink(from.constData()) == 0)
                return 0;
            const int error = errno;
            ::unlink(to.constData());
            return error;
        }
        if (errno != EPERM && errno != EOPNOTSUPP)
            return errno;
    }
    // Folders cannot be linked (nor can anything on some file systems): reserve the name with
    // an empty placeholder, made exclusively, that the rename then replaces.
    if (S_ISDIR(st.st_mode)) {
        if (::mkdir(to.constData(), 0700) != 0)
            return errno;
    } else {
        const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno;
        ::close(fd);
    }
    if (::rename(from.constData(), to.constData()) == 0)
        return 0;
    const int error = errno;
    if (S_ISDIR(st.st_mode))
        ::rmdir(to.constData());
    else
        ::unlink(to.constData());
    return error;
}

} // namespace mv::platform
