#pragma once

// A random sequence of what other programs do to a folder, for the tests that check a listing
// kept up to date change by change against one read whole after each step.

#include "core/engine/PortalTypes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/ListingChanges.h"

namespace mv::test {

using namespace Qt::StringLiterals;

// The names the sequence picks from: cases, scripts, extensions, hidden names and names that
// collate alike but differ in code points, so that every order has ties to break by name.
inline const QStringList namePool = {
    u"alpha.txt"_s, u"Alpha.txt"_s, u"beta.MD"_s,    u"报告.pdf"_s,    u"报告 2.pdf"_s, u"zeta"_s,
    u".hidden"_s,   u".conf.ini"_s, u"photo.JPG"_s,  u"photo.jpg"_s,   u"draft."_s,     u"a.tar.gz"_s,
    u"Ünïcode.txt"_s, u"unicode.txt"_s, u"𝒳 math.png"_s, u"数据表.xlsx"_s, u"notes-1.md"_s, u"notes-10.md"_s,
};
inline const QStringList folderPool = {u"Docs"_s, u"Photos.app"_s, u".cache"_s, u"Music"_s, u"项目"_s};

inline bool setTimes(const QByteArray& path, qint64 accessed, qint64 modified)
{
    const struct timespec times[2] = {{accessed, 0}, {modified, 0}};
    return ::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

inline bool writeBytes(const QByteArray& path, qsizetype size, int flags)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC | flags, 0644);
    if (fd < 0)
        return false;
    const QByteArray bytes(size, 'x');
    const bool written = ::write(fd, bytes.constData(), size_t(size)) == ssize_t(size);
    return ::close(fd) == 0 && written;
}

// A random sequence of what other programs do to a folder: make, remove, rename (within it,
// out of it and into it), write, touch, read, and change subfolders' own entries.
class ChangeSequence final {
public:
    ChangeSequence(const QString& folder, const QString& outside, quint32 seed)
        : m_folder(folder), m_outside(outside), m_random(seed)
    {
    }

    // Makes one change; its description, for the failure message. Empty when it failed.
    QString step()
    {
        const QString name = pick(namePool);
        const QString sub = pick(folderPool);
        const qint64 time = listingBase + m_random.bounded(1000) * 60;
        switch (m_random.bounded(13)) {
        case 0:
        case 1:
            return made(in(name), writeBytes(path(in(name)), m_random.bounded(5000), O_CREAT | O_TRUNC)
                                      && setTimes(path(in(name)), time - m_random.bounded(2) * 3600, time),
                        u"make "_s);
        case 2:
            return made(in(name), ::unlink(path(in(name))) == 0 || errno == ENOENT || errno == EISDIR, u"remove "_s);
        case 3: {
            const QString to = pick(namePool);
            return made(in(name) + u" -> "_s + to, ::rename(path(in(name)), path(in(to))) == 0 || errno == ENOENT
                                                     || errno == EISDIR || errno == ENOTDIR,
                        u"rename "_s);
        }
        case 4:
            return made(in(name), ::rename(path(in(name)), path(m_outside + u'/' + name)) == 0 || errno == ENOENT
                                      || errno == EISDIR || errno == ENOTDIR,
                        u"move out "_s);
        case 5:
            return made(in(name), ::rename(path(m_outside + u'/' + name), path(in(name))) == 0 || errno == ENOENT
                                      || errno == EISDIR || errno == ENOTDIR,
                        u"move in "_s);
        case 6:
            return made(in(name), writeBytes(path(in(name)), 1 + m_random.bounded(300), O_APPEND) || errno == ENOENT
                                      || errno == EISDIR,
                        u"append to "_s);
        case 7:
            return made(in(name), setTimes(path(in(name)), time, time + 7) || errno == ENOENT, u"touch "_s);
        case 8: {
            // Read as another program would: the access time may move (relatime permitting).
            const QString target = m_random.bounded(2) ? in(name) : in(sub);
            const int fd = ::open(path(target).constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                char buffer[64];
                const bool read = ::read(fd, buffer, sizeof buffer) >= 0 || errno == EISDIR;
                ::close(fd);
                return made(target, read, u"read "_s);
            }
            return made(target, errno == ENOENT, u"read "_s);
        }
        case 9:
            return made(in(sub), ::mkdir(path(in(sub)), 0755) == 0 || errno == EEXIST || errno == ENOTDIR,
                        u"make folder "_s);
        case 10: {
            // An entry made or removed inside a subfolder moves the subfolder's date alone.
            const QString inner = in(sub) + u'/' + name;
            if (m_random.bounded(2))
                return made(inner, writeBytes(path(inner), 3, O_CREAT | O_TRUNC) || errno == ENOENT || errno == ENOTDIR,
                            u"make inside "_s);
            return made(inner, ::unlink(path(inner)) == 0 || errno == ENOENT || errno == ENOTDIR || errno == EISDIR,
                        u"remove inside "_s);
        }
        case 11: {
            const QString to = pick(folderPool);
            return made(in(sub) + u" -> "_s + to, ::rename(path(in(sub)), path(in(to))) == 0 || errno == ENOENT
                                                     || errno == ENOTEMPTY || errno == EEXIST || errno == ENOTDIR
                                                     || errno == EISDIR,
                        u"rename folder "_s);
        }
        default:
            return made(in(sub), QDir(in(sub)).removeRecursively(), u"remove folder "_s);
        }
    }

private:
    QString in(const QString& name) const { return m_folder + u'/' + name; }
    static QByteArray path(const QString& path) { return QFile::encodeName(path); }
    QString pick(const QStringList& pool) { return pool.at(qsizetype(m_random.bounded(quint32(pool.size())))); }
    static QString made(const QString& what, bool done, const QString& kind)
    {
        return done ? kind + what : QString();
    }

    QString m_folder;
    QString m_outside;
    QRandomGenerator m_random;
};

// The seed of a sequence: MORVANTEEL_SEED when set, so that a failure can be repeated.
inline quint32 sequenceSeed()
{
    bool given = false;
    const quint32 seed = qEnvironmentVariable("MORVANTEEL_SEED").toUInt(&given);
    return given ? seed : QRandomGenerator::global()->generate();
}

} // namespace mv::test
