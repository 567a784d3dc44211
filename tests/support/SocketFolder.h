#pragma once

#include <QString>

// Where a test makes a temporary folder that will hold Unix sockets: right under /tmp, whatever
// $TMPDIR says. A socket's whole path has at most 107 bytes, which a folder under a long
// $TMPDIR can take up alone; the socket could then not be made at all.
// For QTemporaryDir: QTemporaryDir folder(socketFolderTemplate("runtime")).
inline QString socketFolderTemplate(const char* name)
{
    return QStringLiteral("/tmp/") + QString::fromLatin1(name) + QStringLiteral("-XXXXXX");
}
