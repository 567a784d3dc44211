#include "platform/gui/SystemDesktopServices.h"

#include "base/Result.h"
#include "platform/gui/FileRevealer.h"
#include "platform/gui/FileTrash.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDrag>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <gio/gio.h>

#include <filesystem>
#include <system_error>

namespace mv::platform {

namespace {

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

// Runs `dialog` (made on the heap) and gives the one path chosen; none when cancelled, when more
// or less than one was chosen, or when the window that owns the dialog went while it ran its
// own loop, taking the dialog with it. The dialog is deleted here.
std::optional<QString> runSinglePathDialog(QFileDialog* dialog, const QString& acceptText)
{
    if (!acceptText.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, acceptText);
    // Watched: should its owner go during exec(), the dialog goes with it.
    const QPointer<QFileDialog> watched = dialog;
    const int result = watched->exec();
    if (!watched)
        return std::nullopt;
    const QStringList chosen = watched->selectedFiles();
    delete watched.data();
    if (result != QDialog::Accepted || chosen.size() != 1 || chosen.first().isEmpty())
        return std::nullopt;
    return chosen.first();
}

// One file or one folder. The dialog's own modes pick either files or folders, so this one
// picks files and takes a folder when the user accepts it instead of entering it (a double
// click still enters). Qt's own dialog, since a native one never comes through accept().
class FileOrFolderDialog final : public QFileDialog {
public:
    FileOrFolderDialog(QWidget* parent, const QString& title)
        : QFileDialog(parent)
    {
        setOption(QFileDialog::DontUseNativeDialog, true);
        setFileMode(QFileDialog::ExistingFile);
        setWindowTitle(title);
    }

    // QDialog
    void accept() override
    {
        const QStringList chosen = selectedFiles();
        std::error_code error;
        if (chosen.size() == 1 && std::filesystem::is_directory(chosen.first().toStdString(), error)) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

} // namespace

SystemDesktopServices::SystemDesktopServices()
    : SystemDesktopServices(nullptr, std::make_shared<FreedesktopTrash>())
{
}

SystemDesktopServices::SystemDesktopServices(std::shared_ptr<FileRevealer> revealer, std::shared_ptr<FileTrash> trash)
    : m_revealer(std::move(revealer))
    , m_trash(std::move(trash))
{
}

SystemDesktopServices::~SystemDesktopServices() = default;

namespace {

// Whether a program of this desktop takes links of the URL's scheme. A link nobody takes
// ("mobilenotes://…") would go to the opener and fail where nobody sees it. Web and file links
// are the opener's own to place: it falls back to a browser or a file manager.
bool hasHandler(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty() || scheme == u"file" || scheme == u"http" || scheme == u"https")
        return true;
    GAppInfo* handler = g_app_info_get_default_for_uri_scheme(scheme.toUtf8().constData());
    if (!handler)
        return false;
    g_object_unref(handler);
    return true;
}

} // namespace

bool SystemDesktopServices::open(const QUrl& url)
{
    return hasHandler(url) && QDesktopServices::openUrl(url);
}

bool SystemDesktopServices::startProgram(const QString& program, const QStringList& arguments,
                                         const QString& workingDirectory)
{
    return QProcess::startDetached(program, arguments, workingDirectory);
}

void SystemDesktopServices::reveal(const QUrl& url)
{
    if (!m_revealer)
        m_revealer = std::make_shared<FileManagerRevealer>();
    m_revealer->reveal(url);
}

void SystemDesktopServices::moveToTrash(const QUrl& url, TrashDone done)
{
    // The answer is delivered through the application object, which outlives every view.
    moveToTrashInBackground(m_trash, url, QCoreApplication::instance(), std::move(done));
}

Qt::DropAction SystemDesktopServices::dragFile(QWidget* source, const FileDrag& drag)
{
    // Parented to the source, as Qt wants; Qt deletes it when the drag is over.
    auto* qdrag = new QDrag(source);
    auto* data = new QMimeData;
    data->setUrls({drag.url});
    qdrag->setMimeData(data);
    qdrag->setPixmap(drag.pixmap);
    qdrag->setHotSpot(drag.hotSpot);
    return qdrag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

std::optional<QString> SystemDesktopServices::chooseFolder(QWidget* parent, const QString& title,
                                                           const QString& startPath, const QString& acceptText)
{
    auto* dialog = new QFileDialog(parent, title, QDir(startPath).exists() ? startPath : QDir::homePath());
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    return runSinglePathDialog(dialog, acceptText);
}

std::optional<QString> SystemDesktopServices::chooseFileOrFolder(QWidget* parent, const QString& title,
                                                                 const QString& acceptText)
{
    return runSinglePathDialog(new FileOrFolderDialog(parent, title), acceptText);
}

std::optional<QString> SystemDesktopServices::chooseSaveFile(QWidget* parent, const QString& title,
                                                             const QString& suggestedName, const QString& nameFilter)
{
    auto* dialog = new QFileDialog(parent, title, documentsFolder(), nameFilter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName);
    // A name typed without an extension gets the suggested one: a backup saved as "mybackup"
    // would be hidden by the import dialog's filter.
    dialog->setDefaultSuffix(QFileInfo(suggestedName).suffix());
    return runSinglePathDialog(dialog, {});
}

std::optional<QString> SystemDesktopServices::chooseOpenFile(QWidget* parent, const QString& title,
                                                             const QString& nameFilter)
{
    auto* dialog = new QFileDialog(parent, title, documentsFolder(), nameFilter);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return runSinglePathDialog(dialog, {});
}

} // namespace mv::platform
