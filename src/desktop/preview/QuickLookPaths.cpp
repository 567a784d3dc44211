/*
 * Normalizes the URLs given to the preview and derives the name shown for an item. Local files go
 * through standardizedPath when it succeeds; otherwise only "." and ".." segments are resolved.
 * Only local paths that isBoundPath accepts count as previewable. itemName prefers the last
 * component and falls back to the whole path or display string.
 */
#include "desktop/preview/QuickLookPaths.h"

#include "base/FilePaths.h"
#include "core/engine/PortalScan.h"

namespace mv {

QUrl standardizedPreviewURL(const QUrl& url)
{
    if (url.isLocalFile()) {
        if (const std::optional<QString> path = filepaths::standardizedPath(url))
            return QUrl::fromLocalFile(*path);
    }
    return url.adjusted(QUrl::NormalizePathSegments);
}

namespace quicklook {

std::optional<QString> previewablePath(const QUrl& url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const std::optional<QString> path = filepaths::localPath(url);
    if (!path || !FolderPortalEngine::isBoundPath(*path))
        return std::nullopt;
    return path;
}

QString itemName(const QUrl& url)
{
    if (const std::optional<QString> path = previewablePath(url)) {
        const QString name = filepaths::lastComponent(*path);
        // When the last component is empty, the whole path is shown.
        return name.isEmpty() ? *path : name;
    }
    const QString name = url.fileName();
    // A URL whose path ends in "/" has an empty fileName, so its display string is shown.
    return name.isEmpty() ? url.toDisplayString() : name;
}

} // namespace quicklook

} // namespace mv
