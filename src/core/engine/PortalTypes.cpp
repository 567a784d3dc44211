#include "core/engine/PortalTypes.h"

#include "base/FilePaths.h"

#include <QDir>

#include <cmath>

namespace mv {

namespace {

// Whether `path` is absolute and standardized (no "." or ".." segment, no doubled or trailing
// slash), and holds no U+FFFD; one pass, since every listed entry is identified so.
bool isStandardizedExact(QStringView path)
{
    if (!path.startsWith(u'/'))
        return false;
    const qsizetype size = path.size();
    if (size == 1)
        return true;
    if (path.endsWith(u'/'))
        return false;
    const QChar* const units = path.data();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = units[i].unicode();
        if (unit == QChar::ReplacementCharacter)
            return false;
        if (unit != u'/')
            continue;
        // The segment after this slash: empty, "." or "..".
        const qsizetype next = i + 1;
        if (next == size || units[next] == u'/')
            return false;
        if (units[next] == u'.') {
            if (next + 1 == size || units[next + 1] == u'/')
                return false;
            if (units[next + 1] == u'.' && (next + 2 == size || units[next + 2] == u'/'))
                return false;
        }
    }
    return true;
}

} // namespace

QUrl EntryUrl::toUrl() const
{
    return isInFolder() ? filepaths::exactFileUrl(m_prefix, m_name) : m_url;
}

bool operator==(const EntryUrl& a, const EntryUrl& b)
{
    if (a.isInFolder() && b.isInFolder()) {
        // One path, one URL: a name holds no "/", so the joined path splits one way only.
        return a.m_prefix.size() + a.m_name.size() == b.m_prefix.size() + b.m_name.size()
               && a.m_prefix == b.m_prefix && a.m_name == b.m_name;
    }
    return a.toUrl() == b.toUrl();
}

QString PortalFileEntry::id() const
{
    // Most entries are local files listed under a standardized folder: their path as it is.
    // A byte that is no UTF-8 decodes to U+FFFD, which sends the entry down the long road.
    if (url.isInFolder()) {
        QString path = url.joinedPath();
        if (isStandardizedExact(path))
            return path;
    }
    const QUrl url = this->url.toUrl();
    if (url.isLocalFile() && url.host().isEmpty()) {
        QString path = url.toLocalFile();
        if (isStandardizedExact(path))
            return path;
    }
    // Standardized: "." and ".." segments and doubled or trailing slashes removed; symlinks
    // are not resolved.
    if (const auto path = filepaths::standardizedPath(url))
        return *path;
    if (filepaths::hasInexactPath(url))
        return filepaths::encodedIdentity(url);
    // A relative URL, or one of another machine, as it was always identified.
    return QDir::cleanPath(url.isLocalFile() ? url.toLocalFile() : url.path());
}

ListedEntryIds::ListedEntryIds(QString folderPrefix)
{
    if (!folderPrefix.endsWith(u'/'))
        return;
    const QStringView folder = folderPrefix.size() == 1 ? QStringView(folderPrefix) : QStringView(folderPrefix).chopped(1);
    if (isStandardizedExact(folder))
        m_prefix = std::move(folderPrefix);
}

QString ListedEntryIds::of(const QString& name, bool exactName) const
{
    // The same text id() finds in the URL made of the two.
    if (m_prefix.isNull() || !exactName || !filepaths::isItemName(name) || name.contains(QChar::ReplacementCharacter))
        return {};
    return m_prefix + name;
}

bool PortalFileEntry::hasExactName() const
{
    return url.isInFolder() || !filepaths::hasInexactPath(url.toUrl());
}

QString PortalFileEntry::formattedSize() const
{
    return isDirectory ? QStringLiteral("文件夹") : formattedFileSize(fileSize);
}

QString formattedFileSize(qint64 fileSize)
{
    // The way file managers count file sizes: decimal units (1 KB = 1000 bytes), whole
    // bytes and kilobytes, one decimal for megabytes, two from gigabytes on, trailing zeros
    // dropped. Empty files read "零字节", as the Chinese desktop shows them.
    const qint64 bytes = fileSize < 0 ? 0 : fileSize;
    if (bytes == 0)
        return QStringLiteral("零字节");
    if (bytes < 1000)
        return QString::number(bytes) + QStringLiteral(" 字节");

    static constexpr const char* units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    static constexpr int decimals[] = {0, 1, 2, 2, 2, 2};
    double value = double(bytes) / 1000.0;
    int unit = 0;
    for (;;) {
        const double scale = std::pow(10.0, decimals[unit]);
        const double rounded = std::round(value * scale) / scale;
        // 999,999 bytes rounds to 1000 KB; say 1 MB instead.
        if (rounded >= 1000.0 && unit + 1 < int(std::size(units))) {
            value /= 1000.0;
            ++unit;
            continue;
        }
        QString number = QString::number(rounded, 'f', decimals[unit]);
        if (number.contains(u'.')) {
            while (number.endsWith(u'0'))
                number.chop(1);
            if (number.endsWith(u'.'))
                number.chop(1);
        }
        return number + u' ' + QLatin1String(units[unit]);
    }
}

} // namespace mv
