#pragma once

#include "platform/gui/DesktopServices.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

// The desktop's services as a test sees them: every call is recorded, nothing reaches the
// system, and each answers as the test set it (by default: opened, started, trashed, moved,
// and every dialog cancelled). A test that needs more from one call puts a function in its
// answer's place.
class FakeDesktopServices final : public mv::platform::DesktopServices {
public:
    struct Start {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };
    enum class Dialog { folder, fileOrFolder, saveFile, openFile };
    struct Question {
        Dialog dialog = Dialog::folder;
        QWidget* parent = nullptr;
        QString title;
        QString startPath;     // the folder dialog's
        QString acceptText;    // the folder dialogs'
        QString suggestedName; // the save dialog's
        QString nameFilter;    // the file dialogs'
    };

    // What was asked, in order.
    QList<QUrl> opened;
    QList<Start> started;
    QList<QUrl> revealed;
    QList<QUrl> trashed;
    QList<mv::platform::FileDrag> drags;
    QList<Question> questions;

    // The answers.
    bool openSucceeds = true;
    bool startSucceeds = true;
    std::optional<QString> trashFailure; // else trashed to no known place
    std::function<mv::Result<mv::platform::TrashedItem, QString>(const QUrl& url)> trashAnswer; // in trashFailure's place
    Qt::DropAction dragResult = Qt::MoveAction;
    std::function<Qt::DropAction(QWidget* source, const mv::platform::FileDrag& drag)> dragAnswer;
    std::optional<QString> chosenPath;
    std::function<std::optional<QString>(const Question& question)> chosenPathFor; // in chosenPath's place
    // Runs while a dialog is open, before it answers: what the user does meanwhile.
    std::function<void(const Question& question)> whileChoosing;
    // Hear each open and start as it happens, for a test that reads them in order with other
    // events.
    std::function<void(const QUrl& url)> onOpen;
    std::function<void(const Start& start)> onStart;

    // DesktopServices
    bool open(const QUrl& url) override
    {
        opened.append(url);
        if (onOpen)
            onOpen(url);
        return openSucceeds;
    }
    bool startProgram(const QString& program, const QStringList& arguments, const QString& workingDirectory) override
    {
        started.append({program, arguments, workingDirectory});
        if (onStart)
            onStart(started.last());
        return startSucceeds;
    }
    void reveal(const QUrl& url) override { revealed.append(url); }
    void moveToTrash(const QUrl& url, TrashDone done) override
    {
        trashed.append(url);
        const mv::Result<mv::platform::TrashedItem, QString> answer =
            trashAnswer ? trashAnswer(url)
            : trashFailure ? mv::Result<mv::platform::TrashedItem, QString>(*trashFailure)
                           : mv::Result<mv::platform::TrashedItem, QString>(mv::platform::TrashedItem{});
        if (done)
            done(answer);
    }
    Qt::DropAction dragFile(QWidget* source, const mv::platform::FileDrag& drag) override
    {
        drags.append(drag);
        return dragAnswer ? dragAnswer(source, drag) : dragResult;
    }
    std::optional<QString> chooseFolder(QWidget* parent, const QString& title, const QString& startPath,
                                        const QString& acceptText) override
    {
        return ask({Dialog::folder, parent, title, startPath, acceptText, {}, {}});
    }
    std::optional<QString> chooseFileOrFolder(QWidget* parent, const QString& title, const QString& acceptText) override
    {
        return ask({Dialog::fileOrFolder, parent, title, {}, acceptText, {}, {}});
    }
    std::optional<QString> chooseSaveFile(QWidget* parent, const QString& title, const QString& suggestedName,
                                          const QString& nameFilter) override
    {
        return ask({Dialog::saveFile, parent, title, {}, {}, suggestedName, nameFilter});
    }
    std::optional<QString> chooseOpenFile(QWidget* parent, const QString& title, const QString& nameFilter) override
    {
        return ask({Dialog::openFile, parent, title, {}, {}, {}, nameFilter});
    }

private:
    std::optional<QString> ask(const Question& question)
    {
        questions.append(question);
        if (whileChoosing)
            whileChoosing(question);
        return chosenPathFor ? chosenPathFor(question) : chosenPath;
    }
};
