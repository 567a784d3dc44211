#pragma once

#include "platform/gui/DesktopServices.h"

#include <memory>

namespace mv::platform {

class FileRevealer;
class FileTrash;

// The desktop's own services: QDesktopServices for opening, a detached QProcess for starting,
// the file manager on the session bus for revealing (made at the first reveal, so that a
// program that never reveals never reaches for the bus), the freedesktop trash on a thread of
// its own, a QDrag, and Qt's modal file dialogs.
class SystemDesktopServices final : public DesktopServices {
public:
    SystemDesktopServices();
    // With these in place of the file manager and the trash.
    SystemDesktopServices(std::shared_ptr<FileRevealer> revealer, std::shared_ptr<FileTrash> trash);
    ~SystemDesktopServices() override;

    // DesktopServices
    bool open(const QUrl& url) override;
    bool startProgram(const QString& program, const QStringList& arguments, const QString& workingDirectory) override;
    void reveal(const QUrl& url) override;
    void moveToTrash(const QUrl& url, TrashDone done) override;
    Qt::DropAction dragFile(QWidget* source, const FileDrag& drag) override;
    std::optional<QString> chooseFolder(QWidget* parent, const QString& title, const QString& startPath,
                                        const QString& acceptText) override;
    std::optional<QString> chooseFileOrFolder(QWidget* parent, const QString& title,
                                              const QString& acceptText) override;
    std::optional<QString> chooseSaveFile(QWidget* parent, const QString& title, const QString& suggestedName,
                                          const QString& nameFilter) override;
    std::optional<QString> chooseOpenFile(QWidget* parent, const QString& title, const QString& nameFilter) override;

private:
    std::shared_ptr<FileRevealer> m_revealer;
    std::shared_ptr<FileTrash> m_trash;
};

} // namespace mv::platform
