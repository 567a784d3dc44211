/*
 * Builds the control center's system file dialogs. Each member is a closure that makes a
 * QFileDialog, sets it up for choosing a folder, saving or opening, and hands it to
 * runSinglePathDialog, whose result the closure returns.
 */
#include "desktop/controlcenter/ControlCenterFileDialogs.h"

#include "desktop/content/SinglePathDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace mv {

namespace {

QString documentsFolder()
{
    // Falls back to the home folder when the platform reports no documents location.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

} // namespace

ControlCenterFileDialogs ControlCenterFileDialogs::system()
{
    ControlCenterFileDialogs dialogs;
    dialogs.chooseFolder = [](QWidget* parent, const QString& title, const QString& startPath) {
        // A start path that no longer exists is replaced with the home folder.
        auto* dialog = new QFileDialog(parent, title, QDir(startPath).exists() ? startPath : QDir::homePath());
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        return runSinglePathDialog(dialog);
    };
    dialogs.chooseSaveFile = [](QWidget* parent, const QString& title, const QString& suggestedName,
                                const QString& nameFilter) {
        auto* dialog = new QFileDialog(parent, title, documentsFolder(), nameFilter);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->selectFile(suggestedName);
        // A name typed without an extension gets the suggested one: a backup saved as
        // "mybackup" would be hidden by the import dialog's filter.
        dialog->setDefaultSuffix(QFileInfo(suggestedName).suffix());
        return runSinglePathDialog(dialog);
    };
    dialogs.chooseOpenFile = [](QWidget* parent, const QString& title, const QString& nameFilter) {
        // Saving and opening both start in the documents folder; only the folder chooser takes a
        // start path from its caller.
        auto* dialog = new QFileDialog(parent, title, documentsFolder(), nameFilter);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        return runSinglePathDialog(dialog);
    };
    return dialogs;
}

} // namespace mv
