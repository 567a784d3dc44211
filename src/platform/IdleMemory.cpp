#include "platform/IdleMemory.h"

#include <QFile>

#include <algorithm>
#include <array>

#include <sys/mman.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace mv::platform {

namespace {

bool isFontFile(QByteArrayView path)
{
    static constexpr std::array<QByteArrayView, 6> extensions{".ttf", ".ttc", ".otf", ".otc", ".pfb", ".pcf"};
    if (path.size() < 5)
        return false;
    const QByteArray ending = path.last(4).toByteArray().toLower();
    return std::ranges::find(extensions, QByteArrayView(ending)) != extensions.end();
}

std::uintptr_t hexNumber(QByteArrayView text, bool* ok)
{
    return static_cast<std::uintptr_t>(text.toULongLong(ok, 16));
}

} // namespace

std::vector<FontFileMapping> fontFileMappings(QByteArrayView maps)
{
    // Each line: "start-end perms offset dev inode   path", the path being the rest of the line
    // (it may hold spaces, and a deleted file ends in " (deleted)").
    std::vector<FontFileMapping> found;
    bool lastFound = false; // the last header read was taken
    while (!maps.isEmpty()) {
        const qsizetype newline = maps.indexOf('\n');
        const QByteArrayView line = newline < 0 ? maps : maps.first(newline);
        maps = newline < 0 ? QByteArrayView() : maps.sliced(newline + 1);

        // In a smaps text each mapping's header is followed by its counts: one whose pages were
        // ever written (a private copy made while it was writable) holds anonymous pages that
        // are not the file's, and is left alone.
        if (!line.isEmpty() && line.front() >= 'A' && line.front() <= 'Z') {
            if (line.startsWith("Anonymous:") && lastFound && line.sliced(10).trimmed() != "0 kB")
                found.pop_back();
            continue;
        }
        lastFound = false;

        QByteArrayView rest = line;
        std::array<QByteArrayView, 5> fields;
        bool complete = true;
        for (QByteArrayView& field : fields) {
            rest = rest.trimmed();
            const qsizetype space = rest.indexOf(' ');
            if (space <= 0) {
                complete = false;
                break;
            }
            field = rest.first(space);
            rest = rest.sliced(space);
        }
        const QByteArrayView path = rest.trimmed();
        if (!complete || !path.startsWith('/') || !isFontFile(path))
            continue;
        // Pages of a mapping that was ever writable may differ from the file's.
        const QByteArrayView permissions = fields[1];
        if (permissions.size() != 4 || permissions[0] != 'r' || permissions[1] != '-')
            continue;
        const qsizetype dash = fields[0].indexOf('-');
        if (dash <= 0)
            continue;
        bool startOk = false;
        bool endOk = false;
        const std::uintptr_t start = hexNumber(fields[0].first(dash), &startOk);
        const std::uintptr_t end = hexNumber(fields[0].sliced(dash + 1), &endOk);
        if (!startOk || !endOk || end <= start)
            continue;
        found.push_back({start, end, QFile::decodeName(path.toByteArray())});
        lastFound = true;
    }
    return found;
}

void releaseIdleMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    QFile maps(QStringLiteral("/proc/self/smaps"));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    // The file reports a size of 0: read to its end.
    const QByteArray text = maps.readAll();
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    for (const FontFileMapping& mapping : fontFileMappings(text)) {
        if (mapping.start % page != 0)
            continue;
        // The pages go from the process; the next read of one takes it from the file cache.
        ::madvise(reinterpret_cast<void*>(mapping.start), mapping.end - mapping.start, MADV_DONTNEED);
    }
}

} // namespace mv::platform
