#pragma once

#include "platform/FileTrash.h"

#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <Qt>

#include <functional>
#include <optional>

class QWidget;

namespace mv::platform {

// One file dragged out of a view.
struct FileDrag {
    QUrl url;
    QPixmap pixmap;
    QPoint hotSpot;
};

// What the desktop does for the program's views: open, reveal, trash, drag files out and ask
// for paths. One real instance per program, made by the runtime and handed to every view that
// needs it, so that a test puts one fake in its place and no view ever starts a program.
class DesktopServices {
public:
    // Where the file went in the trash, else why it did not go (in Chinese, for the status line).
    using TrashDone = std::function<void(const Result<TrashedItem, QString>& trashed)>;

    virtual ~DesktopServices() = default;

    // A file, folder or URL opened by the desktop's handler for it; false when none took it.
    virtual bool open(const QUrl& url) = 0;
    // A program started on its own with an argument list (never through a shell); false when
    // it could not start.
    virtual bool startProgram(const QString& program, const QStringList& arguments,
                              const QString& workingDirectory) = 0;
    // The item shown selected in the file manager, else its folder opened. Failures are silent.
    virtual void reveal(const QUrl& url) = 0;
    // The item moved to the desktop's trash, never deleted in its place. `done` may hear the
    // outcome later, from the event loop, since a trash on a slow mount takes its time.
    virtual void moveToTrash(const QUrl& url, TrashDone done) = 0;
    // Runs one file drag out of `source`, offering Copy and Move, Move proposed; returns what
    // the receiver did. It runs a loop of its own: `source` (and anything else) may be gone
    // when it returns.
    virtual Qt::DropAction dragFile(QWidget* source, const FileDrag& drag) = 0;

    // The path dialogs: each gives the one path chosen, or none when the user cancelled. They
    // run a loop of their own; should `parent` go meanwhile, they give none. An empty title or
    // accept text keeps the dialog's own.
    // One existing folder, starting at `startPath` when it names one.
    virtual std::optional<QString> chooseFolder(QWidget* parent, const QString& title, const QString& startPath,
                                                const QString& acceptText) = 0;
    // One existing file, or a folder accepted instead of entered.
    virtual std::optional<QString> chooseFileOrFolder(QWidget* parent, const QString& title,
                                                      const QString& acceptText) = 0;
    // Where to save a new file, offering `suggestedName` in the user's documents folder; only
    // files of `nameFilter` are listed.
    virtual std::optional<QString> chooseSaveFile(QWidget* parent, const QString& title, const QString& suggestedName,
                                                  const QString& nameFilter) = 0;
    // One existing file of `nameFilter` to read, from the user's documents folder.
    virtual std::optional<QString> chooseOpenFile(QWidget* parent, const QString& title, const QString& nameFilter) = 0;
};

} // namespace mv::platform
