/*
 * Finds the program's data, configuration and desktop folders through Qt's writable standard
 * locations. When Qt has no data or configuration location, the temporary folder is used instead;
 * with no desktop, the home folder is used. Nothing is created here.
 */
#include "platform/SupportLocations.h"

#include <QDir>
#include <QStandardPaths>

namespace mv::platform {

namespace {

QString underWritableLocation(QStandardPaths::StandardLocation location)
{
    QString base = QStandardPaths::writableLocation(location);
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("Morvanteel"));
}

} // namespace

QString defaultSupportDirectory()
{
    return underWritableLocation(QStandardPaths::GenericDataLocation);
}

QString defaultConfigDirectory()
{
    return underWritableLocation(QStandardPaths::GenericConfigLocation);
}

QString defaultDesktopDirectory()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return desktop.isEmpty() ? QDir::homePath() : desktop;
}

// The identifier is ignored: every input gets none.
std::optional<QString> appGroupContainer(const QString&)
{
    return std::nullopt;
}

} // namespace mv::platform
