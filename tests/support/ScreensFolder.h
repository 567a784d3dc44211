#pragma once

#include <QDir>
#include <QString>

// The build folder's screens/, where tests leave pictures of what they showed for people to
// look at; made when missing.
inline QString screensFolder()
{
    const QString folder = QStringLiteral(MORVANTEEL_BUILD_DIR "/screens");
    QDir().mkpath(folder);
    return folder;
}
