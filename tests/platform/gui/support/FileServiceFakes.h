#pragma once

#include "platform/gui/FileRevealer.h"
#include "platform/gui/FileTrash.h"

#include <QFile>
#include <QList>

// Stand-ins for the file manager and the trash that only record what they were asked.
namespace mv::platform {

class RecordingFileRevealer final : public FileRevealer {
public:
    // FileRevealer
    void reveal(const QUrl& url, Done done = {}) override
    {
        revealed.append(url);
        if (done)
            done(outcome);
    }

    QList<QUrl> revealed;
    RevealOutcome outcome = RevealOutcome::FileManager;
};

class RecordingFileTrash final : public FileTrash {
public:
    // FileTrash
    Result<TrashedItem, QString> moveToTrash(const QUrl& url) override
    {
        trashed.append(url);
        if (!failureReason.isEmpty())
            return failureReason;
        const QByteArray name = QFile::encodeName(url.fileName());
        return TrashedItem{"/trash/files/" + name, "/trash/info/" + name + ".trashinfo", "2026-12-09T08:19:47"};
    }

    QList<QUrl> trashed;
    QString failureReason; // empty: every item is trashed
};

} // namespace mv::platform
