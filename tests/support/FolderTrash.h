#pragma once

#include "platform/FileTrash.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

// A trash folder of the test's own, laid out as the freedesktop trash keeps one: files/<name>
// beside info/<name>.trashinfo, the record written as GIO writes it (Path= percent-encoded, the
// deletion date in local time to the second). It trashes by renaming, as GIO does on one file
// system, and takes the next free name ("b.txt.2") on a clash. Paths are bytes: a name need not
// be UTF-8.
class FolderTrash final : public mv::platform::FileTrash {
public:
    explicit FolderTrash(QByteArray folder)
        : m_folder(std::move(folder))
    {
    }

    // Every record written from now on keeps this date.
    QByteArray deletionDate = "2026-12-09T08:19:47";
    // When set, every trash is refused with this reason and nothing moves.
    QString refusal;

    const QByteArray& folder() const { return m_folder; }
    QByteArray filesFolder() const { return m_folder + "/files"; }
    QByteArray infoFolder() const { return m_folder + "/info"; }

    // The record of an item trashed from `originalPath` (absolute, or relative to the top of a
    // mount) at `date`.
    static QByteArray recordText(const QByteArray& originalPath, const QByteArray& date)
    {
        return "[Trash Info]\nPath=" + originalPath.toPercentEncoding("/") + "\nDeletionDate=" + date + '\n';
    }

    // Writes info/<name>.trashinfo naming `originalPath`; false when it could not.
    bool writeRecord(const QByteArray& name, const QByteArray& originalPath, const QByteArray& date) const
    {
        QDir().mkpath(QFile::decodeName(infoFolder()));
        const QByteArray path = infoFolder() + '/' + name + ".trashinfo";
        std::FILE* file = std::fopen(path.constData(), "wb");
        if (!file)
            return false;
        const QByteArray text = recordText(originalPath, date);
        const bool written = std::fwrite(text.constData(), 1, size_t(text.size()), file) == size_t(text.size());
        return std::fclose(file) == 0 && written;
    }

    // Trashes the item at `path` (bytes), as moveToTrash does for a URL.
    mv::Result<mv::platform::TrashedItem, QString> trashPath(const QByteArray& path) const
    {
        if (!refusal.isEmpty())
            return refusal;
        QDir().mkpath(QFile::decodeName(filesFolder()));
        const QByteArray base = path.mid(path.lastIndexOf('/') + 1);
        QByteArray name = base;
        struct stat status {};
        for (int n = 2; ::lstat((filesFolder() + '/' + name).constData(), &status) == 0; ++n)
            name = base + '.' + QByteArray::number(n);
        const QByteArray inTrash = filesFolder() + '/' + name;
        if (!writeRecord(name, path, deletionDate))
            return QStringLiteral("回收站不可用");
        if (std::rename(path.constData(), inTrash.constData()) != 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            std::remove((infoFolder() + '/' + name + ".trashinfo").constData());
            return reason;
        }
        return mv::platform::TrashedItem{inTrash, infoFolder() + '/' + name + ".trashinfo", deletionDate};
    }

    // FileTrash
    mv::Result<mv::platform::TrashedItem, QString> moveToTrash(const QUrl& url) override
    {
        return trashPath(QFile::encodeName(url.toLocalFile()));
    }

private:
    QByteArray m_folder;
};
